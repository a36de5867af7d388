// What the plot history costs a kind: bytes held per candle and per plot line after a history pass
// over 1,000,000 candles, the pass itself and a live tick of the newest candle, each beside the same
// work done by the kind's calculator alone on the same candles (the floor the framework adds to).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "domain/indicators/oscillators/momentum_calculators.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/volatility/rolling_channels.h"
#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

constexpr std::size_t kLong = 1'000'000;

// The walk is generated on the first call and kept for the life of the process, so the spans and
// feeds taken from it stay valid.
const std::vector<Candle>& longSeries() {
  static const std::vector<Candle> candles = randomWalk(kLong + 1);
  return candles;
}

// Built once, on the first call, and shared by KindHistory and CalcHistory, so a kind and its
// calculator see identical candles. Both call it ahead of their timed loop, which keeps the cost
// of filling the feed out of the figures.
const CandlesFeed& longFeed() {
  static const std::unique_ptr<CandlesFeed> feed = [] {
    auto f = std::make_unique<CandlesFeed>(kLong);
    f->addAll(std::span(longSeries()).first(kLong));
    return f;
  }();
  return *feed;
}

void perCandle(benchmark::State& state, std::size_t candles) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(candles));
  state.counters["ns_per_candle"] =
      benchmark::Counter(static_cast<double>(candles) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The history pass of a kind, with the history's size per candle and per plot line.
void KindHistory(benchmark::State& state, IndicatorName name) {
  const CandlesFeed& feed = longFeed();
  // One indicator serves all the iterations, so passes after the first run on an object that has
  // already been through a pass.
  auto indicator = build(name);
  for (auto _ : state) {
    indicator->initCurvesData(feed);
    benchmark::DoNotOptimize(indicator->curvesDataByIndex()->length());
  }
  perCandle(state, kLong);
  // The sizes are read once the loop is over, from the history the last pass left, so measuring
  // them costs the timing nothing.
  const PlotHistory& h = *indicator->curvesDataByIndex();
  const auto bytes = static_cast<double>(h.memoryBytes());
  // The three counters tie together: bytes per candle is bytes per plot line times plot lines per
  // candle. A history holding 24 bytes and 3 plot lines for a candle reports 24, 8 and 3.
  state.counters["bytes_per_candle"] = bytes / static_cast<double>(h.length());
  state.counters["bytes_per_plot_line"] = bytes / static_cast<double>(h.plotCount());
  state.counters["plot_lines"] = static_cast<double>(h.plotCount()) / static_cast<double>(h.length());
}

// A live tick of the newest candle through one kind.
void KindLiveTick(benchmark::State& state, IndicatorName name) { liveTick(state, {name}); }

// The same tick with no indicator: what the feed itself costs a tick, below every kind's figure.
void FeedLiveTick(benchmark::State& state) {
  liveTick(state, {});
  state.SetLabel("per tick, the feed alone");
}

// The calculators alone over the same candles, as the kinds feed them.
template <typename Calc, typename Add>
void CalcHistory(benchmark::State& state, Calc make, Add add) {
  const CandlesFeed& feed = longFeed();
  auto calc = make();
  for (auto _ : state) {
    // The calculator carries state from bar to bar, so without this a second pass would continue
    // from the newest candle back to the oldest. The reset is part of the timed work.
    calc.clear();
    // Feed indices count back from the newest candle, which is 0, so counting down feeds the
    // calculator oldest first. The index has to be signed, or the test against zero would never
    // end the loop.
    for (auto index = static_cast<std::int64_t>(kLong) - 1; index >= 0; --index) add(calc, feed, index, true);
  }
  perCandle(state, kLong);
}

// Times the revision of a bar that is already in the calculator. The feed is filled and the
// calculator run over the whole of it before the loop, so the ticks meet warmed-up state; the loop
// then sends index 0 with isNew false again and again. The candle itself doesn't change between
// ticks, so no feed update is in this figure.
template <typename Calc, typename Add>
void CalcLiveTick(benchmark::State& state, Calc make, Add add) {
  CandlesFeed feed;
  feed.addAll(std::span(series()).first(kCandles));
  auto calc = make();
  for (auto index = static_cast<std::int64_t>(kCandles) - 1; index >= 0; --index) add(calc, feed, index, true);
  for (auto _ : state) add(calc, feed, 0, false);
  state.SetItemsProcessed(state.iterations());
}

// Generic in the calculator, so it fits those that take a ValueInput and answer through
// currentValue(), here the EMA, SMA, RSI and MACD. Reading the value and handing it to
// DoNotOptimize keeps the compiler from dropping the work.
const auto addClose = [](auto& calc, const CandlesFeed& feed, std::int64_t index, bool isNew) {
  calc.add(ValueInput{isNew, feed[index].close()});
  benchmark::DoNotOptimize(calc.currentValue());
};
// Passes the feed and an index instead of one price, because true range needs the bar's high and
// low and the close before it.
const auto addCandle = [](AverageTrueRange& calc, const CandlesFeed& feed, std::int64_t index, bool isNew) {
  benchmark::DoNotOptimize(calc.add(FeedIndexInput{feed, index, isNew}));
};
// Separate from addClose because the bands are read through result(); one band is enough to keep
// the calculation alive.
const auto addBands = [](RollingBollingerBands& calc, const CandlesFeed& feed, std::int64_t index, bool isNew) {
  calc.add(ValueInput{isNew, feed[index].close()});
  benchmark::DoNotOptimize(calc.result().upper);
};
// These are factories, not shared objects, so each benchmark starts with a calculator of its own.
const auto makeEma = [] { return RollingEMA(9); };
const auto makeBollinger = [] { return RollingBollingerBands(20, 2.0); };
const auto makeSma = [] { return RollingSMA(9); };
const auto makeRsi = [] { return RollingRsi(14); };
// The signal length, 9, stands between the two average lengths here, not last as in the customary
// 12, 26, 9.
const auto makeMacd = [] { return RollingMacd(12, 9, 26); };
const auto makeAtr = [] { return AverageTrueRange(14); };

// Each calculator row stands near the kind it is the floor for; ATR and ATR bands share one. The
// second macro argument only names the row: the 9 in RollingEMA_9 is text, and the length that
// runs is the one in makeEma, so change both together.
BENCHMARK_CAPTURE(KindHistory, Ema, IndicatorName::exponentialMovingAverage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CalcHistory, RollingEMA_9, makeEma, addClose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KindHistory, Sma, IndicatorName::simpleMovingAverage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CalcHistory, RollingSMA_9, makeSma, addClose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KindHistory, Rsi, IndicatorName::relativeStrengthIndex)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CalcHistory, RollingRsi_14, makeRsi, addClose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KindHistory, Macd, IndicatorName::macd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CalcHistory, RollingMacd, makeMacd, addClose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KindHistory, Atr, IndicatorName::atr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KindHistory, AtrBands, IndicatorName::atrBands)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CalcHistory, AverageTrueRange_14, makeAtr, addCandle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KindHistory, Bollinger, IndicatorName::bollingerBands)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CalcHistory, RollingBollingerBands_20, makeBollinger, addBands)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KindHistory, SuperTrend, IndicatorName::superTrend)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KindHistory, PivotPointHighLow, IndicatorName::pivotPointHighLow)->Unit(benchmark::kMillisecond);

