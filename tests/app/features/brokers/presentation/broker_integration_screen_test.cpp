// The broker integration screen offscreen, signed out (the public demos stand in for the linked
// accounts): the mode a catalogue card opens its form in, each broker's fields and their checks,
// the chart-only panel, the secret toggle and the live disclosure in front of a live link. With
// ZEDEVID_SCREENSHOT_DIR set it saves the screen, the IG live form and the disclosure in each language.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cstdlib>

#include "app/core/errors/exception_text.h"
#include "domain/core/enum_traits.h"
#include "domain/models/broker/supported_broker.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/brokers/presentation/broker_integration_screen.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Builds the broker integration screen on a host widget, with in-memory storage and stubbed
// outside actions, and drives it by simulated clicks. The repository's callback returns an empty
// optional and the disclosure ports answer that no one is signed in, so the tests see the
// signed-out behaviour. Tests set the language with context(), open a form with form() or a card
// click, and look widgets up by object name. Navigation, opened addresses and acceptances are
// recorded in the fixture, and the connection controller's phase shows whether a form was
// submitted.
struct SignedOutBrokers {
  // A null documentFailure lets the disclosure load, otherwise that error is its answer; section
  // selects the dashboard variant of the screen.
  explicit SignedOutBrokers(AppExceptionPtr documentFailure = nullptr, bool section = false)
      : gateway(loop),
        repository(gateway, [] { return std::optional<std::string>(); }),
        service(repository, &secrets),
        connection(std::make_shared<BrokerConnectionController>(service, nullptr)),
        controller(std::make_shared<BrokerIntegrationController>(service, connection, nullptr)) {
    // The ports must be filled before the screen is built, because deps() hands this shared
    // pointer to it.
    ports = std::make_shared<LiveDisclaimerPorts>();
    // The answer is given before the call returns, so a disclosure needs no waiting in the tests.
    // The error is captured by value because the port is called after the constructor has ended.
    ports->loadDocument = [documentFailure](LiveDisclaimerPorts::Answer answer) { answer(documentFailure); };
    ports->signedIn = [] { return false; };
    // Counts the calls and reports success, so a count of 0 proves that acceptance was stopped
    // before it reached this port.
    ports->accept = [this](LiveDisclaimerPorts::Answer answer) {
      ++accepts;
      answer(nullptr);
    };
    host.resize(1280, 860);
    BrokersNavigation navigation;
    // Both kinds of navigation go into one list with a prefix, which lets a test check their order
    // as well as their targets.
    navigation.go = [this](const std::string& to) { visits.push_back("go " + to); };
    navigation.push = [this](const std::string& to) { visits.push_back("push " + to); };
    BrokerIntegrationParams params;
    params.accountsSection = section;
    // The host is the parent and deletes the screen, so the fixture keeps a plain pointer.
    screen = new BrokerIntegrationScreen(controller, deps(), navigation, params, &host);
    screen->resize(host.size());
    host.show();
    context(Language::en);
  }
  BrokerFormDeps deps() {
    BrokerFormDeps d;
    // A raw pointer is enough here: the fixture's shared pointer keeps the controller alive longer
    // than the screen.
    d.controller = connection.get();
    d.disclaimer = ports;
    // Records the address so that no browser is started.
    d.openUrl = [this](const std::string& url) { opened.push_back(url); };
    return d;
  }
  void context(Language l) {
    language = l;
    screen->applyContext({l, &obsidianHybridStyle()});
  }
  // Returns the last layer of that name that is not dismissed, or null. The check is needed
  // because a dismissed layer can still be among the host's children.
  ModalOverlay* open(const char* name) {
    ModalOverlay* found = nullptr;
    for (auto* layer : host.findChildren<ModalOverlay*>(QString::fromLatin1(name))) {
      if (!layer->dismissed()) found = layer;
    }
    return found;
  }
  // Dismisses all four kinds of layer and then runs pending events, so the next step starts
  // without leftovers. A new kind of layer has to be added to the list of names.
  void closeAll() {
    // By name: the layer class carries no meta-object of its own, so an unnamed search finds every widget.
    for (const char* name : {"brokerConnectionLayer", "liveDisclaimerLayer", "brokerGuideLayer", "unlinkBrokerLayer"}) {
      for (auto* layer : host.findChildren<ModalOverlay*>(QString::fromLatin1(name))) layer->dismiss();
    }
    QCoreApplication::processEvents();
  }
  // Closes what is open first, so the layer returned is the one just requested and not an earlier
  // form. The result is null if no form opened, and the widget stays owned by the screen's side.
  QWidget* form(SupportedBroker broker, bool demo) {
    closeAll();
    screen->openForm(broker, demo);
    QCoreApplication::processEvents();
    return open("brokerConnectionLayer");
  }

