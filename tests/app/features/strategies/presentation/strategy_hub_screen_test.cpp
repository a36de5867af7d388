// The strategy hub's list tab on the offscreen platform over an in-memory own store: the rows and
// their actions, the delete confirmation, the import step for a verified and for a tampered file
// (which imports only once the user says so) and the texts in each language. With
// ZEDEVID_SCREENSHOT_DIR set it saves the list, both import steps and the confirmation in each
// language at 1280×720 and 1440×900 for people to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <set>

#include "app/core/errors/exception_text.h"
#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/application/strategy_hub_controller.h"
#include "app/features/strategies/application/strategy_library_providers.h"
#include "app/features/strategies/presentation/import_strategy_dialog.h"
#include "app/features/strategies/presentation/strategy_control_buttons.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "app/features/strategies/domain/strategy_list_layout.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace strategy_hub_screen_test {

// Answers each call before it returns. It lists no strategies and finds none by id, so an import
// meets no taken name or id in the store; the creations alone are kept, in `written`, in the order
// they came.
class HubMemoryStore final : public StrategyBackupStore {
 public:
  std::vector<StrategyByMarket> written;
  void getFullStrategyByMarket(const std::string&, std::function<void(Outcome<std::optional<StrategyByMarket>>)> done) override {
    done(Outcome<std::optional<StrategyByMarket>>::success(std::nullopt));
  }
  void getMyStrategies(std::function<void(Outcome<std::vector<StrategyByMarket>>)> done) override {
    done(Outcome<std::vector<StrategyByMarket>>::success({}));
  }
  void isStrategyLocked(const std::string&, std::function<void(Outcome<bool>)> done) override { done(Outcome<bool>::success(false)); }
  void createStrategyByMarket(const StrategyByMarket& s, std::function<void(std::exception_ptr)> done) override {
    written.push_back(s);
    done(nullptr);
  }
};

// A runner that holds every start and stop until the test answers for it, as the runner's
// acknowledgement would.
class HeldRunner final : public IMarketStreamingRepository {
 public:
  // `what` is "launch" or the name of the control action, such as "stop" or "resume". `done` is
  // the caller's callback, still unanswered: calling it with nullptr reports success, with an
  // exception a failure.
  struct Sent {
    std::string what;
    std::string strategyId;
    Done done;
  };
  std::vector<Sent> sent;
  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType, const std::string&, const std::vector<IndicatorSettings>&,
                                                            Resolution) override {
    return nullptr;
  }
  Subscription subscribeTrade(TradeStreamListener) override { return {}; }
  void launchStrategyHeadless(CandleType, const std::string&, Resolution, const std::string& strategyId, const std::string&,
                              Done done) override {
    // The callback is moved into the list instead of being called, so the request stays open until
    // a test takes it out.
    sent.push_back({"launch", strategyId, std::move(done)});
  }
  void controlStrategy(StrategyControlAction action, const std::string& strategyId, Done done) override {
    sent.push_back({std::string(enumName(action)), strategyId, std::move(done)});
  }
  void setTradingExecutionDisabled(bool, Done) override {}
  void getTradingExecutionDisabled(std::function<void(bool)>) override {}
};

// The owner "u1" is the user the fixture signs in. createDefault fills everything else, and
// copyWith changes the name and the status alone.
StrategyByMarket listed(const std::string& id, const std::string& name, StrategyStatus status) {
  StrategyByMarketChanges changes;
  changes.name = name;
  changes.status = status;
  return StrategyByMarket::createDefault(id, "u1").copyWith(changes);
}

// One strategy for each of three statuses. Tests rely on the ids and on the first name:
// exportedFile() looks for "Trend Follow (EU)" in the text to change it.
std::vector<StrategyByMarket> defaultList() {
  return {listed("s1", "Trend Follow (EU)", StrategyStatus::stopped), listed("s2", "RSI Reversal", StrategyStatus::running),
          listed("s3", "Breakout Hunter", StrategyStatus::paused)};
}

struct HubFixture {
  // Members are destroyed from the last to the first, so the screen and its controller go before
  // the container, and the container before the loop and the gateway, to which it was given plain
  // pointers. A new member that the container points to belongs above it.
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  std::shared_ptr<HubMemoryStore> store = std::make_shared<HubMemoryStore>();
  std::shared_ptr<HeldRunner> runner = std::make_shared<HeldRunner>();
  std::vector<StrategyByMarket> strategies;
  // What the server says of each strategy's lock; read again when a check is invalidated.
  std::set<std::string> locked;
  bool lockCheckFails = false;
  std::unique_ptr<ProviderContainer> container;
  std::shared_ptr<StrategyHubController> controller;
  std::unique_ptr<StrategyHubScreen> screen;
  int copilotAsked = 0;

  HubFixture() : HubFixture(defaultList()) {}
  explicit HubFixture(std::vector<StrategyByMarket> list) {
    strategies = std::move(list);
    auto dialogs = std::make_shared<StrategyFileDialogs>();
    // No native dialog opens: saving reports success and opening reports that no file was picked.
    // Tests hand a file straight to the controller's importFile().
    dialogs->save = [](const std::string&, const std::string&) { return true; };
    dialogs->open = [] { return std::optional<PickedStrategyFile>(); };
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(&loop),
        supabaseServiceProvider.overrideWithValue(&gateway),
        strategyUserIdProvider.overrideWithValue(std::optional<std::string>("u1")),
        myStrategiesStreamProvider.overrideWithValue(StrategyList{strategies}),
        strategyBackupStoreProvider.overrideWithValue(store),
        strategyFileDialogsProvider.overrideWithValue(dialogs),
        marketStreamingRepositoryProvider.overrideWithValue(MarketStreamingRepositoryPtr(runner)),
        isStrategyLockedProvider.overrideWith([this](const std::string& id) {
          // The body runs again after an invalidate and reads `locked` and `lockCheckFails` as
          // they are then, so a test changes them first and invalidates after. It captures the
          // fixture's address, so the fixture must stay where it was built.
          return AsyncProvider<bool>("locked", [this, id](Ref&, AsyncSink<bool> sink) {
            if (lockCheckFails) return sink.error(std::make_exception_ptr(GeneralException("offline")));
            sink.data(locked.count(id) > 0);
          });
        }),
    });
    controller = container->read(strategyHubControllerProvider);
    // The third argument is the callback for opening a strategy, empty here; tests that need it or
    // the runner's actions build a second screen on the same controller.
    screen = std::make_unique<StrategyHubScreen>(controller, nullptr, std::function<void(const std::string&)>(),
                                                 [this] { ++copilotAsked; });
    screen->setStyleSheet(themeStyleSheet(obsidianHybridStyle()));
    screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen->resize(1280, 720);
    screen->show();
  }

  std::vector<QWidget*> rows() const {
    std::vector<QWidget*> out;
    for (auto* w : screen->findChildren<QWidget*>(QStringLiteral("strategyRow"))) {
      // A row marked deleted may still be among the screen's children, since a widget given to
      // deleteLater() stays until its event is handled. Without the check rows() could count it
      // and row() could return it in place of the live one.
      if (!w->property("strategyId").toString().isEmpty() && !w->property("deleted").toBool()) out.push_back(w);
    }
    return out;
  }
  QWidget* row(const std::string& id) const {
    for (auto* w : rows()) {
      if (w->property("strategyId").toString() == qs(id)) return w;
    }
    return nullptr;
  }
  template <typename T = QWidget>
  T* child(const char* name) const {
    return screen->findChild<T*>(QString::fromLatin1(name));
  }
  PickedStrategyFile exportedFile(bool tamper) const {
    std::string text = strategy_files::fileText(strategy_files::buildSinglePayload(strategies[0].toFullMap(), loop.now()));
    // Swaps the first five letters of the name, "Trend" for "Trand", after the checksum was
    // written, so the text keeps its JSON form and its content no longer matches. The first
    // strategy must have this name: otherwise find() gives npos and replace() throws.
    if (tamper) text.replace(text.find("Trend Follow (EU)"), 5, "Trand");
    return PickedStrategyFile{"strategy_trend_follow__eu__20261217_1600.json", text};
  }
  void settle() {
    // Work queued on the loop comes first, because it can change widgets and post Qt events, which
    // the second line then delivers. Events that queue new work on the loop need another settle().
    loop.runPending();
    QCoreApplication::processEvents();
  }
};

