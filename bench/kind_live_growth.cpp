// Every kind of the catalogue with its default inputs on a full feed of 10,000 and of 1,000,000
// one-minute candles: a live tick of the newest candle (ns a tick) and a new candle, which drops the
// feed's oldest (ns a candle). What a live update costs must not grow with the history behind it.
//
// Goals: tick ≤ 300 ns and new candle ≤ 400 ns on 1,000,000 candles, each within 1.2× of the same
// figure on 10,000.

#include <benchmark/benchmark.h>

#include <string>

#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

constexpr std::size_t kMillion = 1'000'000;
// New candles a run may take beyond the history; the iteration count below stays under it.
constexpr std::size_t kNewCandles = 50'000;

const std::vector<Candle>& walk() {
  static const std::vector<Candle> candles = randomWalk(kMillion + kNewCandles);
  return candles;
}

struct Chart {
  explicit Chart(IndicatorName name, std::size_t size) : feed(size), indicator(build(name)) {
    feed.addAll(std::span(walk()).first(size));
    indicator->initCurvesData(feed);
    feed.onInfoChanged().subscribe(
        [this](const FeedChangeType& change) { indicator->replaceOrUpdateLastCandle(feed, change); });
  }
  CandlesFeed feed;
  std::unique_ptr<Indicator> indicator;
};

void tickOf(benchmark::State& state, IndicatorName name) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Chart chart(name, size);
  tickNewestCandle(state, chart.feed, walk()[size - 1]);
  state.SetItemsProcessed(state.iterations());
  state.counters["goal_ns"] = 300;
}

void newCandleOf(benchmark::State& state, IndicatorName name) {
  const auto size = static_cast<std::size_t>(state.range(0));
  Chart chart(name, size);
  std::size_t next = size;
  for (auto _ : state) {
    if (next == size + kNewCandles) {
      state.SkipWithError("ran out of candles");
      break;
    }
    chart.feed.onNewCandle(walk()[next++], Resolution::MINUTE);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["goal_ns"] = 400;
}

const bool registered = [] {
  for (IndicatorName name : enumValues<IndicatorName>()) {
    if (!canCreateIndicator(name)) continue;
    const std::string kind(enumName(name));
    benchmark::RegisterBenchmark(("Tick/" + kind).c_str(), [name](benchmark::State& s) { tickOf(s, name); })
        ->Arg(10'000)
        ->Arg(kMillion)
        ->Unit(benchmark::kNanosecond)
        ->MinTime(0.05);
    benchmark::RegisterBenchmark(("NewCandle/" + kind).c_str(), [name](benchmark::State& s) { newCandleOf(s, name); })
        ->Arg(10'000)
        ->Arg(kMillion)
        ->Unit(benchmark::kNanosecond)
        ->Iterations(20'000);
  }
  return true;
}();

}  // namespace
}  // namespace zedevid::bench