  // Members are built in declaration order and the initialisers rely on it: the gateway takes the
  // loop, the repository the gateway, the service the repository and the store, and the
  // controllers the service. Destruction runs backwards, so the host and its screen go before the
  // controllers they use.
  ManualEventLoop loop;
  SupabaseService gateway;
  MemoryCredentialStore secrets;
  BrokerRepository repository;
  BrokerService service;
  std::shared_ptr<BrokerConnectionController> connection;
  std::shared_ptr<BrokerIntegrationController> controller;
  std::shared_ptr<LiveDisclaimerPorts> ports;
  QWidget host;
  BrokerIntegrationScreen* screen = nullptr;
  Language language = Language::en;
  std::vector<std::string> opened;
  std::vector<std::string> visits;
  int accepts = 0;
};

// Does nothing when the directory variable is unset or empty, so ordinary runs write no files.
// Pending events run first so that the picture shows the current layout.
void shoot(QWidget& window, const std::string& name) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  QCoreApplication::processEvents();
  window.grab().save(qs(std::string(dir) + "/" + name + ".png"));
}

TEST(BrokerIntegrationScreen, SignedOutThePublicDemosStandInAndTheCataloguePicksTheFormsMode) {
  applyApplicationTheme(obsidianHybridStyle());
  SignedOutBrokers b;
  QCoreApplication::processEvents();
  for (const char* name : {"brokerCard_binance_true", "brokerCard_bybit_true"}) {
    // The object name carries the broker and its demo flag, so "_true" is the demo account's card.
    auto* card = b.screen->findChild<QFrame*>(QString::fromLatin1(name));
    ASSERT_NE(card, nullptr) << name;
    EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("cardBadge"))->text(), QStringLiteral("MARKET DATA"));
    EXPECT_NE(card->findChild<QLabel*>(QStringLiteral("figureMarket")), nullptr);
  }
  EXPECT_EQ(b.screen->findChild<QFrame*>(QStringLiteral("brokerCard_binance_true"))
                ->findChild<QLabel*>(QStringLiteral("figureMarket"))
                ->text(),
            QStringLiteral("BINANCE SPOT"));
  // The anchor limits the match to names that start this way, so child widgets or other buttons
  // cannot change the count.
  EXPECT_EQ(b.screen->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^availableBroker_"))).size(), 20);
  EXPECT_EQ(b.screen->findChild<QPushButton*>(QStringLiteral("availableBroker_tinkoff")), nullptr);
  // Binance's demo stands in already: its form opens live; Kraken's opens in demo.
  QTest::mouseClick(b.screen->findChild<QPushButton*>(QStringLiteral("availableBroker_binance")), Qt::LeftButton);
  auto* layer = b.open("brokerConnectionLayer");
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->findChild<QPushButton*>(QStringLiteral("modeLive"))->property("selected").toBool());
  // Without this, open() could still return Binance's form if the click on Kraken did nothing.
  b.closeAll();
  QTest::mouseClick(b.screen->findChild<QPushButton*>(QStringLiteral("availableBroker_kraken")), Qt::LeftButton);
  layer = b.open("brokerConnectionLayer");
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->findChild<QPushButton*>(QStringLiteral("modeDemo"))->property("selected").toBool());
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    b.closeAll();
    // The same screen is switched from language to language, so this also tests that existing
    // cards are rewritten.
    b.context(l);
    // Every catalogue card reads in the screen's language; English keeps the listing's own words.
    for (const auto& entry : brokerListing()) {
      // The name is built from the listing's own enum value, so an entry without a button fails
      // here.
      const auto* card = b.screen->findChild<QPushButton*>(QStringLiteral("availableBroker_") + qs(std::string(enumName(entry.broker))));
      ASSERT_NE(card, nullptr);
      const QString shown = card->findChild<QLabel*>(QStringLiteral("availableBrokerDescription"))->text();
      const QString english = qs(std::string(entry.desc));
      EXPECT_FALSE(shown.isEmpty());
      if (l == Language::en) {
        EXPECT_EQ(shown, english);
      } else {
        // Being different is enough to catch a description left in English; the translated wording
        // itself is not fixed by the test.
        EXPECT_NE(shown, english) << enumName(entry.broker) << " in " << languageCode(l);
      }
    }
    shoot(b.host, "broker_integration_" + std::string(languageCode(l)));
  }
}

