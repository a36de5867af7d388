// The deployment dialog, its install card, the provisioning steps and the management card,
// offscreen and by object name, on scripted records and the test's clock: which body a record
// gets, the gateway notice, the masked install text and what the copy puts on the clipboard, the
// broker fields kept per broker, the steps' marks, connectors and retry, and the server figures.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/application/advanced_vps_card_controller.h"
#include "app/features/runner/presentation/active_vps_management_card.h"
#include "app/features/runner/presentation/advanced_vps_card.h"
#include "app/features/runner/presentation/cloud_provisioning_stepper.h"
#include "app/features/runner/presentation/runner_deployment_dialog.h"
#include "app/features/runner/presentation/runner_formatting.h"
#include "app/features/runner/application/invisible_deployment_controller.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace runner_deployment_screens_test {

// Both clocks of the fixture start at this instant and heartbeat times are subtracted from it, so
// ages in the tests are exact. A heartbeat 95 seconds old, for example, falls at 11:58:25.
const DateTime kNow = DateTime::utc(2026, 3, 2, 12, 0, 0);

// Saves a picture of `widget` when ZEDEVID_SCREENSHOT_DIR names a folder.
void snap(QWidget* widget, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // Without the variable, or with an empty one, this returns before any event is processed, so an
  // ordinary run does no picture work at all.
  if (folder == nullptr || *folder == '\0') return;
  // A wrapped text settles its height over a few layout rounds.
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  // The result of save is not looked at, so a folder that cannot be written leaves the test's
  // outcome unchanged.
  widget->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

// The strategy id is derived from the id: "n" gives "strategy-n", the id a test must pass to the
// dialog for this record to match. An empty heartbeatAge leaves lastHeartbeatAt as the struct's
// default, which stands for a runner that was never heard from.
RunnerSession record(const std::string& id, bool withIp, std::optional<Duration> heartbeatAge,
                     RunnerStatus status = RunnerStatus::online) {
  RunnerSession s;
  s.id = id;
  s.userId = "u1";
  s.strategyId = "strategy-" + id;
  s.status = status;
  if (withIp) s.serverIp = "203.0.113.7";
  if (heartbeatAge) s.lastHeartbeatAt = kNow.subtract(*heartbeatAge);
  s.createdAt = DateTime::utc(2026, 3, 1, 8, 5);
  return s;
}

struct Fixture {
  // The loop and `now` are two separate clocks. Advancing the loop fires timers but does not
  // change what services().now answers, so a test about ages has to move both.
  ManualEventLoop loop{kNow};
  DateTime now = kNow;
  // Filled when a screen subscribes through watchSessions, so a test can call push or fail only
  // after it has opened the dialog. Calling an empty std::function throws.
  std::function<void(std::vector<RunnerSession>)> push;
  std::function<void(std::exception_ptr)> fail;
  std::vector<std::string> createdFor;
  // Holds the answer callback of the latest creation request, so the test decides when the record
  // is created and can look at the waiting state before that.
  std::function<void(Outcome<RunnerSession>)> creating;
  std::vector<std::string> codes;
  std::vector<std::string> hostCodes;
  // "broker/mode/identifier" of each key written to the backend; the answer is `keyRefusal`.
  std::vector<std::string> keysWritten;
  // Null means the key was accepted. A test sets an exception here to make the following writes
  // fail, and sets it back to null to let them pass again.
  AppExceptionPtr keyRefusal;
  // "session:broker/mode" of each record the cards changed.
  std::vector<std::string> recordsChanged;
  // The order of these members matters: credentials takes the address of secrets, and cards is
  // built from credentials. C++ initialises members in declaration order and destroys them in
  // reverse, so each one exists for as long as the next may use it.
  MemoryCredentialStore secrets;
  RunnerCredentialsStorage credentials{&secrets, [] { return std::optional<std::string>("u1"); }};
  AdvancedVpsCardControllers cards{credentials};
  DeploymentSettings install{"https://backend.example", "anon-key", "registry.example/runner@sha256:abc", std::nullopt};
  // Last, so the screens on it go before what they use.
  QWidget host;

  Fixture() {
    host.resize(1280, 900);
    host.show();
  }
  // Replaced parts are deleted once control returns to the loop, which these tests never run.
  ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // The lambdas capture this fixture, so it has to outlive each screen built on the services.
  // Enrolment codes, key writes and record changes answer before the call returns, so one click
  // runs the whole copy chain; only the creation of a session is held back for the test.
  RunnerScreenServices services(Language language = Language::en) {
    RunnerScreenServices s;
    s.context = ScreenContext{language, &obsidianHybridStyle()};
    s.loop = &loop;
    s.now = [this] { return now; };
    s.userId = [] { return std::optional<std::string>("u1"); };
    s.watchSessions = [this](std::function<void(std::vector<RunnerSession>)> onData, std::function<void(std::exception_ptr)> onError) {
      push = std::move(onData);
      fail = std::move(onError);
      // Ending the subscription empties push, so a test that pushes after the screen has let go of
      // the stream fails loudly instead of feeding a dead screen.
      return Subscription([this] { push = nullptr; });
    };
    s.createOrGetSession = [this](const std::string& strategyId, const std::string& broker,
                                  std::function<void(Outcome<RunnerSession>)> done) {
      createdFor.push_back(strategyId + "/" + broker);
      creating = std::move(done);
    };
    s.createEnrolment = [this](const std::string& sessionId, std::function<void(Outcome<std::string>)> done) {
      // The number is taken before the code is added, so the first code for record "i" is CODE-1-i
      // and the next CODE-2-i. Each draw is therefore distinct, which lets a test tell a fresh
      // code from a reused one.
      codes.push_back("CODE-" + std::to_string(codes.size() + 1) + "-" + sessionId);
      done(Outcome<std::string>::success(codes.back()));
    };
    s.createHostEnrolment = [this](const std::string& hostId, std::function<void(Outcome<std::string>)> done) {
      hostCodes.push_back("HOST-" + hostId);
      done(Outcome<std::string>::success(hostCodes.back()));
    };
    s.writeBrokerKey = [this](const std::string& broker, const std::string& brokerEnv, const BrokerCredential& key,
                              std::function<void(AppExceptionPtr)> done) {
      keysWritten.push_back(broker + "/" + brokerEnv + "/" + key.identifier);
      done(keyRefusal);
    };
    s.recordBroker = [this](const std::string& sessionId, const std::string& broker, const std::string& brokerEnv,
                            std::function<void(std::exception_ptr)> done) {
      recordsChanged.push_back(sessionId + ":" + broker + "/" + brokerEnv);
      done(nullptr);
    };
    s.credentials = &credentials;
    s.installCards = &cards;
    s.install = &install;
    return s;
  }
  // findChild searches the whole tree below host and gives null when the name is absent or the
  // widget is not a T, so callers that expect a widget check the result or rely on it being there.
  template <typename T = QWidget>
  T* find(const char* name) const {
    return host.findChild<T*>(QString::fromLatin1(name));
  }
  // isVisibleTo asks whether the widget would show if host did, so the answer does not depend on
  // the platform's window. A missing widget counts as not shown: an expectation of false holds
  // both for a hidden part and for one that was never built.
  bool shown(const char* name) const {
    auto* w = find(name);
    return w != nullptr && w->isVisibleTo(&host);
  }
  // A missing label comes back as a readable marker, so a failed comparison names the absent
  // widget instead of crashing on a null pointer.
  std::string text(const char* name) const {
    auto* l = find<QLabel>(name);
    return l ? toStd(l->text()) : std::string("<missing ") + name + ">";
  }
  // The assertion leaves only this helper, not the calling test, which goes on after the failure
  // is recorded. QAbstractButton::click does nothing on a disabled button, so a click can pass
  // here without any effect.
  void click(const char* name) {
    auto* b = find<QAbstractButton>(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
    QApplication::processEvents();
  }
};

TEST(RunnerFormatting, LatencyRatingsAndHeartbeatAgesInTheThreeLanguages) {
  // The rows sit on both sides of each limit: 24 ms is still ultra-low and 25 is very good, 79 is
  // very good and 80 is standard. Zero and negative values count as no measurement, not as a very
  // fast one.
  const struct {
    std::int64_t ms;
    Language language;
    const char* text;
  } latencies[] = {{0, Language::en, "Not measured"},
                   {-4, Language::en, "Not measured"},
                   {1, Language::en, "1 ms • Ultra-low (Ideal for Scalping)"},
                   {24, Language::en, "24 ms • Ultra-low (Ideal for Scalping)"},
                   {25, Language::en, "25 ms • Very good (Intraday & Swing)"},
                   {79, Language::en, "79 ms • Very good (Intraday & Swing)"},
                   {80, Language::en, "80 ms • Standard"},
                   {0, Language::fr, "Non mesurée"},
                   {30, Language::fr, "30 ms • Très bonne (Intraday & Swing)"},
                   {140, Language::ru, "140 мс • Стандартная"}};
  for (const auto& c : latencies) EXPECT_EQ(formatLatencyRating(c.ms, c.language), c.text) << c.ms;
  const struct {
    std::optional<std::int64_t> ageSeconds;
    Language language;
    const char* text;
  } ages[] = {{std::nullopt, Language::en, "Never received"},
              {-3, Language::en, "0s ago (Healthy signal)"},
              {59, Language::en, "59s ago (Healthy signal)"},
              {60, Language::en, "1m ago"},
              {95, Language::en, "1m ago"},
              {3599, Language::en, "59m ago"},
              {3600, Language::en, "1h ago"},
              {7300, Language::en, "2h ago"},
              {12, Language::fr, "Il y a 12 s (Signal sain)"},
              {120, Language::fr, "Il y a 2 min"},
              {12, Language::ru, "12 с назад (Сигнал в норме)"},
              {7200, Language::ru, "2 ч назад"},
              {std::nullopt, Language::ru, "Не получен"}};
  for (const auto& c : ages) {
    // An age of -3 puts the beat three seconds after kNow, as with a clock that runs ahead, and
    // must read as 0s. Larger units are cut, not rounded: 95 s is 1m, 3599 s is 59m and 7300 s is
    // 2h.
    const auto beat = c.ageSeconds ? std::optional<DateTime>(kNow.subtract(seconds(*c.ageSeconds))) : std::nullopt;
    EXPECT_EQ(formatHeartbeatAge(beat, kNow, c.language), c.text) << c.ageSeconds.value_or(-1);
  }
  EXPECT_EQ(runnerStrategyShortName("abc", Language::en), "Strategy #abc");
  // Only the first eight characters of a long id are kept, while a shorter one such as "abc" is
  // shown whole.
  EXPECT_EQ(runnerStrategyShortName("0123456789", Language::fr), "Stratégie #01234567");
}

TEST(RunnerDeploymentDialog, TheRecordChoosesBetweenTheManagementCardAndTheDeployers) {
  // A server address is enough for the management card, even with an offline status and no
  // heartbeat. Without an address the heartbeat decides: 5 s old counts as live, also when paused,
  // and 95 s does not. The forced flag overrides both and changes the title too.
  const struct {
    const char* what;
    RunnerSession session;
    bool forced;
    bool management;
    const char* title;
  } cases[] = {
      {"address, no heartbeat", record("a", true, std::nullopt, RunnerStatus::offline), false, true, "24/7 Trading Node Management"},
      {"address, heartbeat 95 s old", record("b", true, seconds(95)), false, true, "24/7 Trading Node Management"},
      {"live, no address", record("c", false, seconds(5)), false, true, "24/7 Trading Node Management"},
      {"paused and live", record("d", false, seconds(5), RunnerStatus::paused), false, true, "24/7 Trading Node Management"},
      {"no address, silent", record("e", false, seconds(95)), false, false, "24/7 Trading Node Management"},
      {"deployed but forced", record("f", true, seconds(5)), true, false, "Deploy New VPS"},
  };
  for (const auto& c : cases) {
    Fixture f;
    // The braces hold the strategy id, the text shown as subtitle, the optional broker and the
    // flag that forces the deployers.
    auto* layer = showRunnerDeploymentModal(&f.host, f.services(), {c.session.strategyId, "EMA cross", std::nullopt, c.forced});
    // The unrelated record comes first and has both an address and a fresh heartbeat. A dialog
    // that took the first row instead of matching the strategy would show the management card in
    // the silent case.
    f.push({record("other", true, seconds(1)), c.session});
    QApplication::processEvents();
    EXPECT_EQ(f.shown("activeVpsManagementCard"), c.management) << c.what;
    EXPECT_EQ(f.shown("segmentCloud"), !c.management) << c.what;
    EXPECT_EQ(f.shown("cloudDeployCard"), !c.management) << c.what;
    EXPECT_EQ(f.text("deploymentTitle"), c.title) << c.what;
    EXPECT_EQ(f.text("deploymentSubtitle"), "EMA cross");
    layer->dismiss();
  }
}

TEST(RunnerDeploymentDialog, ANewRecordIsWaitedForThenKeptWhenTheStreamBringsIt) {
  Fixture f;
  showRunnerDeploymentModal(&f.host, f.services(), {"strategy-n", "S", std::string("bybit"), false});
  // The request goes out on opening, before the stream has delivered anything, and carries the
  // broker the dialog was opened with.
  ASSERT_EQ(f.createdFor, (std::vector<std::string>{"strategy-n/bybit"}));
  EXPECT_EQ(f.text("deploymentBodyStatus"), "…");
  // An empty list while the creation is pending must neither end the wait nor be taken for an
  // error.
  f.push({});
  EXPECT_TRUE(f.shown("deploymentBodyStatus")) << "still creating";
  // The answer to the creation is enough to show the deployers; no row has come through the stream
  // yet.
  f.creating(Outcome<RunnerSession>::success(record("n", false, std::nullopt, RunnerStatus::offline)));
  QApplication::processEvents();
  ASSERT_TRUE(f.shown("cloudDeployCard"));
  snap(&f.host, "deploy-dialog-cloud-en.png");
  f.click("segmentExisting");
  snap(&f.host, "deploy-dialog-existing-en.png");
  auto* card = f.find<AdvancedVpsCard>("advancedVpsCard");
  ASSERT_NE(card, nullptr);
  f.find<QLineEdit>("brokerIdentifier")->setText(QStringLiteral("typed key"));
  // The row arrives: same record, so the card and what was typed stay.
  f.push({record("n", false, std::nullopt, RunnerStatus::offline)});
  QApplication::processEvents();
  EXPECT_EQ(f.find<AdvancedVpsCard>("advancedVpsCard"), card);
  EXPECT_EQ(toStd(f.find<QLineEdit>("brokerIdentifier")->text()), "typed key");
  // It comes online while the deployers are not forced: the management card takes over.
  f.push({record("n", false, seconds(2))});
  QApplication::processEvents();
  EXPECT_TRUE(f.shown("activeVpsManagementCard"));
  snap(&f.host, "deploy-dialog-management-en.png");
  // "Reconfigure" needs a silent runner; the tab chosen before is kept.
  f.push({record("n", true, seconds(200))});
  QApplication::processEvents();
  f.click("reconfigure");
  EXPECT_EQ(f.text("deploymentTitle"), "Deploy New VPS");
  EXPECT_TRUE(f.shown("advancedVpsCard"));
}

TEST(RunnerDeploymentDialog, FailuresAreSaidInTheBody) {
  {
    Fixture f;
    showRunnerDeploymentModal(&f.host, f.services(Language::fr), {"strategy-x", "S", std::nullopt, false});
    f.push({});
    f.creating(Outcome<RunnerSession>::failure(std::make_exception_ptr(GeneralException("refused"))));
    QApplication::processEvents();
    // rfind with position 0 tests for a prefix and gives 0 on a match. Only the translated lead is
    // fixed here, so the wording of the exception may change freely.
    EXPECT_EQ(f.text("deploymentBodyStatus").rfind("Erreur : ", 0), 0u) << f.text("deploymentBodyStatus");
  }
  {
    Fixture f;
    // The VPS tab without a strategy: nothing to create a record for, and the trader is told why.
    showRunnerDeploymentModal(&f.host, f.services(), {"", "VPS 24/7", std::nullopt, true});
    f.push({});
    QApplication::processEvents();
    EXPECT_EQ(f.text("deploymentBodyStatus"), "Create a strategy first: a runner runs one of your strategies.");
    EXPECT_TRUE(f.createdFor.empty());
  }
  {
    Fixture f;
    showRunnerDeploymentModal(&f.host, f.services(), {"strategy-y", "S", std::nullopt, false});
    // The error is the first thing the stream delivers, so the body must be able to go from
    // waiting straight to the message without having seen a list.
    f.fail(std::make_exception_ptr(GeneralException("socket closed")));
    QApplication::processEvents();
    EXPECT_EQ(f.text("deploymentBodyStatus").rfind("Real-time error: ", 0), 0u) << f.text("deploymentBodyStatus");
  }
}

TEST(RunnerDeploymentDialog, BrokersThatNeedAGatewayOnTheServerGetTheNotice) {
  // The broker name is matched without regard to case or spaces, so "INTERACTIVEBROKERS" and
  // "Interactive Brokers" give the same gateway as "interactiveBrokers". Other brokers, and no
  // broker at all, get no notice.
  const struct {
    std::optional<std::string> broker;
    const char* gateway;
  } cases[] = {{"interactiveBrokers", "IB Gateway / TWS"}, {"INTERACTIVEBROKERS", "IB Gateway / TWS"},
               {"Interactive Brokers", "IB Gateway / TWS"}, {"futuMoomoo", "FutuOpenD"},
               {"futu moomoo", "FutuOpenD"},                {"binance", nullptr},
               {"igGroup", nullptr},                        {std::nullopt, nullptr}};
  for (const auto& c : cases) {
    Fixture f;
    // Nothing is pushed in this test: the notice depends on the broker passed in and must be there
    // before any record arrives.
    auto* layer = showRunnerDeploymentModal(&f.host, f.services(), {"strategy-g", "S", c.broker, false});
    EXPECT_EQ(f.shown("gatewayNotice"), c.gateway != nullptr) << c.broker.value_or("<none>");
    if (c.gateway) {
      EXPECT_EQ(f.text("gatewayNoticeText"), "Gateway required: This broker requires a dedicated software gateway (" +
                                                 std::string(c.gateway) +
                                                 ") active on your server. For an autonomous 1-click cloud deployment without a gateway, choose Alpaca or Tradier.");
    }
    layer->dismiss();
  }
}

TEST(RunnerDeploymentDialog, RemovedClaimsAreNotShown) {
  for (const Language language : {Language::en, Language::fr, Language::ru}) {
    Fixture f;
    showRunnerDeploymentModal(&f.host, f.services(language), {"strategy-t", "S", std::nullopt, true});
    f.push({record("t", false, std::nullopt, RunnerStatus::offline)});
    QApplication::processEvents();
    f.click("segmentExisting");
    snap(&f.host, "deploy-dialog-existing-" + std::string(languageCode(language)) + ".png");
    QString all;
    // findChildren ignores visibility, so text in hidden widgets counts as well. The line break
    // after each text keeps a phrase from matching across two neighbouring widgets.
    for (auto* l : f.host.findChildren<QLabel*>()) all += l->text() + QStringLiteral("\n");
    for (auto* b : f.host.findChildren<QAbstractButton*>()) all += b->text() + QStringLiteral("\n");
    // Each phrase is looked for in all three languages, so a string left untranslated in another
    // language's screen is caught too.
    for (const char* gone : {"AMF", "2 Months Free", "2 mois offerts", "2 месяца бесплатно", "never pass through", "Your keys stay with you",
                             "0600 encrypted", "100% free"}) {
      EXPECT_FALSE(all.contains(QString::fromUtf8(gone))) << gone << " in " << languageCode(language);
    }
  }
}

// Puts the card straight on the host, without the dialog or a stream, so a test hands over new
// records itself through setSession. The language is read when open builds the services and has to
// be set before that.
struct CardFixture : Fixture {
  AdvancedVpsCard* card = nullptr;
  Language language = Language::en;
  void open(const RunnerSession& session) {
    card = new AdvancedVpsCard(services(language), session, &host);
    card->show();
  }
};

TEST(AdvancedVpsCard, TheBoxMasksTheCodeAndTheCopyCarriesAFreshOne) {
  CardFixture f;
  RunnerSession s = record("i", false, std::nullopt, RunnerStatus::offline);
  s.broker = "bybit";
  f.open(s);
  EXPECT_FALSE(f.shown("brokerSection")) << "the host daemon needs no broker";
  const QString masked = f.card->shownScript();
  EXPECT_TRUE(masked.contains(QString::fromUtf8(AdvancedVpsCard::kCodeMask)));
  EXPECT_EQ(toStd(f.find<QPushButton>("copyScript")->text()), "Copy Multi-Runner Host Script");
  // Tab 0 is the host form and shows no broker fields; tabs 1 and 2 do. Each copy draws exactly
  // one code, so after tab 0 there is one, after tab 1 two and after tab 2 three.
  for (int tab : {0, 1, 2}) {
    f.click(("snippetTab" + std::to_string(tab)).c_str());
    EXPECT_EQ(f.shown("brokerSection"), tab != 0) << tab;
    f.click("copyScript");
    ASSERT_EQ(f.codes.size(), static_cast<std::size_t>(tab + 1));
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(qs(f.codes.back()))) << tab;
    EXPECT_FALSE(f.card->shownScript().contains(QStringLiteral("CODE-"))) << "the box stays masked";
    EXPECT_FALSE(copied.contains(QString::fromUtf8(AdvancedVpsCard::kCodeMask)));
    EXPECT_NE(f.text("cardMessage").find("valid until"), std::string::npos) << f.text("cardMessage");
  }
  EXPECT_EQ(f.text("cardMessage").rfind("docker-compose.yml file copied to clipboard!", 0), 0u);
  // The single-strategy forms carry the chosen broker and mode, never its keys.
  f.secrets.clear();
  f.find<QLineEdit>("brokerIdentifier")->setText(QStringLiteral("PUBLICKEY"));
  f.click("copyScript");
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(QStringLiteral("bybit")));
  // The key in the field must stay out of the clipboard text, which the trader pastes into a
  // terminal or a file.
  EXPECT_FALSE(copied.contains(QStringLiteral("PUBLICKEY")));
}

