// The Properties tab's direct-write sections offscreen against a recording store: the timeframes'
// box and chips, the recommended markets' broker, predefined menu, exact duplicate and removal,
// the indicators' chips, catalogue and settings dialogs (a stand-in host for the window's dialogs),
// the AI manager's confirmation and key row, and every section with nothing to change while locked.

#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <set>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/features/strategy_editor/presentation/strategy_properties_sections.h"
#include "app/support/recording_builder_store.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace strategy_properties_sections_ui_test {

using testing::RecordingBuilderStore;

// Two calls differ only in the id, so a test can list several indicators of one name and compare a
// stored entry with rsi(id).toMap().
IndicatorSettings rsi(std::int64_t id) {
  return IndicatorSettings::createDefault(id, IndicatorName::relativeStrengthIndex,
                                          IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::relativeStrengthIndex));
}

// The id and name stay fixed, so showing a second result of this helper reads as the same strategy
// "s1" with new lists. Fields not set here keep the defaults of StrategyByMarket::Fields.
StrategyByMarket strategy(std::vector<Resolution> resolutions, std::vector<std::string> markets,
                          std::vector<IndicatorSettings> indicators = {}) {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = "Trend";
  f.resolutions = std::move(resolutions);
  f.recommendedMarkets = std::move(markets);
  f.indicatorSettings = std::move(indicators);
  return StrategyByMarket(f);
}

// Holds everything a section reaches outside itself. The lambdas capture this and the container
// keeps the address of loop, so a Fixture must stay where it was built. Each test declares it
// before its section, which is therefore destroyed first.
struct Fixture {
  Fixture() {
    // Opens no dialog: it keeps the list it was given and the callback, and returns null. A test
    // plays the user by calling catalogueChanged itself.
    host->openCatalogue = [this](QWidget*, PropertiesSectionHost::IndicatorList current, Language,
                                 std::function<void(const PropertiesSectionHost::IndicatorList&)> changed) -> QDialog* {
      catalogueShown = std::move(current);
      catalogueChanged = std::move(changed);
      return nullptr;
    };
    // Keeps the finished callback the same way. A test ends the "dialog" by calling it with edited
    // settings, or with nullopt for a cancel. Each opening overwrites the callback of the one
    // before.
    host->openSettings = [this](QWidget*, IndicatorSettings settings, IndicatorsHandler&, std::vector<Resolution> timeframes,
                                Language, std::function<void(std::optional<IndicatorSettings>)> finished) -> QDialog* {
      settingsOpened = settings;
      settingsTimeframes = std::move(timeframes);
      settingsFinished = std::move(finished);
      return nullptr;
    };
    // Reads the set at the moment of the call, so a provider added to keyed later counts from the
    // next question on.
    host->hasKey = [this](AiProviderType p) { return keyed.count(p) > 0; };
    autonomous = std::make_shared<AutonomousAiController>(aiStore());
    // Runs in the constructor body because the members it uses are set by their initializers
    // first. The host goes in as a pointer to const, yet it is the same object, so a test can
    // still replace its functions through f.host.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        propertiesSectionHostProvider.overrideWithValue(std::shared_ptr<const PropertiesSectionHost>(host)),
        autonomousAiControllerProvider.overrideWithValue(autonomous),
        propertiesAiManagerStoreProvider.overrideWithValue(aiStore())});
  }
  // Each call builds a separate store, but every merge lands in the one merges list, whichever
  // store was used. The completion callback is never called, so what a test sees after a merge
  // appears without an answer.
  AiManagerStore aiStore() {
    AiManagerStore s;
    s.merge = [this](const std::string&, const Json& patch, std::function<void(Outcome<AiManagerProfile>)>) {
      merges.push_back(patch);
    };
    return s;
  }
  // Failures get the prefix "error: ", so comparing the whole messages list also proves that no
  // error was reported.
  PropertiesSection::Message message() {
    return [this](const std::string& text, bool error) { messages.push_back((error ? "error: " : "") + text); };
  }

  ManualEventLoop loop{DateTime::utc(2026, 12, 19, 9, 0)};
  std::shared_ptr<RecordingBuilderStore> store = std::make_shared<RecordingBuilderStore>();
  std::shared_ptr<PropertiesSectionHost> host = std::make_shared<PropertiesSectionHost>();
  std::shared_ptr<AutonomousAiController> autonomous;
  // Declared after loop, store and host, and so destroyed before them; it holds loop by raw
  // pointer.
  std::unique_ptr<ProviderContainer> container;
  std::vector<std::string> messages;
  std::vector<Json> merges;
  std::set<AiProviderType> keyed;
  PropertiesSectionHost::IndicatorList catalogueShown;
  std::function<void(const PropertiesSectionHost::IndicatorList&)> catalogueChanged;
  std::optional<IndicatorSettings> settingsOpened;
  std::vector<Resolution> settingsTimeframes;
  std::function<void(std::optional<IndicatorSettings>)> settingsFinished;
};

