// The read-only strategy view offscreen, over an engine with candles and a recording store: the
// marks of the newest candle (disabled reasons, reasons without composites, reasons the engine lacks),
// the lists in natural order, the column layout at its width limits, the trigger function list, and
// the trading switch's confirmation, its "requested" line and a refused resume.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/features/strategy_editor/presentation/strategy_view_tab.h"
#include "app/support/recording_builder_store.h"
#include "domain/candles/candles_feed.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace strategy_view_tab_test {

// Met on every candle (ratio 1) or never (ratio 0).
CompositeConditionString fixed(std::string id, bool holds) {
  // The composite has one child under the key "0", and the expression "0" names that key, so the
  // composite holds exactly when that condition does. The id doubles as the name, and tests find
  // the chip by the id.
  AtomicConditionsString::Fields a;
  a.name = "RandomCondition";
  a.params = ConditionParams{{"ratio", holds ? "1" : "0"}};
  CompositeConditionString::Fields f;
  f.id = std::move(id);
  f.name = f.id;
  f.expressionString = "0";
  f.children = {{"0", AtomicConditionsString(a)}};
  return CompositeConditionString(f);
}

// Cards are looked up as "reasonDisplayCard." followed by this id, so ids must be unique within a
// map that a view shows. Enabled is the default; only the case for a disabled reason passes false.
ReasonString reason(std::string id, std::string name, ReasonCategory category, bool enabled = true) {
  ReasonString::Fields r;
  r.id = std::move(id);
  r.reason = std::move(name);
  r.category = category;
  r.isEnable = enabled;
  return ReasonString(r);
}

// The strategy id is fixed to "s1". The same id is given to the engine and comes back in the
// store's recorded calls, such as "controlStrategy s1", so changing it here breaks those
// expectations.
StrategyByMarket strategyOf(const ReasonCompositeMap& reasons, std::vector<TriggerFunctionString> functions = {}) {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = "Viewed";
  f.recommendedMarkets = {"EURUSD"};
  f.strategyReasonStringAndCompositeList = reasons;
  f.triggerFunctions = std::move(functions);
  return StrategyByMarket(f);
}

// Each entry stands for one case: "Reason 10" holds in one composite of two, "Reason 2" in its
// only one, "Off" holds but is disabled, and "Bare" has no composite at all. "Reason 10" is put in
// before "Reason 2" so that insertion order and natural order differ. Each call builds a new map,
// so a caller may add to its copy without touching another's.
ReasonCompositeMap engineReasons() {
  ReasonCompositeMap m;
  m.set(reason("b10", "Reason 10", ReasonCategory::buy), {fixed("b10.yes", true), fixed("b10.no", false)});
  m.set(reason("b2", "Reason 2", ReasonCategory::buy), {fixed("b2.yes", true)});
  m.set(reason("s1", "Off", ReasonCategory::sell, false), {fixed("s1.yes", true)});
  m.set(reason("c1", "Bare", ReasonCategory::close), {});
  return m;
}