void shoot(HubFixture& f, const std::string& shot) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // Unset or empty means no pictures, so an ordinary run neither resizes the screen nor changes
  // its language here.
  if (dir == nullptr || *dir == '\0') return;
  for (const auto language : {Language::en, Language::fr, Language::ru}) {
    f.screen->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1440, 900}}) {
      f.screen->resize(w, h);
      f.settle();
      // For the list in English at 1280×720 this gives hub_list_en_1280x720.png in the given
      // directory. The directory must exist, since saving does not create it.
      const QString file = QStringLiteral("%1/hub_%2_%3_%4x%5.png")
                               .arg(QString::fromUtf8(dir), qs(shot), qs(std::string(languageCode(language))))
                               .arg(w)
                               .arg(h);
      EXPECT_TRUE(f.screen->grab().save(file)) << toStd(file);
    }
  }
  // The language goes back to English, but the size stays at the last one, 1440×900. Checks after
  // a call have to allow for that when pictures are taken.
  f.screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
}

TEST(StrategyHubScreen, RowsActionsAndTheDeleteConfirmation) {
  HubFixture f;
  f.settle();
  ASSERT_EQ(f.rows().size(), 3u);
  auto* first = f.row("s1");
  ASSERT_NE(first, nullptr);
  for (const char* name : {"exportStrategy", "duplicateStrategy", "deleteStrategy", "publishStrategy"}) {
    EXPECT_NE(first->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  }
  EXPECT_EQ(f.row("s2")->findChild<QLabel*>(QStringLiteral("strategyStatus"))->text(), QStringLiteral("Running"));
  EXPECT_TRUE(f.child<QPushButton>("createStrategy")->isEnabled());
  EXPECT_TRUE(f.child<QPushButton>("backupJson")->isEnabled());
  EXPECT_FALSE(f.child("deleteConfirmation")->isVisible());
  shoot(f, "list");

  // This press just opens the question. The row is asked for again, as a pointer from before may
  // not outlive a rebuild of the rows.
  QTest::mouseClick(f.row("s2")->findChild<QPushButton*>(QStringLiteral("deleteStrategy")), Qt::LeftButton);
  f.settle();
  ASSERT_TRUE(f.child("deleteConfirmation")->isVisible());
  EXPECT_TRUE(f.child<QLabel>("deleteQuestion")->text().contains(QStringLiteral("\"RSI Reversal\"")));
  shoot(f, "delete_confirmation");
  // The language changes while the question is open: its text has to follow in place and the panel
  // has to stay open, or the Cancel button pressed next would not be there to press.
  f.screen->applyContext(ScreenContext{Language::ru, &obsidianHybridStyle()});
  EXPECT_EQ(f.child<QLabel>("hubTitle")->text(), QStringLiteral("Мои стратегии"));
  EXPECT_TRUE(f.child<QLabel>("deleteQuestion")->text().startsWith(QStringLiteral("Удалить эту стратегию?")));
  QTest::mouseClick(f.child<QPushButton>("cancelDelete"), Qt::LeftButton);
  f.settle();
  EXPECT_FALSE(f.child("deleteConfirmation")->isVisible());
  EXPECT_EQ(f.rows().size(), 3u) << "nothing is deleted without the confirmation";
}

TEST(StrategyHubScreen, RunAndStopWaitForTheRunnersAcknowledgement) {
  HubFixture f;
  f.settle();
  // Finds the button again for each use, since an update may replace the row and leave an older
  // pointer dangling. A null result also tells that the row offers the other action.
  auto button = [&f](const std::string& id, const char* name) { return f.row(id)->findChild<QPushButton*>(QString::fromLatin1(name)); };
  auto message = [&f] { return toStd(f.child<QLabel>("hubMessage")->text()); };
  ASSERT_NE(button("s1", "runStrategy"), nullptr) << "a stopped strategy offers Run";
  ASSERT_NE(button("s2", "stopStrategy"), nullptr) << "a running one offers Stop";
  EXPECT_EQ(toStd(f.row("s1")->findChild<QLabel*>(QStringLiteral("strategyLineage"))->text()), "Original");

  QTest::mouseClick(button("s1", "runStrategy"), Qt::LeftButton);
  f.settle();
  ASSERT_EQ(f.runner->sent.size(), 1u);
  EXPECT_EQ(f.runner->sent[0].what, "launch");
  // Nothing has answered yet, so the button must show the request and take no second press;
  // settle() alone cannot finish it, because HeldRunner keeps the callback.
  EXPECT_EQ(toStd(button("s1", "runStrategy")->text()), "Requested…");
  EXPECT_FALSE(button("s1", "runStrategy")->isEnabled()) << "silent runner: still requested";
  f.runner->sent[0].done(nullptr);
  f.settle();
  EXPECT_EQ(message(), "Started on its runner: Trend Follow (EU)");
  // Run is offered again though the start succeeded: the fixture's strategies are a fixed value,
  // so s1 still has the status stopped.
  EXPECT_TRUE(button("s1", "runStrategy")->isEnabled());

  QTest::mouseClick(button("s2", "stopStrategy"), Qt::LeftButton);
  f.settle();
  ASSERT_EQ(f.runner->sent.size(), 2u);
  EXPECT_EQ(f.runner->sent[1].what, "stop");
  // An exception in place of nullptr is the runner's refusal. The row goes back to "Stop", since
  // the strategy's status has not changed.
  f.runner->sent[1].done(std::make_exception_ptr(GeneralException("runner timed out")));
  f.settle();
  EXPECT_TRUE(f.child<QLabel>("hubMessage")->property("isError").toBool()) << message();
  EXPECT_EQ(toStd(button("s2", "stopStrategy")->text()), "Stop") << "a failed stop leaves it running";
}

TEST(StrategyHubScreen, TheImportStepShowsIntegrityModeAndResult) {
  HubFixture f;
  f.controller->importFile(f.exportedFile(false));
  f.settle();
  ASSERT_TRUE(f.child("importStrategyDialog")->isVisible());
  EXPECT_TRUE(f.child<QDialog>("importStrategyDialog")->isModal());
  EXPECT_EQ(f.child<QLabel>("importChip")->text(), QStringLiteral("1 strategy"));
  auto* integrity = f.child<QLabel>("importIntegrity");
  EXPECT_EQ(integrity->property("integrity").toString(), QStringLiteral("StrategyIntegrityStatus.verified"));
  EXPECT_FALSE(f.child("confirmTampered")->isVisible());
  EXPECT_TRUE(f.child<QRadioButton>("conflictCreateAsNew")->isChecked());
  EXPECT_TRUE(f.child<QPushButton>("runImport")->isEnabled());
  shoot(f, "import_verified");
  // Switching to overwrite and back shows that the radio buttons write into the controller's
  // state. The second click matters: createAsNew is the mode the import below runs with.
  f.child<QRadioButton>("conflictOverwrite")->click();
  f.settle();
  EXPECT_EQ(f.controller->state().importState.conflictMode, StrategyImportConflictMode::overwrite);
  f.child<QRadioButton>("conflictCreateAsNew")->click();
  QTest::mouseClick(f.child<QPushButton>("runImport"), Qt::LeftButton);
  f.settle();
  ASSERT_EQ(f.store->written.size(), 1u);
  EXPECT_EQ(f.store->written[0].name(), "Trend Follow (EU)") << "the hub's list is not the store's taken names here";
  EXPECT_TRUE(f.child("importResult")->isVisible());
  EXPECT_TRUE(f.child<QLabel>("importResult")->text().startsWith(QStringLiteral("Imported: 1")));
  EXPECT_FALSE(f.child("runImport")->isVisible());
  QTest::mouseClick(f.child<QPushButton>("closeImport"), Qt::LeftButton);
  f.settle();
  EXPECT_FALSE(f.controller->state().importStep.has_value()) << "closing the dialog ends the step";
  // A widget given to deleteLater() is destroyed when its DeferredDelete event is handled, so the
  // events are sent by hand. Otherwise the old dialog could still be found by name and the checks
  // on the second import could read it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(f.screen->findChild<QWidget*>(QStringLiteral("importStrategyDialog")), nullptr);

  f.controller->importFile(f.exportedFile(true));
  f.settle();
  EXPECT_EQ(f.child<QLabel>("importIntegrity")->property("integrity").toString(), QStringLiteral("StrategyIntegrityStatus.tampered"));
  ASSERT_TRUE(f.child("confirmTampered")->isVisible());
  EXPECT_FALSE(f.child<QPushButton>("runImport")->isEnabled()) << "a changed file needs the user's word";
  {
    // The question names the checksum the file states and the one its content gives.
    const auto& preview = f.controller->state().importStep->preview;
    ASSERT_TRUE(preview.statedChecksum && preview.actualChecksum);
    EXPECT_NE(*preview.statedChecksum, *preview.actualChecksum);
    const QString question = f.child<QCheckBox>("confirmTampered")->text();
    // Just the first twelve characters of each checksum are looked for in the question, so the
    // check does not depend on how much of the rest is shown.
    EXPECT_TRUE(question.contains(qs(preview.statedChecksum->substr(0, 12)))) << toStd(question);
    EXPECT_TRUE(question.contains(qs(preview.actualChecksum->substr(0, 12)))) << toStd(question);
  }
  EXPECT_EQ(f.controller->state().importState.conflictMode, StrategyImportConflictMode::createAsNew) << "a new dialog starts afresh";
  shoot(f, "import_tampered");
  f.screen->applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  EXPECT_EQ(f.child<QLabel>("importIntegrity")->text(),
            QStringLiteral("Avertissement d'intégrité : non-concordance de la somme de contrôle SHA-256"));
  EXPECT_TRUE(f.child<QCheckBox>("confirmTampered")->text().startsWith(QStringLiteral("Le fichier annonce la somme SHA-256 ")));
  // Ticking the question is what frees the import button. It is done in French, after the dialog
  // was retranslated, so the step has to survive a change of language.
  f.child<QCheckBox>("confirmTampered")->click();
  f.settle();
  EXPECT_TRUE(f.child<QPushButton>("runImport")->isEnabled());
  QTest::mouseClick(f.child<QPushButton>("runImport"), Qt::LeftButton);
  f.settle();
  ASSERT_EQ(f.store->written.size(), 2u) << "a confirmed changed file is imported";
}

// The indicator settings are default-made and stand for their number alone. The id comes from the
// name, so rows of one preview need different names to have different ids.
StrategyByMarket importRow(const std::string& name, std::vector<std::string> markets, Resolution resolution, int indicators) {
  StrategyByMarketChanges changes;
  changes.name = name;
  changes.recommendedMarkets = std::move(markets);
  changes.resolutions = std::vector<Resolution>{resolution};
  changes.indicatorSettings = std::vector<IndicatorSettings>(static_cast<std::size_t>(indicators));
  return StrategyByMarket::createDefault("s-" + name, "u1").copyWith(changes);
}

TEST(ImportStrategyDialog, ChipAndRowTextsByLanguage) {
  struct Row {
    std::vector<std::string> markets;
    Resolution resolution;
    int indicators;
    Language language;
    const char* detail;
  };
  // With several markets the first one is named, and with none the text for any market. English
  // and French take the plural for 0. Russian has three forms: 1 and 21 take индикатор, 3 takes
  // индикатора, 11 takes индикаторов, so the last digit alone does not decide.
  const Row rows[] = {
      {{}, Resolution::HOUR_2, 0, Language::en, "Any Market • 2HOUR • 0 indicators"},
      {{}, Resolution::MINUTE, 0, Language::fr, "N'importe quel marché • 1MINUTE • 0 indicateurs"},
      {{"EURUSD", "GBPUSD"}, Resolution::MINUTE_15, 1, Language::en, "EURUSD • 15MINUTE • 1 indicator"},
      {{"EURUSD"}, Resolution::DAY, 1, Language::fr, "EURUSD • DAY • 1 indicateur"},
      {{"EURUSD"}, Resolution::WEEK, 1, Language::ru, "EURUSD • WEEK • 1 индикатор"},
      {{"US500"}, Resolution::SECOND, 3, Language::ru, "US500 • SECOND • 3 индикатора"},
      {{"US500"}, Resolution::DAY, 11, Language::ru, "US500 • DAY • 11 индикаторов"},
      {{"US500"}, Resolution::DAY, 21, Language::ru, "US500 • DAY • 21 индикатор"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(toStd(importRowDetail(importRow("A", r.markets, r.resolution, r.indicators), r.language)), r.detail);
  }

  // The chip counts the strategies while the preview is valid. Once isValid is false the format
  // error takes its place, although the three strategies are still in the list.
  StrategyImportPreview preview;
  preview.isValid = true;
  preview.strategies = {importRow("A", {}, Resolution::DAY, 0)};
  EXPECT_EQ(toStd(importChipText(preview, Language::fr)), "1 stratégie");
  EXPECT_EQ(toStd(importChipText(preview, Language::ru)), "1 стратегия");
  preview.strategies.push_back(importRow("B", {}, Resolution::DAY, 0));
  preview.strategies.push_back(importRow("C", {}, Resolution::DAY, 0));
  EXPECT_EQ(toStd(importChipText(preview, Language::ru)), "3 стратегии");
  EXPECT_EQ(toStd(importChipText(preview, Language::en)), "3 strategies");
  preview.isValid = false;
  EXPECT_EQ(toStd(importChipText(preview, Language::ru)), "Неверный формат");
}

TEST(ImportStrategyDialog, AFileWithStrategiesAndAnErrorListsBothAndCannotBeImported) {
  HubFixture f;
  // A backup whose second entry is not a strategy: the first is listed, the error too.
  std::string text = strategy_files::fileText(strategy_files::buildSinglePayload(f.strategies[0].toFullMap(), f.loop.now()));
  const auto preview = strategy_files::parseAndValidateJson(text, "one.json");
  ASSERT_TRUE(preview.isValid);
  // The mixed preview is put together by hand from a valid one: a second strategy without a name,
  // an error and isValid turned off. importPreview() takes the finished preview, so no file has to
  // be written that parses into this mix.
  StrategyImportPreview mixed = preview;
  mixed.strategies.push_back(importRow("", {}, Resolution::DAY, 0));
  mixed.errors = {"Strategy at index 2 is missing its reasons."};
  mixed.isValid = false;
  mixed.clientVersion = "1.0.0";
  f.controller->importPreview(mixed);
  f.settle();
  ASSERT_TRUE(f.child("importStrategyDialog")->isVisible());
  EXPECT_TRUE(f.child("importErrors")->isVisible());
  EXPECT_TRUE(f.child<QLabel>("importErrors")->text().contains(QStringLiteral("missing its reasons")));
  EXPECT_TRUE(f.child("importList")->isVisible());
  const auto names = f.screen->findChildren<QLabel*>(QStringLiteral("importRowName"));
  // The size is asserted before names[1] is read. The nameless row is the second, and positions
  // count from 1, so its number is 2.
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[1]->text(), QStringLiteral("Unnamed Strategy"));
  EXPECT_EQ(f.screen->findChildren<QLabel*>(QStringLiteral("importRowPosition"))[1]->text(), QStringLiteral("2"));
  EXPECT_EQ(f.child<QLabel>("importChip")->text(), QStringLiteral("Invalid format"));
  EXPECT_EQ(f.child<QLabel>("importVersion")->text(), QStringLiteral("v1.0.0"));
  EXPECT_FALSE(f.child<QPushButton>("runImport")->isEnabled());
  EXPECT_TRUE(f.child<QPushButton>("closeImport")->isEnabled());
}


// The toolbar's control over the hub fixture's held runner: nothing is confirmed until the test answers.
struct ControlFixture {
  // Declared before `control`, so it is destroyed after it: the control was given a reference to
  // the hub's container.
  HubFixture hub;
  int statusChanged = 0;
  std::unique_ptr<StrategyControlButtons> control;
  explicit ControlFixture(StrategyStatus status, Language language = Language::en) {
    control = std::make_unique<StrategyControlButtons>(*hub.container, listed("s9", "Breakout", status), language,
                                                       [this] { ++statusChanged; });
    control->show();
  }
  QPushButton* button() const {
    // Which of the two names exists depends on the status: paused or stopped gives the launch
    // button, running the stop button.
    auto* b = control->findChild<QPushButton*>(QStringLiteral("launchStrategyControl"));
    return b ? b : control->findChild<QPushButton*>(QStringLiteral("stopStrategyControl"));
  }
  std::string message() const {
    auto* m = control->findChild<QLabel*>(QStringLiteral("strategyControlMessage"));
    // A hidden label counts as no message, whatever text it still holds.
    return m->isVisible() ? toStd(m->text()) : std::string();
  }
  void answer(std::size_t index, bool ok) {
    // Moved out before it is called: a successful launch leads to a "resume", and if that is sent
    // from inside the callback it appends to `sent` and may reallocate it under the running
    // function. The entry is used up, so each index can be answered once.
    auto done = std::move(hub.runner->sent.at(index).done);
    done(ok ? nullptr : std::make_exception_ptr(GeneralException("runner timed out")));
    hub.settle();
  }
};

TEST(StrategyControlButtons, LaunchMarksRunningThenResumesAndWaitsForBothAnswers) {
  struct Case {
    bool launchOk;
    bool resumeOk;
    std::vector<std::string> sent;
    const char* finalMessage;
  };
  // A launch that fails ends the attempt: one request, no resume. If the launch succeeds the
  // resume follows, and its answer decides the last message.
  const Case cases[] = {
      {true, true, {"launch", "resume"}, "Strategy Launched Successfully!"},
      {true, false, {"launch", "resume"}, "Error starting strategy: "},
      {false, true, {"launch"}, "Error launching strategy: "},
  };
  for (const auto& c : cases) {
    ControlFixture f(StrategyStatus::paused);
    ASSERT_EQ(f.button()->objectName(), QStringLiteral("launchStrategyControl")) << "a paused strategy can be launched";
    EXPECT_EQ(f.button()->toolTip(), QStringLiteral("Launch Strategy"));
    QTest::mouseClick(f.button(), Qt::LeftButton);
    f.hub.settle();
    ASSERT_EQ(f.hub.runner->sent.size(), 1u);
    EXPECT_TRUE(f.button()->property("requested").toBool());
    EXPECT_FALSE(f.button()->isEnabled()) << "no second press while the runner has not answered";
    f.answer(0, c.launchOk);
    // Between the two answers the message already reports success, but the button stays requested
    // and the owner has not been told: statusChanged is still 0 until the resume is answered.
    if (c.launchOk) {
      EXPECT_EQ(f.message(), "Strategy Launched Successfully!");
      EXPECT_TRUE(f.button()->property("requested").toBool()) << "still waiting for the resume";
      EXPECT_EQ(f.statusChanged, 0);
      ASSERT_EQ(f.hub.runner->sent.size(), 2u);
      f.answer(1, c.resumeOk);
    }
    std::vector<std::string> sent;
    for (const auto& s : f.hub.runner->sent) sent.push_back(s.what);
    EXPECT_EQ(sent, c.sent);
    // rfind with start 0 matches at the beginning or not at all, so it tests the prefix; the
    // error's own words may follow.
    EXPECT_EQ(f.message().rfind(c.finalMessage, 0), 0u) << f.message();
    EXPECT_EQ(f.statusChanged, 1) << "every finished attempt reloads the strategy once";
    EXPECT_FALSE(f.button()->property("requested").toBool());
    EXPECT_TRUE(f.button()->isEnabled());
    // The manual loop's clock moves four seconds at once, so the hiding of the message is tested
    // without waiting.
    f.hub.loop.advance(seconds(4));
    f.hub.settle();
    EXPECT_EQ(f.message(), "") << "the message goes after its display time";
  }
}

TEST(StrategyControlButtons, StopAsksFirstAndOnlyAConfirmationSendsIt) {
  ControlFixture f(StrategyStatus::running, Language::fr);
  ASSERT_EQ(f.button()->objectName(), QStringLiteral("stopStrategyControl"));
  EXPECT_EQ(f.button()->toolTip(), QStringLiteral("Arrêter la stratégie"));
  auto dialog = [&] { return f.control->findChild<QDialog*>(QStringLiteral("strategyStopConfirm")); };
  QTest::mouseClick(f.button(), Qt::LeftButton);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("strategyStopBody"))->text(),
            QStringLiteral("Voulez-vous vraiment arrêter \"Breakout\" ? Les signaux actifs et les exécutions automatiques de "
                           "cette stratégie seront interrompus."));
  dialog()->findChild<QPushButton*>(QStringLiteral("cancelStopStrategy"))->click();
  // The cancelled dialog has to be gone before the second press, since dialog() looks for it by
  // name and could otherwise return the old one, whose confirm button belongs to a finished
  // question.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  f.hub.settle();
  EXPECT_TRUE(f.hub.runner->sent.empty()) << "a cancelled stop sends nothing";
  EXPECT_EQ(f.statusChanged, 0);

  QTest::mouseClick(f.button(), Qt::LeftButton);
  ASSERT_NE(dialog(), nullptr);
  // Confirming sends one stop request, and the button then waits as after a launch. statusChanged
  // goes up once even though the stop fails, so the owner is told after a failure too.
  dialog()->findChild<QPushButton*>(QStringLiteral("confirmStopStrategy"))->click();
  f.hub.settle();
  ASSERT_EQ(f.hub.runner->sent.size(), 1u);
  EXPECT_EQ(f.hub.runner->sent[0].what, "stop");
  EXPECT_EQ(toStd(f.button()->text()), "Demandé…") << "the stop is requested until the runner confirms";
  f.answer(0, false);
  EXPECT_EQ(f.message().rfind("Erreur lors de l'arrêt de la stratégie : ", 0), 0u) << f.message();
  EXPECT_EQ(f.statusChanged, 1);
}