// Searches children at any depth and gives null when there is none, which is how the tests prove
// that a chip or button is absent. W must match the widget's type as well as its name.
template <typename W = QWidget>
W* named(QWidget& root, const QString& name) {
  return root.findChild<W*>(name);
}

// Picks an entry as a user would. setCurrentIndex alone does not emit activated, which Qt keeps
// for user action, so the signal is sent by hand. A failed ASSERT_GE leaves only this helper, not
// the calling test.
void activate(QComboBox* box, const QString& text) {
  const int at = box->findText(text);
  ASSERT_GE(at, 0) << toStd(text);
  box->setCurrentIndex(at);
  Q_EMIT box->activated(at);
}

TEST(ResolutionsSectionUi, BoxChipsPillAndLock) {
  Fixture f;
  ResolutionsSection section(*f.container, f.message(), nullptr);
  section.showStrategy(strategy({Resolution::MINUTE}, {"EURUSD"}));
  auto* secondary = named<QComboBox>(section, QStringLiteral("resolutions.secondary"));
  ASSERT_NE(secondary, nullptr);
  EXPECT_EQ(secondary->count(), 15);  // "None" and the fourteen others
  EXPECT_EQ(secondary->itemText(0), QStringLiteral("None"));
  // The box offers the second timeframe while only the main one is set: MINUTE is kept and HOUR
  // added after it.
  activate(secondary, QStringLiteral("1 hour"));
  ASSERT_EQ(f.store->fieldWrites.size(), 1u);
  EXPECT_EQ(f.store->fieldWrites[0], (Json{{"resolutions", {"MINUTE", "HOUR"}}}));
  // Nothing changes on screen until the strategy reads again.
  EXPECT_EQ(named(section, QStringLiteral("resolutions.chip.HOUR")), nullptr);
  f.store->answer(true);

  // Stands for the strategy being read again after the write; the chip and the pill come from this
  // call, not from the click.
  section.showStrategy(strategy({Resolution::MINUTE, Resolution::HOUR}, {"EURUSD"}));
  QCoreApplication::processEvents();
  ASSERT_NE(named(section, QStringLiteral("resolutions.chip.HOUR")), nullptr);
  // With a second timeframe listed, the pill takes over from the box. isHidden is used because the
  // section itself is never shown, which would make isVisible false in any case.
  EXPECT_TRUE(secondary->isHidden());
  auto* pill = named<QToolButton>(section, QStringLiteral("resolutions.add"));
  ASSERT_NE(pill, nullptr);
  // Only periods not yet listed are offered: fifteen in all, less MINUTE and HOUR, leaves 13.
  ASSERT_EQ(pill->menu()->actions().size(), 13);
  for (QAction* a : pill->menu()->actions()) {
    if (a->text() == QStringLiteral("1 week")) a->trigger();
  }
  ASSERT_EQ(f.store->fieldWrites.size(), 2u);
  EXPECT_EQ(f.store->fieldWrites[1], (Json{{"resolutions", {"MINUTE", "HOUR", "WEEK"}}}));
  QTest::mouseClick(named<QPushButton>(section, QStringLiteral("resolutions.chip.HOUR.remove")), Qt::LeftButton);
  ASSERT_EQ(f.store->fieldWrites.size(), 3u);
  // Every write starts from the strategy last shown, here MINUTE and HOUR. The WEEK written just
  // before was never shown back, so removing HOUR leaves MINUTE alone.
  EXPECT_EQ(f.store->fieldWrites[2], (Json{{"resolutions", {"MINUTE"}}}));

  // Main chosen: the previous main is dropped.
  activate(named<QComboBox>(section, QStringLiteral("resolutions.main")), QStringLiteral("1 day"));
  // The first entry is the main timeframe. From the shown MINUTE, HOUR, choosing one day replaces
  // the first and keeps the second, giving DAY, HOUR.
  EXPECT_EQ(f.store->fieldWrites.back(), (Json{{"resolutions", {"DAY", "HOUR"}}}));

  section.setLocked(true);
  QCoreApplication::processEvents();
  // Locking takes the controls for change away from the chips and the pill, while the main box
  // stays in place and is only disabled.
  EXPECT_EQ(named(section, QStringLiteral("resolutions.chip.HOUR.remove")), nullptr);
  EXPECT_EQ(named(section, QStringLiteral("resolutions.add")), nullptr);
  EXPECT_FALSE(named<QComboBox>(section, QStringLiteral("resolutions.main"))->isEnabled());
}