TEST(BrokerIntegrationScreen, TheDashboardSectionShowsTheCardsAndLeadsToTheIntegrationScreen) {
  SignedOutBrokers b(nullptr, true);
  QCoreApplication::processEvents();
  EXPECT_NE(b.screen->findChild<QFrame*>(QStringLiteral("brokerCard_binance_true")), nullptr);
  // The catalogue exists in this variant too but is hidden. isHidden() reads the widget's own
  // state, whether or not its parents are shown.
  EXPECT_TRUE(b.screen->findChild<QWidget*>(QStringLiteral("availableBrokers"))->isHidden());
  EXPECT_EQ(b.screen->findChild<QLabel*>(QStringLiteral("brokerTopBarTitle"))->text(), QStringLiteral("Linked Broker Accounts"));
  // The two buttons lead to the same page in different ways: this one replaces with "go", the next
  // one uses "push".
  QTest::mouseClick(b.screen->findChild<QPushButton*>(QStringLiteral("linkNewBroker")), Qt::LeftButton);
  QTest::mouseClick(b.screen->findChild<QPushButton*>(QStringLiteral("connectBrokerButton")), Qt::LeftButton);
  // "Same Window" opens the account's workspace here.
  QTest::mouseClick(b.screen->findChild<QFrame*>(QStringLiteral("brokerCard_bybit_true"))
                        ->findChild<QPushButton*>(QStringLiteral("cardSameWindow")),
                    Qt::LeftButton);
  // Comparing the whole list checks the order and also that no click navigated twice.
  EXPECT_EQ(b.visits, (std::vector<std::string>{"go /broker-integration", "push /broker-integration",
                                                "go /broker-workspace/bybit?isDemo=true"}));
  shoot(b.host, "broker_dashboard_section_en");
}

TEST(BrokerIntegrationScreen, EveryShownFieldIsRequiredAndABlankFormSendsNothing) {
  SignedOutBrokers b;
  struct Case {
    SupportedBroker broker;
    Language language;
    // The length of this list is also the expected number of input fields, so each shown field
    // needs an entry.
    std::vector<std::pair<const char*, const char*>> errors;  // shown fields and their messages
  };
  const std::vector<Case> cases{
      {SupportedBroker::tradier, Language::en, {{"brokerIdentifierError", "Access Token is required"}}},
      {SupportedBroker::tinkoff, Language::en,
       {{"brokerIdentifierError", "T-Bank API Token (t.XXXXXXXX) is required"},
        {"brokerPasswordError", "Account ID (Optional) is required"}}},
      {SupportedBroker::igGroup, Language::fr,
       {{"brokerIdentifierError", "Nom d'utilisateur IG est requis"},
        {"brokerPasswordError", "Mot de passe IG est requis"},
        {"brokerApiKeyError", "Clé API est requis"}}},
      {SupportedBroker::interactiveBrokers, Language::ru,
       {{"brokerIdentifierError", "Поле «Имя пользователя» обязательно для заполнения"},
        {"brokerPasswordError", "Поле «Пароль» обязательно для заполнения"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(enumName(c.broker)));
    // The language is set before the form opens, so labels and messages are both expected in it.
    b.context(c.language);
    // Demo mode keeps the live disclosure out of the way, leaving only the field checks between
    // the click and a submission.
    QWidget* layer = b.form(c.broker, true);
    ASSERT_NE(layer, nullptr);
    int fields = 0;
    for (const char* name : {"brokerIdentifier", "brokerPassword", "brokerApiKey"}) {
      // A field the broker does not use is absent from the form, not just hidden, so counting the
      // widgets found is enough: one for tradier, three for IG.
      if (layer->findChild<QLineEdit*>(QString::fromLatin1(name)) != nullptr) ++fields;
    }
    EXPECT_EQ(fields, static_cast<int>(c.errors.size()));
    QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("connectAccount")), Qt::LeftButton);
    for (const auto& [name, text] : c.errors) {
      auto* label = layer->findChild<QLabel*>(QString::fromLatin1(name));
      ASSERT_NE(label, nullptr) << name;
      EXPECT_FALSE(label->isHidden()) << name;
      EXPECT_EQ(label->text(), QString::fromUtf8(text));
    }
    // Still idle means the blank form never reached the controller; a refused submission would
    // leave the phase at error.
    EXPECT_EQ(b.connection->state().phase, BrokerConnectionState::Phase::idle);
  }
  // Futu's three fields are plain, without a show/hide button.
  b.context(Language::en);
  QWidget* futu = b.form(SupportedBroker::futuMoomoo, true);
  for (auto* edit : futu->findChildren<QLineEdit*>()) EXPECT_EQ(edit->echoMode(), QLineEdit::Normal) << toStd(edit->objectName());
  // Toggle buttons are named after their field with this ending, as in brokerPasswordToggle, so
  // the pattern covers the password and the API key alike.
  EXPECT_TRUE(futu->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("Toggle$"))).isEmpty());
}