TEST(AdvancedVpsCard, TheHostDaemonEnrolsForItsHostAndTheSingleFormsForTheRecord) {
  CardFixture f;
  RunnerSession s = record("d", false, std::nullopt, RunnerStatus::offline);
  // With a host id on the record, the host form asks createHostEnrolment for its code. In the test
  // above the record has none set, and the same form draws its code from createEnrolment.
  s.hostId = "vps-1";
  f.open(s);
  f.click("copyScript");
  EXPECT_EQ(f.hostCodes, (std::vector<std::string>{"HOST-vps-1"}));
  EXPECT_TRUE(f.codes.empty());
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("RUNNER_ENROLMENT_CODE=HOST-vps-1")));
  f.click("snippetTab1");
  f.click("copyScript");
  // The host code was recorded in hostCodes, so this second copy is the first to draw a session
  // code and gets number 1.
  EXPECT_EQ(f.codes, (std::vector<std::string>{"CODE-1-d"}));
  EXPECT_EQ(f.hostCodes.size(), 1u);
}

// The single-strategy runner reads its key from the backend: the key goes there before the code is
// drawn, and a refused write copies nothing.
TEST(AdvancedVpsCard, TheSingleFormsWriteTheKeyFirstAndARefusalCopiesNothing) {
  struct Case {
    Language language;
    const char* refusedText;
  };
  for (const Case& c : {Case{Language::en, "Your broker keys could not be saved for the runner, nothing was copied: "},
                        Case{Language::fr, "Vos clés de courtier n'ont pas pu être enregistrées pour le runner, rien n'a été copié : "},
                        Case{Language::ru, "Не удалось сохранить ключи брокера для раннера, ничего не скопировано: "}}) {
    CardFixture f;
    f.language = c.language;
    RunnerSession s = record("w", false, std::nullopt, RunnerStatus::offline);
    s.broker = "bybit";
    f.open(s);
    // A known text on the clipboard makes "nothing was copied" testable: it has to be still there
    // after the refusal.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    f.click("copyScript");
    EXPECT_TRUE(f.keysWritten.empty()) << "the host daemon carries no broker";
    f.click("snippetTab1");
    f.click("copyScript");
    EXPECT_TRUE(f.keysWritten.empty()) << "no typed key: the backend keeps what it has";
    f.find<QLineEdit>("brokerIdentifier")->setText(QStringLiteral(" by-key "));
    f.click("copyScript");
    // The field held " by-key " with spaces around it, and the key is written trimmed.
    EXPECT_EQ(f.keysWritten, (std::vector<std::string>{"bybit/demo/by-key"}));
    // One code came from the host form, one from the single form with empty fields and one with
    // the typed key, which makes three. The refused copy below must leave that count alone, and
    // the accepted one after it brings it to four.
    EXPECT_EQ(f.codes.size(), 3u);
    f.keyRefusal = std::make_shared<const InvalidArgumentException>();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    f.click("copyScript");
    EXPECT_EQ(f.keysWritten.size(), 2u);
    EXPECT_EQ(f.codes.size(), 3u) << "no code after a refused key";
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(f.text("cardMessage").rfind(c.refusedText, 0), 0u) << f.text("cardMessage");
    // The button has to be usable again after a refusal, or the trader could not correct the key
    // and retry.
    EXPECT_TRUE(f.find<QPushButton>("copyScript")->isEnabled());
    EXPECT_TRUE(f.recordsChanged.empty()) << "the record already trades Bybit demo";
    // Another mode: the key for it, then the record, then the code.
    f.keyRefusal = nullptr;
    auto* environment = f.find<QComboBox>("environmentChoice");
    environment->setCurrentIndex(environment->findData(QStringLiteral("real")));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand to make the card react.
    environment->activated(environment->currentIndex());
    f.click("copyScript");
    EXPECT_EQ(f.keysWritten.back(), "bybit/real/by-key");
    // The same mode has two names here: the key is written under "real" while the record gets
    // "live". The card translates between them, and both spellings have to be kept.
    EXPECT_EQ(f.recordsChanged, (std::vector<std::string>{"w:bybit/live"}));
    EXPECT_EQ(f.codes.size(), 4u);
  }
}

