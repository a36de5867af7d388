// Cost of the robustness analyses and how they scale with threads: Monte Carlo over 1,000 sequences
// of 10,000 trades, and an optimiser grid of 100 combinations, each replaying 50,000 candles. Each
// runs on 1, 2, 4 and 8 threads and on every core of the affinity mask (wall-clock time); the
// figures are the same either way. A thread count beyond the mask's cores is skipped, as its
// threads would share cores. The speed-up on n threads is the one-thread time over the n-thread
// time; the goal is at least 0.9 × n. Each run after the one-thread run of its analysis reports
// that ratio ("speedup") and it over the threads ("efficiency"), from the wall time of its own
// iterations. The host can take time from this machine's cores (steal time), which stretches wall
// times but not the process's CPU time: each run also reports its CPU seconds (user + system, all
// threads) an iteration ("cpu_ms") and the one-thread run's over its own ("cpu_efficiency"), which
// falls when threads add work (waiting, cache misses, contention) rather than when a core is lost,
// and the CPU time over the wall time of all its threads ("busy").
// The optimiser's evaluations are real replays of the example strategy. Monte Carlo also runs as the
// program runs it, on a job thread of its own per call, and a short loop of fixed turns shows what
// starting a parallel loop costs. The "Interleaved" runs take every thread count within each round,
// so that their ratios do not depend on how fast the host's cores were a few seconds earlier.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "domain/analysis/analysis_concurrency.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/analysis/strategy_optimizer.h"
#include "domain/analysis/strategy_replay_evaluator.h"
#include "domain/candles/candle.h"
#include "domain/core/json.h"
#include "domain/engine/simulation/backtest_run.h"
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

// User and system time of all the process's threads so far.
double processCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall and CPU time of an iteration, and against the one-thread run of the same analysis (run first).
class ScalingTimer {
 public:
  explicit ScalingTimer(benchmark::State& state)
      : state_(state), start_(std::chrono::steady_clock::now()), cpuStart_(processCpuSeconds()) {}

  struct OneThread {
    double seconds = 0.0;
    double cpuSeconds = 0.0;
  };

  // Work that is timed apart (with `state.PauseTiming`): wall and CPU time between the two calls
  // count in neither figure.
  void pause() {
    pausedAt_ = std::chrono::steady_clock::now();
    pausedCpuAt_ = processCpuSeconds();
  }
  void resume() {
    paused_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - pausedAt_).count();
    pausedCpu_ += processCpuSeconds() - pausedCpuAt_;
  }

  void report(OneThread& oneThread, int threads) {
    if (state_.iterations() == 0) return;
    const auto iterations = static_cast<double>(state_.iterations());
    const double seconds =
        (std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() - paused_) / iterations;
    const double cpuSeconds = (processCpuSeconds() - cpuStart_ - pausedCpu_) / iterations;
    if (paused_ > 0.0) state_.counters["apart_ms"] = paused_ / iterations * 1e3;
    if (state_.range(0) == 1) oneThread = {seconds, cpuSeconds};
    state_.counters["cpu_ms"] = cpuSeconds * 1e3;
    // The share of the threads' wall time they ran (spinning helpers count): well under 1 when
    // helpers join late or wait; unlike the ratios to the one-thread run, it does not move when the
    // host's cores run faster or slower between runs (here up to 2× apart).
    if (seconds > 0.0) state_.counters["busy"] = cpuSeconds / (seconds * threads);
    if (oneThread.seconds > 0.0 && seconds > 0.0) {
      state_.counters["speedup"] = oneThread.seconds / seconds;
      state_.counters["efficiency"] = oneThread.seconds / seconds / threads;
    }
    if (oneThread.cpuSeconds > 0.0 && cpuSeconds > 0.0) state_.counters["cpu_efficiency"] = oneThread.cpuSeconds / cpuSeconds;
  }

 private:
  benchmark::State& state_;
  std::chrono::steady_clock::time_point start_;
  double cpuStart_;
  std::chrono::steady_clock::time_point pausedAt_;
  double pausedCpuAt_ = 0.0;
  double paused_ = 0.0;
  double pausedCpu_ = 0.0;
};