TEST(BrokerIntegrationScreen, TheSecretToggleTheChartOnlyPanelAndTheRefusedOutcome) {
  SignedOutBrokers b;
  QWidget* layer = b.form(SupportedBroker::binance, true);
  ASSERT_NE(layer, nullptr);
  auto* secret = layer->findChild<QLineEdit*>(QStringLiteral("brokerPassword"));
  auto* toggle = layer->findChild<QPushButton*>(QStringLiteral("brokerPasswordToggle"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
  // The tooltip names what a click will do, not the present state: a masked secret offers "Show
  // secret".
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show secret"));
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(secret->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide secret"));
  // The chart-only panel follows the mode at once.
  auto* panel = layer->findChild<QWidget*>(QStringLiteral("chartOnlyPanel"));
  EXPECT_FALSE(panel->isHidden());
  // The same panel pointer is checked after each switch, so the mode must change within the open
  // form and not by rebuilding it.
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("modeLive")), Qt::LeftButton);
  EXPECT_TRUE(panel->isHidden());
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("modeDemo")), Qt::LeftButton);
  EXPECT_FALSE(panel->isHidden());
  // Chart-only needs no field; signed out it is refused, and the form stays with its texts.
  secret->setText(QStringLiteral("typed"));
  // The identifier is still blank here, so reaching the error phase shows that this button skips
  // the required-field check.
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("chartOnlyButton")), Qt::LeftButton);
  // This has to be an ASSERT, because the error is dereferenced below and must exist.
  ASSERT_EQ(b.connection->state().phase, BrokerConnectionState::Phase::error);
  auto* message = layer->findChild<QLabel*>(QStringLiteral("connectionMessage"));
  EXPECT_FALSE(message->isHidden());
  // The expected text comes from the shared exception function, so a new wording there needs no
  // change here.
  EXPECT_EQ(toStd(message->text()), getExceptionString(*b.connection->state().error, Language::en));
  // What was typed survives the refusal, so the user can try again without entering it a second
  // time.
  EXPECT_EQ(secret->text(), QStringLiteral("typed"));
  EXPECT_NE(b.open("brokerConnectionLayer"), nullptr);
  // The help link opens the broker's page.
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("brokerHelpLink")), Qt::LeftButton);
  ASSERT_EQ(b.opened.size(), 1u);
  EXPECT_NE(b.opened[0].find("binance.com"), std::string::npos);
}