TEST(StrategyControlButtons, WithoutASignedInUserOnlyTheErrorShows) {
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  auto runner = std::make_shared<HeldRunner>();
  // A container of its own, as HubFixture signs "u1" in. With an empty user id the press ends in
  // the error before anything reaches the runner, and the callback for a finished attempt is not
  // called either.
  ProviderContainer container(std::vector<Override>{
      eventLoopProvider.overrideWithValue(&loop),
      strategyUserIdProvider.overrideWithValue(std::optional<std::string>()),
      marketStreamingRepositoryProvider.overrideWithValue(MarketStreamingRepositoryPtr(runner)),
  });
  int changed = 0;
  StrategyControlButtons control(container, listed("s9", "Breakout", StrategyStatus::stopped), Language::en, [&] { ++changed; });
  control.findChild<QPushButton*>(QStringLiteral("launchStrategyControl"))->click();
  loop.runPending();
  EXPECT_TRUE(runner->sent.empty());
  EXPECT_EQ(changed, 0);
  auto* message = control.findChild<QLabel*>(QStringLiteral("strategyControlMessage"));
  // The control is not shown in this test, so the message is judged by its property and text;
  // isVisible() would be false for any child.
  EXPECT_TRUE(message->property("isError").toBool());
  EXPECT_EQ(message->text(), qs(getExceptionString(UnauthenticatedException(), Language::en)));
}