// Builds the container, the feed, the engine and the view in that order, since each later step
// uses earlier ones. The view's strategy and the engine's differ by one reason on purpose. Passing
// 0 candles leaves the feed empty; passing functions gives them to engine and view alike.
struct ViewFixture {
  explicit ViewFixture(int candles = 3, std::vector<TriggerFunctionString> functions = {}) {
    // The overrides keep raw pointers to the loop and the gateway, so both must outlive the
    // container. The store is cast to its base type because the override is declared for that
    // type, while the fixture keeps the recording type to read its calls.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        supabaseServiceProvider.overrideWithValue(&gateway),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store))});
    const DateTime t = DateTime::utc(2026, 12, 1, 10);
    for (int i = 0; i < candles; ++i) {
      // Candle i runs from minute i to minute i + 1 past the start, so the three default candles
      // join without gaps. Their prices are equal, because the conditions used here do not depend
      // on them.
      feed.onNewCandle(Candle(t.add(minutes(i)), t.add(minutes(i + 1)), 1.1, 1.2, 1.0, 1.15, 5), Resolution::MINUTE);
    }
    // The controller takes a plain pointer to this strategy, so the fixture owns it and declares
    // it before the engine; members are destroyed in reverse order, which makes the strategy
    // outlive the engine.
    engineStrategy = std::make_unique<StrategyByMarket>(strategyOf(engineReasons(), functions));
    engine = std::make_unique<TradeController>(engineStrategy.get());
    engine->initNamesAndStrings("s1", {}, engineReasons(), functions);
    // The candles are already in the feed at this point, so the view built below can show marks
    // for the newest one without a further candle arriving.
    engine->init(feed, handler);
    // The record also names a reason the engine was never given.
    ReasonCompositeMap shown = engineReasons();
    // The view gets b3 with a composite that would hold on any candle. The engine did not get it,
    // so an unmet mark on b3 shows that the view takes its marks from the engine and not from the
    // stored conditions.
    shown.set(reason("b3", "Reason 3", ReasonCategory::buy), {fixed("b3.yes", true)});
    // The callback captures this fixture and appends to its messages; the flag beside each text
    // tells errors from plain notices.
    view = std::make_unique<StrategyViewTab>(*container, *engine, strategyOf(shown, functions),
                                             [this](const std::string& text, bool error) { messages.push_back({text, error}); });
    view->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    view->resize(1280, 720);
    view->show();
    // Lets the posted show and layout events run, so that geometry and visibility are settled
    // before a test reads them.
    QCoreApplication::processEvents();
  }
  // The view refers to both the engine and the container, so it goes first. That also ends its
  // callback before messages, a member declared after the view, is destroyed. The engine is
  // disposed before it is deleted, and the container goes last while the loop and the gateway it
  // points to are still alive.
  ~ViewFixture() {
    view.reset();
    engine->dispose();
    engine.reset();
    container.reset();
  }
  // The search goes through all nested children and gives nullptr when no widget has that name and
  // type.
  template <typename T = QWidget>
  T* child(const QString& name) const { return view->findChild<T*>(name); }
  StrategyReasonDisplayCard* card(const char* id) const {
    return child<StrategyReasonDisplayCard>(QStringLiteral("reasonDisplayCard.") + QLatin1String(id));
  }
  // The mark is a dynamic property on the label, the one a style sheet can select on. A property
  // that was never set reads as false.
  bool chipMet(const char* id) const {
    return child<QLabel>(QStringLiteral("compositeChip.") + QLatin1String(id))->property("met").toBool();
  }
  // The header label has the same object name in each column, so the search is first narrowed to
  // the column's own frame.
  bool headerMet(const char* column) const {
    return child<QFrame>(QStringLiteral("viewColumn.") + QLatin1String(column))
        ->findChild<QLabel*>(QStringLiteral("viewColumnHeader"))
        ->property("met")
        .toBool();
  }
  QString subtitle() const { return child<QLabel>(QStringLiteral("tradingStatusSubtitle"))->text(); }
  // The box is a child of the view and is nullptr while no question is open, so tests also see
  // from this whether one was asked.
  QMessageBox* confirmation() const { return view->findChild<QMessageBox*>(QStringLiteral("editorConfirmation")); }
  // Clicks the real button, so the answer takes the same path as a user's. The assertion ends this
  // helper and not the calling test, so a missing box is reported here and the test's later checks
  // still run.
  void answerConfirmation(bool yes) {
    QMessageBox* box = confirmation();
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton*>(yes ? QStringLiteral("confirmYes") : QStringLiteral("confirmNo"))->click();
    QCoreApplication::processEvents();
  }

  // Starts at a fixed instant, so nothing in these tests depends on the wall clock. It is declared
  // first because the gateway is built from it and the container points to it.
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  // Shared with the container, so a test can read the recorded calls and answer a pending one
  // while the view is using the store.
  std::shared_ptr<testing::RecordingBuilderStore> store = std::make_shared<testing::RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  CandlesFeed feed;
  IndicatorsHandler handler;
  std::unique_ptr<StrategyByMarket> engineStrategy;
  std::unique_ptr<TradeController> engine;
  std::unique_ptr<StrategyViewTab> view;
  std::vector<std::pair<std::string, bool>> messages;
};

