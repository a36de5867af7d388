// Cost of a backtest: candles per second of the replay over 1,000,000 candles on one core, and the
// cost of one new live candle on a 50,000-candle feed, which continues the last replay instead of
// starting over (with the same trades as a full replay).
//
// The replay is measured twice: with the example strategy's rules (9/21 EMA cross, ATR stop, 2R
// target, close on the opposite cross) answered from precomputed indicator values, which is the fill
// engine alone, and through the trade controller reading the strategy file itself.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <fstream>
#include <sstream>

#include "domain/core/json.h"
#include "domain/engine/costs/broker_execution_cost_model.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/simulation/controller_replay.h"
#include "domain/engine/simulation/historical_trade_simulator.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace {

// A deterministic hourly random walk around 100.
std::vector<Candle> syntheticCandles(std::size_t count, std::uint64_t seed = 5) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> move(0.0, 0.004);
  std::vector<Candle> out;
  out.reserve(count);
  DateTime t = DateTime::utc(2000, 1, 3);
  double price = 100.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double open = price;
    const double close = open * std::exp(move(rng));
    const double high = std::max(open, close) * (1.0 + std::abs(move(rng)) * 0.5);
    const double low = std::min(open, close) * (1.0 - std::abs(move(rng)) * 0.5);
    out.emplace_back(t, t.add(hours(1)), open, high, low, close, 1000.0 + static_cast<double>(i % 97));
    t = t.add(hours(1));
    price = close;
  }
  return out;
}

// The example strategy's rules over precomputed values, the way its indicators would give them.
class EmaCrossRules final : public SimulationDecisions {
 public:
  explicit EmaCrossRules(const std::vector<Candle>& candles) { extend(candles); }

  void extend(const std::vector<Candle>& candles) {
    const double aFast = 2.0 / 10.0;
    const double aSlow = 2.0 / 22.0;
    for (std::size_t k = fast_.size(); k < candles.size(); ++k) {
      const double c = candles[k].close();
      const double tr = k == 0 ? candles[k].high() - candles[k].low()
                               : std::max({candles[k].high() - candles[k].low(),
                                           std::abs(candles[k].high() - candles[k - 1].close()),
                                           std::abs(candles[k].low() - candles[k - 1].close())});
      fast_.push_back(k == 0 ? c : fast_.back() + aFast * (c - fast_.back()));
      slow_.push_back(k == 0 ? c : slow_.back() + aSlow * (c - slow_.back()));
      atr_.push_back(k == 0 ? tr : atr_.back() + (tr - atr_.back()) / 14.0);
      close_.push_back(c);
    }
  }

  std::optional<EntrySignal> entrySignal(DealDirection direction, const BarRef& bar) override {
    const std::size_t k = bar.index;
    if (k < 21) return std::nullopt;
    const bool up = fast_[k - 1] <= slow_[k - 1] && fast_[k] > slow_[k];
    const bool down = fast_[k - 1] >= slow_[k - 1] && fast_[k] < slow_[k];
    const bool buy = direction == DealDirection::BUY;
    if (buy ? !up : !down) return std::nullopt;
    EntrySignal s;
    s.reason = buy ? "EMA cross up" : "EMA cross down";
    const double band = 2.5 * atr_[k];
    s.stop = ProtectiveLevel::at(buy ? close_[k] - band : close_[k] + band);
    s.target = ProtectiveLevel::away(band * 2.0);
    s.contractSize = 10.0;
    return s;
  }

  std::optional<CloseSignal> closeSignal(const BarRef& bar, const Trade& trade) override {
    const std::size_t k = bar.index;
    if (k < 21) return std::nullopt;
    const bool up = fast_[k - 1] <= slow_[k - 1] && fast_[k] > slow_[k];
    const bool down = fast_[k - 1] >= slow_[k - 1] && fast_[k] < slow_[k];
    if (trade.direction == DealDirection::BUY ? !down : !up) return std::nullopt;
    return CloseSignal{"Close on the opposite cross", std::nullopt, false};
  }

 private:
  std::vector<double> fast_, slow_, atr_, close_;
};

SimulationSettings exampleSettings() {
  StrategyProperties::Fields p;
  p.initialCapital = 10000.0;
  p.orderSizeType = OrderSizeType::percentOfEquity;
  p.commission = 0.05;
  p.commissionType = CommissionType::percent;
  p.slippage = 1;
  SimulationSettings s;
  s.properties = StrategyProperties(p);
  s.broker = SupportedBroker::igGroup;
  s.epic = "TTRC";
  s.pipSize = 0.01;
  return s;
}