TEST(AdvancedVpsCard, EachBrokerGetsItsOwnStoredFieldsBack) {
  CardFixture f;
  // Values are stored per broker and mode, in the order identifier, secret, extra. They are saved
  // before the card opens because it fills its fields from the store at that point.
  f.credentials.saveBrokerCredentials({"bin-key", "bin-secret", ""}, "binance", "demo");
  f.credentials.saveBrokerCredentials({"ig-user", "ig-pass", "ig-api"}, "igGroup", "demo");
  f.open(record("k", false, std::nullopt, RunnerStatus::offline));
  f.click("snippetTab1");
  f.click("brokerSectionToggle");
  auto* broker = f.find<QComboBox>("brokerChoice");
  auto* identifier = f.find<QLineEdit>("brokerIdentifier");
  auto* secret = f.find<QLineEdit>("brokerSecret");
  auto* extra = f.find<QLineEdit>("brokerExtra");
  // The record names no broker, so the card starts on Binance in demo mode and shows the values
  // stored under that pair.
  EXPECT_EQ(toStd(identifier->text()), "bin-key");
  // Acts like a user's choice: it selects the entry and then emits activated, which
  // setCurrentIndex alone would not do. A name not in the list makes findData return -1 and fails
  // the assertion.
  const auto choose = [&](const char* name) {
    const int index = broker->findData(QString::fromLatin1(name));
    ASSERT_GE(index, 0) << name;
    broker->setCurrentIndex(index);
    broker->activated(index);
  };
  choose("igGroup");
  EXPECT_EQ(toStd(identifier->text()), "ig-user");
  EXPECT_EQ(toStd(secret->text()), "ig-pass");
  EXPECT_EQ(toStd(extra->text()), "ig-api");
  EXPECT_TRUE(extra->isVisibleTo(&f.host)) << "IG asks for its three values";
  choose("kraken");
  // Nothing is stored for Kraken, so the fields must be emptied; otherwise the IG user and
  // password would stand under the wrong broker.
  EXPECT_TRUE(identifier->text().isEmpty());
  EXPECT_TRUE(secret->text().isEmpty());
  // Typing stores while remembering; the next visit finds it.
  identifier->setText(QStringLiteral("kr-key"));
  // setText does not emit textEdited, the signal Qt keeps for typing, so it is emitted by hand for
  // the card to store the value.
  identifier->textEdited(identifier->text());
  choose("binance");
  EXPECT_EQ(toStd(identifier->text()), "bin-key");
  EXPECT_EQ(toStd(secret->text()), "bin-secret");
  choose("kraken");
  EXPECT_EQ(toStd(identifier->text()), "kr-key");
  // The remember box names the store in use.
  EXPECT_EQ(toStd(f.find<QCheckBox>("rememberCredentials")->text()), "Remember my credentials in this session's memory only");
}