// Chip, card and header follow three different rules. A chip is met when its composite holds in an
// enabled reason the engine knows, a card when it has composites and all are met, and a header
// when at least one enabled reason of its column is met.
TEST(StrategyViewTab, MarksWhatTheNewestCandleMeets) {
  ViewFixture f;
  struct Case {
    const char* chip;
    bool met;
  } chips[] = {{"b10.yes", true}, {"b10.no", false}, {"b2.yes", true},
               // disabled: not met although it holds; absent from the engine: not met
               {"s1.yes", false}, {"b3.yes", false}};
  for (const Case& c : chips) EXPECT_EQ(f.chipMet(c.chip), c.met) << c.chip;
  EXPECT_TRUE(f.card("b2")->allMet());
  // One of its two composites holds, and a card needs both.
  EXPECT_FALSE(f.card("b10")->allMet());
  EXPECT_FALSE(f.card("b3")->allMet());
  // A reason without composites makes its header met, never its card.
  EXPECT_TRUE(f.headerMet("close"));
  EXPECT_FALSE(f.card("c1")->allMet());
  // "Reason 2" alone is enough for the header, although b10 is met in part and b3 not at all.
  EXPECT_TRUE(f.headerMet("buy"));
  // The column's one reason is disabled, so its composite does not count even though its condition
  // holds.
  EXPECT_FALSE(f.headerMet("sell"));
}

// With no candle there is nothing to judge, so even conditions that hold on any candle stay unmet.
// The close header is the telling case: its reason without composites makes it met once there are
// candles, and not before. b10.no is left out because it is unmet either way.
TEST(StrategyViewTab, AnEmptyFeedMeetsNothing) {
  ViewFixture f(0);
  for (const char* chip : {"b10.yes", "b2.yes", "s1.yes", "b3.yes"}) EXPECT_FALSE(f.chipMet(chip)) << chip;
  for (const char* column : {"buy", "sell", "close"}) EXPECT_FALSE(f.headerMet(column)) << column;
}

// Natural order compares the digits as numbers: 2, 3, 10. Plain text order would put "Reason 10"
// first, and so would the order of insertion, so both would fail here.
TEST(StrategyViewTab, ListsEachCategoryInNaturalOrderOfNames) {
  ViewFixture f;
  auto* buy = f.child<QFrame>(QStringLiteral("viewColumn.buy"));
  // Anchored at the start and with the dot escaped, so it picks the cards and not their inner
  // widgets.
  const QRegularExpression cards(QStringLiteral("^reasonDisplayCard\\."));
  std::vector<std::pair<int, std::string>> byPlace;
  for (auto* card : buy->findChildren<QFrame*>(cards)) {
    // The order of findChildren follows the object tree, not the screen, so each name is paired
    // with its card's y. The y comes first in the pair, which makes the sort below go from top to
    // bottom.
    byPlace.push_back({card->y(), toStd(card->findChild<QLabel*>(QStringLiteral("reasonDisplayName"))->text())});
  }
  std::sort(byPlace.begin(), byPlace.end());
  // Asserted, not just expected, because the next lines index three elements. The three include
  // the reason the engine lacks.
  ASSERT_EQ(byPlace.size(), 3u);
  EXPECT_EQ(byPlace[0].second, "Reason 2");
  EXPECT_EQ(byPlace[1].second, "Reason 3");
  EXPECT_EQ(byPlace[2].second, "Reason 10");
  // A disabled reason is still listed; it is only kept from being met.
  EXPECT_EQ(f.child<QFrame>(QStringLiteral("viewColumn.sell"))->findChildren<QFrame*>(cards).size(), 1u);
}

// The widths sit on both sides of each limit: three columns from 684 up, two plus one from 452 to
// 683, and a single stack at 451 and below.
TEST(StrategyViewTab, LaysOutTheColumnsByTheWidth) {
  struct Case {
    int width;
    StrategyViewTab::Layout layout;
  } cases[] = {{684, StrategyViewTab::Layout::three},
               {683, StrategyViewTab::Layout::twoPlusOne},
               {452, StrategyViewTab::Layout::twoPlusOne},
               {451, StrategyViewTab::Layout::stacked}};
  // One view goes through all the widths, so the test also covers rearranging columns that are
  // already laid out.
  ViewFixture f;
  for (const Case& c : cases) {
    // The static function is checked on the bare number first, then the live view must reach the
    // same layout after a real resize.
    EXPECT_EQ(StrategyViewTab::layoutFor(c.width), c.layout) << c.width;
    f.view->resize(c.width, 720);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.view->layout(), c.layout) << c.width;
    const QWidget* buy = f.child(QStringLiteral("viewColumn.buy"));
    const QWidget* sell = f.child(QStringLiteral("viewColumn.sell"));
    const QWidget* close = f.child(QStringLiteral("viewColumn.close"));
    if (c.layout == StrategyViewTab::Layout::three) {
      // An equal y means one row; sell left of close then fixes the order within it.
      EXPECT_EQ(buy->y(), close->y()) << c.width;
      EXPECT_LT(sell->x(), close->x()) << c.width;
    } else if (c.layout == StrategyViewTab::Layout::twoPlusOne) {
      EXPECT_EQ(buy->y(), sell->y()) << c.width;
      // The third column drops below the other two, which share the first row.
      EXPECT_GT(close->y(), buy->y()) << c.width;
    } else {
      EXPECT_GT(sell->y(), buy->y()) << c.width;
      EXPECT_GT(close->y(), sell->y()) << c.width;
      // The same x, with growing y, means one column and not a diagonal.
      EXPECT_EQ(buy->x(), sell->x()) << c.width;
    }
  }
}