TEST(ResolutionsSectionUi, PeriodsAreWordsOfTheScreensLanguageShortestFirst) {
  struct Case {
    Language language;
    std::vector<const char*> first;  // the main box's first six
    const char* chip;                // the four-hour chip
  };
  const std::vector<Case> cases{
      {Language::en, {"1 second", "1 min", "2 min", "3 min", "5 min", "10 min"}, "4 hours"},
      {Language::fr, {"1 seconde", "1 min", "2 min", "3 min", "5 min", "10 min"}, "4 heures"},
      {Language::ru, {"1 секунда", "1 мин", "2 мин", "3 мин", "5 мин", "10 мин"}, "4 часа"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(languageCode(c.language)));
    Fixture f;
    ResolutionsSection section(*f.container, f.message(), nullptr);
    section.setLanguage(c.language);
    // MINUTE_15 becomes the main entry and HOUR_4 the chip. Four also exercises the Russian
    // plural: "4 часа", where five would take another form.
    section.showStrategy(strategy({Resolution::MINUTE_15, Resolution::HOUR_4}, {"EURUSD"}));
    QCoreApplication::processEvents();
    auto* main = named<QComboBox>(section, QStringLiteral("resolutions.main"));
    ASSERT_EQ(main->count(), 15);
    for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(toStd(main->itemText(static_cast<int>(i))), c.first[i]);
    // The entry carries the Resolution as its data, so the selection can be checked apart from the
    // translated text.
    EXPECT_EQ(main->currentData().toInt(), static_cast<int>(Resolution::MINUTE_15));
    EXPECT_EQ(toStd(main->currentText()), c.language == Language::ru ? "15 мин" : "15 min");
    auto* chip = named<QWidget>(section, QStringLiteral("resolutions.chip.HOUR_4"));
    ASSERT_NE(chip, nullptr);
    // The text may sit on a label or on a button inside the chip; looking at both keeps the test
    // free of the chip's inner layout.
    bool worded = false;
    for (auto* label : chip->findChildren<QLabel*>()) worded = worded || label->text() == QString::fromUtf8(c.chip);
    for (auto* button : chip->findChildren<QAbstractButton*>()) worded = worded || button->text() == QString::fromUtf8(c.chip);
    EXPECT_TRUE(worded) << c.chip;
  }
}

