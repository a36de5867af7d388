// The market-structure detectors: a history pass over 50,000 candles per kind, a live tick of the
// newest candle through all of them together, and the condition queries over a whole history (the
// order-block rebounds and the last reversal label, asked at every candle as a backtest does).

#include "domain/indicators/structure/order_block_finder.h"
#include "domain/indicators/structure/reversal_finder_indicator.h"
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

}  // namespace
}  // namespace zedevid::bench