TEST(StrategyViewTab, ListsTheStoredTriggerFunctionsOnlyWhenThereAreAny) {
  ViewFixture none;
  // isHidden looks at the widget's own flag, so this says the section itself is hidden, whatever
  // its parents do.
  EXPECT_TRUE(none.child(QStringLiteral("viewTriggerFunctions"))->isHidden());

  auto function = [](std::string id, std::string name) {
    TriggerFunctionString::Fields t;
    t.id = std::move(id);
    t.name = std::move(name);
    t.actionType = TriggerActionType::closeAllTrades;
    return TriggerFunctionString(t);
  };
  // The stored order is the reverse of both the name order and the id order, so any sorting of the
  // list would show up below.
  ViewFixture f(3, {function("t2", "Zulu"), function("t1", "Alpha")});
  EXPECT_FALSE(f.child(QStringLiteral("viewTriggerFunctions"))->isHidden());
  auto* toggle = f.child<QToolButton>(QStringLiteral("viewTriggerFunctionsToggle"));
  EXPECT_EQ(toStd(toggle->text()), "Trigger Functions");
  // Collapsed at first; opened, the rows keep the stored order.
  EXPECT_FALSE(f.child(QStringLiteral("viewTriggerFunction.t2"))->isVisible());
  toggle->click();
  QCoreApplication::processEvents();
  const QWidget* first = f.child(QStringLiteral("viewTriggerFunction.t2"));
  const QWidget* second = f.child(QStringLiteral("viewTriggerFunction.t1"));
  // A row inside a collapsed section is not visible even if it was never hidden itself, which is
  // why this check uses isVisible. It must pass before the y values mean anything.
  ASSERT_TRUE(first->isVisible());
  EXPECT_LT(first->y(), second->y());
  EXPECT_EQ(toStd(second->findChild<QLabel*>(QStringLiteral("viewTriggerFunctionId"))->text()), "t1");
}

TEST(StrategyViewTab, ThePauseAsksFirstAndSaysRequestedUntilTheRunnerAnswers) {
  ViewFixture f;
  // Set on the engine directly, so there is no store call; notify then makes the view take up the
  // new state.
  f.engine->setTradingActive(true);
  f.engine->notify();
  QCoreApplication::processEvents();
  auto* switchBox = f.child<QCheckBox>(QStringLiteral("tradingSwitch"));
  ASSERT_TRUE(switchBox->isChecked());
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("tradingStatusTitle"))->text()), "Trading Active");

  // A check box flips itself on a click, so finding it still checked below means that the view has
  // put it back while the question is open.
  switchBox->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(switchBox->isChecked()) << "nothing changes before the answer";
  // Answering no must leave no trace: no call to the store and an engine that is still trading.
  f.answerConfirmation(false);
  EXPECT_TRUE(f.store->calls.empty());
  EXPECT_TRUE(f.engine->tradingActive());

  switchBox->click();
  f.answerConfirmation(true);
  // The refused attempt above left nothing, so this one call comes from the confirmed click alone.
  ASSERT_EQ(f.store->calls, std::vector<std::string>{"controlStrategy s1"});
  // A pause reaches the engine at once; the line says it waits for the runner.
  EXPECT_FALSE(f.engine->tradingActive());
  EXPECT_FALSE(switchBox->isChecked());
  EXPECT_EQ(toStd(f.subtitle()), "Pause requested\u2026");
  // Completes the pending store call; until then the subtitle stays on the "requested" line
  // although the engine has already stopped.
  f.store->answer(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(toStd(f.subtitle()), "Automated trade execution is disabled.");
  EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("tradingStatusTitle"))->text()), "Trading Paused");
  // The callback is for outcomes that need telling, and a pause that went through sends nothing.
  EXPECT_TRUE(f.messages.empty());
}