// Read this row first: a kind's tick includes the feed's share and a calculator's doesn't, so take
// this figure off a KindLiveTick row before setting it beside its CalcLiveTick row.
BENCHMARK(FeedLiveTick);
BENCHMARK_CAPTURE(KindLiveTick, Ema, IndicatorName::exponentialMovingAverage);
BENCHMARK_CAPTURE(CalcLiveTick, RollingEMA_9, makeEma, addClose);
BENCHMARK_CAPTURE(KindLiveTick, Sma, IndicatorName::simpleMovingAverage);
BENCHMARK_CAPTURE(CalcLiveTick, RollingSMA_9, makeSma, addClose);
BENCHMARK_CAPTURE(KindLiveTick, Rsi, IndicatorName::relativeStrengthIndex);
BENCHMARK_CAPTURE(CalcLiveTick, RollingRsi_14, makeRsi, addClose);
BENCHMARK_CAPTURE(KindLiveTick, Macd, IndicatorName::macd);
BENCHMARK_CAPTURE(CalcLiveTick, RollingMacd, makeMacd, addClose);
BENCHMARK_CAPTURE(KindLiveTick, Atr, IndicatorName::atr);
BENCHMARK_CAPTURE(KindLiveTick, AtrBands, IndicatorName::atrBands);
BENCHMARK_CAPTURE(CalcLiveTick, AverageTrueRange_14, makeAtr, addCandle);
BENCHMARK_CAPTURE(KindLiveTick, Bollinger, IndicatorName::bollingerBands);
BENCHMARK_CAPTURE(CalcLiveTick, RollingBollingerBands_20, makeBollinger, addBands);

}  // namespace
}  // namespace zedevid::bench
