// The ATR, ATR Bands and Spread ATR kinds: a full history pass over 50,000 candles and a live tick
// of the newest candle.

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

}  // namespace
}  // namespace zedevid::bench