void BM_ReplayFillEngine(benchmark::State& state) {
  const auto candles = syntheticCandles(static_cast<std::size_t>(state.range(0)));
  EmaCrossRules rules(candles);
  HistoricalTradeSimulator sim(exampleSettings(), std::make_unique<BrokerExecutionCostModel>());
  TradeList open, closed;
  std::vector<TradeMetrics> rejected;
  std::int64_t trades = 0;
  for (auto _ : state) {
    const auto report = sim.run(candles, rules, ReplayTradeLists{&open, &closed, &rejected});
    trades = report ? report->totalTrades() : 0;
    benchmark::DoNotOptimize(trades);
  }
  state.counters["trades"] = static_cast<double>(trades);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel("candles/s = items_per_second");
}
BENCHMARK(BM_ReplayFillEngine)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// One new candle on a 50,000-candle history: the replay continues from the last settled bar.
void BM_NewLiveCandleFillEngine(benchmark::State& state) {
  constexpr std::size_t kHistory = 50'000;
  const auto all = syntheticCandles(kHistory + 200'000);
  std::vector<Candle> candles(all.begin(), all.begin() + kHistory);
  candles.reserve(all.size());
  EmaCrossRules rules(candles);
  HistoricalTradeSimulator sim(exampleSettings(), std::make_unique<BrokerExecutionCostModel>());
  TradeList open, closed;
  std::vector<TradeMetrics> rejected;
  const ReplayTradeLists lists{&open, &closed, &rejected};
  sim.run(candles, rules, lists);
  std::size_t next = kHistory;
  for (auto _ : state) {
    if (next == all.size()) {
      state.SkipWithError("ran out of prepared candles");
      break;
    }
    candles.push_back(all[next++]);
    rules.extend(candles);
    benchmark::DoNotOptimize(sim.extend(candles, rules, lists));
  }
  // The continued replay against a full one over the same candles.
  HistoricalTradeSimulator fresh(exampleSettings(), std::make_unique<BrokerExecutionCostModel>());
  EmaCrossRules freshRules(candles);
  const auto full = fresh.run(candles, freshRules);
  const auto continued = sim.extend(candles, rules, lists);
  state.counters["sameAsFullReplay"] =
      full.report && continued && full.report->netPnl() == continued->netPnl() &&
              full.report->totalTrades() == continued->totalTrades() && full.projectionTrades.size() == open.size()
          ? 1
          : 0;
  state.counters["trades"] = static_cast<double>(closed.size());
}
BENCHMARK(BM_NewLiveCandleFillEngine)->Unit(benchmark::kMicrosecond)->Iterations(20'000);

StrategyByMarket exampleStrategy() {
  std::ifstream in(std::string(ZEDEVID_DATA_DIR) + "/../examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return StrategyByMarket::fromMap(decodeJson(text.str()));
}

// The example strategy file through the trade controller: reasons, conditions and deal tickets.
struct ControllerRun {
  ControllerRun(const StrategyByMarket& strategy, std::size_t capacity) : feed(capacity), controller(&strategy) {
    auto r = std::make_unique<SimulatorReplay>();
    r->watch(handler);
    controller.setHistoricalReplay(std::move(r));
    controller.setResolution(Resolution::HOUR);
  }
  CandlesFeed feed;
  IndicatorsHandler handler;
  TradeController controller;
};

void BM_ReplayExampleStrategy(benchmark::State& state) {
  const auto candles = syntheticCandles(static_cast<std::size_t>(state.range(0)));
  const StrategyByMarket strategy = exampleStrategy();
  ControllerRun run(strategy, candles.size() + 100);
  run.feed.addAll(candles);
  run.controller.init(run.feed, run.handler);
  for (auto _ : state) {
    run.controller.generateHistoricalTrades();
    benchmark::DoNotOptimize(run.controller.lastReport());
  }
  state.counters["trades"] = static_cast<double>(run.controller.historicalClosedTrades().size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel("candles/s = items_per_second");
}
BENCHMARK(BM_ReplayExampleStrategy)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// One new candle on a 50,000-candle feed: the feed, the indicators, the reasons and the replay.
void BM_NewLiveCandleExampleStrategy(benchmark::State& state) {
  constexpr std::size_t kHistory = 50'000;
  constexpr std::size_t kNew = 5'000;
  const auto all = syntheticCandles(kHistory + kNew);
  const StrategyByMarket strategy = exampleStrategy();
  ControllerRun run(strategy, all.size() + 100);
  run.feed.addAll(std::span(all.data(), kHistory));
  run.controller.init(run.feed, run.handler);
  std::size_t next = kHistory;
  for (auto _ : state) {
    run.feed.onNewCandle(all[next++], Resolution::HOUR);
    benchmark::DoNotOptimize(run.controller.lastReport());
  }
  ControllerRun fresh(strategy, all.size() + 100);
  fresh.feed.addAll(std::span(all.data(), next));
  fresh.controller.init(fresh.feed, fresh.handler);
  const auto& a = run.controller.lastReport();
  const auto& b = fresh.controller.lastReport();
  state.counters["sameAsFullReplay"] =
      a && b && a->netPnl() == b->netPnl() && a->totalTrades() == b->totalTrades() ? 1 : 0;
  state.counters["trades"] = static_cast<double>(run.controller.historicalClosedTrades().size());
}
BENCHMARK(BM_NewLiveCandleExampleStrategy)->Unit(benchmark::kMicrosecond)->Iterations(5'000);


// One tick of the forming candle on a 50,000-candle feed: the feed, the indicators, the open trades
// valued at the new close and the forming candle decided again (no replay).
void BM_FormingCandleTickExampleStrategy(benchmark::State& state) {
  constexpr std::size_t kHistory = 50'000;
  const auto all = syntheticCandles(kHistory);
  const StrategyByMarket strategy = exampleStrategy();
  ControllerRun run(strategy, all.size() + 100);
  run.feed.addAll(all);
  run.controller.init(run.feed, run.handler);
  const Candle newest = all.back();
  const double range = newest.high() - newest.low();
  std::size_t k = 0;
  for (auto _ : state) {
    // The close wanders inside the candle's range.
    const double close = newest.low() + range * static_cast<double>(k++ % 17) / 16.0;
    run.feed.onNewCandle(Candle(newest.openTime(), newest.closeTime(), newest.open(), newest.high(), newest.low(),
                                close, newest.volume()),
                         Resolution::HOUR);
    benchmark::DoNotOptimize(run.controller.projectionTrades().size());
  }
  state.counters["runs"] = static_cast<double>(run.controller.simulationRunCount());
}
BENCHMARK(BM_FormingCandleTickExampleStrategy)->Unit(benchmark::kMicrosecond)->Iterations(5'000);

}  // namespace
}  // namespace zedevid
