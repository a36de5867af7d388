// The strategy editor route's screen offscreen: the branch without a strategy, the reason cards of
// a loaded strategy, one engine kept across refreshes, and the numbering of new composite names.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QRegularExpression>
#include <map>
#include <set>


#include <QScrollArea>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/busy_ring.h"
#include "app/core/widgets/clamped_label.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategy_editor/application/chart_hover_index.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "app/features/strategy_editor/presentation/met_tile.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/features/strategy_editor/presentation/deal_tickets_section.h"
#include "app/features/strategy_editor/presentation/strategy_properties_tab.h"
#include "app/support/recording_builder_store.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/reason.h"
#include "domain/engine/indicators_handler.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace strategy_forge_screen_test {

StrategyByMarket strategyWithReason(std::optional<StrategyProperties> properties = std::nullopt) {
  StrategyByMarket::Fields f;
  if (properties) f.properties = *properties;
  f.id = "s1";
  f.name = "Trend Follow";
  f.recommendedMarkets = {"EURUSD"};
  ReasonString::Fields r;
  r.id = "r1";
  r.reason = "Long entry";
  CompositeConditionString::Fields c;
  c.id = "c1";
  c.name = "Bullish";
  AtomicConditionsString::Fields a;
  a.name = "CandleIsBullish";
  a.params = ConditionParams{};
  c.children = {{"0", AtomicConditionsString(a)}};
  c.expressionString = "0";
  f.strategyReasonStringAndCompositeList.set(ReasonString(r), {CompositeConditionString(c)});
  return StrategyByMarket(f);
}

struct ForgeFixture {
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  ProviderContainer container{std::vector<Override>{eventLoopProvider.overrideWithValue(&loop),
                                                    supabaseServiceProvider.overrideWithValue(&gateway)}};
};

// "Open in Chart" names a broker workspace route, with the strategy's market, broker and timeframe
// or their fallbacks.
TEST(StrategyForgeScreen, OpenInChartGoesToANamedBrokersWorkspace) {
  StrategyByMarketChanges changes;
  changes.recommendedMarkets = std::vector<std::string>{"BTC/USDT"};
  changes.resolutions = std::vector<Resolution>{Resolution::HOUR_4};
  changes.broker = SupportedBroker::bybit;
  const StrategyByMarket own = StrategyByMarket::createDefault("s 1", "u").copyWith(changes);
  const std::vector<BrokerEnvKey> linked = {{SupportedBroker::alpaca, false}, {SupportedBroker::bybit, true}};
  EXPECT_EQ(StrategyForgeScreen::workspaceLocation(own, linked),
            "/broker-workspace/bybit?isDemo=true&epic=BTC%2FUSDT&strategyId=s%201&resolution=4HOUR&showBuilder=true"
            "&showReport=false");
  const StrategyByMarket bare = StrategyByMarket::createDefault("s2", "u");
  const std::string first = StrategyForgeScreen::workspaceLocation(bare, linked);
  EXPECT_EQ(first.rfind("/broker-workspace/alpaca?isDemo=false&epic=", 0), 0u) << first;
  EXPECT_EQ(StrategyForgeScreen::workspaceLocation(bare, {}).rfind("/broker-workspace/binance?isDemo=false", 0), 0u);
}

