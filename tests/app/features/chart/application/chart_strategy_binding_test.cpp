// A market's active strategy on its chart: one trade controller at a time (the risk manager never
// holds two), updated in place for the same strategy with one simulation and one reassembly per
// reload, the broker's positions handed over without wiping virtual trades, the signal overlay
// behind its gate, and higher-timeframe indicators on their own feed even when bound early.

#include "app/features/chart/application/chart_strategy_binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "domain/core/json.h"
#include "app/features/chart/chart_fakes.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/market_data/domain/default_symbols.h"
#include "domain/engine/simulation/controller_replay.h"

namespace zedevid {
namespace {

using chart_testing::bars;
using chart_testing::Fixture;
using chart_testing::kTen;

// Minute bars swinging up and down, so that the example's averages cross now and then.
std::vector<Candle> waves(int count) {
  std::vector<Candle> out;
  // Times run oldest first, one bar per minute from kTen. Open lies 0.3 under the close and high
  // and low 0.8 either side of it, so each bar's range holds both. The two sines have unrelated
  // periods, which keeps the swings uneven, and the series is the same on every run.
  for (int i = 0; i < count; ++i) {
    const DateTime open = kTen.add(minutes(i));
    const double c = 100 + 5 * std::sin(i / 9.0) + 2 * std::sin(i / 3.7);
    out.emplace_back(open, open.add(minutes(1)), c - 0.3, c + 0.8, c - 0.8, c, 5);
  }
  return out;
}

// The file is read and decoded anew on each call, so a test may change the returned map without
// touching another test's strategy.
Json exampleMap() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return decodeJson(text.str());
}

// Only the id differs from the example. Two calls with the same id give separate objects with
// equal settings, which is how the tests tell a reload of one strategy from a switch to another.
StrategyByMarket strategyWithId(const std::string& id) {
  Json map = exampleMap();
  map["id"] = id;
  return StrategyByMarket::fromMap(map);
}

// Passing this to updateStrategy unbinds: afterwards the binding has no trade controller.
StrategyByMarket none() { return StrategyByMarket::createDefault("none", ""); }

// Records who is registered, and the most ever registered at once.
class RecordingRisk final : public ChartRiskRegistry {
 public:
  // The peak is taken right after the insert, so an overlap of two controllers is caught even if
  // one of them leaves a moment later. The set ignores a repeated registration, but the event list
  // would still show it.
  bool registerController(TradeController& c) override {
    held.insert(&c);
    events.push_back("register " + c.byMarketId());
    most = std::max(most, held.size());
    return true;
  }
  // The id is read from the controller itself, so it must still be alive when it is unregistered.
  bool unregisterController(TradeController& c) override {
    held.erase(&c);
    events.push_back("unregister " + c.byMarketId());
    return true;
  }
  std::set<TradeController*> held;
  std::vector<std::string> events;
  std::size_t most = 0;
};

// The binding is declared last and so is destroyed first, while the chart controller, loop, risk
// registry and panels it works with still exist. The panels callback captures this, so a fixture
// must stay where it was built.
struct BindingFixture {
  explicit BindingFixture(bool withWorkspace = true) {
    context.risk = risk;
    if (withWorkspace) {
      // The callback reads the member on each call, so a test can open or close panels later by
      // assigning to panels.
      context.panels = [this] { return panels; };
    }
    binding = std::make_unique<ChartStrategyBinding>(*f.controller, f.loop, context);
  }
  void loadAndSettle(int count = 300) {
    f.load(waves(count));
    settle();
  }
  // Runs the loop's tasks and waits for the worker's simulations to be applied.
  void settle() {
    // The two steps alternate because a loop task can start a simulation and an applied result can
    // post new tasks; each is then picked up in a later round. The closing runPending drains what
    // the fifth poll left behind.
    for (int i = 0; i < 5; ++i) {
      f.loop.runPending();
      binding->pollSimulations(true);
    }
    f.loop.runPending();
  }
  // The ids are copied out, so the list stays valid when a later assembly replaces the graphs.
  std::vector<std::string> priceGraphIds() const {
    std::vector<std::string> ids;
    for (const auto& g : f.controller->chart()->panel("panel_main")->graphs) ids.push_back(g.id);
    return ids;
  }
  Fixture f;
  std::shared_ptr<RecordingRisk> risk = std::make_shared<RecordingRisk>();
  // One open panel of the three is enough for the overlay to be built with all of its graphs; with
  // every flag false it has none.
  std::optional<chart::SignalPanels> panels = chart::SignalPanels{true, false, false};
  ChartStrategyContext context;
  std::unique_ptr<ChartStrategyBinding> binding;
};

TEST(ChartStrategyBinding, SwitchingStrategiesReleasesTheOldControllerBeforeMakingTheNew) {
  BindingFixture b;
  b.loadAndSettle();
  b.binding->updateStrategy(strategyWithId("S1"));
  b.settle();
  TradeController* first = b.binding->tradeController();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->byMarketId(), "S1");