TEST(StrategyHubScreen, LockedAndAiBadgesFollowTheServerAndTheStrategy) {
  // Built from Fields because listed() sets a name and a status alone; the AI manager has to be
  // switched on here.
  StrategyByMarket::Fields managed;
  managed.id = "s2";
  managed.userId = "u1";
  managed.name = "RSI Reversal";
  AiManagerProfile::Fields on;
  on.isEnabled = true;
  managed.aiManager = AiManagerProfile(on);
  HubFixture f({listed("s1", "Trend Follow (EU)", StrategyStatus::stopped), StrategyByMarket(managed)});
  f.settle();
  auto shown = [&](const char* id, const char* badge) {
    // isVisibleTo(row) asks whether the badge would show if its row did, so the answer does not
    // depend on whether the screen or a parent is hidden.
    return f.row(id)->findChild<QLabel*>(QString::fromLatin1(badge))->isVisibleTo(f.row(id));
  };
  auto name = [&](const char* id) { return toStd(f.row(id)->findChild<QLabel*>(QStringLiteral("strategyName"))->text()); };
  EXPECT_FALSE(shown("s1", "strategyLocked"));
  EXPECT_FALSE(shown("s1", "strategyAi"));
  EXPECT_TRUE(shown("s2", "strategyAi")) << "its AI manager is on";

  struct Step {
    std::set<std::string> locked;
    bool fails;
    bool s1Locked;
  };
  // A failed check keeps what was known before it.
  const Step steps[] = {{{"s1"}, false, true}, {{}, true, true}, {{}, false, false}};
  // The middle step fails while `locked` is empty, and s1 still has to read as locked from the
  // step before. The last step gives the same empty set without a failure and unlocks it, which
  // tells a failed check from an answer of "not locked".
  for (const auto& step : steps) {
    f.locked = step.locked;
    f.lockCheckFails = step.fails;
    // The provider is one per strategy id; this rereads the lock of s1 and leaves that of s2.
    f.container->invalidate(isStrategyLockedProvider("s1"));
    f.settle();
    EXPECT_EQ(shown("s1", "strategyLocked"), step.s1Locked);
    EXPECT_EQ(name("s1") == "Trend Follow (EU) 🔒", step.s1Locked) << name("s1");
    auto* remove = f.row("s1")->findChild<QPushButton*>(QStringLiteral("deleteStrategy"));
    EXPECT_EQ(remove->isEnabled(), !step.s1Locked) << "a locked strategy cannot be deleted";
    EXPECT_EQ(remove->toolTip() == QStringLiteral("Cannot delete locked strategy"), step.s1Locked);
  }
  f.locked = {"s1"};
  f.lockCheckFails = false;
  f.container->invalidate(isStrategyLockedProvider("s1"));
  f.screen->applyContext(ScreenContext{Language::ru, &obsidianHybridStyle()});
  f.settle();
  EXPECT_EQ(f.row("s1")->findChild<QLabel*>(QStringLiteral("strategyLocked"))->text(), QStringLiteral("Неизменяемая и защищенная"));
  EXPECT_EQ(f.row("s2")->findChild<QLabel*>(QStringLiteral("strategyAi"))->text(), QStringLiteral("Автономный ИИ"));
}

}  // namespace strategy_hub_screen_test
}  // namespace zedevid