// The composite card follows the chart's hovered bar: met where that candle is bullish, the newest
// candle when no bar is hovered, not met at a bar the engine's feed does not have.
TEST(StrategyForgeScreen, TheCompositeCardsMarkFollowsTheHoveredBar) {
  ForgeFixture f;
  const StrategyByMarket strategy = strategyWithReason();
  CandlesFeed feed;
  const DateTime start = DateTime::utc(2026, 12, 17, 10, 0);
  std::vector<Candle> candles;
  // Oldest first: bearish, bullish, bearish, bullish (the newest).
  for (int i = 0; i < 4; ++i) {
    const double open = 100, close = i % 2 == 1 ? 101 : 99;
    candles.emplace_back(start.add(minutes(i)), start.add(minutes(i + 1)), open, 102, 98, close, 5);
  }
  feed.addAll(candles);
  IndicatorsHandler handler;
  TradeController engine(&strategy);
  engine.init(feed, handler);
  StrategyBuilderPanel panel(f.container, engine, "s1", BuilderPanelHost{});
  panel.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  panel.resize(1280, 720);
  panel.show();
  QCoreApplication::processEvents();
  auto met = [&] {
    auto* mark = panel.findChild<QLabel*>(QStringLiteral("compositeMet_0_0"));
    auto* card = panel.findChild<QPushButton*>(QStringLiteral("compositeCard_0_0"));
    EXPECT_NE(mark, nullptr);
    EXPECT_NE(card, nullptr);
    if (mark == nullptr || card == nullptr) return std::string("?");
    EXPECT_EQ(mark->property("met").toBool(), card->property("met").toBool());
    return std::string(mark->property("met").toBool() ? "met" : "not met");
  };
  auto& hover = f.container.notifier(chartHoverIndexProvider);
  const std::pair<std::optional<std::int64_t>, const char*> cases[] = {
      {std::nullopt, "met"}, {1, "not met"}, {2, "met"}, {0, "met"}, {3, "not met"}, {4, "not met"}, {std::nullopt, "met"},
  };
  for (const auto& [at, expected] : cases) {
    SCOPED_TRACE(at ? std::to_string(*at) : std::string("none"));
    hover.set(at);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(met(), expected);
  }
  // The card is drawn again only when its answer changes.
  hover.set(2);
  auto* before = panel.findChild<QPushButton*>(QStringLiteral("compositeCard_0_0"));
  hover.set(0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(panel.findChild<QPushButton*>(QStringLiteral("compositeCard_0_0")), before);
  EXPECT_FALSE(before->isHidden());
  // The mark only where the row is wider than 100.
  auto* mark = panel.findChild<QLabel*>(QStringLiteral("compositeMet_0_0"));
  QWidget* row = mark->parentWidget();
  auto resized = [&](int width) {
    // As the row hears it when laid out (also when it is shown later).
    QResizeEvent event(QSize(width, 40), row->size());
    QCoreApplication::sendEvent(row, &event);
  };
  resized(100);
  EXPECT_TRUE(mark->isHidden());
  resized(101);
  EXPECT_FALSE(mark->isHidden());
  engine.dispose();
  handler.dispose();
}

// "Add Composite Condition" saves first: meanwhile both add controls wait and the first turns a
// ring beside "Adding Condition..."; a refused save leaves the engine as it was and says why.
TEST(StrategyForgeScreen, TheAddControlsWaitForTheSaveOfANewComposite) {
  ForgeFixture f;
  f.container.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategyWithReason());
  StrategyForgeScreen screen(f.container, "s1");
  screen.applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  QCoreApplication::processEvents();
  ASSERT_NE(screen.engine(), nullptr);
  auto* add = screen.findChild<QPushButton*>(QStringLiteral("addComposite_0"));
  auto* templates = screen.findChild<QPushButton*>(QStringLiteral("addTemplate_0"));
  ASSERT_NE(add, nullptr);
  ASSERT_NE(templates, nullptr);
  auto* ring = add->findChild<BusyRing*>();
  ASSERT_NE(ring, nullptr);
  EXPECT_FALSE(ring->spinning());
  add->click();
  // The backend gateway of the fixture was never started: the store answers on a later turn.
  EXPECT_TRUE(ring->spinning());
  EXPECT_FALSE(add->isEnabled());
  EXPECT_FALSE(templates->isEnabled());
  EXPECT_EQ(toStd(add->text()), "Ajout de la condition...");
  for (int i = 0; i < 3 && ring->spinning(); ++i) {
    f.loop.runPending();
    QCoreApplication::processEvents();
  }
  EXPECT_FALSE(ring->spinning());
  EXPECT_TRUE(add->isEnabled());
  EXPECT_TRUE(templates->isEnabled());
  EXPECT_EQ(toStd(add->text()), "+ Ajouter une condition composite");
  auto* message = screen.findChild<QLabel*>(QStringLiteral("forgeMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->text().startsWith(QStringLiteral("Erreur lors de l'ajout de la condition composite : "))) << toStd(message->text());
  std::size_t composites = 0;
  for (const auto& [reason, list] : *screen.engine()->conditionParser().reasonStrings()) composites += list.size();
  EXPECT_EQ(composites, 1u) << "the engine takes the composite only once it is stored";
}

TEST(StrategyForgeScreen, WithoutAStrategyId) {
  ForgeFixture f;
  StrategyForgeScreen screen(f.container, "");
  screen.applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  EXPECT_EQ(toStd(screen.findChild<QLabel*>(QStringLiteral("forgeTitle"))->text()), "Aucune stratégie sélectionnée");
  EXPECT_EQ(screen.engine(), nullptr);
  EXPECT_FALSE(screen.findChild<BusyRing*>(QStringLiteral("forgeLoading"))->spinning());
  // A strategy that has not arrived yet: the centred ring turns.
  StrategyForgeScreen waiting(f.container, "s-unknown");
  waiting.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  EXPECT_TRUE(waiting.findChild<BusyRing*>(QStringLiteral("forgeLoading"))->spinning());
}

TEST(StrategyForgeScreen, ShowsTheReasonsAndKeepsItsEngine) {
  ForgeFixture f;
  f.container.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategyWithReason());
  auto screen = std::make_unique<StrategyForgeScreen>(f.container, "s1");
  screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  QCoreApplication::processEvents();
  const TradeController* engine = screen->engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(toStd(screen->findChild<QLabel*>(QStringLiteral("forgeTitle"))->text()), "Trend Follow");
  auto* card = screen->findChild<QPushButton*>(QStringLiteral("compositeCard_0_0"));
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->text().contains(QStringLiteral("Bullish")));
  ASSERT_NE(screen->findChild<QPushButton*>(QStringLiteral("addComposite_0")), nullptr);
  EXPECT_FALSE(screen->findChild<BusyRing*>(QStringLiteral("forgeLoading"))->spinning());
  // The editor's engine has no candles: the met mark shows its empty, neutral form.
  auto* mark = screen->findChild<QLabel*>(QStringLiteral("compositeMet_0_0"));
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(mark->property("met").toBool());
  EXPECT_EQ(mark->text(), QStringLiteral("\u25CB"));
  EXPECT_FALSE(card->property("met").toBool());

  // A refresh of the stored strategy keeps the engine (and whatever it was edited to).
  StrategyByMarketChanges renamed;
  renamed.name = "Trend Follow 2";
  f.container.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategyWithReason().copyWith(renamed));
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->engine(), engine);
  EXPECT_EQ(toStd(screen->findChild<QLabel*>(QStringLiteral("forgeTitle"))->text()), "Trend Follow 2");
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      screen->applyContext(ScreenContext{l, &obsidianHybridStyle()});
      screen->resize(900, 600);
      QCoreApplication::processEvents();
      EXPECT_TRUE(screen->grab().save(QStringLiteral("%1/forge_%2.png").arg(QString::fromUtf8(dir), qs(languageCode(l)))));
    }
  }
  screen.reset();  // disposes the engine with the screen
}

TEST(StrategyForgeScreen, NewCompositeNamesAreInTheTradersLanguageAndNumberedInAnyCase) {
  struct Case {
    Language language;
    std::vector<std::string> existing;
    std::string expected;
  };
  const std::vector<Case> cases{
      {Language::en, {}, "New Composite Condition"},
      {Language::en, {"NEW COMPOSITE CONDITION"}, "New Composite Condition 2"},
      // A stored French name is another name on an English screen.
      {Language::en, {"Nouvelle condition composite"}, "New Composite Condition"},
      {Language::fr, {}, "Nouvelle condition composite"},
      {Language::fr, {"NOUVELLE CONDITION COMPOSITE"}, "Nouvelle condition composite 2"},
      {Language::fr, {"Nouvelle condition composite", "nouvelle condition composite 2"}, "Nouvelle condition composite 3"},
      {Language::ru, {}, "Новое составное условие"},
      {Language::ru, {"НОВОЕ СОСТАВНОЕ УСЛОВИЕ"}, "Новое составное условие 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(newCompositeName(c.existing, c.language), c.expected) << c.expected;
}


// The editor with its store replaced by a recording one and its lock check answered.
struct EditorFixture {
  explicit EditorFixture(bool locked = false, std::optional<StrategyByMarket> strategy = std::nullopt) {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        supabaseServiceProvider.overrideWithValue(&gateway),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        isStrategyLockedProvider.overrideWith([locked](const std::string&) {
          return AsyncProvider<bool>("lockedForTest", [locked](Ref&, AsyncSink<bool> sink) { sink.data(locked); });
        })});
    container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategy.value_or(strategyWithReason()));
    screen = std::make_unique<StrategyForgeScreen>(*container, "s1", nullptr,
                                                   [this](const std::string& location) { went.push_back(location); });
    screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen->resize(1280, 720);
    screen->show();
    QCoreApplication::processEvents();
  }
  ~EditorFixture() {
    screen.reset();
    container.reset();
  }
  template <typename T = QWidget>
  T* child(const QString& name) {
    for (T* w : screen->findChildren<T*>(name)) {
      if (!w->property("deleted").toBool()) return w;
    }
    return nullptr;
  }
  void clickYes() {
    auto* box = screen->findChild<QMessageBox*>(QStringLiteral("editorConfirmation"));
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>(QStringLiteral("confirmYes"))->click();
  }

  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  std::shared_ptr<testing::RecordingBuilderStore> store = std::make_shared<testing::RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<StrategyForgeScreen> screen;
  std::vector<std::string> went;
};