  // There is no settle before the next check: the pointer must be unchanged as soon as the call
  // returns, not only after the simulation has been applied.
  b.binding->updateStrategy(strategyWithId("S1"));
  EXPECT_EQ(b.binding->tradeController(), first) << "the same strategy is updated in place";

  b.binding->updateStrategy(strategyWithId("S2"));
  b.settle();
  ASSERT_NE(b.binding->tradeController(), nullptr);
  // The id is compared rather than the address, since a new controller may be allocated where the
  // old one was freed.
  EXPECT_EQ(b.binding->tradeController()->byMarketId(), "S2");
  // Registering S2 before releasing S1 would make this 2, even though the final state would look
  // the same.
  EXPECT_EQ(b.risk->most, 1u);
  // The repeated S1 update leaves no entry here, so updating in place does not register the
  // controller again.
  EXPECT_EQ(b.risk->events, (std::vector<std::string>{"register S1", "unregister S1", "register S2"}));

  b.binding->updateStrategy(none());
  b.settle();
  EXPECT_EQ(b.binding->tradeController(), nullptr);
  EXPECT_TRUE(b.risk->held.empty());
  // Without a controller the overlay's graphs stay and mark nothing.
  const auto& chart = *b.f.controller->chart();
  int strategyGraphs = 0;
  for (const auto& g : chart.panel("panel_main")->graphs) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that skips the chart's other graphs.
    if (g.id.rfind("strategy_", 0) != 0) continue;
    ++strategyGraphs;
    for (std::size_t r = 0; r < chart.data().rowCount(); ++r) {
      EXPECT_FALSE(g.shapeAt(chart.data().firstPointIndex() + static_cast<std::int64_t>(r))) << g.id << " row " << r;
    }
  }
  // The five are the buy and sell levels, the buy and sell candles and the closes. Without this
  // count the loop above would also pass if the overlay had vanished.
  EXPECT_EQ(strategyGraphs, 5);
}

TEST(ChartStrategyBinding, AReloadOfTheSameStrategyRunsOneSimulationAndOneReassembly) {
  BindingFixture b;
  b.loadAndSettle();
  b.binding->updateStrategy(strategyWithId("S1"));
  b.settle();
  // Both counters are read after the first binding has settled, so the differences below belong to
  // the reload alone.
  const int simulations = b.binding->simulationsStarted();
  const int assemblies = b.f.controller->assemblyCount();
  ASSERT_GT(b.binding->tradeController()->historicalClosedTrades().size(), 0u) << "the example trades on this history";

  b.binding->updateStrategy(strategyWithId("S1"));
  b.settle();
  EXPECT_EQ(b.binding->simulationsStarted(), simulations + 1);
  EXPECT_EQ(b.f.controller->assemblyCount(), assemblies + 1);

  // The trades are those a direct replay of the same history gives.
  const StrategyByMarket strategy = strategyWithId("S1");
  // The reference is built by hand from the chart's own candles. The strategy is passed by pointer
  // and so must outlive the controller, and the replay and resolution are set before init, after
  // which the historical trades are read.
  CandlesFeed feed;
  feed.addAll(b.f.controller->feed().candles());
  IndicatorsHandler handler;
  TradeController reference(&strategy);
  auto replay = std::make_unique<SimulatorReplay>();
  replay->watch(handler);
  reference.setHistoricalReplay(std::move(replay));
  reference.setResolution(Resolution::MINUTE);
  reference.init(feed, handler);
  const auto& ours = b.binding->tradeController()->historicalClosedTrades();
  // Sizes are asserted first because the loop uses one index for both lists. Trades are then
  // compared in order by open time and side.
  ASSERT_EQ(ours.size(), reference.historicalClosedTrades().size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i]->openTime, reference.historicalClosedTrades()[i]->openTime);
    EXPECT_EQ(ours[i]->direction, reference.historicalClosedTrades()[i]->direction);
  }
}