TEST(StrategyViewTab, ARefusedResumeKeepsThePauseAndSaysWhy) {
  ViewFixture f;
  auto* switchBox = f.child<QCheckBox>(QStringLiteral("tradingSwitch"));
  // The engine starts out paused, so this first click asks to resume.
  switchBox->click();
  f.answerConfirmation(true);
  // A resume waits for the store and the runner.
  EXPECT_FALSE(f.engine->tradingActive());
  EXPECT_EQ(toStd(f.subtitle()), "Resume requested\u2026");
  // The store refuses. Nothing was switched on in advance, so there is nothing to undo, and only
  // the "requested" line goes back to the paused text.
  f.store->answer(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.engine->tradingActive());
  EXPECT_FALSE(switchBox->isChecked());
  EXPECT_EQ(toStd(f.subtitle()), "Automated trade execution is disabled.");
  ASSERT_EQ(f.messages.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix check; the reason after
  // it is left open.
  EXPECT_EQ(f.messages[0].first.rfind("Error controlling strategy: ", 0), 0u) << f.messages[0].first;
  EXPECT_TRUE(f.messages[0].second);
}

// The language is changed on a view that is already shown, so the texts must follow the new
// context and not just the one in force when the view was built.
TEST(StrategyViewTab, FollowsTheLanguage) {
  ViewFixture f;
  struct Case {
    Language language;
    const char* title;
    const char* buy;
  } cases[] = {{Language::fr, "Trading en pause", "Conditions d'achat"},
               {Language::ru, "Торговля приостановлена", "Условия покупки"}};
  for (const Case& c : cases) {
    f.view->applyContext(ScreenContext{c.language, &obsidianHybridStyle()});
    EXPECT_EQ(toStd(f.child<QLabel>(QStringLiteral("tradingStatusTitle"))->text()), c.title);
    EXPECT_EQ(toStd(f.child<QFrame>(QStringLiteral("viewColumn.buy"))
                        ->findChild<QLabel*>(QStringLiteral("viewColumnHeader"))
                        ->text()),
              c.buy);
  }
}

// Uses a condition that depends on the candle's direction, so the flag can be flipped by feeding
// candles. The widgets found at the start are compared by address later: rebuilding the rows would
// give the right marks and still fail.
TEST(StrategyBuilderPanel, AMetFlagThatFlipsRestylesItsRowInPlace) {
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  ProviderContainer container(std::vector<Override>{eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
                                                    supabaseServiceProvider.overrideWithValue(&gateway)});
  AtomicConditionsString::Fields a;
  a.name = "CandleIsBullish";
  CompositeConditionString::Fields cf;
  cf.id = "up";
  cf.name = "Up";
  cf.expressionString = "0";
  cf.children = {{"0", AtomicConditionsString(a)}};
  ReasonCompositeMap rows;
  rows.set(reason("b1", "Long", ReasonCategory::buy), {CompositeConditionString(cf)});
  const StrategyByMarket strategy = strategyOf(rows);
  CandlesFeed feed;
  const DateTime t = DateTime::utc(2026, 12, 1, 10);
  auto candle = [&](int i, bool up) {
    // A rising candle goes from 1.0 to 1.1 and a falling one from 1.1 to 1.0, with the same high
    // and low, so direction is the one thing that changes.
    feed.onNewCandle(up ? Candle(t.add(minutes(i)), t.add(minutes(i + 1)), 1.0, 1.2, 0.9, 1.1, 5)
                        : Candle(t.add(minutes(i)), t.add(minutes(i + 1)), 1.1, 1.2, 0.9, 1.0, 5),
                     Resolution::MINUTE);
  };
  // Fed before the engine is initialised, so the panel opens with the composite met.
  candle(0, true);
  IndicatorsHandler handler;
  TradeController engine(&strategy);
  engine.initNamesAndStrings("s1", {}, rows, {});
  engine.init(feed, handler);
  {
    // The inner block ends the panel before the engine it refers to is disposed.
    StrategyBuilderPanel panel(container, engine, "s1", BuilderPanelHost{});
    panel.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    panel.resize(1280, 720);
    panel.show();
    QCoreApplication::processEvents();
    QPushButton* tile = panel.findChild<QPushButton*>(QStringLiteral("compositeCard_0_0"));
    QLabel* mark = panel.findChild<QLabel*>(QStringLiteral("compositeMet_0_0"));
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(tile->property("met").toBool());
    EXPECT_EQ(mark->text(), QStringLiteral("\u2713"));
    // Candle 0 rose, so 1 falls, 2 rises and 3 falls: the flag changes on each pass, in both
    // directions.
    for (int i = 1; i <= 3; ++i) {
      const bool up = i % 2 == 0;
      // The new candle alone drives the change; the test neither notifies the engine nor refreshes
      // the panel.
      candle(i, up);
      QCoreApplication::processEvents();
      // The same widgets, showing the newest candle.
      EXPECT_EQ(panel.findChild<QPushButton*>(QStringLiteral("compositeCard_0_0")), tile) << i;
      EXPECT_EQ(tile->property("met").toBool(), up) << i;
      EXPECT_EQ(mark->property("met").toBool(), up) << i;
      EXPECT_EQ(mark->text(), up ? QStringLiteral("\u2713") : QStringLiteral("\u25CB")) << i;
      // The card has a single composite, so its own flag flips together with that composite's.
      EXPECT_EQ(panel.findChild<QFrame*>(QStringLiteral("reasonCard.b1"))->property("met").toBool(), up) << i;
    }
  }
  engine.dispose();
  handler.dispose();
}

TEST(StrategyForgeScreen, ReadOnlyShowsTheViewAndNoTabs) {
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  auto store = std::make_shared<testing::RecordingBuilderStore>();
  ProviderContainer container(std::vector<Override>{
      eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
      supabaseServiceProvider.overrideWithValue(&gateway),
      strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
      isStrategyLockedProvider.overrideWith([](const std::string&) {
        // Gives its answer at once, so the screen does not stay waiting to learn whether the
        // strategy is locked.
        return AsyncProvider<bool>("lockedForTest", [](Ref&, AsyncSink<bool> sink) { sink.data(false); });
      })});
  // Set before the screen is built, so that the screen finds a strategy under the id it is given.
  container.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategyOf(engineReasons()));
  {
    // The last argument asks for the read-only form; the editor further down leaves it out and
    // gets no view.
    StrategyForgeScreen screen(container, "s1", nullptr, {}, {}, true);
    screen.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen.resize(600, 700);
    screen.show();
    QCoreApplication::processEvents();
    ASSERT_NE(screen.strategyView(), nullptr);
    EXPECT_TRUE(screen.strategyView()->isVisible());
    // The editing panel is not created at all, while the title bar checked below exists and is
    // merely hidden.
    EXPECT_EQ(screen.builderPanel(), nullptr);
    for (const char* tab : {"tabTriggers", "tabTriggerFunctions", "tabProperties"}) {
      EXPECT_EQ(screen.findChild<QPushButton*>(QLatin1String(tab)), nullptr) << tab;
    }
    EXPECT_FALSE(screen.findChild<QWidget*>(QStringLiteral("forgeTitleBar"))->isVisible());
    EXPECT_NE(screen.findChild<QWidget*>(QStringLiteral("reasonDisplayCard.b2")), nullptr);
  }
  StrategyForgeScreen editor(container, "s1");
  EXPECT_EQ(editor.strategyView(), nullptr);
}

