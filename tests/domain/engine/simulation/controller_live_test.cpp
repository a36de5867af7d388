#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "domain/core/json.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/simulation/controller_replay.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

StrategyByMarket exampleStrategy() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return StrategyByMarket::fromMap(decodeJson(text.str()));
}

// A controller over its own feed with the simulator installed, as a chart sets it up.
struct Chart {
  Chart(const StrategyByMarket& strategy, std::unique_ptr<HistoricalReplay> replay = nullptr)
      : feed(8000), controller(&strategy) {
    if (!replay) {
      auto r = std::make_unique<SimulatorReplay>();
      r->watch(handler);
      replay = std::move(r);
    }
    controller.setHistoricalReplay(std::move(replay));
  }
  Chart(const StrategyByMarket& strategy, std::span<const Candle> candles) : Chart(strategy) {
    feed.addAll(candles);
    controller.init(feed, handler);
  }
  CandlesFeed feed;
  IndicatorsHandler handler;
  TradeController controller;
};

bool isLiveEntry(const Trade& t) { return t.id.find("_live_entry_") != std::string::npos; }
bool isLiveClose(const Trade& t) { return t.closeReason && t.closeReason->starts_with("LIVE_"); }

// What the two controllers settled: the closed trades in full, the open ones by id, the refusals
// and the report.
void expectSameSettledResult(const TradeController& a, const TradeController& b, const std::string& where) {
  const auto& x = a.historicalClosedTrades();
  const auto& y = b.historicalClosedTrades();
  ASSERT_EQ(x.size(), y.size()) << where;
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(x[i]->id, y[i]->id) << where;
    EXPECT_EQ(x[i]->profit, y[i]->profit) << where;
    EXPECT_EQ(x[i]->closePrice, y[i]->closePrice) << where;
    EXPECT_EQ(x[i]->closeTime, y[i]->closeTime) << where;
    EXPECT_EQ(x[i]->closeReason, y[i]->closeReason) << where;
  }
  ASSERT_EQ(a.projectionTrades().size(), b.projectionTrades().size()) << where;
  for (std::size_t i = 0; i < a.projectionTrades().size(); ++i) {
    EXPECT_EQ(a.projectionTrades()[i]->id, b.projectionTrades()[i]->id) << where;
    EXPECT_EQ(a.projectionTrades()[i]->stopLossPrice, b.projectionTrades()[i]->stopLossPrice) << where;
  }
  EXPECT_EQ(a.historicalRejectedTrades().size(), b.historicalRejectedTrades().size()) << where;
  ASSERT_TRUE(a.lastReport() && b.lastReport()) << where;
  EXPECT_EQ(a.lastReport()->netPnl(), b.lastReport()->netPnl()) << where;
}

// The example strategy with more room: two trades a side, both sides at once.
StrategyByMarket pyramidingStrategy() {
  const StrategyByMarket base = exampleStrategy();
  StrategyProperties::Fields p = base.properties().fields();
  p.pyramiding = 2;
  p.hedgingEnabled = true;
  StrategyByMarketChanges changes;
  changes.properties = StrategyProperties(p);
  return base.copyWith(changes);
}

class ControllerLive : public ::testing::TestWithParam<StrategyByMarket (*)()> {};

// Named, so that the test names stay the same from build to build (a pointer would print as its address).
INSTANTIATE_TEST_SUITE_P(Strategies, ControllerLive, ::testing::Values(&exampleStrategy, &pyramidingStrategy),
                         [](const ::testing::TestParamInfo<StrategyByMarket (*)()>& info) {
                           return std::string(info.param == &exampleStrategy ? "example" : "pyramiding");
                         });

