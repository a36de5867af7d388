// The market-structure detectors: a history pass over 50,000 candles per kind, a live tick of the
// newest candle through all of them together, and the condition queries over a whole history (the
// order-block rebounds and the last reversal label, asked at every candle as a backtest does), and
// the pivots at ultra-high volume asked at every candle: the conditions' index against the plain
// scan of both histories that each candle paid before.

#include <algorithm>

#include "domain/conditions/pivot_volume_index.h"
#include "domain/indicators/structure/order_block_finder.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/indicators/structure/reversal_finder_indicator.h"
#include "domain/indicators/volume/wyckoff_volume_indicator.h"
#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

const std::vector<IndicatorName>& kinds() {
  static const std::vector<IndicatorName> names{IndicatorName::msbOb,          IndicatorName::orderBlockFinder,
                                                IndicatorName::reversalPoints, IndicatorName::reversalFinder,
                                                IndicatorName::breakoutFinder, IndicatorName::keyLevelsIndicator};
  return names;
}

void BM_StructureKindHistory(benchmark::State& state) {
  historyPass(state, kinds()[static_cast<std::size_t>(state.range(0))]);
  state.SetLabel(std::string(enumName(kinds()[static_cast<std::size_t>(state.range(0))])) + ", per candle");
}
BENCHMARK(BM_StructureKindHistory)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_StructureKindsLiveTickTogether(benchmark::State& state) { liveTick(state, kinds()); }
BENCHMARK(BM_StructureKindsLiveTickTogether);

// Every candle of the history asked once, oldest first.
void BM_StructureQueriesOverAHistory(benchmark::State& state) {
  CandlesFeed feed;
  feed.addAll(std::span(series()).first(kCandles));
  auto blocks = build(IndicatorName::orderBlockFinder, {});
  blocks->initCurvesData(feed);
  auto reversals = build(IndicatorName::reversalFinder, {});
  reversals->initCurvesData(feed);
  const auto& finder = dynamic_cast<const OrderBlockFinder&>(*blocks);
  const auto& labels = dynamic_cast<const ReversalFinderIndicator&>(*reversals);
  for (auto _ : state) {
    int met = 0;
    for (auto i = static_cast<std::int64_t>(kCandles) - 1; i >= 0; --i) {
      met += finder.priceReboundsFromLastBullishOrderBlock(feed, i) ? 1 : 0;
      met += finder.priceReboundsFromLastBearishOrderBlock(feed, i) ? 1 : 0;
      met += labels.lastReversalFinderIsLongSignal(i) ? 1 : 0;
      met += labels.lastReversalFinderIsShortSignal(i) ? 1 : 0;
    }
    benchmark::DoNotOptimize(met);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCandles));
  state.SetLabel("four queries per candle");
}
BENCHMARK(BM_StructureQueriesOverAHistory)->Unit(benchmark::kMillisecond);

// The shared walk with an eightfold volume on about one candle in forty, so that many pivots stand
// on an ultra-high volume.
std::vector<Candle> spikedSeries(std::size_t count) {
  std::vector<Candle> out(series().begin(), series().begin() + static_cast<std::ptrdiff_t>(count));
  for (std::size_t i = 0; i < out.size(); ++i) {
    if ((i * 2654435761u) % 40 != 0) continue;
    const Candle& c = out[i];
    out[i] = Candle(c.openTime(), c.closeTime(), c.open(), c.high(), c.low(), c.close(), c.volume() * 8);
  }
  return out;
}

// What each candle asked before the index: every pivot low known there that is also an ultra-high
// open time, its middle against the candle.
bool scanned(const PivotPointHighLowIndicator& pivots, const WyckoffVolumeIndicator& wyckoff, const CandlesFeed& feed,
             std::int64_t a) {
  const OpenTimeSet* ultra = wyckoff.openTimesOfUltraHighVolumesAt(a);
  const PivotPointList* list = pivots.pivotsAt(a);
  if (ultra == nullptr || list == nullptr) return false;
  const PivotOpenTimes times = pivots.getOpenTimeOfPivotLows(a);
  for (std::size_t i = times.size(); i-- > 0;) {
    if (!std::binary_search(ultra->begin(), ultra->end(), times[i])) continue;
    const PivotPoint* p = list->atOpenTime(times[i]);
    if (p != nullptr && p->reachedMiddleOfCandle(feed[a])) return true;
  }
  return false;
}

// Argument 0: candles; argument 1: 1 for the index, 0 for the scan. Every candle asked once, oldest
// first; the index is new on each pass, so each pass builds it up.
void BM_PivotsAtUltraHighVolumeOverAHistory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  CandlesFeed feed;
  feed.addAll(spikedSeries(count));
  auto pivotsKind = build(IndicatorName::pivotPointHighLow, {});
  pivotsKind->initCurvesData(feed);
  auto wyckoffKind = build(IndicatorName::wyckoffVolumeIndicator, {});
  wyckoffKind->initCurvesData(feed);
  const auto& pivots = dynamic_cast<const PivotPointHighLowIndicator&>(*pivotsKind);
  const auto& wyckoff = dynamic_cast<const WyckoffVolumeIndicator&>(*wyckoffKind);
  const bool indexed = state.range(1) != 0;
  std::int64_t met = 0;
  for (auto _ : state) {
    PivotVolumeIndex index;
    for (auto i = static_cast<std::int64_t>(count) - 1; i >= 0; --i) {
      met += (indexed ? index.reached(pivots, wyckoff, false, i, feed[i]) : scanned(pivots, wyckoff, feed, i)) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(met);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
  state.counters["ultra_times"] =
      static_cast<double>(wyckoff.openTimesOfUltraHighVolumesAt(0) ? wyckoff.openTimesOfUltraHighVolumesAt(0)->size() : 0);
  state.counters["met"] = static_cast<double>(met) / static_cast<double>(state.iterations());
  state.SetLabel(indexed ? "index, per candle" : "scan, per candle");
}
BENCHMARK(BM_PivotsAtUltraHighVolumeOverAHistory)
    ->Args({10'000, 0})
    ->Args({50'000, 0})
    ->Args({10'000, 1})
    ->Args({50'000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid::bench