TEST(ChartStrategyBinding, TheOverlayIsBuiltOnlyBehindTheGateAndMarksTheSimulatedEntries) {
  BindingFixture b;
  b.loadAndSettle();
  b.binding->updateStrategy(strategyWithId("S1"));
  b.settle();
  const auto ids = b.priceGraphIds();
  for (const char* id : {chart::kBuyLevelSignals, chart::kBuyCandleSignals, chart::kSellLevelSignals,
                         chart::kSellCandleSignals, chart::kCloseSignals}) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  }
  // The first simulated trade is marked on the bar before its open, at its entry price.
  const auto& trades = b.binding->tradeController()->historicalClosedTrades();
  ASSERT_FALSE(trades.empty());
  const Trade& t = *trades.front();
  const auto& feed = b.f.controller->feed();
  // The feed is newest first, so feed[i - 1] is the bar after feed[i]. A trade opens with the bar
  // that follows its decision: if feed[41] opens at the trade's time, the deciding bar is 42. The
  // newest bar has no successor, so the search starts at 1, and -1 means nothing was found.
  std::int64_t decided = -1;
  for (std::int64_t i = 1; i < static_cast<std::int64_t>(feed.length()); ++i) {
    if (feed[i - 1].openTime() == t.openTime) decided = i;
  }
  ASSERT_GE(decided, 1);
  const auto& graphs = b.f.controller->chart()->panel("panel_main")->graphs;
  const char* levelId = t.direction == DealDirection::BUY ? chart::kBuyLevelSignals : chart::kSellLevelSignals;
  const auto level = std::find_if(graphs.begin(), graphs.end(), [&](const chart::Graph& g) { return g.id == levelId; });
  ASSERT_NE(level, graphs.end());
  const auto& data = b.f.controller->chart()->data();
  // Chart points run oldest first while the feed runs newest first, so the index is mirrored. With
  // 300 bars and decided at 42 the point is the first index plus 300 - 1 - 42 = 257.
  const std::int64_t point = data.firstPointIndex() + static_cast<std::int64_t>(feed.length()) - 1 - decided;
  const auto shape = level->shapeAt(point);
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->value, t.entryPrice);
  EXPECT_EQ(shape->text, t.direction == DealDirection::BUY ? "Long" : "Short");

  // Every strategy panel closed: the next assembly has none of them.
  b.panels = chart::SignalPanels{};
  // Two toggles bring the visibility back to where it began, so the graphs missing afterwards are
  // due to the closed panels and not to hidden signals.
  b.binding->toggleSignalsVisibility();
  b.binding->toggleSignalsVisibility();
  b.settle();
  for (const auto& id : b.priceGraphIds()) EXPECT_NE(id.rfind("strategy_", 0), 0u) << id;
}

TEST(ChartStrategyBinding, AStrategyThatStartsRunningSetsTheControllersTradingFlagInPlace) {
  BindingFixture b;
  b.loadAndSettle();
  Json map = exampleMap();
  map["id"] = "S1";
  map["status"] = "stopped";
  b.binding->updateStrategy(StrategyByMarket::fromMap(map));
  b.settle();
  TradeController* c = b.binding->tradeController();
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->tradingActive());
  int announcements = 0;
  auto sub = c->onChange().listen([&](const ControllerChanged&) { ++announcements; });
  map["status"] = "running";
  b.binding->updateStrategy(StrategyByMarket::fromMap(map));
  // These checks come before settle because the flag has to change during updateStrategy itself,
  // without waiting for the new simulation.
  EXPECT_EQ(b.binding->tradeController(), c);
  EXPECT_TRUE(c->tradingActive());
  EXPECT_GT(announcements, 0);
  b.settle();
}