TEST(AdvancedVpsCard, TheHeartbeatPanelFollowsTheRecord) {
  CardFixture f;
  RunnerSession s = record("h", false, std::nullopt, RunnerStatus::offline);
  f.open(s);
  EXPECT_EQ(f.text("heartbeatTitle"), "Waiting for container's first heartbeat...");
  s.status = RunnerStatus::online;
  s.lastHeartbeatAt = kNow.subtract(seconds(3));
  s.latencyMs = 42;
  // The same card takes the changed record, so the panel must switch from waiting to connected
  // without being rebuilt by its owner.
  f.card->setSession(s);
  EXPECT_EQ(f.text("heartbeatTitle"), "Connected successfully! (Latency: 42 ms)");
  EXPECT_TRUE(f.find("heartbeatPanel")->property("online").toBool());
}

TEST(CloudProvisioningStepper, MarksConnectorsAndRetryFollowTheSteps) {
  using S = ProvisioningStepState;
  // A connector is green only when the step above it is completed, and n steps have n - 1
  // connectors. Completed, failed, pending, pending thus gives true, false, false. One failed step
  // is enough for the retry button, even while another is in progress.
  const struct {
    std::vector<S> states;
    std::vector<bool> greenConnectors;
    bool retry;
  } cases[] = {{{}, {}, false},
               {{S::pending}, {}, false},
               {{S::completed, S::completed, S::inProgress, S::pending}, {true, true, false}, false},
               {{S::completed, S::pending, S::pending, S::pending}, {true, false, false}, false},
               {{S::completed, S::failed, S::pending, S::pending}, {true, false, false}, true},
               {{S::failed, S::inProgress}, {false}, true}};
  for (const auto& c : cases) {
    QWidget host;
    int retried = 0;
    auto* stepper = new CloudProvisioningStepper(ScreenContext{Language::en, &obsidianHybridStyle()}, [&] { ++retried; }, &host);
    std::vector<ProvisioningStepItem> steps;
    for (std::size_t i = 0; i < c.states.size(); ++i) steps.push_back({"Step " + std::to_string(i + 1), "detail", c.states[i]});
    stepper->setSteps(steps);
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      auto* row = host.findChild<QWidget*>(QStringLiteral("provisioningStep%1").arg(i + 1));
      ASSERT_NE(row, nullptr);
      // The names are indexed by the enum's numeric value, so their order has to follow that of
      // ProvisioningStepState.
      const char* names[] = {"pending", "inProgress", "completed", "failed"};
      EXPECT_EQ(toStd(row->property("state").toString()), names[static_cast<int>(c.states[i])]);
      // One rule naming the circle: a bare declaration before it would void the whole sheet.
      auto* circle = host.findChild<QWidget*>(QStringLiteral("stepCircle%1").arg(i + 1));
      ASSERT_NE(circle, nullptr);
      EXPECT_TRUE(circle->styleSheet().startsWith(QStringLiteral("#stepCircle%1{").arg(i + 1))) << toStd(circle->styleSheet());
      EXPECT_EQ(circle->styleSheet().count(QLatin1Char('{')), 1) << toStd(circle->styleSheet());
    }
    for (std::size_t i = 0; i < c.greenConnectors.size(); ++i) {
      auto* connector = host.findChild<QWidget*>(QStringLiteral("stepConnector%1").arg(i + 1));
      ASSERT_NE(connector, nullptr);
      EXPECT_EQ(connector->property("completedAbove").toBool(), c.greenConnectors[i]) << i;
    }
    // Names count from 1, so four steps have connectors 1 to 3 and stepConnector4 must not exist.
    // With no steps the name looked up is stepConnector0, which is absent as well.
    EXPECT_EQ(host.findChild<QWidget*>(QStringLiteral("stepConnector%1").arg(c.states.size())), nullptr) << "none after the last";
    auto* retry = host.findChild<QPushButton*>(QStringLiteral("retryDeployment"));
    // Without a failed step the button must not exist at all; a hidden one would fail this check.
    EXPECT_EQ(retry != nullptr, c.retry);
    if (retry) {
      EXPECT_EQ(toStd(retry->text()), "↻ Retry deployment");
      retry->click();
      EXPECT_EQ(retried, 1);
    }
  }
}

