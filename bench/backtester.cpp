// The backtester tab's run, as the window sees it: from the run button to the state holding the
// report, over 50,000 daily candles imported from a file, with the example strategy; and, during
// that run, the longest gap between the ticks of a 1 ms timer on the window's thread (the replay
// runs on a worker, so the window keeps ticking). The replay alone is measured too, for its share
// of the whole; peak memory is the process's high-water mark.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "bench_inputs.h"
#include "app/core/state/background_worker.h"
#include "app/features/backtester/application/backtester_controller.h"
#include "domain/core/json.h"
#include "domain/engine/simulation/backtest_run.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

constexpr std::size_t kCandles = 50'000;

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Run button to result state; the counter `longestGapMs` is the window thread's longest tick gap.
void BM_RunButtonToResult(benchmark::State& state) {
  ManualEventLoop loop;
  ThreadWorker worker;
  const StrategyByMarket strategy = bench_inputs::exampleStrategy();
  auto service = std::make_shared<BacktestService>(loop, worker, [](const BacktestHistoryRequest&, CandleRepository::Done done) {
    done(CandleHistory{});
  });
  BacktesterPorts ports;
  ports.loadStrategy = [&](const std::string&, BacktesterPorts::Answer<std::optional<StrategyByMarket>> answer) {
    answer(Result<std::optional<StrategyByMarket>>::success(strategy));
  };
  BacktesterController controller(loop, worker, service, std::move(ports));
  controller.selectStrategy(strategy.id());
  controller.injectDownloadedCandles("walk.csv", bench_inputs::dailyWalk(kCandles, DateTime::utc(1880, 1, 1)), {}, Resolution::DAY);
  double longestGap = 0;
  std::int64_t trades = 0;
  for (auto _ : state) {
    loop.advance(seconds(2));
    if (!controller.runBacktest()) state.SkipWithError("the run was refused");
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (controller.state().isLoading) {
      // One tick of the window's 1 ms timer: what was posted runs, then the thread waits.
      loop.runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const auto now = Clock::now();
      longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
    trades = controller.state().backtestReport ? controller.state().backtestReport->totalTrades() : -1;
  }
  state.counters["longestGapMs"] = longestGap;
  state.counters["trades"] = static_cast<double>(trades);
  state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_RunButtonToResult)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The replay alone (feeds, indicators, controller and the replay over the same candles).
void BM_BuildAndReplay(benchmark::State& state) {
  const StrategyByMarket strategy = bench_inputs::exampleStrategy();
  const std::vector<Candle> candles = bench_inputs::dailyWalk(kCandles, DateTime::utc(1880, 1, 1));
  std::int64_t trades = 0;
  for (auto _ : state) {
    BacktestRunInput input(strategy);
    input.resolution = Resolution::DAY;
    input.fromFile = true;
    input.startDate = candles.front().openTime();
    input.endDate = candles.back().openTime();
    input.series[Resolution::DAY] = candles;
    auto run = buildBacktestRun(std::move(input));
    benchmark::DoNotOptimize(run->report());
    trades = run->report() ? run->report()->totalTrades() : -1;
  }
  state.counters["trades"] = static_cast<double>(trades);
  state.counters["candlesPerSecond"] =
      benchmark::Counter(static_cast<double>(kCandles) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_BuildAndReplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace zedevid