// The host's cores change speed by themselves, by up to a third from one second to the next (a
// fixed loop of arithmetic on one pinned core), so a one-thread run a few seconds before an n-thread
// run says little about what n threads gained. Here each iteration is a round that runs the same
// work on 1, 2, 4 and 8 threads (as far as the affinity mask has cores) one after the other, in an
// order that turns each round, and the ratios to the one-thread run come from the same round. The
// counters are medians over the rounds: "speedup_n" (one-thread wall time over n threads'),
// "efficiency_n" (that over n) and "cpu_efficiency_n" (one-thread CPU time over n threads'), then
// "host_efficiency_n", that of `hostReference` run just before on as many threads, and "of_host_n",
// each round's efficiency over the reference's (1 where the analysis scales as the host lets it).
// `run(threads)` does the work once; `finish()`, untimed, drops what it kept. With `warmUp`, each
// timed run follows an untimed one on the same number of threads: a short analysis after one on
// another number of threads waits a while for its helpers (the previous arena keeps them a moment).
// What this host gives any parallel work, whatever it does: the same fixed loop over a list of
// 128 KB of each thread's own (it stays in the core's second-level cache, shares nothing, allocates
// nothing) in 64 pieces of about 2 ms, on `threads` threads through the analyses' own loops. On a
// virtual machine the cores that the host lends run at different speeds (here the same loop took
// 0.17 s on one core and 0.33 s on another at the same moment), so this loop's efficiency on n
// threads is the most any analysis can show on them.
void hostReference(int threads) {
  constexpr std::size_t kPieces = 64;
  parallelFor(kPieces, threads, [](std::size_t) {
    thread_local std::vector<double> list(16'384, 1.0);
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    for (int round = 0; round < 900; ++round) {
      for (std::size_t i = 0; i < list.size(); i += 4) {
        a += list[i];
        b += list[i + 1] * 1.0001;
        c += list[i + 2];
        d += list[i + 3];
        list[i] = a * 1e-9;
      }
    }
    benchmark::DoNotOptimize(a + b + c + d);
  });
}

template <typename Run, typename Finish>
void interleavedScaling(benchmark::State& state, bool warmUp, Run run, Finish finish) {
  std::vector<int> counts;
  for (int n : {1, 2, 4, 8}) {
    if (n <= machineCores()) counts.push_back(n);
  }
  const std::size_t k = counts.size();
  std::vector<std::vector<double>> speedups(k);
  std::vector<std::vector<double>> cpuRatios(k);
  std::vector<std::vector<double>> hostEfficiencies(k);
  std::vector<std::vector<double>> ofHost(k);
  std::vector<double> oneThreadMs;
  std::size_t round = 0;
  for (auto _ : state) {
    std::vector<double> wall(k);
    std::vector<double> cpu(k);
    std::vector<double> hostWall(k);
    for (std::size_t i = 0; i < k; ++i) {
      const std::size_t at = (i + round) % k;
      {
        // Untimed, just before the analysis on as many threads.
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        hostReference(counts[at]);
        hostWall[at] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
      }
      if (warmUp) {
        // Untimed: helpers still with the previous count's arena join this one's.
        state.PauseTiming();
        run(counts[at]);
        finish();
        state.ResumeTiming();
      }
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = processCpuSeconds();
      run(counts[at]);
      wall[at] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpu[at] = processCpuSeconds() - cpuStart;
      state.PauseTiming();
      finish();
      state.ResumeTiming();
    }
    oneThreadMs.push_back(wall[0] * 1e3);
    for (std::size_t i = 1; i < k; ++i) {
      speedups[i].push_back(wall[0] / wall[i]);
      cpuRatios[i].push_back(cpu[0] / cpu[i]);
      const double hostEfficiency = hostWall[0] / hostWall[i] / counts[i];
      hostEfficiencies[i].push_back(hostEfficiency);
      ofHost[i].push_back(wall[0] / wall[i] / counts[i] / hostEfficiency);
    }
    ++round;
  }
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2.0;
  };
  state.counters["one_thread_ms"] = median(oneThreadMs);
  for (std::size_t i = 1; i < k; ++i) {
    const std::string n = std::to_string(counts[i]);
    const double speedup = median(speedups[i]);
    state.counters["speedup_" + n] = speedup;
    state.counters["efficiency_" + n] = speedup / counts[i];
    state.counters["cpu_efficiency_" + n] = median(cpuRatios[i]);
    state.counters["host_efficiency_" + n] = median(hostEfficiencies[i]);
    state.counters["of_host_" + n] = median(ofHost[i]);
  }
}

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