namespace zedevid {
namespace strategy_hub_screen_test {

TEST(StrategyHubScreen, EachRowOpensItsStrategyInTheEditor) {
  HubFixture f;
  std::vector<std::string> opened;
  StrategyHubScreen screen(f.controller, nullptr, [&](const std::string& id) { opened.push_back(id); });
  screen.applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  f.settle();
  std::vector<QPushButton*> buttons;
  for (auto* row : screen.findChildren<QWidget*>(QStringLiteral("strategyRow"))) {
    if (auto* open = row->findChild<QPushButton*>(QStringLiteral("openStrategy")); open && !row->property("deleted").toBool()) {
      EXPECT_EQ(toStd(open->text()), "Ouvrir");
      // The text is checked on each live row that has the button, but just s2's is pressed, so the
      // single recorded id shows that a row passes its own.
      if (row->property("strategyId").toString() == QStringLiteral("s2")) open->click();
    }
  }
  EXPECT_EQ(opened, std::vector<std::string>{"s2"});
}

// Records what the cards ask of the runner.
struct RecordingRunnerActions final : StrategyRunnerActions {
  std::vector<std::string> deployed;
  // The strategies on a runner, with their AI switch.
  std::map<std::string, bool> sessions;
  std::vector<std::pair<std::string, std::string>> chosen;
  // Holds one listener: a second listenVpsMenus() replaces the first. A test calls it after
  // changing `sessions`, as nothing here does so by itself.
  std::function<void()> changed;
  void deployToVps(const StrategyByMarket& strategy) override { deployed.push_back(strategy.id()); }
  void openRunnerHealth(const std::string&) override {}
  std::optional<VpsMenuState> vpsMenuOf(const StrategyByMarket& strategy) const override {
    // No entry means the strategy is on no runner, and the empty result gives the card its Deploy
    // button. An entry with false is still a session, with its AI switched off.
    const auto found = sessions.find(strategy.id());
    if (found == sessions.end()) return std::nullopt;
    return VpsMenuState{found->second};
  }
  Subscription listenVpsMenus(std::function<void()> onChange) override {
    changed = std::move(onChange);
    // The cancel function captures this object, so the subscription must not be cancelled after it
    // is gone; the tests share it with the screen through a shared_ptr.
    return Subscription([this] { changed = nullptr; });
  }
  void chooseVpsMenuEntry(const std::string& value, const StrategyByMarket& strategy) override {
    chosen.emplace_back(value, strategy.id());
  }
};

TEST(StrategyHubScreen, CardsOfferDeployToVpsOnlyWithTheRunnersActions) {
  HubFixture f;
  {
    // Without the last argument the screen has no runner's actions. It is scoped so that it is
    // gone before the second screen is built on the same controller.
    StrategyHubScreen plain(f.controller);
    f.settle();
    EXPECT_EQ(plain.findChild<QPushButton*>(QStringLiteral("deployToVps")), nullptr);
  }
  auto runner = std::make_shared<RecordingRunnerActions>();
  StrategyHubScreen screen(f.controller, nullptr, {}, {}, runner);
  screen.applyContext(ScreenContext{Language::ru, &obsidianHybridStyle()});
  f.settle();
  for (auto* row : screen.findChildren<QWidget*>(QStringLiteral("strategyRow"))) {
    auto* deploy = row->findChild<QPushButton*>(QStringLiteral("deployToVps"));
    if (deploy == nullptr || row->property("deleted").toBool()) continue;
    EXPECT_EQ(deploy->text(), QStringLiteral("Развернуть на VPS"));
    if (row->property("strategyId").toString() == QStringLiteral("s2")) deploy->click();
  }
  EXPECT_EQ(runner->deployed, std::vector<std::string>{"s2"});
}

// The entries of a shown runner menu, by value, with their texts and whether they can be chosen.
std::vector<QPushButton*> menuEntries(QWidget& screen) {
  std::vector<QPushButton*> out;
  for (auto* menu : screen.findChildren<QWidget*>(QStringLiteral("vpsMenuPopup"))) {
    // A closed popup may still be a child of the screen. Skipping hidden ones keeps its entries
    // from being mixed with those of the open menu.
    if (!menu->isVisible()) continue;
    for (auto* entry : menu->findChildren<QPushButton*>(QStringLiteral("vpsMenuEntry"))) out.push_back(entry);
  }
  return out;
}

TEST(StrategyHubScreen, ACardOnARunnerHasTheRunnerMenuInsteadOfDeploy) {
  HubFixture f;
  auto runner = std::make_shared<RecordingRunnerActions>();
  runner->sessions = {{"s2", true}};
  StrategyHubScreen screen(f.controller, nullptr, {}, {}, runner);
  screen.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  screen.resize(1280, 720);
  screen.show();
  f.settle();
  auto live = [&](const char* id) -> QWidget* {
    for (auto* row : screen.findChildren<QWidget*>(QStringLiteral("strategyRow"))) {
      if (row->property("strategyId").toString() == QString::fromLatin1(id) && !row->property("deleted").toBool()) return row;
    }
    return nullptr;
  };
  ASSERT_NE(live("s1"), nullptr);
  EXPECT_NE(live("s1")->findChild<QPushButton*>(QStringLiteral("deployToVps")), nullptr);
  EXPECT_EQ(live("s1")->findChild<QPushButton*>(QStringLiteral("vpsMenu")), nullptr);
  EXPECT_EQ(live("s2")->findChild<QPushButton*>(QStringLiteral("deployToVps")), nullptr);
  auto* button = live("s2")->findChild<QPushButton*>(QStringLiteral("vpsMenu"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), QStringLiteral("24/7 Runner Options"));

  struct Case {
    bool aiEnabled;
    std::set<std::string> locked;
    Language language;
    const char* aiText;
    bool aiEnabledEntry;
  };
  const Case cases[] = {
      {true, {}, Language::en, "Disable Autonomous AI", true},
      {false, {}, Language::fr, "Activer l'IA autonome", true},
      {false, {"s2"}, Language::ru, "Включить автономный ИИ", false},
  };
  for (const Case& c : cases) {
    // The new AI state is set without calling `changed`, so the menu has to take it up from the
    // refreshed lock, the new context or the opening itself.
    runner->sessions["s2"] = c.aiEnabled;
    f.locked = c.locked;
    f.container->invalidate(isStrategyLockedProvider("s2"));
    screen.applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    f.settle();
    QTest::mouseClick(live("s2")->findChild<QPushButton*>(QStringLiteral("vpsMenu")), Qt::LeftButton);
    f.settle();
    const auto entries = menuEntries(screen);
    std::vector<std::string> values;
    for (auto* e : entries) values.push_back(toStd(e->property("value").toString()));
    EXPECT_EQ(values, (std::vector<std::string>{"switch_vps", "toggle_ai", "ai_thoughts", "config", "incidents", "unload", "emergency"}));
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[1]->toolTip(), QString::fromUtf8(c.aiText));
    EXPECT_EQ(entries[1]->isEnabled(), c.aiEnabledEntry) << "a locked strategy keeps its AI as it is";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i != 1) EXPECT_TRUE(entries[i]->isEnabled()) << values[i];
    }
    // Each case opens the menu anew; one left open would add its seven entries to the next count.
    for (auto* menu : screen.findChildren<QWidget*>(QStringLiteral("vpsMenuPopup"))) menu->close();
    f.settle();
  }

  // A choice goes to the runner side for that strategy.
  QTest::mouseClick(live("s2")->findChild<QPushButton*>(QStringLiteral("vpsMenu")), Qt::LeftButton);
  f.settle();
  // Entry 5, counted from 0, is "unload" in the order checked above.
  QTest::mouseClick(menuEntries(screen).at(5), Qt::LeftButton);
  f.settle();
  EXPECT_EQ(runner->chosen, (std::vector<std::pair<std::string, std::string>>{{"unload", "s2"}}));
  EXPECT_TRUE(menuEntries(screen).empty()) << "the menu closes on a choice";

  // Unloaded: the sessions stream drops it and the card offers "Deploy to VPS" again.
  runner->sessions.clear();
  ASSERT_TRUE(runner->changed);
  runner->changed();
  f.settle();
  EXPECT_NE(live("s2")->findChild<QPushButton*>(QStringLiteral("deployToVps")), nullptr);
  EXPECT_EQ(live("s2")->findChild<QPushButton*>(QStringLiteral("vpsMenu")), nullptr);
}

}  // namespace strategy_hub_screen_test
}  // namespace zedevid