TEST_P(ControllerLive, FormingCandleTicksAreProvisionalAndSettleIntoTheFullReplay) {
  const StrategyByMarket strategy = GetParam()();
  const std::vector<Candle> all = testing::loadDailyComposite();
  constexpr std::size_t kStart = 600;
  constexpr std::size_t kEnd = 1100;
  ASSERT_GT(all.size(), kEnd);
  Chart live(strategy, std::span(all.data(), kStart));

  struct Entry {
    DealDirection direction;
    std::string reason;
  };
  struct Close {
    std::string id;
    std::string reason;
  };
  std::vector<Entry> finalEntries;
  std::vector<Close> finalCloses;
  std::size_t entriesSeen = 0, closesSeen = 0, undone = 0, settledEntries = 0, settledCloses = 0;

  for (std::size_t n = kStart; n < kEnd; ++n) {
    const Candle& c = all[n];
    const auto tick = [&](double high, double low, double close) {
      return Candle(c.openTime(), c.closeTime(), c.open(), high, low, close, c.volume());
    };
    // The candle opens, runs to its high, falls to its low and ends at its close; the feed merges
    // each tick into the forming candle.
    const Candle ticks[] = {tick(c.open(), c.open(), c.open()), tick(c.high(), c.open(), c.high()),
                            tick(c.high(), c.low(), c.low()), c};
    std::set<std::string> lastLive;
    for (std::size_t k = 0; k < std::size(ticks); ++k) {
      live.feed.onNewCandle(ticks[k], Resolution::DAY);
      const TradeController& t = live.controller;
      if (k == 0) {
        // The new candle settled the last one: what the last tick decided live is now the
        // replay's, filled at this candle's open.
        for (const Entry& e : finalEntries) {
          bool found = false;
          for (const auto* list : {&t.projectionTrades(), &t.historicalClosedTrades()}) {
            for (const auto& trade : *list) {
              found = found || (trade->openTime == c.openTime() && trade->direction == e.direction &&
                                trade->openReason == e.reason && !isLiveEntry(*trade));
            }
          }
          for (const TradeMetrics& r : t.historicalRejectedTrades()) {
            found = found || (r.entryTime() == c.openTime() && r.direction() == e.direction);
          }
          EXPECT_TRUE(found) << n << " " << e.reason;
          ++settledEntries;
        }
        for (const Close& cl : finalCloses) {
          bool found = false;
          // A stop or target met inside the last candle carries that candle's time; a close on a
          // signal fills at this candle's open.
          const bool inBar = cl.reason == "StopLossReached" || cl.reason == "TakeProfitReached";
          const DateTime closedAt = inBar ? all[n - 1].openTime() : c.openTime();
          for (const auto& trade : t.historicalClosedTrades()) {
            found = found || (trade->id == cl.id && trade->closeReason == cl.reason && trade->closeTime == closedAt);
          }
          EXPECT_TRUE(found) << n << " " << cl.id << " " << cl.reason;
          ++settledCloses;
        }
        finalEntries.clear();
        finalCloses.clear();
        // Nothing is live right after a replay of the new candle.
        for (const auto& trade : t.projectionTrades()) EXPECT_FALSE(isLiveEntry(*trade)) << n;
        for (const auto& trade : t.historicalClosedTrades()) EXPECT_FALSE(isLiveClose(*trade)) << n;
        if (n % 30 == 0) {
          const std::vector<Candle> now = live.feed.candles();
          Chart fresh(strategy, now);
          expectSameSettledResult(t, fresh.controller, "candle " + std::to_string(n));
        }
        continue;
      }
      std::set<std::string> nowLive;
      for (const auto& trade : t.projectionTrades()) {
        if (!isLiveEntry(*trade)) continue;
        ++entriesSeen;
        nowLive.insert(trade->id + trade->openReason);
        EXPECT_EQ(trade->tradeType, TradeType::live);
        EXPECT_EQ(trade->entryPrice, live.feed[0].close());
        if (k + 1 == std::size(ticks)) finalEntries.push_back({trade->direction, trade->openReason});
      }
      for (const auto& trade : t.historicalClosedTrades()) {
        if (!isLiveClose(*trade)) continue;
        ++closesSeen;
        nowLive.insert(trade->id + *trade->closeReason);
        if (k + 1 == std::size(ticks)) finalCloses.push_back({trade->id, trade->closeReason->substr(5)});
      }
      for (const std::string& was : lastLive) undone += nowLive.count(was) == 0 ? 1 : 0;
      lastLive = std::move(nowLive);
    }
  }
  // The walk met every road at least once.
  EXPECT_GT(entriesSeen, 0u);
  EXPECT_GT(closesSeen, 0u);
  EXPECT_GT(undone, 0u);
  EXPECT_GT(settledEntries, 0u);
  EXPECT_GT(settledCloses, 0u);
}