TEST(ActiveVpsManagementCard, ShowsTheServerAsItIsAndNeverAMadeUpLocation) {
  Fixture f;
  // The status is online, but the last heartbeat is 95 seconds old and there is no address. The
  // expectations below show that the age wins over the stored status: disconnected title, warning,
  // and start offered instead of stop.
  RunnerSession s = record("m", false, seconds(95));
  s.cloudProvider = "hetzner";
  auto* card = new ActiveVpsManagementCard(f.services(), s, {}, &f.host);
  card->show();
  EXPECT_EQ(f.text("nodeTitle"), "Node Disconnected");
  EXPECT_TRUE(f.shown("heartbeatWarning"));
  EXPECT_FALSE(f.shown("nodeErrorBox"));
  EXPECT_TRUE(f.shown("startVps"));
  EXPECT_FALSE(f.shown("stopVps"));
  EXPECT_EQ(f.text("metric_heartbeat"), "1m ago");
  // The provider is known but the region is not, so a dash is shown and no location is derived
  // from the provider's name.
  EXPECT_EQ(f.text("metric_datacenter"), "—");
  EXPECT_EQ(f.text("metric_serverIp"), "Hidden / Pending");
  EXPECT_FALSE(f.shown("copyIp"));
  EXPECT_EQ(f.text("metric_latency"), "Not measured");
  // The day comes first: the record was created on 1 March 2026 at 08:05.
  EXPECT_EQ(f.text("metric_creationDate"), "01/03/2026 08:05");
  EXPECT_EQ(f.text("metric_broker"), "BINANCE (demo)");
  EXPECT_EQ(f.text("providerChip"), "HETZNER");

  // The record is replaced as a whole, not edited, so the provider set above is gone and the card
  // has to redraw from the new values alone.
  s = record("m", true, seconds(4));
  s.latencyMs = 25;
  s.datacenterRegion = "🇩🇪 Frankfurt (fra1)";
  card->setSession(s);
  EXPECT_EQ(f.text("nodeTitle"), "24/7 Active Trading Node");
  EXPECT_FALSE(f.shown("heartbeatWarning"));
  EXPECT_TRUE(f.shown("stopVps"));
  EXPECT_TRUE(f.shown("copyIp"));
  EXPECT_TRUE(f.shown("pingButton"));
  EXPECT_EQ(f.text("metric_latency"), "25 ms • Very good (Intraday & Swing)");
  EXPECT_TRUE(f.find("metric_latency")->property("highlight").toBool());
  EXPECT_EQ(f.text("metric_datacenter"), "🇩🇪 Frankfurt (fra1)");
  EXPECT_EQ(f.text("metric_heartbeat"), "4s ago (Healthy signal)");
  // The heartbeat age moves every 5 seconds on the backend's clock, without a new row.
  f.now = f.now.add(seconds(5));
  f.loop.advance(seconds(5));
  EXPECT_EQ(f.text("metric_heartbeat"), "9s ago (Healthy signal)");

  // The heartbeat is 9 seconds old and still healthy, so the error box comes from the status alone
  // and the heartbeat warning stays away.
  s.status = RunnerStatus::error;
  card->setSession(s);
  EXPECT_TRUE(f.shown("nodeErrorBox"));
  EXPECT_EQ(f.text("nodeErrorText"), "An error occurred during execution on your VPS.");
  EXPECT_FALSE(f.shown("heartbeatWarning"));
}

}  // namespace runner_deployment_screens_test
}  // namespace zedevid
