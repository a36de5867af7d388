// The backtester tab's run, as the window sees it: from the run button to the state holding the
// report, over 50,000 daily candles imported from a file, with the example strategy; and, during
// that run, the longest gap between the ticks of a 1 ms timer on the window's thread (the replay
// runs on a worker, so the window keeps ticking). The replay alone is measured too, for its share
// of the whole; peak memory is the process's high-water mark.
//
// BM_ProgramAgainstHeadlessOnOneCore: 1,000,000 hourly candles, the whole process held to one core.
// The tab's run from its button against the command line's engine on the same candles. Goals: the
// tab within 1.2 times the engine's time (`ratio`), and the window's ticks never more than 16 ms
// apart at the 99th percentile (`gapP99Ms`) while the run goes on.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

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

void BM_ProgramAgainstHeadlessOnOneCore(benchmark::State& state) {
  constexpr std::size_t kMillion = 1'000'000;
  // One core for the window's thread and the worker alike: the worker is started after this.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(std::max(0, sched_getcpu()), &one);
  if (sched_setaffinity(0, sizeof(one), &one) != 0) state.SkipWithError("cannot hold the process to one core");
  const StrategyByMarket strategy = bench_inputs::exampleStrategy();
  const std::vector<Candle> candles = bench_inputs::walk(kMillion, DateTime::utc(1900, 1, 1), hours(1));
  ManualEventLoop loop;
  ThreadWorker worker;
  auto service = std::make_shared<BacktestService>(loop, worker, [](const BacktestHistoryRequest&, CandleRepository::Done done) {
    done(CandleHistory{});
  });
  BacktesterPorts ports;
  ports.loadStrategy = [&](const std::string&, BacktesterPorts::Answer<std::optional<StrategyByMarket>> answer) {
    answer(Result<std::optional<StrategyByMarket>>::success(strategy));
  };
  BacktesterController controller(loop, worker, service, std::move(ports));
  controller.selectStrategy(strategy.id());
  controller.injectDownloadedCandles("walk.csv", candles, {}, Resolution::HOUR);
  using Clock = std::chrono::steady_clock;
  double headlessMs = 0, programMs = 0, p99 = 0, longest = 0, startCall = 0;
  std::int64_t headlessTrades = -1, programTrades = -2;
  for (auto _ : state) {
    // Two rounds, the faster of each kept: the first pays for touching fresh memory.
    headlessMs = programMs = 1e300;
    for (int round = 0; round < 2; ++round) {
      // The engine as the command line runs it, on this thread: it reads the file into candles of
      // its own, with room for the feed's spare slots, and hands them to the run; so their copy is
      // made before the clock starts.
      std::vector<Candle> read;
      read.reserve(candles.size() + 100);
      read.assign(candles.begin(), candles.end());
      auto started = Clock::now();
      {
        BacktestRunInput input(strategy);
        input.resolution = Resolution::HOUR;
        input.fromFile = true;
        input.startDate = candles.front().openTime();
        input.endDate = candles.back().openTime();
        input.series[Resolution::HOUR] = std::move(read);
        auto run = buildBacktestRun(std::move(input));
        headlessTrades = run->report() ? run->report()->totalTrades() : -1;
        // Timed before the run is freed: the tab keeps its run too.
        headlessMs = std::min(headlessMs, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
      }

      // The tab's run, the window's 1 ms timer ticking meanwhile.
      loop.advance(seconds(2));
      std::vector<double> gaps;
      started = Clock::now();
      if (!controller.runBacktest()) state.SkipWithError("the run was refused");
      auto last = Clock::now();
      // The button's own time on the window's thread, before the loop ticks again.
      startCall = std::max(startCall, std::chrono::duration<double, std::milli>(last - started).count());
      while (controller.state().isLoading) {
        loop.runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto now = Clock::now();
        gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
      }
      programMs = std::min(programMs, std::chrono::duration<double, std::milli>(Clock::now() - started).count());
      programTrades = controller.state().backtestReport ? controller.state().backtestReport->totalTrades() : -2;
      std::sort(gaps.begin(), gaps.end());
      p99 = std::max(p99, gaps.empty() ? 0 : gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)]);
      longest = std::max(longest, gaps.empty() ? 0 : gaps.back());
    }
  }
  if (headlessTrades != programTrades) state.SkipWithError("the tab and the engine traded differently");
  state.counters["headlessMs"] = headlessMs;
  state.counters["programMs"] = programMs;
  state.counters["ratio"] = headlessMs > 0 ? programMs / headlessMs : 0;
  state.counters["ratioGoal"] = 1.2;
  state.counters["gapP99Ms"] = p99;
  state.counters["gapP99GoalMs"] = 16;
  state.counters["longestGapMs"] = longest;
  state.counters["startCallMs"] = startCall;
  state.counters["trades"] = static_cast<double>(programTrades);
}
BENCHMARK(BM_ProgramAgainstHeadlessOnOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace zedevid