TEST(ChartStrategyBinding, PositionsReplaceTheLiveTradesButAnEmptyListKeepsThem) {
  BindingFixture b;
  b.loadAndSettle();
  b.binding->updateStrategy(strategyWithId("S1"));
  b.settle();
  TradeController& c = *b.binding->tradeController();
  // The trade is put straight into the controller's own list, standing for one the broker knows
  // nothing about.
  c.activeTrades().push_back(std::make_unique<Trade>("virtual-1", "virtual-1", "BTCUSDT", "", 100.0, DealDirection::BUY,
                                                     1.0, kTen, "EMA cross", TradeType::live));
  // An empty list counts as no news from the broker, not as an order to close everything;
  // otherwise virtual trades would be lost on each such sync.
  b.binding->syncPositions({});
  ASSERT_EQ(c.activeTrades().size(), 1u);
  EXPECT_EQ(c.activeTrades()[0]->id, "virtual-1");

  const BrokerPosition sell{"deal-7", "BTCUSDT", DealDirection::SELL, 0.5, 101.0};
  // A list with entries replaces the whole set: virtual-1 goes, and the controller's deal
  // direction follows the position.
  b.binding->syncPositions({sell});
  ASSERT_EQ(c.activeTrades().size(), 1u);
  EXPECT_EQ(c.activeTrades()[0]->id, "deal-7");
  EXPECT_EQ(c.activeTrades()[0]->entryPrice, 101.0);
  EXPECT_EQ(c.dealDirection(), DealDirection::SELL);

  // The same ids in the same order change nothing: the trade object stays.
  const Trade* kept = c.activeTrades()[0].get();
  // Comparing addresses shows that the trade was not rebuilt with equal values, which would leave
  // other holders of the pointer dangling.
  b.binding->syncPositions({sell});
  EXPECT_EQ(c.activeTrades()[0].get(), kept);
}

TEST(ChartStrategyBinding, AHigherTimeframeIndicatorBoundBeforeTheFirstLoadReadsItsOwnFeed) {
  BindingFixture b;
  Json map = exampleMap();
  // The entry under key "2" is the second in the settings list, hence at(1) below, and its id in
  // the indicators handler is 2.
  map["indicator_settings"]["2"]["timeframe"] = "HOUR";
  const StrategyByMarket strategy = StrategyByMarket::fromMap(map);
  ASSERT_EQ(strategy.indicatorSettings().at(1).timeframe, Resolution::HOUR);

  b.binding->updateStrategy(strategy);  // the chart's first load is still waiting
  // Binding early already asks for the hour bars, behind the chart's own minute request. The
  // answers below follow the same order: minutes first, then hours.
  ASSERT_EQ(b.f.history->requests.size(), 2u);
  EXPECT_EQ(b.f.history->requests[0].resolution, Resolution::MINUTE);
  EXPECT_EQ(b.f.history->requests[1].resolution, Resolution::HOUR);
  b.f.load(waves(300));
  b.f.history->answer(bars(kTen.subtract(hours(200)), 200, Resolution::HOUR));
  b.settle();

  const IndicatorsHandler& handler = b.f.controller->indicatorsHandler();
  const Indicator* hourly = handler.getIndicatorById(2);
  const Indicator* minutely = handler.getIndicatorById(1);
  ASSERT_NE(hourly, nullptr);
  ASSERT_NE(minutely, nullptr);
  const CandlesFeed* hourFeed = b.f.controller->timeframeFeed(Resolution::HOUR);
  ASSERT_NE(hourFeed, nullptr);
  EXPECT_EQ(hourFeed->length(), 200u);
  // The feeds are compared by address: equal candles in a copy would not do, since later updates
  // would miss it.
  EXPECT_EQ(handler.getFeedForIndicator(*hourly), hourFeed);
  EXPECT_EQ(handler.getFeedForIndicator(*minutely), &b.f.controller->feed());
}