TEST(StrategyForgeScreen, TabsAndTheBacktestShortcut) {
  EditorFixture f;
  for (const char* name : {"tabTriggers", "tabTriggerFunctions", "tabProperties"}) {
    ASSERT_NE(f.child<QPushButton>(QString::fromLatin1(name)), nullptr) << name;
  }
  EXPECT_EQ(toStd(f.child<QPushButton>(QStringLiteral("tabProperties"))->text()), "Properties");
  f.child<QPushButton>(QStringLiteral("tabProperties"))->click();
  EXPECT_EQ(f.screen->selectedTab(), 2);
  ASSERT_NE(f.child<QLabel>(QStringLiteral("saveStatus")), nullptr);
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("saveStatus"))->text()), "\u2713 All changes saved");
  f.child<QPushButton>(QStringLiteral("backtestStrategy"))->click();
  EXPECT_EQ(f.went, std::vector<std::string>{"/backtester?strategyId=s1&epic=EURUSD&resolution=MINUTE"});
}

TEST(StrategyForgeScreen, OpenInChartWithoutAMarketAsksForOneInsteadOfShowingAnother) {
  // A new strategy has no market: the chart would open another one with no data. (With a market
  // the journeys follow it into the chart.)
  StrategyByMarketChanges changes;
  changes.recommendedMarkets = std::vector<std::string>{};
  EditorFixture f(false, strategyWithReason().copyWith(changes));
  auto* open = f.child<QPushButton>(QStringLiteral("openInChart"));
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isEnabled());
  open->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.went.empty()) << f.went.front();
  EXPECT_EQ(f.screen->selectedTab(), 2) << "the properties, where the market is chosen";
  auto* message = f.child<QLabel>(QStringLiteral("forgeMessage"));
  EXPECT_TRUE(message->isVisible());
  EXPECT_TRUE(message->text().contains(QStringLiteral("market"))) << toStd(message->text());
}

TEST(StrategyForgeScreen, ANarrowScreenCutsTheNameAndKeepsTheTabLabelsInAScrollingStrip) {
  EditorFixture f;
  f.screen->applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  auto* title = f.child<QLabel>(QStringLiteral("forgeTitle"));
  auto* chart = f.child<QPushButton>(QStringLiteral("openInChart"));
  const QString full = title->text();
  EXPECT_EQ(toStd(chart->text()), "Ouvrir dans le graphique");
  f.screen->resize(420, 720);
  QCoreApplication::processEvents();
  EXPECT_TRUE(title->text().endsWith(QStringLiteral("\u2026")) || title->text() == full) << toStd(title->text());
  EXPECT_EQ(title->toolTip(), full);
  // The shortcuts keep their labels as tooltips.
  EXPECT_NE(chart->text(), chart->toolTip());
  EXPECT_EQ(toStd(chart->toolTip()), "Ouvrir dans le graphique");
  // Every tab shows its whole label, inside the strip that steps on a tab at a time when they do
  // not fit: the ones it shows first, then the last one.
  auto* strip = f.child<QScrollArea>(QStringLiteral("forgeTabStrip"));
  ASSERT_NE(strip, nullptr);
  auto* properties = f.child<QPushButton>(QStringLiteral("tabProperties"));
  EXPECT_FALSE(properties->isVisible());
  for (const char* name : {"tabTriggers", "tabTriggerFunctions"}) {
    auto* tab = f.child<QPushButton>(QLatin1String(name));
    EXPECT_TRUE(tab->isVisible()) << name;
    EXPECT_GE(tab->width(), tab->fontMetrics().horizontalAdvance(tab->text())) << name;
  }
  f.child<QPushButton>(QStringLiteral("forgeTabsForward"))->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(properties->isVisible());
  EXPECT_GE(properties->width(), properties->fontMetrics().horizontalAdvance(properties->text()));
  f.screen->resize(1280, 720);
  QCoreApplication::processEvents();
  EXPECT_EQ(title->text(), full);
  EXPECT_EQ(toStd(chart->text()), "Ouvrir dans le graphique");
}

// As the workspace's builder pane holds the editor: at its 250 minimum, at its usual width and as
// the full route, in every language, under the application's theme. The category pills read whole
// (taking more rows when one would cut them), and every tab reads whole once stepped to with the
// strip's arrows, which show only while the tabs overflow; the strip shows no tab cut at its edge.
// A strategy that arrives after the screen is shown: its tabs show at their full height, where the
// strip kept the height of the hidden tabs it measured before (none) until the next resize.
TEST(StrategyForgeScreen, TheTabsOfAStrategyThatArrivesLaterShowAtTheirHeight) {
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  auto store = std::make_shared<testing::RecordingBuilderStore>();
  ProviderContainer container(std::vector<Override>{
      eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
      supabaseServiceProvider.overrideWithValue(&gateway),
      strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
      isStrategyLockedProvider.overrideWith([](const std::string&) {
        return AsyncProvider<bool>("lockedForTest", [](Ref&, AsyncSink<bool> sink) { sink.data(false); });
      })});
  StrategyForgeScreen screen(container, "s1", nullptr, [](const std::string&) {});
  screen.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  screen.resize(430, 720);
  screen.show();
  QCoreApplication::processEvents();
  container.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategyWithReason());
  for (int i = 0; i < 3; ++i) {
    loop.runPending();
    QCoreApplication::processEvents();
  }
  auto* strip = screen.findChild<QScrollArea*>(QStringLiteral("forgeTabStrip"));
  ASSERT_NE(strip, nullptr);
  int shown = 0;
  for (const char* name : {"tabTriggers", "tabTriggerFunctions", "tabProperties"}) {
    auto* tab = screen.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(tab, nullptr);
    if (!tab->isVisible()) continue;
    ++shown;
    const QRect r(tab->mapTo(strip->viewport(), QPoint(0, 0)), tab->size());
    EXPECT_GE(r.top(), 0) << name;
    EXPECT_LE(r.bottom(), strip->viewport()->height() - 1) << name << " in a strip " << strip->height() << " px tall";
    EXPECT_GE(tab->height(), tab->sizeHint().height()) << name;
  }
  EXPECT_GE(shown, 1);
}