TEST(RecommendedMarketsSectionUi, BrokerPredefinedDuplicateAndRemoval) {
  struct Case {
    const char* epic;
    const char* broker;
  };
  // The broker is not stored in the strategy built here; the box has to work it out from the form
  // of the epic. Each case gets a fresh fixture and section.
  for (const Case& c : {Case{"CS.D.EURUSD.CFD.IP", "IG Group"}, Case{"BTCUSDT", "Binance"}}) {
    Fixture f;
    RecommendedMarketsSection section(*f.container, f.message(), nullptr);
    section.showStrategy(strategy({}, {c.epic}));
    EXPECT_EQ(toStd(named<QComboBox>(section, QStringLiteral("markets.broker"))->currentText()), c.broker) << c.epic;
  }
  Fixture f;
  RecommendedMarketsSection section(*f.container, f.message(), nullptr);
  section.setLanguage(Language::fr);
  section.showStrategy(strategy({}, {"BTCUSDT", "ETHUSDT"}));
  auto* chip = named(section, QStringLiteral("markets.chip.BTCUSDT"));
  ASSERT_NE(chip, nullptr);
  EXPECT_NE(named<QPushButton>(*chip, QStringLiteral("markets.chip.BTCUSDT.open")), nullptr);
  EXPECT_EQ(toStd(named<QPushButton>(*chip, QStringLiteral("markets.chip.BTCUSDT.open"))->text()), "Bitcoin / USDT");
  // The pointer is kept and read again after the broker changes below, so the section has to
  // refill this menu, not replace it.
  auto* menu = named<QToolButton>(section, QStringLiteral("markets.predefined"))->menu();
  ASSERT_EQ(menu->actions().size(), 6);
  menu->actions()[0]->trigger();  // BTCUSDT: listed already
  // An exact duplicate is dropped silently, with neither a write nor a message.
  EXPECT_TRUE(f.store->fieldWrites.empty());
  EXPECT_TRUE(f.messages.empty());
  menu->actions()[2]->trigger();  // SOLUSDT
  ASSERT_EQ(f.store->fieldWrites.size(), 1u);
  // The list and "epic" go out in one write, and "epic" is the first market of the new list.
  // Adding at the end therefore leaves BTCUSDT as the primary one.
  EXPECT_EQ(f.store->fieldWrites[0], (Json{{"recommended_markets", {"BTCUSDT", "ETHUSDT", "SOLUSDT"}}, {"epic", "BTCUSDT"}}));
  EXPECT_EQ(f.messages, (std::vector<std::string>{"Marché \"Solana / USDT\" ajouté aux marchés recommandés"}));
  // Another broker changes the offer, not the strategy.
  activate(named<QComboBox>(section, QStringLiteral("markets.broker")), QStringLiteral("IG Group"));
  EXPECT_EQ(menu->actions().size(), 8);
  EXPECT_EQ(f.store->fieldWrites.size(), 1u);
  QTest::mouseClick(named<QPushButton>(section, QStringLiteral("markets.chip.BTCUSDT.remove")), Qt::LeftButton);
  ASSERT_EQ(f.store->fieldWrites.size(), 2u);
  // Removing the first market moves "epic" on to the next, ETHUSDT. SOLUSDT is missing because the
  // section still shows the two markets it was given.
  EXPECT_EQ(f.store->fieldWrites[1], (Json{{"recommended_markets", {"ETHUSDT"}}, {"epic", "ETHUSDT"}}));
  section.setLocked(true);
  EXPECT_EQ(named(section, QStringLiteral("markets.chip.BTCUSDT.remove")), nullptr);
}