TEST(ChartStrategyBinding, LiveCandlesReachTheOtherTimeframesFeedWithoutAddingRowsToTheChart) {
  BindingFixture b;
  Json map = exampleMap();
  map["indicator_settings"]["2"]["timeframe"] = "HOUR";
  b.binding->updateStrategy(StrategyByMarket::fromMap(map));
  b.f.load(waves(300));  // 10:00 .. 14:59
  // 200 hourly bars starting 195 hours before kTen end with the one opening at kTen + 4 h, that is
  // 14:00, the hour the last minute bar falls in.
  b.f.history->answer(bars(kTen.subtract(hours(195)), 200, Resolution::HOUR));  // .. 14:00
  b.settle();
  // Both references are kept across the pushes below, so the feed and the indicator have to be
  // updated in place.
  const CandlesFeed& hourFeed = *b.f.controller->timeframeFeed(Resolution::HOUR);
  const Indicator& hourly = *b.f.controller->indicatorsHandler().getIndicatorById(2);
  ASSERT_EQ(hourFeed.length(), 200u);
  const std::size_t rows = b.f.controller->chart()->data().rowCount();

  // A minute opening the next hour opens a bar there too; the chart gets one row, its own.
  const DateTime next = kTen.add(hours(5));
  b.f.streaming->last->push(Candle(next, next.add(minutes(1)), 100, 104, 99, 103, 5));
  b.settle();
  EXPECT_EQ(b.f.controller->feed().length(), 301u);
  EXPECT_EQ(b.f.controller->chart()->data().rowCount(), rows + 1);
  ASSERT_EQ(hourFeed.length(), 201u);
  EXPECT_EQ(hourFeed[0].openTime(), next);
  EXPECT_EQ(hourFeed[0].close(), 103);
  EXPECT_EQ(hourly.curvesDataByIndex()->length(), 201u) << "the hourly indicator took the new bar in";

  // The next tick of that minute moves the hour's bar, and adds no row anywhere.
  b.f.streaming->last->push(Candle(next, next.add(minutes(1)), 100, 108, 99, 107, 6));
  b.settle();
  EXPECT_EQ(hourFeed.length(), 201u);
  // The 15:00 hour holds only this minute so far, so its close and high are simply those of the
  // latest tick, 107 and 108.
  EXPECT_EQ(hourFeed[0].close(), 107);
  EXPECT_EQ(hourFeed[0].high(), 108);
  EXPECT_EQ(b.f.controller->chart()->data().rowCount(), rows + 1);
}

TEST(ChartStrategyBinding, LiveRefusalsMarkTheirBarAndTheWorkspacesPositionsReachTheController) {
  BindingFixture b;
  b.loadAndSettle();
  int changes = 0;
  auto announced = b.f.controller->onTradeControllerChanged().listen([&](const bool&) { ++changes; });
  // Positions known before the strategy is bound are handed over when it is.
  b.f.controller->setOpenPositions({BrokerPosition{"deal-1", "BTCUSDT", DealDirection::BUY, 0.5, 100.0}});
  b.binding->updateStrategy(strategyWithId("S1"));
  b.settle();
  TradeController* c = b.binding->tradeController();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(b.f.controller->tradeController(), c);
  // The settling and the handed-over position add no further announcements; only the arrival of
  // the controller counts.
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(c->activeTrades().size(), 1u);
  EXPECT_EQ(c->activeTrades()[0]->id, "deal-1");
  b.f.controller->setOpenPositions({BrokerPosition{"deal-2", "BTCUSDT", DealDirection::SELL, 1.0, 101.0}});
  ASSERT_EQ(c->activeTrades().size(), 1u);
  EXPECT_EQ(c->activeTrades()[0]->id, "deal-2");

  // A refused entry the stream reports inside the newest bar marks that bar, for its side only.
  const Candle newest = b.f.controller->feed()[0];
  auto metric = [&](const char* id, DealDirection direction, bool rejected) {
    TradeMetrics::Fields m;
    m.tradeId = id;
    m.direction = direction;
    // Ten seconds after the open lies inside the one-minute bar, so the entry belongs to index 0.
    m.entryTime = newest.openTime().add(seconds(10));
    m.isRejected = rejected;
    return TradeMetrics(m);
  };
  CandleResponse::Fields response;
  // Sending the newest bar again opens no new one, so index 0 still means the same bar when the
  // refusals are checked.
  response.candle = newest;
  response.tradeMetrics = {metric("t1", DealDirection::BUY, true), metric("t2", DealDirection::SELL, false)};
  b.f.streaming->last->push(CandleResponse(response));
  b.settle();
  EXPECT_TRUE(b.binding->signals().isRejectedAt(0, DealDirection::BUY));
  EXPECT_FALSE(b.binding->signals().isRejectedAt(0, DealDirection::SELL)) << "an accepted entry marks nothing";
  EXPECT_FALSE(b.binding->signals().isRejectedAt(1, DealDirection::BUY)) << "the bar before";

  b.binding->updateStrategy(none());
  EXPECT_EQ(b.f.controller->tradeController(), nullptr);
  EXPECT_EQ(changes, 2);
}