TEST(StrategyForgeScreen, TheTabsAndCategoryPillsReadWholeInTheBuilderPane) {
  const QFont bareFont = QApplication::font();
  const QPalette barePalette = QApplication::palette();
  applyApplicationTheme(obsidianHybridStyle());
  const auto bare = qScopeGuard([&] {
    qApp->setStyleSheet(QString());
    QApplication::setFont(bareFont);
    QApplication::setPalette(barePalette);
  });
  struct Case {
    Language language;
    int width;
    bool pills;   // the single-column layout and its pills
    bool arrows;  // the tabs overflow the strip
  };
  const std::vector<Case> cases = {
      {Language::en, 250, true, true},   {Language::fr, 250, true, true},   {Language::ru, 250, true, true},
      {Language::en, 444, true, false},  {Language::fr, 444, true, true},   {Language::ru, 444, true, false},
      {Language::en, 1280, false, false}, {Language::fr, 1280, false, false}, {Language::ru, 1280, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(languageCode(c.language)) + " " + std::to_string(c.width));
    QWidget pane;
    pane.resize(c.width, 720);
    EditorFixture f;
    f.screen->setParent(&pane);
    f.screen->applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    f.screen->setGeometry(0, 0, c.width, 720);
    pane.show();
    QCoreApplication::processEvents();
    // Content that asks for more than the pane is clamped wider and cut by the window.
    ASSERT_EQ(f.screen->width(), c.width);
    auto inPane = [&](QWidget* w) {
      const QRect r(w->mapTo(&pane, QPoint(0, 0)), w->size());
      return r.left() >= 0 && r.right() < c.width;
    };
    auto* pills = f.child(QStringLiteral("categoryPills"));
    ASSERT_NE(pills, nullptr);
    EXPECT_EQ(pills->isVisible(), c.pills);
    if (c.pills) {
      for (const char* name : {"categoryPill.buy", "categoryPill.sell", "categoryPill.close"}) {
        auto* pill = f.child<QPushButton>(QLatin1String(name));
        EXPECT_GE(pill->width(), pill->sizeHint().width()) << name << " " << toStd(pill->text());
        EXPECT_TRUE(inPane(pill)) << name;
      }
    }
    // The chips' row scrolls; the view toggle beside it stays in the pane.
    auto* toggle = f.child<QPushButton>(QStringLiteral("viewModeToggle"));
    EXPECT_TRUE(toggle->isVisible());
    EXPECT_GE(toggle->width(), toggle->sizeHint().width());
    EXPECT_TRUE(inPane(toggle));
    auto* strip = f.child<QScrollArea>(QStringLiteral("forgeTabStrip"));
    auto* forward = f.child<QPushButton>(QStringLiteral("forgeTabsForward"));
    auto* back = f.child<QPushButton>(QStringLiteral("forgeTabsBack"));
    EXPECT_EQ(forward->isVisible(), c.arrows);
    EXPECT_EQ(back->isVisible(), c.arrows);
    EXPECT_TRUE(inPane(strip));
    auto wholeInStrip = [&](QWidget* tab) {
      const QRect r(tab->mapTo(strip->viewport(), QPoint(0, 0)), tab->size());
      return r.left() >= 0 && r.right() < strip->viewport()->width();
    };
    std::set<std::string> seen;
    for (int step = 0; step < 4; ++step) {
      int shown = 0;
      for (const char* name : {"tabTriggers", "tabTriggerFunctions", "tabProperties"}) {
        auto* tab = f.child<QPushButton>(QLatin1String(name));
        if (!tab->isVisible()) continue;
        ++shown;
        EXPECT_GE(tab->width(), tab->sizeHint().width()) << name;
        // A shown tab is a whole one: the strip never cuts a label at its edge.
        EXPECT_TRUE(wholeInStrip(tab)) << name;
        seen.insert(name);
      }
      EXPECT_GE(shown, 1);
      EXPECT_EQ(shown == 3, !c.arrows);
      if (!c.arrows) break;
      forward->click();
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(seen.size(), 3u) << "every tab is shown whole at some step";
    if (c.arrows) {
      EXPECT_FALSE(forward->isEnabled()) << "at the end";
      back->click();
      QCoreApplication::processEvents();
      EXPECT_TRUE(forward->isEnabled());
    }
    // A picked tab comes into view.
    for (const int index : {2, 0, 1}) {
      f.screen->selectTab(index);
      QCoreApplication::processEvents();
      static const char* const kTabs[] = {"tabTriggers", "tabTriggerFunctions", "tabProperties"};
      auto* tab = f.child<QPushButton>(QLatin1String(kTabs[index]));
      EXPECT_TRUE(tab->isVisible() && wholeInStrip(tab)) << index;
    }
    f.screen->setParent(nullptr);
  }
}

// The crossing strategy of the fixtures, as the editor's "s1": its composites compare two EMAs,
// whose summaries hold the indicator's long name.
StrategyByMarket emaCrossStrategy() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/tests/fixtures/strategies/ema_cross_rsi_filter_atr.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  map["id"] = "s1";
  return StrategyByMarket::fromMap(map);
}

// Whether a label shows its whole text, or shows it cut with "…" and the whole text as its tooltip;
// a label whose text runs past its edge (or a word past a wrapped line) does neither.
::testing::AssertionResult wholeOrCutWithTip(QLabel* label) {
  if (label == nullptr) return ::testing::AssertionFailure() << "no label";
  const QString text = label->text();
  if (auto* clamped = dynamic_cast<ClampedLabel*>(label)) {
    const ClampedLines lines = clamped->shownLines();
    for (const QString& line : lines.lines) {
      if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width()) {
        return ::testing::AssertionFailure() << "\"" << toStd(line) << "\" runs past " << label->contentsRect().width();
      }
    }
    if (lines.cut && (!lines.lines.back().endsWith(QStringLiteral("\u2026")) || label->toolTip() != text)) {
      return ::testing::AssertionFailure() << "\"" << toStd(text) << "\" is cut without its tooltip";
    }
    return ::testing::AssertionSuccess();
  }
  const QStringList parts = label->wordWrap() ? text.split(QRegularExpression(QStringLiteral("\\s+"))) : text.split(QLatin1Char('\n'));
  for (const QString& part : parts) {
    if (label->fontMetrics().horizontalAdvance(part) > label->contentsRect().width()) {
      return ::testing::AssertionFailure() << "\"" << toStd(part) << "\" runs past " << label->contentsRect().width();
    }
  }
  return ::testing::AssertionSuccess();
}