namespace zedevid {
namespace strategy_hub_screen_test {

// Resizes the screen until the list header is exactly `width` wide (its margins are the layout's).
void headerWidth(HubFixture& f, int width) {
  auto* header = f.child("listHeader");
  for (int i = 0; i < 3 && header->width() != width; ++i) {
    // The difference is added to the screen's width: with a header of 1420 in a screen of 1500, a
    // wish for 1299 gives 1379. Up to three rounds, because the new size may change the margins
    // themselves.
    f.screen->resize(f.screen->width() + width - header->width(), 800);
    f.settle();
  }
  // In a helper this assertion ends headerWidth() and not the test that called it; the test is
  // marked as failed and goes on.
  ASSERT_EQ(header->width(), width);
}

TEST(StrategyHubScreen, TheHeaderPutsItsButtonsBesideTheTitleFrom1300Wide) {
  struct Case {
    int width;
    const char* arrangement;
    std::vector<const char*> leftToRight;
    bool besideTitle;
  };
  // 1299 comes twice, before and after 1300, so the header has to switch back as well as forth.
  const Case cases[] = {
      {1299, "belowTitle", {"createStrategy", "createWithAi", "importJson", "backupJson"}, false},
      {1300, "besideTitle", {"importJson", "backupJson", "createWithAi", "createStrategy"}, true},
      {1299, "belowTitle", {"createStrategy", "createWithAi", "importJson", "backupJson"}, false},
  };
  HubFixture f;
  f.screen->resize(1500, 800);
  f.settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    headerWidth(f, c.width);
    auto* header = f.child("listHeader");
    EXPECT_EQ(header->property("arrangement").toString(), QString::fromLatin1(c.arrangement));
    // Starts at -1 so that a button at x = 0 still counts as further right. The vector gives the
    // order on screen; each x must exceed the one before.
    int lastX = -1;
    for (const char* name : c.leftToRight) {
      auto* button = f.child<QPushButton>(name);
      ASSERT_TRUE(button->isVisible()) << name;
      EXPECT_GT(button->x(), lastX) << name;
      lastX = button->x();
    }
    const auto* subtitle = f.child<QLabel>("hubSubtitle");
    const auto* create = f.child<QPushButton>("createStrategy");
    if (c.besideTitle) {
      EXPECT_LT(create->y(), subtitle->geometry().bottom());
      EXPECT_GT(create->x(), subtitle->geometry().right()) << "the buttons sit right of the texts";
      // QRect::right() is the last pixel inside, x + width - 1, so a button that touches the
      // header's edge ends at width - 1.
      EXPECT_EQ(f.child<QPushButton>("createStrategy")->geometry().right(), header->width() - 1) << "right-aligned";
    } else {
      EXPECT_GT(create->y(), subtitle->geometry().bottom()) << "the buttons sit below the texts";
      EXPECT_EQ(create->x(), 0) << "from the left";
    }
  }
}

TEST(StrategyHubScreen, AMobileHeaderStacksCreateAboveImportAndBackupSharingARow) {
  HubFixture f;
  f.screen->resize(600, 900);
  f.settle();
  auto* header = f.child("listHeader");
  EXPECT_EQ(header->property("arrangement").toString(), QStringLiteral("stacked"));
  auto* create = f.child<QPushButton>("createStrategy");
  auto* withAi = f.child<QPushButton>("createWithAi");
  auto* import = f.child<QPushButton>("importJson");
  auto* backup = f.child<QPushButton>("backupJson");
  EXPECT_EQ(withAi->width(), header->width());
  EXPECT_EQ(create->width(), header->width());
  EXPECT_LT(withAi->y(), create->y());
  EXPECT_LT(create->y(), import->y());
  EXPECT_EQ(import->y(), backup->y());
  // An odd width cannot be halved evenly, so the two may differ by one pixel.
  EXPECT_LE(std::abs(import->width() - backup->width()), 1);
}

TEST(StrategyHubScreen, TheGridFitsCardsOfAtMost440AndSizesThemForTheScreen) {
  HubFixture f;
  // The three widths lead to the three card heights of strategyCardHeight(): desktop, tablet and
  // mobile.
  for (const auto& [width, height] : {std::pair{1440, 330}, std::pair{900, 340}, std::pair{600, 355}}) {
    SCOPED_TRACE(width);
    f.screen->resize(width, 800);
    f.settle();
    // Placing the cards for the new width asks the page and its scroll area for more layout passes.
    f.settle();
    f.settle();
    auto* grid = f.child("strategyList");
    // Taken from the grid's own width and not from the screen's, and used below to decide where
    // the third card belongs.
    const int columns = strategyGridColumns(grid->width());
    for (auto* card : f.rows()) {
      EXPECT_EQ(card->height(), height);
      EXPECT_LE(card->width(), 440);
    }
    // The cards follow the list's order, left to right then down.
    const auto a = f.row("s1")->geometry(), b = f.row("s2")->geometry(), c = f.row("s3")->geometry();
    EXPECT_EQ(a.y(), b.y()) << "at least two cards a row from 480 wide";
    // right() is the last pixel of the card: with a from 0 to 439 and b at 460, 460 - 439 - 1 =
    // 20, the grid's spacing.
    EXPECT_EQ(b.x() - a.right() - 1, 20);
    if (columns >= 3) {
      EXPECT_EQ(c.y(), a.y());
    } else {
      // Two columns: the third card starts a new row under the first, 20 pixels below its lower
      // edge.
      EXPECT_EQ(c.y(), a.bottom() + 1 + 20);
      EXPECT_EQ(c.x(), a.x());
    }
  }
}

TEST(StrategyHubScreen, WithoutStrategiesThePanelInvitesACreationAndBackupWaits) {
  // The empty list is passed as a typed vector, since HubFixture without an argument takes the
  // three default strategies.
  HubFixture f(std::vector<StrategyByMarket>{});
  f.settle();
  EXPECT_TRUE(f.child("emptyState")->isVisible());
  EXPECT_FALSE(f.child("strategyList")->isVisible());
  EXPECT_TRUE(f.child<QPushButton>("getStarted")->isEnabled());
  EXPECT_TRUE(f.child<QPushButton>("createStrategy")->isEnabled());
  EXPECT_TRUE(f.child<QPushButton>("importJson")->isEnabled());
  EXPECT_FALSE(f.child<QPushButton>("backupJson")->isEnabled()) << "nothing to back up";
  // Both "Create with AI" buttons switch the hub to the copilot.
  for (const char* name : {"createWithAi", "emptyCreateWithAi"}) {
    auto* button = f.child<QPushButton>(name);
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  }
  EXPECT_EQ(f.copilotAsked, 2);
  const std::pair<Language, const char*> texts[] = {
      {Language::en, "No Custom Strategies Yet"},
      {Language::fr, "Aucune stratégie personnalisée pour l'instant"},
      {Language::ru, "Пользовательских стратегий пока нет"},
  };
  for (const auto& [language, title] : texts) {
    f.screen->applyContext(ScreenContext{language, &obsidianHybridStyle()});
    EXPECT_EQ(toStd(f.child<QLabel>("hubEmpty")->text()), title);
  }
  shoot(f, "empty");
}

}  // namespace strategy_hub_screen_test
}  // namespace zedevid