// The search field opens the broker's market search seeded with what was typed; the market picked
// there is stored after the listed ones (the primary market stays) and the field shows its epic.
TEST(RecommendedMarketsSectionUi, TypingSearchesTheBrokersMarketsAndThePickIsStored) {
  Fixture f;
  // Both locals are captured by reference in the host's function, so they are declared before the
  // section that calls it.
  std::vector<std::pair<SupportedBroker, std::string>> asked;
  std::function<void(const std::string&, const std::string&)> pick;
  // Records each request and keeps its callback, so the test decides when a market is picked. A
  // later request replaces the callback.
  f.host->openMarketSearch = [&](QWidget*, SupportedBroker broker, const std::string& query, const ScreenContext&,
                                 std::function<void(const std::string&, const std::string&)> chosen) {
    asked.emplace_back(broker, query);
    pick = std::move(chosen);
  };
  RecommendedMarketsSection section(*f.container, f.message(), nullptr);
  section.showStrategy(strategy({}, {"BTCUSDT"}));
  auto* search = named<QLineEdit>(section, QStringLiteral("markets.search"));
  ASSERT_NE(search, nullptr);
  ASSERT_FALSE(search->isHidden());
  QTest::keyClick(search, Qt::Key_E);
  ASSERT_EQ(asked.size(), 1u);
  // The broker comes from the listed BTCUSDT, and the query is the field's text after the key has
  // been applied.
  EXPECT_EQ(asked[0], (std::pair<SupportedBroker, std::string>{SupportedBroker::binance, "e"}));
  ASSERT_TRUE(pick);
  pick("ETHUSDT", "Ethereum / USDT");
  ASSERT_EQ(f.store->fieldWrites.size(), 1u);
  EXPECT_EQ(f.store->fieldWrites[0], (Json{{"recommended_markets", {"BTCUSDT", "ETHUSDT"}}, {"epic", "BTCUSDT"}}));
  EXPECT_EQ(f.messages, (std::vector<std::string>{"Market \"Ethereum / USDT\" added to recommended markets"}));
  EXPECT_EQ(search->text(), QStringLiteral("ETHUSDT"));
  // Return searches again with the field's text; a market listed already is not written twice.
  QTest::keyClick(search, Qt::Key_Return);
  // Two requests, not three: filling the field with the picked epic did not count as typing and
  // started no search.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].second, "ETHUSDT");
  // Duplicates are judged against the strategy shown, so the stored list has to be shown before
  // the same market is picked again.
  section.showStrategy(strategy({}, {"BTCUSDT", "ETHUSDT"}));
  pick("ETHUSDT", "Ethereum / USDT");
  EXPECT_EQ(f.store->fieldWrites.size(), 1u);
  // Locked: typing opens nothing.
  section.setLocked(true);
  // Clearing the field from code opens no search either; the count below covers this and the key
  // press.
  search->setText(QString());
  QTest::keyClick(search, Qt::Key_S);
  EXPECT_EQ(asked.size(), 2u);
}