// The list view's column titles and condition rows in the builder pane at its 250 minimum, at its
// usual width and as the full route, in every language: each column title reads whole (its badge
// turns to a dot rather than cut it), and a reason's summary and each composite row read whole or
// end in "…" with the whole text as the tooltip, never running under their neighbours.
TEST(StrategyForgeScreen, TheColumnTitlesAndConditionRowsReadWholeInTheBuilderPane) {
  const QFont bareFont = QApplication::font();
  const QPalette barePalette = QApplication::palette();
  applyApplicationTheme(obsidianHybridStyle());
  const auto bare = qScopeGuard([&] {
    qApp->setStyleSheet(QString());
    QApplication::setFont(bareFont);
    QApplication::setPalette(barePalette);
  });
  struct Case {
    Language language;
    int width;
    int columns;  // shown side by side or stacked
    bool someRowCut;  // the pane is too narrow for some row's whole text
  };
  const std::vector<Case> cases = {
      {Language::en, 250, 1, true},  {Language::fr, 250, 1, true},  {Language::ru, 250, 1, true},
      // The workspace's pane at 1280: the French title and its badge's word miss fitting by a pixel.
      {Language::en, 300, 1, true},  {Language::fr, 300, 1, true},  {Language::ru, 300, 1, true},
      {Language::en, 444, 1, false}, {Language::fr, 444, 1, false}, {Language::ru, 444, 1, false},
      {Language::en, 1280, 3, false}, {Language::fr, 1280, 3, false}, {Language::ru, 1280, 3, false}};
  // The crossing rows name both averages as the add-indicator catalogue does.
  const std::map<Language, QString> emaTitle = {{Language::en, QStringLiteral("Exponential Moving Average (EMA)")},
                                                {Language::fr, QStringLiteral("Moyenne mobile exponentielle (EMA)")},
                                                {Language::ru, QStringLiteral("Экспоненциальная скользящая средняя (EMA)")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(languageCode(c.language)) + " " + std::to_string(c.width));
    QWidget pane;
    pane.resize(c.width, 720);
    EditorFixture f(false, emaCrossStrategy());
    f.screen->setParent(&pane);
    f.screen->applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    f.screen->setGeometry(0, 0, c.width, 720);
    pane.show();
    auto* panel = dynamic_cast<StrategyBuilderPanel*>(f.child(QStringLiteral("strategyBuilderPanel")));
    ASSERT_NE(panel, nullptr);
    if (panel->canvasMode()) panel->setCanvasMode(false);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    int columns = 0;
    bool someRowCut = false;
    int crossings = 0;
    for (auto* column : f.screen->findChildren<QFrame*>(QRegularExpression(QStringLiteral("^reasonColumn\\.")))) {
      if (!column->isVisible() || column->property("deleted").toBool()) continue;
      ++columns;
      const std::string name = toStd(column->objectName());
      auto inColumn = [&](QWidget* w) {
        const QRect r(w->mapTo(column, QPoint(0, 0)), w->size());
        return r.left() >= 0 && r.right() < column->width();
      };
      auto* title = column->findChild<QLabel*>(QStringLiteral("columnTitle"));
      auto* badge = column->findChild<QLabel*>(QStringLiteral("columnBadge.") + qs(name.substr(name.find('.') + 1)));
      ASSERT_NE(title, nullptr) << name;
      ASSERT_NE(badge, nullptr) << name;
      // The whole title, beside a badge that keeps its own whole text.
      EXPECT_GE(title->contentsRect().width(), title->fontMetrics().horizontalAdvance(title->text())) << name << " " << toStd(title->text());
      EXPECT_TRUE(wholeOrCutWithTip(title)) << name;
      EXPECT_LE(title->geometry().right(), badge->geometry().left()) << name;
      EXPECT_GE(badge->width(), badge->sizeHint().width()) << name;
      EXPECT_TRUE(inColumn(badge)) << name;
      for (auto* summary : column->findChildren<QLabel*>(QStringLiteral("reasonSummary"))) {
        if (!summary->isVisible()) continue;
        EXPECT_TRUE(wholeOrCutWithTip(summary)) << name;
        EXPECT_TRUE(inColumn(summary)) << name;
      }
      for (auto* button : column->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^compositeCard_")))) {
        auto* tile = dynamic_cast<MetTile*>(button);
        ASSERT_NE(tile, nullptr);
        if (!tile->isVisible()) continue;
        const std::string tileName = toStd(tile->objectName());
        EXPECT_TRUE(inColumn(tile)) << tileName;
        EXPECT_FALSE(tile->text().contains(QStringLiteral("exponentialMovingAverage"))) << tileName << ": " << toStd(tile->text());
        if (tile->text().startsWith(emaTitle.at(c.language) + QStringLiteral(" ↗ ") + emaTitle.at(c.language) + QStringLiteral("\n")) ||
            tile->text().startsWith(emaTitle.at(c.language) + QStringLiteral(" ↘ ") + emaTitle.at(c.language) + QStringLiteral("\n"))) {
          ++crossings;
        }
        // Its mark stands beside it, not over it.
        auto* mark = tile->parentWidget()->findChild<QLabel*>(QString(tile->objectName()).replace(QStringLiteral("compositeCard_"),
                                                                                                  QStringLiteral("compositeMet_")));
        ASSERT_NE(mark, nullptr) << tileName;
        if (mark->isVisible()) EXPECT_LE(tile->geometry().right(), mark->geometry().left()) << tileName;
        const QStringList whole = tile->text().split(QLatin1Char('\n'));
        bool runsPast = false;
        for (const QString& part : whole) runsPast = runsPast || tile->fontMetrics().horizontalAdvance(part) > tile->width() - 18;
        someRowCut = someRowCut || runsPast;
        if (runsPast) EXPECT_EQ(tile->toolTip(), tile->text()) << tileName << ": a row cut holds its whole text as tooltip";
        // What is drawn fits: the summary on one line, the name on at most two, the last cut ones
        // ending in "…".
        const ClampedLines summary = tile->summaryLines(), title = tile->titleLines();
        EXPECT_LE(summary.lines.size(), 1);
        EXPECT_LE(title.lines.size(), 2);
        EXPECT_GE(title.lines.size(), 1);
        for (const ClampedLines* lines : {&summary, &title}) {
          for (const QString& line : lines->lines) EXPECT_LE(tile->fontMetrics().horizontalAdvance(line), tile->width() - 18) << tileName;
          if (lines->cut) EXPECT_TRUE(lines->lines.back().endsWith(QStringLiteral("\u2026"))) << tileName;
        }
        EXPECT_EQ(runsPast, summary.cut || title.cut) << tileName;
        // Tall enough for the lines it draws.
        EXPECT_GE(tile->height(), tile->heightForWidth(tile->width())) << tileName;
      }
    }
    EXPECT_EQ(columns, c.columns);
    if (c.someRowCut) EXPECT_TRUE(someRowCut);
    // One crossing up among the buy reasons and one down among the sell ones, where those show.
    EXPECT_EQ(crossings, c.columns == 3 ? 2 : 1);
    f.screen->setParent(nullptr);
  }
}