// As the program runs it: each Monte Carlo on a job thread of its own that ends with it. Its
// helper threads outlive the job only if something keeps them (this process's main thread uses
// no parallel loop before this benchmark, the first registered, so only the analysis can).
void BM_MonteCarloOnAJobThread(benchmark::State& state) {
  const std::vector<double> pnls = syntheticPnls(10'000);
  MonteCarloConfig config;
  config.simulations = 1'000;
  config.concurrency = threadsOf(state);
  static ScalingTimer::OneThread oneThread;
  ScalingTimer timer(state);
  for (auto _ : state) {
    MonteCarloResult result;
    std::thread job([&] { result = MonteCarloSimulation::runWithPnls(config, pnls, 100'000); });
    job.join();
    benchmark::DoNotOptimize(result);
  }
  timer.report(oneThread, config.concurrency);
  state.counters["threads"] = config.concurrency;
  state.SetItemsProcessed(state.iterations() * 1'000 * 10'000);
}
BENCHMARK(BM_MonteCarloOnAJobThread)->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonteCarlo(benchmark::State& state) {
  const std::vector<double> pnls = syntheticPnls(10'000);
  MonteCarloConfig config;
  config.simulations = 1'000;
  config.concurrency = threadsOf(state);
  static ScalingTimer::OneThread oneThread;
  ScalingTimer timer(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(MonteCarloSimulation::runWithPnls(config, pnls, 100'000));
  }
  timer.report(oneThread, config.concurrency);
  state.counters["threads"] = config.concurrency;
  state.SetItemsProcessed(state.iterations() * 1'000 * 10'000);
}
BENCHMARK(BM_MonteCarlo)->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixed cost of a short parallel loop: 25 turns of 200 µs a thread, 5 ms if every thread
// took part from the start to the end ("efficiency" is that over the time taken). Loops follow each
// other as an analysis's loops do; the rest is the time its helpers take to join.
void BM_ShortParallelLoop(benchmark::State& state) {
  const int threads = threadsOf(state);
  constexpr auto kTurn = std::chrono::microseconds(200);
  const auto turn = [&](std::size_t) {
    const auto end = std::chrono::steady_clock::now() + kTurn;
    while (std::chrono::steady_clock::now() < end) {
    }
  };
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    ParallelLoops loops(threads);
    loops.run(static_cast<std::size_t>(threads) * 25, turn);
  }
  if (state.iterations() > 0) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["efficiency"] = 25 * 200e-6 / seconds;
  }
  state.counters["threads"] = threads;
}
BENCHMARK(BM_ShortParallelLoop)->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// 10 slippages × 10 pyramiding limits = 100 combinations.
std::vector<ParameterMap> sweepGrid() {
  return ParameterGrid::generate({NumericParameterRange("slippage", 0, 9), NumericParameterRange("pyramiding", 1, 10)});
}

// The combinations of `sweepGrid` replayed by `evaluate` over `candles`, timed against `oneThread`
// (the one-thread time of the same bench).
void timeSweeps(benchmark::State& state, ScalingTimer::OneThread& oneThread, const std::vector<Candle>& candles,
                const StrategyReplayEvaluator& evaluate) {
  const std::vector<ParameterMap> grid = sweepGrid();
  OptimizeOptions options;
  options.maxConcurrency = threadsOf(state);
  ScalingTimer timer(state);
  for (auto _ : state) {
    OptimizationResult result =
        StrategyOptimizer::optimize(candles, evaluate, OptimizationObjective::sharpeRatio, grid, options);
    benchmark::DoNotOptimize(result);
    // Freeing the result's trades (about 1 % of a one-thread sweep, on this thread alone) is timed
    // apart ("apart_ms"): the program keeps a sweep's result on screen and frees it later, when the
    // next one replaces it, and in the speed-up it would stand for a serial part no user waits for.
    state.PauseTiming();
    timer.pause();
    { const OptimizationResult freed = std::move(result); }
    timer.resume();
    state.ResumeTiming();
  }
  timer.report(oneThread, *options.maxConcurrency);
  state.counters["threads"] = *options.maxConcurrency;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.size() * candles.size()));
}

void BM_OptimiserGrid(benchmark::State& state) {
  const std::vector<Candle> candles = syntheticCandles(50'000);
  // Every combination replays the example crossover strategy on a copy with its own controller:
  // 10 slippages × 10 pyramiding limits = 100 combinations.
  const StrategyReplayEvaluator evaluate(exampleStrategy());
  static ScalingTimer::OneThread oneThread;
  timeSweeps(state, oneThread, candles, evaluate);
}
// A one-thread iteration takes most of a second: a few seconds a run average over several.
BENCHMARK(BM_OptimiserGrid)->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Monte Carlo as the program runs it (a job thread per call) and the sweep, on every thread count
// within each round.
void BM_MonteCarloInterleaved(benchmark::State& state) {
  const std::vector<double> pnls = syntheticPnls(10'000);
  MonteCarloResult result;
  interleavedScaling(
      state, true,
      [&](int threads) {
        MonteCarloConfig config;
        config.simulations = 1'000;
        config.concurrency = threads;
        std::thread job([&] { result = MonteCarloSimulation::runWithPnls(config, pnls, 100'000); });
        job.join();
        benchmark::DoNotOptimize(result);
      },
      [&] { result = {}; });
}
BENCHMARK(BM_MonteCarloInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The sweep of `timeSweeps` on every thread count in each round.
void interleavedSweeps(benchmark::State& state, const std::vector<Candle>& candles,
                       const StrategyReplayEvaluator& evaluate) {
  const std::vector<ParameterMap> grid = sweepGrid();
  OptimizationResult result;
  interleavedScaling(
      state, false,
      [&](int threads) {
        OptimizeOptions options;
        options.maxConcurrency = threads;
        result = StrategyOptimizer::optimize(candles, evaluate, OptimizationObjective::sharpeRatio, grid, options);
        benchmark::DoNotOptimize(result);
      },
      // As in `BM_OptimiserGrid`, the results are freed outside the timed runs.
      [&] { result = {}; });
}

void BM_OptimiserGridInterleaved(benchmark::State& state) {
  const std::vector<Candle> candles = syntheticCandles(50'000);
  interleavedSweeps(state, candles, StrategyReplayEvaluator(exampleStrategy()));
}
BENCHMARK(BM_OptimiserGridInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The sweep as the program runs it: every combination replays the backtest run's input cut to the
// candles (`StrategyReplayEvaluator` of a run), where the grids above replay a bare feed.
StrategyReplayEvaluator evaluatorOfARun(const std::vector<Candle>& candles) {
  auto input = std::make_shared<BacktestRunInput>(exampleStrategy());
  input->resolution = Resolution::DAY;
  input->startDate = candles.front().openTime();
  input->endDate = candles.back().openTime();
  input->series[Resolution::DAY] = candles;
  return StrategyReplayEvaluator(std::shared_ptr<const BacktestRunInput>(std::move(input)));
}

// One thread count a run (for profiles and counters of that many threads).
void BM_OptimiserGridOfARun(benchmark::State& state) {
  const std::vector<Candle> candles = syntheticCandles(50'000);
  const StrategyReplayEvaluator evaluate = evaluatorOfARun(candles);
  static ScalingTimer::OneThread oneThread;
  timeSweeps(state, oneThread, candles, evaluate);
}
BENCHMARK(BM_OptimiserGridOfARun)->Apply(threadCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OptimiserGridOfARunInterleaved(benchmark::State& state) {
  const std::vector<Candle> candles = syntheticCandles(50'000);
  interleavedSweeps(state, candles, evaluatorOfARun(candles));
}
BENCHMARK(BM_OptimiserGridOfARunInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace
}  // namespace zedevid