TEST(BrokerIntegrationScreen, ALiveLinkWaitsForTheDisclosureAndADeclinedOneSendsNothing) {
  SignedOutBrokers b;
  QWidget* layer = b.form(SupportedBroker::igGroup, false);
  // All three fields need a value, since a blank one would stop the form before the disclosure
  // appears.
  for (const char* name : {"brokerIdentifier", "brokerPassword", "brokerApiKey"}) {
    layer->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("x"));
  }
  QTest::mouseClick(layer->findChild<QPushButton*>(QStringLiteral("connectAccount")), Qt::LeftButton);
  auto* disclosure = b.open("liveDisclaimerLayer");
  ASSERT_NE(disclosure, nullptr);
  auto* box = disclosure->findChild<QCheckBox*>(QStringLiteral("disclaimerAcceptBox"));
  auto* accept = disclosure->findChild<QPushButton*>(QStringLiteral("disclaimerAccept"));
  // The stub has already delivered the document, so the box can be ticked at once; the accept
  // button waits for the tick.
  EXPECT_TRUE(box->isEnabled());
  EXPECT_FALSE(accept->isEnabled());
  box->setChecked(true);
  EXPECT_TRUE(accept->isEnabled());
  shoot(b.host, "broker_disclaimer_en");
  // Signed out: the acceptance is refused in place, nothing recorded.
  QTest::mouseClick(accept, Qt::LeftButton);
  auto* message = disclosure->findChild<QLabel*>(QStringLiteral("disclaimerMessage"));
  EXPECT_EQ(message->text(), QStringLiteral("Error: User not logged in."));
  // The message came from the signed-in check, and the accept port was not called.
  EXPECT_EQ(b.accepts, 0);
  EXPECT_FALSE(disclosure->dismissed());
  QTest::mouseClick(disclosure->findChild<QPushButton*>(QStringLiteral("disclaimerCancel")), Qt::LeftButton);
  EXPECT_TRUE(disclosure->dismissed());
  // Runs what the dismissal left pending before the form's message is read.
  QCoreApplication::processEvents();
  auto* formMessage = layer->findChild<QLabel*>(QStringLiteral("connectionMessage"));
  EXPECT_EQ(formMessage->text(),
            QStringLiteral("Live connection cancelled: Risk disclosure terms must be acknowledged."));
  // Cancelling gives a message on the form only; the controller was never asked to connect.
  EXPECT_EQ(b.connection->state().phase, BrokerConnectionState::Phase::idle);

  // A disclosure that cannot be loaded can only be cancelled.
  SignedOutBrokers missing(std::make_shared<const NotFoundException>());
  // This fixture's document port answers with NotFoundException, and the lockout is checked in
  // every language.
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    missing.context(l);
    QWidget* live = missing.form(SupportedBroker::igGroup, false);
    shoot(missing.host, "broker_ig_live_form_" + std::string(languageCode(l)));
    for (const char* name : {"brokerIdentifier", "brokerPassword", "brokerApiKey"}) {
      live->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("x"));
    }
    QTest::mouseClick(live->findChild<QPushButton*>(QStringLiteral("connectAccount")), Qt::LeftButton);
    auto* failed = missing.open("liveDisclaimerLayer");
    ASSERT_NE(failed, nullptr);
    // With the box disabled as well, there is no tick that could enable the accept button.
    EXPECT_FALSE(failed->findChild<QCheckBox*>(QStringLiteral("disclaimerAcceptBox"))->isEnabled());
    EXPECT_FALSE(failed->findChild<QPushButton*>(QStringLiteral("disclaimerAccept"))->isEnabled());
    // The wording is checked in English only, and with contains() so that text around the sentence
    // is allowed.
    if (l == Language::en) {
      EXPECT_TRUE(failed->findChild<QLabel*>(QStringLiteral("disclaimerStatus"))->text().contains(
          QStringLiteral("Failed to load disclosure terms.")));
    }
  }
  // A fixture whose document loads again, used for the French and Russian pictures; the English
  // one was taken above. The only check is that the disclosure opens.
  SignedOutBrokers loadedFr;
  for (Language l : {Language::fr, Language::ru}) {
    loadedFr.context(l);
    QWidget* live = loadedFr.form(SupportedBroker::igGroup, false);
    for (const char* name : {"brokerIdentifier", "brokerPassword", "brokerApiKey"}) {
      live->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("x"));
    }
    QTest::mouseClick(live->findChild<QPushButton*>(QStringLiteral("connectAccount")), Qt::LeftButton);
    ASSERT_NE(loadedFr.open("liveDisclaimerLayer"), nullptr);
    shoot(loadedFr.host, "broker_disclaimer_" + std::string(languageCode(l)));
  }
}

}  // namespace
}  // namespace zedevid