TEST(StrategyForgeScreen, TheTabFollowsTheStrategyTourStepsThatNameOne) {
  EditorFixture f;
  auto& tours = f.container->notifier(guidedTourControllerProvider);
  // The editor's button starts at the third step, on Properties.
  f.child<QPushButton>(QStringLiteral("strategyCreationTour"))->click();
  EXPECT_EQ(f.container->read(guidedTourControllerProvider).currentStepIndex, 2);
  EXPECT_EQ(f.screen->selectedTab(), 2);
  std::vector<int> tabs;
  for (int step = 3; step <= 10; ++step) {
    tours.nextStep();
    tabs.push_back(f.screen->selectedTab());
    if (step == 8) f.screen->selectTab(0);  // the trader moves on by hand
  }
  // Steps 3-7 on Properties then Triggers, 8 on Trigger Functions; the last two keep the trader's tab.
  EXPECT_EQ(tabs, (std::vector<int>{2, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_TRUE(f.container->read(guidedTourControllerProvider).isActive) << "still on the last step";
  tours.startStrategyTour(8);
  EXPECT_EQ(f.screen->selectedTab(), 1);
  // A repeated announcement of the same step leaves the tab alone.
  f.screen->selectTab(2);
  tours.startStrategyTour(8);
  EXPECT_EQ(f.screen->selectedTab(), 2);
  tours.previousStep();
  tours.nextStep();
  EXPECT_EQ(f.screen->selectedTab(), 1) << "moving to the step again selects its tab";
}

TEST(StrategyForgeScreen, AddsARenamesItInPlaceAndWritesTheNameOnce) {
  EditorFixture f;
  ASSERT_NE(f.child(QStringLiteral("addReason.buy")), nullptr);
  EXPECT_FALSE(f.child(QStringLiteral("addReason.buy"))->isVisible());  // edit mode is off at first
  f.child<QPushButton>(QStringLiteral("editModeChip"))->click();
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.child(QStringLiteral("addReason.buy"))->isVisible());
  f.child<QPushButton>(QStringLiteral("addReason.buy"))->click();
  ASSERT_EQ(f.store->calls.size(), 1u);
  EXPECT_EQ(f.store->calls[0], "setReasonString s1 New Reason");
  // On screen before the store answers, switched off.
  const TradeController* engine = f.screen->engine();
  std::string added;
  for (const Reason* r : engine->buyReasons()) {
    if (r->id() != "r1") added = r->id();
  }
  ASSERT_FALSE(added.empty());
  auto* card = f.child<QFrame>(QStringLiteral("reasonCard.") + qs(added));
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->findChild<QCheckBox*>(QStringLiteral("reasonEnable"))->isChecked());
  EXPECT_FALSE(f.child<QPushButton>(QStringLiteral("addReason.buy"))->isEnabled());  // one addition at a time
  f.store->answerAll(true);
  f.store->answerAll(true);
  EXPECT_TRUE(f.child<QPushButton>(QStringLiteral("addReason.buy"))->isEnabled());
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("forgeMessage"))->text()), "Reason added successfully");

  auto* name = card->findChild<QLineEdit*>(QStringLiteral("reasonName"));
  ASSERT_NE(name, nullptr);
  f.store->calls.clear();
  name->setFocus();
  QTest::keyClicks(name, QStringLiteral(" A"));
  f.loop.advance(std::chrono::milliseconds(499));
  EXPECT_TRUE(f.store->calls.empty());
  f.loop.advance(std::chrono::milliseconds(1));
  ASSERT_EQ(f.store->calls.size(), 1u);
  EXPECT_EQ(f.store->calls[0], "updateReasonString s1 reason=\"New Reason A\" " + added);
  f.store->answer(true);
  QCoreApplication::processEvents();
  // The same card, updated in place.
  EXPECT_EQ(f.child<QFrame>(QStringLiteral("reasonCard.") + qs(added)), card);

  // The switch shows the stored flag: a refused write leaves it off.
  f.store->calls.clear();
  card->findChild<QCheckBox*>(QStringLiteral("reasonEnable"))->click();
  EXPECT_EQ(f.store->calls, std::vector<std::string>{"updateReasonString s1 is_enable=true " + added});
  f.store->answer(false);
  EXPECT_FALSE(card->findChild<QCheckBox*>(QStringLiteral("reasonEnable"))->isChecked());
  EXPECT_EQ(f.child<QLabel>(QStringLiteral("forgeMessage"))->text().left(23), QStringLiteral("Error updating reason: "));

  card->findChild<QPushButton*>(QStringLiteral("deleteReason"))->click();
  f.clickYes();
  EXPECT_EQ(f.store->calls.back(), "removeReasonString s1 " + added);
  f.store->answer(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.child<QFrame>(QStringLiteral("reasonCard.") + qs(added)), nullptr);
}

TEST(StrategyForgeScreen, BulkEnableFlipsTheChipAtOnceAndBackOnFailure) {
  EditorFixture f;
  auto* chip = f.child<QPushButton>(QStringLiteral("enableAllChip"));
  ASSERT_TRUE(chip->isEnabled());
  EXPECT_EQ(toStd(chip->text()), "Disable all");
  chip->click();
  EXPECT_EQ(toStd(chip->text()), "Enable all");
  f.store->stored = strategyWithReason().strategyReasonStringAndCompositeList();
  f.store->answer(false);
  f.store->answer(true);
  EXPECT_EQ(toStd(chip->text()), "Disable all");
}