TEST(TechnicalIndicatorsSectionUi, ChipsCatalogueSettingsAndLock) {
  Fixture f;
  TechnicalIndicatorsSection section(*f.container, f.message(), nullptr);
  section.showStrategy(strategy({Resolution::HOUR}, {"EURUSD"}));
  EXPECT_FALSE(named<QLabel>(section, QStringLiteral("indicators.empty"))->isHidden());
  QTest::mouseClick(named<QPushButton>(section, QStringLiteral("indicators.add")), Qt::LeftButton);
  ASSERT_TRUE(f.catalogueChanged);
  // The id is beyond the 32-bit range, so this also checks that it survives as a 64-bit number and
  // as the text key in the write.
  const std::vector<IndicatorSettings> added{rsi(1766131200000)};
  f.catalogueChanged(added);
  ASSERT_EQ(f.store->fieldWrites.size(), 1u);
  // Indicators are stored as an object keyed by id, not as an array.
  EXPECT_EQ(f.store->fieldWrites[0]["indicator_settings"]["1766131200000"], added[0].toMap());
  EXPECT_EQ(f.messages, (std::vector<std::string>{"Indicators updated successfully"}));
  f.store->answer(true);

  // Named by their inputs; two of one name are numbered.
  section.showStrategy(strategy({Resolution::HOUR}, {"EURUSD"}, {rsi(1), rsi(2)}));
  QCoreApplication::processEvents();
  auto label = [&](int id) {
    auto* b = named<QPushButton>(section, QStringLiteral("indicators.chip.%1.open").arg(id));
    return b ? toStd(b->text()) : std::string("<none>");
  };
  EXPECT_EQ(label(1), "RSI 14");
  EXPECT_EQ(label(2), "RSI 14 (2)");

  // An edit writes the list shown when the dialog opened, that one entry replaced.
  QTest::mouseClick(named<QPushButton>(section, QStringLiteral("indicators.chip.2.open")), Qt::LeftButton);
  ASSERT_TRUE(f.settingsOpened);
  EXPECT_EQ(f.settingsOpened->id, 2);
  // The settings dialog is handed the strategy's own timeframes.
  EXPECT_EQ(f.settingsTimeframes, (std::vector<Resolution>{Resolution::HOUR}));
  IndicatorSettings edited = rsi(2);
  edited.isVisible = false;
  f.settingsFinished(edited);
  ASSERT_EQ(f.store->fieldWrites.size(), 2u);
  EXPECT_EQ(f.store->fieldWrites[1]["indicator_settings"]["2"]["isVisible"], false);
  // The entry not edited is written again unchanged, since a write carries the whole list.
  EXPECT_EQ(f.store->fieldWrites[1]["indicator_settings"]["1"], rsi(1).toMap());
  // Cancel writes nothing.
  QTest::mouseClick(named<QPushButton>(section, QStringLiteral("indicators.chip.1.open")), Qt::LeftButton);
  f.settingsFinished(std::nullopt);
  EXPECT_EQ(f.store->fieldWrites.size(), 2u);

  // Locked: the settings still open, but their result is dropped; no add, no removal.
  section.setLocked(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(named<QPushButton>(section, QStringLiteral("indicators.add"))->isHidden());
  EXPECT_EQ(named(section, QStringLiteral("indicators.chip.1.remove")), nullptr);
  // Cleared first, otherwise the value left by the earlier opening would satisfy the assertion
  // below.
  f.settingsOpened.reset();
  QTest::mouseClick(named<QPushButton>(section, QStringLiteral("indicators.chip.1.open")), Qt::LeftButton);
  ASSERT_TRUE(f.settingsOpened);
  // A real result, not a cancel, so the unchanged count shows that the lock is what stops the
  // write.
  f.settingsFinished(edited);
  EXPECT_EQ(f.store->fieldWrites.size(), 2u);
}

TEST(AiStrategyQuantSectionUi, EnablingIsConfirmedAndTheKeyRowFollowsTheModel) {
  Fixture f;
  QWidget window;
  window.resize(800, 600);
  // Owned by the window, which deletes it. The confirmation needs a real window around the
  // section, as its overlay is looked up among the window's children.
  auto* section = new AiStrategyQuantSection(*f.container, f.message(), &window);
  section->showStrategy(strategy({}, {"EURUSD"}));
  window.show();
  auto* on = named<QCheckBox>(*section, QStringLiteral("ai.enabled"));
  EXPECT_FALSE(on->isChecked());
  on->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.merges.empty());  // asked first
  ModalOverlay* ask = nullptr;
  // Searches the whole window and skips overlays already dismissed, leaving the one that still
  // waits for an answer.
  for (auto* w : window.findChildren<QWidget*>()) {
    if (auto* layer = dynamic_cast<ModalOverlay*>(w); layer && !layer->dismissed()) ask = layer;
  }
  ASSERT_NE(ask, nullptr);
  QTest::mouseClick(named<QPushButton>(*ask, QStringLiteral("confirmOk")), Qt::LeftButton);
  ASSERT_EQ(f.merges.size(), 1u);
  // The patch carries only the field that changed, not the whole profile.
  EXPECT_EQ(f.merges[0], (Json{{"is_enabled", true}}));
  QCoreApplication::processEvents();
  auto* model = named<QComboBox>(*section, QStringLiteral("ai.model"));
  // The model row appears although the merge has not been answered.
  EXPECT_TRUE(model->isVisibleTo(section));
  EXPECT_EQ(toStd(model->currentData().toString()), "gpt-4o");
  EXPECT_EQ(toStd(named<QLabel>(*section, QStringLiteral("ai.keyHint"))->text()), "API key required for OpenAI");
  // Must come before the model is chosen, since the key row asks hasKey for the provider of the
  // new model.
  f.keyed.insert(AiProviderType::anthropic);
  const int claude = model->findData(QStringLiteral("claude-3-5-sonnet-20241022"));
  ASSERT_GE(claude, 0);
  model->setCurrentIndex(claude);
  Q_EMIT model->activated(claude);
  ASSERT_EQ(f.merges.size(), 2u);
  // The model's id is what is stored under "provider"; the provider's name in the hint is derived
  // from it.
  EXPECT_EQ(f.merges[1], (Json{{"provider", "claude-3-5-sonnet-20241022"}}));
  EXPECT_EQ(toStd(named<QLabel>(*section, QStringLiteral("ai.keyHint"))->text()), "API key required for Anthropic Claude");
  // The hint names the provider whether or not a key exists; a present key shows only in this
  // property of the button.
  EXPECT_TRUE(named<QPushButton>(*section, QStringLiteral("ai.key"))->property("hasKey").toBool());
  section->setLanguage(Language::ru);
  EXPECT_EQ(toStd(named<QLabel>(*section, QStringLiteral("ai.keyHint"))->text()), "API-ключ обязателен для Anthropic Claude");
  section->setLocked(true);
  EXPECT_FALSE(on->isEnabled());
  EXPECT_FALSE(model->isEnabled());
}

