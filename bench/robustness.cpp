// Cost of the robustness analyses and how they scale with threads: Monte Carlo over 1,000 sequences
// of 10,000 trades, and an optimiser grid of 100 combinations, each replaying 50,000 candles. Each
// runs on 1, 2, 4 and 8 threads and on every core of the affinity mask (wall-clock time); the
// figures are the same either way. A thread count beyond the mask's cores is skipped, as its
// threads would share cores. The speed-up on n threads is the one-thread time over the n-thread
// time; the goal is at least 0.9 × n. Each run after the one-thread run of its analysis reports
// that ratio ("speedup") and it over the threads ("efficiency"), from the wall time of its own
// iterations. The optimiser's evaluations are real replays of the example strategy.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "domain/analysis/analysis_concurrency.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/analysis/strategy_optimizer.h"
#include "domain/analysis/strategy_replay_evaluator.h"
#include "domain/candles/candle.h"
#include "domain/core/json.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2015, 1, 5);

// Argument 0: every core of the mask; else that many threads, when the mask has that many cores.
int threadsOf(benchmark::State& state) {
  const auto asked = static_cast<int>(state.range(0));
  if (asked > machineCores()) state.SkipWithError("more threads than cores in the affinity mask");
  return asked == 0 ? machineCores() : asked;
}

void threadCounts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads");
  for (int n : {1, 2, 4, 8, 0}) b->Arg(n);
}

// Wall time of an iteration, and against the one-thread run of the same analysis (run first).
class ScalingTimer {
 public:
  explicit ScalingTimer(benchmark::State& state) : state_(state), start_(std::chrono::steady_clock::now()) {}

  void report(double& oneThreadSeconds, int threads) {
    if (state_.iterations() == 0) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() /
                           static_cast<double>(state_.iterations());
    if (state_.range(0) == 1) oneThreadSeconds = seconds;
    if (oneThreadSeconds > 0.0 && seconds > 0.0) {
      state_.counters["speedup"] = oneThreadSeconds / seconds;
      state_.counters["efficiency"] = oneThreadSeconds / seconds / threads;
    }
  }

 private:
  benchmark::State& state_;
  std::chrono::steady_clock::time_point start_;
};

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
  static double oneThreadSeconds = 0.0;
  ScalingTimer timer(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MonteCarloSimulation::runWithPnls(config, pnls, 100'000));
  }
  timer.report(oneThreadSeconds, config.concurrency);
  state.counters["threads"] = config.concurrency;
  state.SetItemsProcessed(state.iterations() * 1'000 * 10'000);
}
BENCHMARK(BM_MonteCarlo)->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Daily candles of a seeded random walk with a slow wave, so that the crossover strategy trades.
std::vector<Candle> syntheticCandles(std::size_t count) {
  std::vector<Candle> candles;
  candles.reserve(count);
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  double price = 100.0;
  for (std::size_t i = 0; i < count; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const double step = (static_cast<double>(x % 2001) / 1000.0 - 1.0) * 0.8 + 0.3 * std::sin(static_cast<double>(i) / 40.0);
    const double open = price;
    const double close = std::max(1.0, open + step);
    const DateTime time = kStart.add(days(static_cast<std::int64_t>(i)));
    candles.emplace_back(time, time.add(days(1)), open, std::max(open, close) + 0.4, std::min(open, close) - 0.4, close,
                         1'000.0);
    price = close;
  }
  return candles;
}

StrategyByMarket exampleStrategy() {
  std::ifstream in(std::string(ZEDEVID_DATA_DIR) + "/../examples/strategies/ema_cross.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return StrategyByMarket::fromMap(decodeJson(text));
}

void BM_OptimiserGrid(benchmark::State& state) {
  const std::vector<Candle> candles = syntheticCandles(50'000);
  // Every combination replays the example crossover strategy on a copy with its own controller:
  // 10 slippages × 10 pyramiding limits = 100 combinations.
  const StrategyReplayEvaluator evaluate(exampleStrategy());
  const std::vector<ParameterMap> grid = ParameterGrid::generate(
      {NumericParameterRange("slippage", 0, 9), NumericParameterRange("pyramiding", 1, 10)});
  OptimizeOptions options;
  options.maxConcurrency = threadsOf(state);
  static double oneThreadSeconds = 0.0;
  ScalingTimer timer(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        StrategyOptimizer::optimize(candles, evaluate, OptimizationObjective::sharpeRatio, grid, options));
  }
  timer.report(oneThreadSeconds, *options.maxConcurrency);
  state.counters["threads"] = *options.maxConcurrency;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.size() * candles.size()));
}
BENCHMARK(BM_OptimiserGrid)->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zedevid