TEST(StrategyForgeScreen, ALockedStrategyTurnsEveryInputOff) {
  EditorFixture f(true);
  EXPECT_TRUE(f.screen->isLocked());
  for (const char* name : {"editModeChip", "defaultCompositesChip", "enableAllChip", "invertAllMenu"}) {
    EXPECT_FALSE(f.child<QPushButton>(QString::fromLatin1(name))->isEnabled()) << name;
  }
  EXPECT_FALSE(f.screen->builderPanel()->effectiveEditMode());
  f.child<QPushButton>(QStringLiteral("tabProperties"))->click();
  for (const char* name : {"field.name", "field.initial_capital", "field.pyramiding"}) {
    EXPECT_FALSE(f.child<QLineEdit>(QString::fromLatin1(name))->isEnabled()) << name;
  }
  EXPECT_FALSE(f.child<QCheckBox>(QStringLiteral("field.hedging_enabled"))->isEnabled());
  // The tabs stay usable.
  EXPECT_TRUE(f.child<QPushButton>(QStringLiteral("tabTriggers"))->isEnabled());
}

TEST(StrategyForgeScreen, PropertiesAutosaveAndFieldErrors) {
  EditorFixture f;
  f.child<QPushButton>(QStringLiteral("tabProperties"))->click();
  auto* capital = f.child<QLineEdit>(QStringLiteral("field.initial_capital"));
  EXPECT_EQ(toStd(capital->text()), "10000.0");
  capital->selectAll();
  QTest::keyClicks(capital, QStringLiteral("abc"));
  auto* error = f.child<QLabel>(QStringLiteral("fieldError.initial_capital"));
  EXPECT_EQ(toStd(error->text()), "Enter a number");
  f.loop.advance(std::chrono::milliseconds(1000));
  EXPECT_TRUE(f.store->fieldWrites.empty());
  capital->selectAll();
  QTest::keyClicks(capital, QStringLiteral("25000"));
  EXPECT_TRUE(error->isHidden());
  f.loop.advance(std::chrono::milliseconds(400));
  ASSERT_EQ(f.store->fieldWrites.size(), 1u);
  EXPECT_EQ(f.store->fieldWrites[0]["properties"]["initial_capital"], 25000.0);
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("saveStatus"))->text()), "\u25CC Saving changes...");
  f.store->answer(false);
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("saveStatus"))->text()), "\u26A0 Save failed");
  EXPECT_TRUE(f.child<QPushButton>(QStringLiteral("saveRetry"))->isVisibleTo(f.screen.get()));
  EXPECT_EQ(f.child<QLabel>(QStringLiteral("forgeMessage"))->text().left(36), QStringLiteral("Failed to save strategy properties: "));
}

TEST(StrategyForgeScreen, ARenameFromTheTitleIsTheNameTheNextPropertyEditWrites) {
  EditorFixture f;
  f.child<QPushButton>(QStringLiteral("renameStrategy"))->click();
  QCoreApplication::processEvents();
  auto* dialog = f.screen->findChild<QDialog*>(QStringLiteral("renameStrategyDialog"));
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("strategyNameField"));
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("Breakout 15m"));
  dialog->findChild<QPushButton*>(QStringLiteral("renameCreate"))->click();
  QCoreApplication::processEvents();
  ASSERT_FALSE(f.store->calls.empty());
  EXPECT_EQ(f.store->calls.back(), "updateStrategyByMarketByField s1 name");
  f.store->answerAll(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("forgeTitle"))->text()), "Breakout 15m");

  // The properties show the new name, and the next edit of another field writes it, not the old one.
  f.child<QPushButton>(QStringLiteral("tabProperties"))->click();
  EXPECT_EQ(toStd(f.child<QLineEdit>(QStringLiteral("field.name"))->text()), "Breakout 15m");
  auto* capital = f.child<QLineEdit>(QStringLiteral("field.initial_capital"));
  capital->selectAll();
  QTest::keyClicks(capital, QStringLiteral("25000"));
  f.loop.advance(std::chrono::milliseconds(400));
  ASSERT_EQ(f.store->fieldWrites.size(), 1u);
  EXPECT_EQ(f.store->fieldWrites[0].value("name", std::string("(none)")), "Breakout 15m");
  EXPECT_EQ(f.store->fieldWrites[0]["properties"]["initial_capital"], 25000.0);
}

TEST(StrategyBuilderPanel, ColumnsFollowTheWidthClasses) {
  EXPECT_EQ(columnsLayoutFor(684), ColumnsLayout::three);
  EXPECT_EQ(columnsLayoutFor(683), ColumnsLayout::twoPlusOne);
  EXPECT_EQ(columnsLayoutFor(452), ColumnsLayout::twoPlusOne);
  EXPECT_EQ(columnsLayoutFor(451), ColumnsLayout::single);
  EditorFixture f;
  StrategyBuilderPanel* panel = f.screen->builderPanel();
  ASSERT_NE(panel, nullptr);
  struct Case {
    int width;
    ColumnsLayout layout;
    bool sellShown;
  };
  for (const Case& c : {Case{684, ColumnsLayout::three, true}, Case{683, ColumnsLayout::twoPlusOne, true},
                        Case{452, ColumnsLayout::twoPlusOne, true}, Case{451, ColumnsLayout::single, false}}) {
    f.screen->resize(c.width + 32, 700);
    QCoreApplication::processEvents();
    f.screen->layout()->activate();
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->width(), c.width);
    EXPECT_EQ(panel->columnsLayout(), c.layout) << c.width;
    EXPECT_EQ(f.child(QStringLiteral("reasonColumn.sell"))->isVisible(), c.sellShown) << c.width;
    EXPECT_EQ(f.child(QStringLiteral("categoryPills"))->isVisible(), c.layout == ColumnsLayout::single) << c.width;
  }
  // The pill switches the one column shown, without a store call.
  f.child<QPushButton>(QStringLiteral("categoryPill.sell"))->click();
  EXPECT_TRUE(f.child(QStringLiteral("reasonColumn.sell"))->isVisible());
  EXPECT_FALSE(f.child(QStringLiteral("reasonColumn.buy"))->isVisible());
  EXPECT_TRUE(f.store->calls.empty());
}