// The example with a 3R target instead of 2R.
StrategyProperties widerTargets(const StrategyProperties& properties) {
  StrategyProperties::Fields p = properties.fields();
  for (DealTicketSettings& ticket : p.dealTickets) {
    DealTicketSettings::Fields t = ticket.fields();
    t.riskRewardRatio = 3.0;
    ticket = DealTicketSettings(t);
  }
  return StrategyProperties(p);
}

TEST(ControllerBackgroundReplay, ItsResultEqualsTheReplayHereWithTheRulesAsEdited) {
  const StrategyByMarket strategy = exampleStrategy();
  const std::vector<Candle> all = testing::loadDailyComposite();
  const std::span<const Candle> history(all.data(), 1200);
  Chart chart(strategy, history);
  chart.controller.updateStrategyProperties(widerTargets(strategy.properties()));
  StrategyByMarketChanges edited;
  edited.properties = widerTargets(strategy.properties());
  Chart here(strategy.copyWith(edited), history);
  // The edit matters, and the controller replayed it here.
  ASSERT_NE(chart.controller.lastReport()->netPnl(), Chart(strategy, history).controller.lastReport()->netPnl());
  expectSameSettledResult(chart.controller, here.controller, "before");

  // Emptied first, so that only the background result can refill the lists.
  chart.controller.projectionTrades().clear();
  chart.controller.historicalClosedTrades().clear();
  const std::int64_t runs = chart.controller.simulationRunCount();
  chart.controller.generateHistoricalTradesAsync();
  EXPECT_TRUE(chart.controller.hasPendingSimulation());
  EXPECT_EQ(chart.controller.simulationRunCount(), runs);
  ASSERT_TRUE(chart.controller.pollSimulationResult(true));
  EXPECT_FALSE(chart.controller.hasPendingSimulation());
  EXPECT_EQ(chart.controller.simulationRunCount(), runs + 1);
  expectSameSettledResult(chart.controller, here.controller, "background");

  // An empty feed replays at once, without a worker.
  Chart empty(strategy);
  empty.controller.init(empty.feed, empty.handler);
  const std::int64_t emptyRuns = empty.controller.simulationRunCount();
  empty.controller.generateHistoricalTradesAsync();
  EXPECT_FALSE(empty.controller.hasPendingSimulation());
  EXPECT_EQ(empty.controller.simulationRunCount(), emptyRuns + 1);
}

// A background result keeps its closed trades once: the closed list holds the report's own trades,
// and a later candle's replay leaves that report as it was.
TEST(ControllerBackgroundReplay, TheClosedListHoldsTheReportsOwnTrades) {
  const StrategyByMarket strategy = exampleStrategy();
  const std::vector<Candle> all = testing::loadDailyComposite();
  ASSERT_GT(all.size(), 1300u);
  Chart chart(strategy, std::span<const Candle>(all.data(), 1200));
  chart.controller.historicalClosedTrades().clear();
  chart.controller.generateHistoricalTradesAsync();
  ASSERT_TRUE(chart.controller.pollSimulationResult(true));
  ASSERT_TRUE(chart.controller.lastReport());
  const BacktestReport report = *chart.controller.lastReport();
  const std::vector<Trade> asHandedOut = report.trades();
  {
    const auto& closed = chart.controller.historicalClosedTrades();
    ASSERT_GT(closed.size(), 10u);
    ASSERT_EQ(closed.size(), report.trades().size());
    for (std::size_t i = 0; i < closed.size(); ++i) EXPECT_EQ(closed[i].get(), &report.trades()[i]) << i;
  }
  for (std::size_t n = 1200; n < 1300; ++n) chart.feed.onNewCandle(all[n], Resolution::DAY);
  ASSERT_EQ(report.trades().size(), asHandedOut.size());
  for (std::size_t i = 0; i < asHandedOut.size(); ++i) {
    EXPECT_EQ(report.trades()[i].id, asHandedOut[i].id) << i;
    EXPECT_EQ(report.trades()[i].profit, asHandedOut[i].profit) << i;
    EXPECT_EQ(report.trades()[i].closeTime, asHandedOut[i].closeTime) << i;
  }
}

