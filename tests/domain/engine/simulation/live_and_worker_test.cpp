#include <gtest/gtest.h>

#include <memory>

#include "domain/engine/costs/fixed_execution_cost_model.h"
#include "domain/engine/simulation/historical_trade_simulator.h"
#include "domain/engine/simulation/live_virtual_trading.h"
#include "domain/engine/simulation/strategy_simulation_worker.h"
#include "domain/engine/simulation/scripted_decisions.h"

namespace zedevid {
namespace {

using testing::entry;
using testing::ScriptedDecisions;

SimulationSettings liveSettings(bool hedging) {
  StrategyProperties::Fields p;
  p.orderSizeType = OrderSizeType::contracts;
  p.commission = 0.0;
  p.slippage = 0;
  p.hedgingEnabled = hedging;
  SimulationSettings s;
  s.properties = StrategyProperties(p);
  s.epic = "TEST";
  s.pipSize = 0.01;
  return s;
}

Candle forming(double open, double high, double low, double close) {
  const DateTime t = DateTime::utc(2024, 3, 1, 10);
  return Candle(t, t.add(hours(1)), open, high, low, close, 100.0);
}

using TradeList = LiveVirtualTrading::TradeList;

Trade openLong(double entry, std::optional<double> stop, std::optional<double> target) {
  return Trade("hist_long_1_0", "hist_long_1_0", "TEST", "-", entry, DealDirection::BUY, 1.0,
               DateTime::utc(2024, 3, 1, 8), "L", TradeType::projection, 0.0, 0.0, stop, target);
}

TEST(LiveVirtualTrading, ACloseOnTheFormingCandleIsUndoneWhenTheCandleRecovers) {
  HistoricalTradeSimulator sim(liveSettings(false), std::make_unique<FixedExecutionCostModel>());
  LiveVirtualTrading live(sim);
  ScriptedDecisions d;
  TradeList projection;
  projection.push_back(std::make_unique<Trade>(openLong(100.0, 99.0, 102.0)));
  TradeList closed;

  ASSERT_TRUE(live.updateVirtualStateOnLiveTick(projection, closed, forming(99.5, 99.8, 98.9, 99.2), 10, d));
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(*closed[0]->closeReason, "LIVE_StopLossReached");
  EXPECT_DOUBLE_EQ(*closed[0]->closePrice, 99.0);
  // Without quotes a live close takes the candle's body as its spread: (99.0 − 100 − 0.3) / 0.01.
  EXPECT_NEAR(*closed[0]->profit, -130.0, 1e-9);

  // The candle is replaced by one that never reached the stop.
  ASSERT_TRUE(live.updateVirtualStateOnLiveTick(projection, closed, forming(99.5, 99.9, 99.3, 99.6), 10, d));
  EXPECT_TRUE(closed.empty());
  ASSERT_EQ(projection.size(), 1u);
  EXPECT_FALSE(projection[0]->isClosed());
  EXPECT_FALSE(projection[0]->closeTime);
  EXPECT_FALSE(projection[0]->closeReason);

  // A met close reason closes with the "LIVE_" prefix at the close.
  d.closes[9] = CloseSignal{"Exit", std::nullopt, false};
  live.updateVirtualStateOnLiveTick(projection, closed, forming(99.5, 99.9, 99.3, 99.6), 10, d);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(*closed[0]->closeReason, "LIVE_Exit");
  EXPECT_DOUBLE_EQ(*closed[0]->closePrice, 99.6);
}

TEST(LiveVirtualTrading, LiveEntriesAreReDecidedOnEveryChange) {
  const struct {
    bool hedging;
    bool existingLong;
    std::size_t longs;
    std::size_t shorts;
  } cases[] = {
      // Hedging off: a candle that meets both reasons opens only the long.
      {false, false, 1, 0},
      {true, false, 1, 1},
      // An open long blocks the short without hedging and the second long by pyramiding.
      {false, true, 1, 0},
      {true, true, 1, 1},
  };
  for (const auto& c : cases) {
    HistoricalTradeSimulator sim(liveSettings(c.hedging), std::make_unique<FixedExecutionCostModel>());
    LiveVirtualTrading live(sim);
    ScriptedDecisions d;
    d.buys[4] = entry("L", ProtectiveLevel::away(0.5));
    d.sells[4] = entry("S");
    TradeList projection;
    if (c.existingLong) projection.push_back(std::make_unique<Trade>(openLong(100.0, std::nullopt, std::nullopt)));
    TradeList closed;
    for (int tick = 0; tick < 2; ++tick) {
      live.updateVirtualStateOnLiveTick(projection, closed, forming(100, 100.5, 99.8, 100.2), 5, d);
      std::size_t longs = 0;
      std::size_t shorts = 0;
      for (const auto& t : projection) (t->direction == DealDirection::BUY ? longs : shorts) += 1;
      EXPECT_EQ(longs, c.longs) << c.hedging << c.existingLong;
      EXPECT_EQ(shorts, c.shorts) << c.hedging << c.existingLong;
    }
    if (!c.existingLong) {
      // Decided again with the same id, at the forming close, with its stop from that price.
      EXPECT_EQ(projection[0]->id, "_live_entry_long_0_0");
      EXPECT_EQ(projection[0]->tradeType, TradeType::live);
      EXPECT_NEAR(*projection[0]->stopLossPrice, 99.7, 1e-9);
    }
  }
  EXPECT_TRUE(LiveVirtualTrading::replayNeeded(FeedChangeType::appendedOne, false));
  EXPECT_FALSE(LiveVirtualTrading::replayNeeded(FeedChangeType::appendedOne, true));
  EXPECT_FALSE(LiveVirtualTrading::replayNeeded(FeedChangeType::onlyLastReplaced, false));
  EXPECT_TRUE(LiveVirtualTrading::replayNeeded(FeedChangeType::prependedMany, true));
}

TEST(LiveVirtualTrading, ATradeFilledAtTheFormingCandlesCloseIsNotTestedAgainstItNorOpenedTwice) {
  // The replay's step of the newest bar fills at that bar's close; a trade opened earlier was in
  // the market while the candle formed.
  const Candle candle = forming(100.0, 100.5, 98.5, 100.0);
  const struct {
    DateTime openTime;
    bool closeSignal;
    const char* closedBy;  // null: stays open
    std::size_t liveLongs;
  } cases[] = {
      {candle.closeTime(), false, nullptr, 0},
      {candle.closeTime(), true, nullptr, 0},
      {DateTime::utc(2024, 3, 1, 8), false, "LIVE_StopLossReached", 1},
      {candle.openTime(), true, "LIVE_StopLossReached", 1},
  };
  for (const auto& c : cases) {
    SimulationSettings settings = liveSettings(false);
    StrategyProperties::Fields p = settings.properties->fields();
    p.pyramiding = 2;
    settings.properties = StrategyProperties(p);
    HistoricalTradeSimulator sim(std::move(settings), std::make_unique<FixedExecutionCostModel>());
    LiveVirtualTrading live(sim);
    ScriptedDecisions d;
    d.buys[4] = entry("L");
    if (c.closeSignal) d.closes[4] = CloseSignal{"Exit", std::nullopt, false};
    TradeList projection;
    Trade t = openLong(100.0, 99.0, std::nullopt);
    t.openTime = c.openTime;
    projection.push_back(std::make_unique<Trade>(t));
    TradeList closed;
    live.updateVirtualStateOnLiveTick(projection, closed, candle, 5, d);
    std::size_t liveLongs = 0;
    for (const auto& x : projection) liveLongs += x->tradeType == TradeType::live ? 1 : 0;
    if (c.closedBy != nullptr) {
      ASSERT_EQ(closed.size(), 1u);
      EXPECT_EQ(*closed[0]->closeReason, c.closedBy);
    } else {
      EXPECT_TRUE(closed.empty());
      EXPECT_EQ(projection[0]->id, "hist_long_1_0");
    }
    // One bar's signal opens one trade a side: the replay's fill at the close was that trade.
    EXPECT_EQ(liveLongs, c.liveLongs);
  }
}

StrategySimulationPayload payloadWith(std::size_t candles, std::uint64_t generation) {
  StrategySimulationPayload p{StrategyByMarket::createDefault("s1", "u1")};
  for (std::size_t i = 0; i < candles; ++i) p.candles.push_back(forming(1, 2, 0.5, 1.5));
  p.generation = generation;
  return p;
}

StrategySimulationResult oneTrade(const StrategySimulationPayload& p) {
  StrategySimulationResult r;
  r.closedTrades.push_back(openLong(static_cast<double>(p.candles.size()), std::nullopt, std::nullopt));
  return r;
}

TEST(StrategySimulationWorker, RunsOffTheCallingThreadAndStampsTheGeneration) {
  int calls = 0;
  StrategySimulationWorker worker([&](const StrategySimulationPayload& p) {
    ++calls;
    return oneTrade(p);
  });
  const auto empty = worker.run(payloadWith(0, 4));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(empty.closedTrades.empty());
  EXPECT_FALSE(empty.report);
  EXPECT_EQ(empty.generation, 4u);

  const auto r = worker.run(payloadWith(3, 5));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(r.closedTrades.size(), 1u);
  EXPECT_EQ(r.generation, 5u);

  // A replay that fails on the worker runs again on the calling thread.
  int attempts = 0;
  StrategySimulationWorker flaky([&](const StrategySimulationPayload& p) {
    if (++attempts == 1) throw std::runtime_error("worker failed");
    return oneTrade(p);
  });
  EXPECT_EQ(flaky.run(payloadWith(2, 1)).closedTrades.size(), 1u);
  EXPECT_EQ(attempts, 2);
}

TEST(StrategySimulationWorker, ALateResultOfAnOlderRunNeverReplacesANewerOne) {
  StrategySimulationWorker worker(oneTrade);
  SimulationGenerations generations;
  const std::uint64_t older = generations.begin();
  const std::uint64_t newer = generations.begin();
  auto slow = worker.start(payloadWith(7, older));
  auto fast = worker.start(payloadWith(9, newer));

  std::vector<Trade> shown;
  // The newer run completes first and is applied; the older one arrives late and is dropped.
  auto apply = [&](StrategySimulationResult r) {
    if (generations.tryApply(r.generation)) shown = std::move(r.closedTrades);
  };
  apply(fast.get());
  apply(slow.get());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_DOUBLE_EQ(shown[0].entryPrice, 9.0);
  EXPECT_EQ(generations.applied(), newer);
  // A replay on the calling thread started later outranks both.
  EXPECT_TRUE(generations.tryApply(generations.begin()));
  EXPECT_FALSE(generations.tryApply(newer));
}

}  // namespace
}  // namespace zedevid