namespace zedevid {
namespace strategy_hub_screen_test {

// Until the first list arrives a ring turns where the grid will be; the list stops it.
TEST(StrategyHubScreen, ARingTurnsUntilTheFirstListArrives) {
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  // Filled when the provider's body first runs, which hands the test the sink. Until the test
  // sends something through it the list stays loading; HubFixture could not show this, as it
  // supplies the list as a finished value.
  std::optional<AsyncSink<StrategyList>> stream;
  ProviderContainer container(std::vector<Override>{
      eventLoopProvider.overrideWithValue(&loop),
      supabaseServiceProvider.overrideWithValue(&gateway),
      strategyUserIdProvider.overrideWithValue(std::optional<std::string>("u1")),
      myStrategiesStreamProvider.overrideWith([&](Ref&, AsyncSink<StrategyList> sink) { stream.emplace(sink); }),
      marketStreamingRepositoryProvider.overrideWithValue(MarketStreamingRepositoryPtr()),
  });
  StrategyHubScreen screen(container.read(strategyHubControllerProvider));
  screen.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  screen.resize(1280, 720);
  screen.show();
  QCoreApplication::processEvents();
  auto* ring = screen.findChild<BusyRing*>(QStringLiteral("listLoading"));
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->spinning());
  EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
  ASSERT_TRUE(stream.has_value());
  // An empty list is an answer too: it ends the loading and brings up the empty state, which was
  // hidden so long as nothing was known.
  stream->data(StrategyList{});
  QCoreApplication::processEvents();
  EXPECT_FALSE(ring->spinning());
  EXPECT_TRUE(screen.findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible());
}

TEST(StrategyHubScreen, AFailedCreationSaysSoInTheLanguageAndFreesTheButtons) {
  HubFixture f(std::vector<StrategyByMarket>{});
  f.screen->applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  f.settle();
  // The fixture's backend gateway was never started: the store refuses the creation.
  QTest::mouseClick(f.child<QPushButton>("getStarted"), Qt::LeftButton);
  // While the store has not answered every action waits.
  EXPECT_TRUE(f.controller->state().creating);
  // These checks come before settle(), because settling delivers the store's refusal and frees the
  // buttons again.
  for (const char* name : {"getStarted", "createStrategy", "importJson", "backupJson", "createWithAi", "emptyCreateWithAi"}) {
    EXPECT_FALSE(f.child<QPushButton>(name)->isEnabled()) << name;
  }
  // Spinners: in place of "Get Started"'s text and of the create button's icon.
  EXPECT_TRUE(f.child<QPushButton>("getStarted")->text().isEmpty());
  for (const char* name : {"getStarted", "createStrategy"}) {
    // The ring is a child of the button itself, so it is looked for there; the screen has others,
    // such as the one for the list.
    auto* ring = f.child<QPushButton>(name)->findChild<BusyRing*>();
    ASSERT_NE(ring, nullptr) << name;
    EXPECT_TRUE(ring->isVisible() && ring->spinning()) << name;
  }
  f.settle();
  f.settle();
  EXPECT_FALSE(f.controller->state().creating);
  ASSERT_TRUE(f.child("hubMessageBar")->isVisible());
  EXPECT_TRUE(f.child<QLabel>("hubMessage")->text().startsWith(QStringLiteral("Échec de la création de la stratégie : ")))
      << toStd(f.child<QLabel>("hubMessage")->text());
  EXPECT_TRUE(f.child<QLabel>("hubMessage")->property("isError").toBool());
  for (const char* name : {"getStarted", "createStrategy", "importJson"}) {
    EXPECT_TRUE(f.child<QPushButton>(name)->isEnabled()) << name;
  }
  EXPECT_EQ(toStd(f.child<QPushButton>("getStarted")->text()), "Commencer");
  EXPECT_FALSE(f.child<QPushButton>("getStarted")->findChild<BusyRing*>()->isVisible());
  EXPECT_FALSE(f.child<QPushButton>("createStrategy")->findChild<BusyRing*>()->isVisible());
  EXPECT_TRUE(f.child("emptyState")->isVisible()) << "the user stays on the tab";
}

}  // namespace strategy_hub_screen_test
}  // namespace zedevid