// The simulator's replay whose first background run waits for a gate to open.
class GatedReplay final : public HistoricalReplay {
 public:
  explicit GatedReplay(std::shared_future<void> gate) : gate_(std::move(gate)) {}
  void generateHistoricalTrades(TradeController& c) override { inner_.generateHistoricalTrades(c); }
  void updateCurrentTradeMetrics(TradeController& c) override { inner_.updateCurrentTradeMetrics(c); }
  bool updateVirtualStateOnLiveTick(TradeController& c) override { return inner_.updateVirtualStateOnLiveTick(c); }
  void listsReplaced() override { inner_.listsReplaced(); }
  StrategySimulationWorker::Simulate backgroundSimulation() const override {
    auto simulate = inner_.backgroundSimulation();
    if (calls_++ > 0) return simulate;
    return [simulate, gate = gate_](const StrategySimulationPayload& p) {
      gate.wait();
      return simulate(p);
    };
  }

 private:
  SimulatorReplay inner_;
  std::shared_future<void> gate_;
  mutable int calls_ = 0;
};

TEST(ControllerBackgroundReplay, ALateResultOfAnOlderRunIsDropped) {
  const StrategyByMarket strategy = exampleStrategy();
  const std::vector<Candle> all = testing::loadDailyComposite();
  const std::span<const Candle> history(all.data(), 1200);

  // A newer background run finishes first; the older one arrives late.
  std::promise<void> open;
  Chart chart(strategy, std::make_unique<GatedReplay>(open.get_future().share()));
  chart.feed.addAll(history);
  chart.controller.init(chart.feed, chart.handler);
  const std::int64_t runs = chart.controller.simulationRunCount();
  chart.controller.setExpiry("older");
  chart.controller.generateHistoricalTradesAsync();
  chart.controller.setExpiry("newer");
  chart.controller.generateHistoricalTradesAsync();
  while (!chart.controller.pollSimulationResult()) std::this_thread::yield();
  EXPECT_EQ(chart.controller.simulationRunCount(), runs + 1);
  EXPECT_TRUE(chart.controller.hasPendingSimulation());
  open.set_value();
  EXPECT_FALSE(chart.controller.pollSimulationResult(true));
  EXPECT_FALSE(chart.controller.hasPendingSimulation());
  EXPECT_EQ(chart.controller.simulationRunCount(), runs + 1);
  ASSERT_FALSE(chart.controller.historicalClosedTrades().empty());
  for (const auto& t : chart.controller.historicalClosedTrades()) EXPECT_EQ(t->expiry, "newer");

  // A new candle replays here while a background run is under way: the run is older.
  Chart live(strategy, history);
  live.controller.generateHistoricalTradesAsync();
  live.feed.onNewCandle(all[1200], Resolution::DAY);
  EXPECT_FALSE(live.controller.pollSimulationResult(true));
  Chart fresh(strategy, live.feed.candles());
  expectSameSettledResult(live.controller, fresh.controller, "after the new candle");

  // A disposed controller drops what comes back.
  Chart gone(strategy, history);
  gone.controller.generateHistoricalTradesAsync();
  gone.controller.dispose();
  EXPECT_FALSE(gone.controller.pollSimulationResult(true));
}

}  // namespace
}  // namespace zedevid