// The workspace's editor works on an engine its owner keeps (a chart's) and leaves it to that owner.
TEST(StrategyByMarketInitPanelWidget, WorksOnTheEngineItIsGivenAndLeavesItToItsOwner) {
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
  container.notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(strategyOf(engineReasons()));
  CandlesFeed feed;
  IndicatorsHandler handler;
  const StrategyByMarket strategy = strategyOf(engineReasons());
  TradeController engine(&strategy);
  engine.initNamesAndStrings("s1", {}, engineReasons(), {});
  engine.init(feed, handler);
  // Taken before the panel exists and required to be above zero, since comparing two empty lists
  // afterwards would prove nothing.
  const std::size_t rules = engine.buyReasons().size();
  ASSERT_GT(rules, 0u);
  {
    StrategyByMarketInitPanelWidget panel(container, "s1", engine, false, Resolution::HOUR);
    panel.applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    panel.resize(600, 700);
    panel.show();
    QCoreApplication::processEvents();
    // The same address, so the panel works on the given engine and not on a copy.
    EXPECT_EQ(panel.engine(), &engine);
    ASSERT_NE(panel.builderPanel(), nullptr) << "the editing tabs over the given engine";
  }
  // The panel is gone by now. Had it disposed or cleared the engine, this count would tell.
  EXPECT_EQ(engine.buyReasons().size(), rules) << "the panel's end leaves the engine as it was";
  engine.dispose();
  handler.dispose();
}

}  // namespace strategy_view_tab_test
}  // namespace zedevid