#include "app/support/screen_text_walk.h"

namespace zedevid {
namespace strategy_hub_screen_test {

// The hub's list, its delete confirmation and both import steps read in the screen's language:
// no identifier anywhere and, in French and Russian, nothing left in English but the trader's
// own strategy names and the file's name.
TEST(StrategyHubScreen, EveryShownTextIsAWordOfTheScreensLanguage) {
  text_walk::Rules rules;
  // The import step names the file, its strategies and the two checksums (the tooltip of the
  // question) as they are.
  rules.owned = [](const QString& key) {
    return key.startsWith(QStringLiteral("strategyName@")) || key.startsWith(QStringLiteral("importFile@")) ||
           key.startsWith(QStringLiteral("importRowName@")) || key.startsWith(QStringLiteral("strategyMarket@")) ||
           key == QStringLiteral("confirmTampered@QCheckBox.tip");
  };
  // Anchored at both ends: the whole text has to be one of these words, so a longer English
  // sentence containing "Import" is not excused.
  rules.shared = QRegularExpression(QStringLiteral("^(Import|Export|Copilot|JSON|Backup JSON)$"));
  struct Step {
    const char* name;
    std::function<void(HubFixture&)> open;
  };
  const Step steps[] = {
      {"list", [](HubFixture&) {}},
      {"delete confirmation",
       [](HubFixture& f) { QTest::mouseClick(f.row("s2")->findChild<QPushButton*>(QStringLiteral("deleteStrategy")), Qt::LeftButton); }},
      {"import verified", [](HubFixture& f) { f.controller->importFile(f.exportedFile(false)); }},
      {"import tampered", [](HubFixture& f) { f.controller->importFile(f.exportedFile(true)); }},
      {"empty list", [](HubFixture&) {}},
  };
  // Each step gets a fixture of its own, so a dialog opened by one is not found by the next.
  // "empty list" is recognised by its name and starts without strategies.
  for (const Step& step : steps) {
    HubFixture f(std::string_view(step.name) == "empty list" ? std::vector<StrategyByMarket>{} : defaultList());
    f.settle();
    step.open(f);
    f.settle();
    // Empty during the English round and filled at its end, as the French and Russian texts are
    // compared with it. English therefore has to stay first in the list of languages.
    text_walk::ShownTexts english;
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      f.screen->applyContext(ScreenContext{l, &obsidianHybridStyle()});
      f.settle();
      const text_walk::ShownTexts texts = text_walk::shownTexts(*f.screen);
      EXPECT_FALSE(texts.empty()) << step.name;
      for (const std::string& fault : text_walk::faults(texts, english, l, rules)) ADD_FAILURE() << step.name << ": " << fault;
      if (l == Language::en) english = texts;
    }
  }
}

}  // namespace strategy_hub_screen_test
}  // namespace zedevid