TEST(ChartStrategyBinding, AReplayStepClearsTheSignalMemoAndSimulatesAgainOverTheSlice) {
  // BindingFixture builds its chart with default arguments, so this test assembles its own. The
  // binding again comes after the fixture and is destroyed before it.
  Fixture f(Resolution::MINUTE, SupportedBroker::binance, true);
  ChartStrategyContext context;
  context.panels = [] { return std::optional<chart::SignalPanels>(chart::SignalPanels{true, false, false}); };
  ChartStrategyBinding binding(*f.controller, f.loop, context);
  f.load(waves(300));
  binding.updateStrategy(strategyWithId("S1"));
  auto settle = [&] {
    for (int i = 0; i < 5; ++i) {
      f.loop.runPending();
      binding.pollSimulations(true);
    }
  };
  settle();
  const auto fullTrades = binding.tradeController()->historicalClosedTrades().size();
  (void)binding.signals().buySignal(5);
  ASSERT_GT(binding.signals().cachedSignalCount(), 0u);
  const int before = binding.simulationsStarted();

  f.controller->startReplayAtBarIndex(150);
  // Checked before settle: signals worked out over the full history must be gone at once, since
  // the same index now means a different bar.
  EXPECT_EQ(binding.signals().cachedSignalCount(), 0u);
  settle();
  EXPECT_EQ(binding.simulationsStarted(), before + 1);
  // The replay index counts from the oldest bar and is inclusive: bars 0 to 150 make 151. Counted
  // from the newest, 150 of the 300 would remain.
  EXPECT_EQ(f.controller->feed().length(), 151u);
  const auto sliceTrades = binding.tradeController()->historicalClosedTrades().size();
  EXPECT_LE(sliceTrades, fullTrades);
  for (const auto& t : binding.tradeController()->historicalClosedTrades()) {
    // A trade opening after the slice's last close would show that the simulation had used bars
    // the replay has not reached yet.
    EXPECT_FALSE(t->openTime.isAfter(f.controller->feed()[0].closeTime()));
  }
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// The workspace's chart key: another market or timeframe is another chart; another indicator list
// is the same chart, whose indicators follow.
TEST(ActiveChartParams, AKeyOfMarketAndTimeframeWhoseIndicatorsDoNotCount) {
  BrokerWorkspaceState state;
  // Without an active market and timeframe there is no chart to describe, so the result is empty
  // rather than a default key.
  EXPECT_FALSE(activeChartParams(state));
  state.activeMarket = DefaultSymbols::defaultFirstMarket(SupportedBroker::binance);
  state.activeResolution = Resolution::HOUR;
  const std::optional<ChartParams> a = activeChartParams(state);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->epic, state.activeMarket->epic());
  EXPECT_EQ(a->count, 1000);
  EXPECT_TRUE(a->fromWorkspace);
  state.activeIndicators.push_back(IndicatorSettings::createDefault(
      7, IndicatorName::relativeStrengthIndex, IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::relativeStrengthIndex)));
  // The key held in a was made before the indicator was added, so equality shows that the list
  // plays no part in the comparison.
  EXPECT_EQ(*activeChartParams(state), *a);
  state.activeResolution = Resolution::DAY;
  EXPECT_FALSE(*activeChartParams(state) == *a);
}

}  // namespace
}  // namespace zedevid