TEST(StrategyForgeScreen, DealTicketsAddFromAnEmptyListAndUndoADeletion) {
  StrategyProperties::Fields p;
  p.dealTickets = {};
  p.defaultDealTicketId = "";
  EditorFixture f(false, strategyWithReason(StrategyProperties(p)));
  f.child<QPushButton>(QStringLiteral("tabProperties"))->click();
  EXPECT_TRUE(f.child(QStringLiteral("dealTicketsEmpty"))->isVisible());
  EXPECT_FALSE(f.child(QStringLiteral("field.is_basket_execution_enabled"))->isVisible());
  auto addTicket = [&](const QString& size) {
    f.child<QPushButton>(QStringLiteral("addDealTicket"))->click();
    EditDealTicketDialog* dialog = nullptr;
    for (auto* d : f.screen->findChildren<EditDealTicketDialog*>(QStringLiteral("dealTicketDialog"))) {
      if (d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    auto* sizeField = dialog->findChild<QLineEdit*>(QStringLiteral("ticket.size"));
    sizeField->clear();
    QTest::keyClicks(sizeField, QStringLiteral("0"));
    dialog->findChild<QPushButton*>(QStringLiteral("ticketSave"))->click();
    EXPECT_EQ(toStd(dialog->findChild<QLabel*>(QStringLiteral("ticketError.size"))->text()),
              "Please enter an order size greater than 0");
    sizeField->clear();
    QTest::keyClicks(sizeField, size + QStringLiteral("a"));
    EXPECT_EQ(sizeField->text(), size);  // the letter is filtered out
    dialog->findChild<QPushButton*>(QStringLiteral("ticketSave"))->click();
    QCoreApplication::processEvents();
  };
  addTicket(QStringLiteral("2"));
  ASSERT_EQ(f.store->fieldWrites.size(), 1u);
  const Json first = f.store->fieldWrites[0]["properties"]["deal_tickets"];
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["name"], "Ticket 1");
  EXPECT_EQ(first[0]["contract_size"], 2.0);
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("forgeMessage"))->text()), "Deal ticket \"Ticket 1\" added");
  EXPECT_TRUE(f.child(QStringLiteral("field.is_basket_execution_enabled"))->isVisible());
  f.store->answerAll(true);
  addTicket(QStringLiteral("3"));
  f.store->answerAll(true);
  const std::string firstId = first[0]["id"].get<std::string>();
  auto* section = f.screen->propertiesTab()->dealTickets();
  section->remove(0);
  EXPECT_EQ(f.store->fieldWrites.back()["properties"]["deal_tickets"].size(), 1u);
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("forgeMessage"))->text()), "Deal ticket \"Ticket 1\" deleted");
  f.store->answerAll(true);
  f.child<QPushButton>(QStringLiteral("undoDealTicket"))->click();
  const Json back = f.store->fieldWrites.back()["properties"]["deal_tickets"];
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0]["id"], firstId);  // the same ticket, at its place
  EXPECT_EQ(f.store->fieldWrites.size(), 4u);
}

TEST(StrategyForgeScreen, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "ZEDEVID_SCREENSHOT_DIR is not set";
  EditorFixture f;
  // The window's theme, as the program sets it; put back for the tests after this one.
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(themeStyleSheet(obsidianHybridStyle()));
  f.child<QPushButton>(QStringLiteral("editModeChip"))->click();
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    f.screen->applyContext(ScreenContext{l, &obsidianHybridStyle()});
    for (QSize size : {QSize(1280, 720), QSize(1440, 900), QSize(600, 720), QSize(420, 720)}) {
      f.screen->resize(size);
      for (int tab : {0, 1, 2}) {
        f.screen->selectTab(tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.screen->grab().save(QStringLiteral("%1/editor_%2_tab%3_%4x%5.png")
                                              .arg(QString::fromUtf8(dir), qs(languageCode(l)))
                                              .arg(tab)
                                              .arg(size.width())
                                              .arg(size.height())));
      }
    }
    f.screen->resize(1280, 720);
    f.screen->selectTab(2);
    f.child<QPushButton>(QStringLiteral("addDealTicket"))->click();
    for (auto* dialog : f.screen->findChildren<EditDealTicketDialog*>(QStringLiteral("dealTicketDialog"))) {
      if (!dialog->isVisible()) continue;
      QCoreApplication::processEvents();
      EXPECT_TRUE(dialog->grab().save(QStringLiteral("%1/ticket_dialog_%2.png").arg(QString::fromUtf8(dir), qs(languageCode(l)))));
      dialog->reject();
    }
  }
  qApp->setStyleSheet(before);
}

}  // namespace strategy_forge_screen_test
}  // namespace zedevid

#include "app/support/screen_text_walk.h"

namespace zedevid {
namespace strategy_forge_screen_test {

// Every text the editor shows on each of its tabs, in English, French and Russian: no program
// identifier (camelCase, ENUM_NAME, a quoted key) and, on a French or Russian screen, no text
// left as it reads in English.
TEST(StrategyForgeScreen, EveryShownTextIsAWordOfTheScreensLanguage) {
  // A 15-minute strategy with an EMA and an RSI besides its reason.
  StrategyByMarketChanges changes;
  changes.resolutions = std::vector<Resolution>{Resolution::MINUTE_15, Resolution::HOUR_4};
  std::vector<IndicatorSettings> indicators;
  for (const auto& [id, kind] : {std::pair{1700000000001LL, IndicatorName::exponentialMovingAverage},
                                 std::pair{1700000000002LL, IndicatorName::relativeStrengthIndex}}) {
    indicators.push_back(IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
  }
  changes.indicatorSettings = indicators;
  EditorFixture f(false, strategyWithReason().copyWith(changes));
  // The trader's own words (the strategy's, its reasons' and its composites' names, its markets)
  // and names of products, which read the same in every language.
  text_walk::Rules rules;
  rules.owned = [](const QString& key) {
    return key.startsWith(QStringLiteral("forgeTitle@")) || key.startsWith(QStringLiteral("reasonNameText@")) ||
           key.startsWith(QStringLiteral("markets.chip.")) ||
           (key.startsWith(QStringLiteral("compositeCard_")) && key.endsWith(QStringLiteral(".tip"))) ||
           key.startsWith(QStringLiteral("markets.broker@")) || key.startsWith(QStringLiteral("field.base_currency@")) ||
           key.startsWith(QStringLiteral("forgeBadge@"));
  };
  // Words French shares with English (abbreviations such as "EMA 9" are no words of a language);
  // Russian shares none of them.
  text_walk::Rules french = rules;
  french.shared = QRegularExpression(QStringLiteral("^(Commission|\\d+ conditions?)$"));
  std::map<int, text_walk::ShownTexts> english;
  for (Language l : {Language::en, Language::fr, Language::ru}) {
    f.screen->applyContext(ScreenContext{l, &obsidianHybridStyle()});
    QCoreApplication::processEvents();
    for (int tab = 0; tab < 3; ++tab) {
      f.screen->selectTab(tab);
      QCoreApplication::processEvents();
      const text_walk::ShownTexts texts = text_walk::shownTexts(*f.screen);
      for (const std::string& fault : text_walk::faults(texts, english[tab], l, l == Language::fr ? french : rules)) {
        ADD_FAILURE() << "tab " << tab << ", " << fault;
      }
      if (l == Language::en) english[tab] = texts;
    }
  }
}

}  // namespace strategy_forge_screen_test
}  // namespace zedevid