// Every section in one column in each language, for a look at the layout (pictures only when asked).
TEST(PropertiesSectionsUi, AllSectionsFollowTheLanguage) {
  Fixture f;
  QWidget column;
  auto* layout = new QVBoxLayout(&column);
  // The column is their parent and deletes them; it is declared after the fixture, so they go
  // while the container still lives.
  std::vector<PropertiesSection*> sections{new ResolutionsSection(*f.container, f.message(), &column),
                                           new RecommendedMarketsSection(*f.container, f.message(), &column),
                                           new TechnicalIndicatorsSection(*f.container, f.message(), &column),
                                           new AiStrategyQuantSection(*f.container, f.message(), &column)};
  StrategyByMarket::Fields fields;
  fields.id = "s1";
  fields.resolutions = {Resolution::MINUTE, Resolution::HOUR, Resolution::DAY};
  fields.recommendedMarkets = {"BTCUSDT", "CS.D.EURUSD.CFD.IP"};
  // Three indicators of one name, two brokers' markets and an enabled AI manager fill the
  // sections, so the pictures show them with content.
  fields.indicatorSettings = {rsi(1), rsi(2), rsi(1766131200000)};
  AiManagerProfile::Fields ai;
  ai.isEnabled = true;
  fields.aiManager = AiManagerProfile(ai);
  const StrategyByMarket shown(fields);
  for (auto* s : sections) {
    layout->addWidget(s);
    s->showStrategy(shown);
  }
  // Without the variable only the label texts are checked, and no window is shown or picture
  // saved.
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // The window's theme for the pictures, put back for the tests after this one.
  const QString before = qApp->styleSheet();
  if (dir != nullptr) qApp->setStyleSheet(themeStyleSheet(obsidianHybridStyle()));
  const std::pair<Language, const char*> words[] = {
      {Language::en, "Main Timeframe"}, {Language::fr, "Unité de temps principale"}, {Language::ru, "Основной таймфрейм"}};
  for (const auto& [language, word] : words) {
    // The language changes on sections already filled, without showing the strategy again, so they
    // have to rewrite their own texts.
    for (auto* s : sections) s->setLanguage(language);
    EXPECT_EQ(toStd(named<QLabel>(column, QStringLiteral("resolutions.mainLabel"))->text()), word);
    if (dir == nullptr) continue;
    for (int width : {560, 1240}) {
      // heightForWidth is negative when the layout's height does not depend on its width; 1100 is
      // used then.
      column.resize(width, column.heightForWidth(width) > 0 ? column.heightForWidth(width) : 1100);
      column.show();
      // Lets pending layout and paint events run at the new size before the column is grabbed.
      QCoreApplication::processEvents();
      column.grab().save(QStringLiteral("%1/properties_sections_%2_%3.png")
                             .arg(QString::fromUtf8(dir), qs(languageCode(language)), QString::number(width)));
    }
  }
  qApp->setStyleSheet(before);
}

}  // namespace strategy_properties_sections_ui_test
}  // namespace zedevid
