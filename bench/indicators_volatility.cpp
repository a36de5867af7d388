// The ATR, ATR Bands and Spread ATR kinds: a full history pass over 50,000 candles and a live tick
// of the newest candle; and their calculators alone over the same candles.

#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/volatility/rolling_spread_atr.h"
#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

void BM_AtrHistory(benchmark::State& state) { historyPass(state, IndicatorName::atr); }
void BM_AtrBandsHistory(benchmark::State& state) { historyPass(state, IndicatorName::atrBands); }
void BM_SpreadAtrHistory(benchmark::State& state) { historyPass(state, IndicatorName::spreadAtrIndicator); }
BENCHMARK(BM_AtrHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtrBandsHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpreadAtrHistory)->Unit(benchmark::kMillisecond);

void BM_AtrLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::atr}); }
void BM_AtrBandsLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::atrBands}); }
void BM_SpreadAtrLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::spreadAtrIndicator}); }
BENCHMARK(BM_AtrLiveTick);
BENCHMARK(BM_AtrBandsLiveTick);
BENCHMARK(BM_SpreadAtrLiveTick);

// The average true range both ATR kinds draw (Wilder's, 14 candles) and the spread classes on it.
void BM_AverageTrueRange(benchmark::State& state) {
  calculatorPass(state, AverageTrueRange(14), [](AverageTrueRange& c, std::size_t i) {
    benchmark::DoNotOptimize(c.add(FeedIndexInput{benchFeed(), positionOf(i), true}));
  });
}
void BM_RollingSpreadAtr(benchmark::State& state) {
  calculatorPass(state, RollingSpreadAtr(SpreadAtrConfig{14, 1.2, 0.4, 0.8, 4.0, 1.8, 0.0}),
                 [](RollingSpreadAtr& c, std::size_t i) {
                   c.add(FeedIndexInput{benchFeed(), positionOf(i), true});
                   benchmark::DoNotOptimize(c.currentValue().spreadTotalType);
                 });
}
BENCHMARK(BM_AverageTrueRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingSpreadAtr)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid::bench
