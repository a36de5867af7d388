// The moving-average, SuperTrend and Chandelier Exit kinds: a full history pass over 50,000 candles
// and a live tick of the newest candle, each kind alone; and one live tick through every kind the
// factory builds, together.

#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

std::vector<InputIndicator> bollinger() {
  return {InputIndicator("maType", std::nullopt, InputType::string, std::string("SMA + Bollinger Bands"))};
}

void BM_SmaHistory(benchmark::State& state) { historyPass(state, IndicatorName::simpleMovingAverage); }
void BM_SmaBollingerHistory(benchmark::State& state) {
  historyPass(state, IndicatorName::simpleMovingAverage, bollinger());
}
void BM_EmaHistory(benchmark::State& state) { historyPass(state, IndicatorName::exponentialMovingAverage); }
void BM_SuperTrendHistory(benchmark::State& state) { historyPass(state, IndicatorName::superTrend); }
void BM_ChandelierExitHistory(benchmark::State& state) { historyPass(state, IndicatorName::chandelierExit); }
BENCHMARK(BM_SmaHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmaBollingerHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmaHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuperTrendHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChandelierExitHistory)->Unit(benchmark::kMillisecond);

void BM_SmaLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::simpleMovingAverage}); }
void BM_EmaLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::exponentialMovingAverage}); }
void BM_SuperTrendLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::superTrend}); }
void BM_ChandelierExitLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::chandelierExit}); }
BENCHMARK(BM_SmaLiveTick);
BENCHMARK(BM_EmaLiveTick);
BENCHMARK(BM_SuperTrendLiveTick);
BENCHMARK(BM_ChandelierExitLiveTick);

void BM_LiveTickAllKinds(benchmark::State& state) {
  liveTick(state, {IndicatorName::simpleMovingAverage, IndicatorName::exponentialMovingAverage,
                   IndicatorName::superTrend, IndicatorName::chandelierExit, IndicatorName::macd,
                   IndicatorName::awesomeOscillator, IndicatorName::atr, IndicatorName::atrBands,
                   IndicatorName::spreadAtrIndicator, IndicatorName::relativeStrengthIndex,
                   IndicatorName::pivotPointHighLow, IndicatorName::roc, IndicatorName::rex});
}
BENCHMARK(BM_LiveTickAllKinds);

}  // namespace
}  // namespace zedevid::bench
