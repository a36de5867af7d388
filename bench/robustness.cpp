// Cost of the robustness analyses and how they scale with threads: Monte Carlo over 1,000 sequences
// of 10,000 trades, and an optimiser grid of 100 combinations, each replaying 50,000 candles. Each
// runs on one thread and on every core (wall-clock time); the figures are the same either way.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "domain/analysis/analysis_concurrency.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/analysis/strategy_optimizer.h"
#include "domain/candles/candle.h"
#include "domain/report/backtest_report.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2015, 1, 5);

int threadsOf(const benchmark::State& state) { return state.range(0) == 0 ? machineCores() : 1; }

std::vector<double> syntheticPnls(std::size_t count) {
  std::vector<double> pnls;
  pnls.reserve(count);
  std::uint64_t x = 88172645463325252ULL;
  for (std::size_t i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    pnls.push_back(static_cast<double>(x % 2001) / 10.0 - 95.0);
  }
  return pnls;
}

void BM_MonteCarlo(benchmark::State& state) {
  const std::vector<double> pnls = syntheticPnls(10'000);
  MonteCarloConfig config;
  config.simulations = 1'000;
  config.concurrency = threadsOf(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MonteCarloSimulation::runWithPnls(config, pnls, 100'000));
  }
  state.counters["threads"] = config.concurrency;
  state.SetItemsProcessed(state.iterations() * 1'000 * 10'000);
}
BENCHMARK(BM_MonteCarlo)->ArgName("allCores")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Hourly candles of a wave on a drift.
std::vector<Candle> syntheticCandles(std::size_t count) {
  std::vector<Candle> candles;
  candles.reserve(count);
  double previous = 1.1;
  for (std::size_t i = 0; i < count; ++i) {
    const double x = static_cast<double>(i);
    const double close = 1.1 + 0.01 * std::sin(x / 90.0) + 0.003 * std::sin(x / 13.0) + 0.001 * std::sin(x / 3.1);
    const DateTime open = kStart.add(hours(static_cast<std::int64_t>(i)));
    candles.emplace_back(open, open.add(hours(1)), previous, std::max(previous, close) + 0.0003,
                         std::min(previous, close) - 0.0003, close, 100.0);
    previous = close;
  }
  return candles;
}

// A moving-average crossover replay, long and short, built afresh per call.
BacktestReport crossoverReplay(const ParameterMap& p, std::span<const Candle> candles) {
  const auto fast = static_cast<std::size_t>(p[0].second);
  const auto slow = static_cast<std::size_t>(p[1].second);
  std::vector<double> sums(candles.size() + 1, 0.0);
  for (std::size_t i = 0; i < candles.size(); ++i) sums[i + 1] = sums[i] + candles[i].close();
  const auto mean = [&](std::size_t end, std::size_t length) { return (sums[end] - sums[end - length]) / length; };
  std::vector<Trade> trades;
  int position = 0;
  double entry = 0.0;
  DateTime opened;
  for (std::size_t i = slow; i < candles.size(); ++i) {
    const int signal = mean(i + 1, fast) > mean(i + 1, slow) ? 1 : -1;
    if (signal == position) continue;
    const double price = candles[i].close();
    if (position != 0) {
      const auto direction = position > 0 ? DealDirection::BUY : DealDirection::SELL;
      std::string id("T");
      id += std::to_string(trades.size());
      Trade t(id, id, "EURUSD", "-", entry, direction, 1.0, opened, "Cross", TradeType::projection, 0.5);
      t.closePrice = price;
      t.closeTime = candles[i].closeTime();
      t.profit = (position > 0 ? price - entry : entry - price) / 0.0001 - 1.0;
      t.status = TradeStatus::closed;
      trades.push_back(std::move(t));
    }
    position = signal;
    entry = price;
    opened = candles[i].closeTime();
  }
  return BacktestReport(10'000, std::move(trades), BacktestRange::ofCandles(candles));
}

void BM_OptimiserGrid(benchmark::State& state) {
  const std::vector<Candle> candles = syntheticCandles(50'000);
  // 10 × 10 = 100 combinations.
  const std::vector<ParameterMap> grid = ParameterGrid::generate(
      {NumericParameterRange("fast", 5, 14), NumericParameterRange("slow", 40, 130, 10)});
  OptimizeOptions options;
  options.maxConcurrency = threadsOf(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        StrategyOptimizer::optimize(candles, crossoverReplay, OptimizationObjective::sharpeRatio, grid, options));
  }
  state.counters["threads"] = *options.maxConcurrency;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.size() * candles.size()));
}
BENCHMARK(BM_OptimiserGrid)->ArgName("allCores")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zedevid
