// The MACD, Awesome Oscillator, rate-of-change and REX kinds: a full history pass over 50,000 candles and a live tick of
// the newest candle; and the MACD, Awesome Oscillator and REX calculators alone, per bar.

#include "domain/indicators/oscillators/momentum_calculators.h"
#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

void BM_MacdHistory(benchmark::State& state) { historyPass(state, IndicatorName::macd); }
void BM_AwesomeOscillatorHistory(benchmark::State& state) { historyPass(state, IndicatorName::awesomeOscillator); }
BENCHMARK(BM_MacdHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AwesomeOscillatorHistory)->Unit(benchmark::kMillisecond);
void BM_RocHistory(benchmark::State& state) { historyPass(state, IndicatorName::roc); }
void BM_RexHistory(benchmark::State& state) { historyPass(state, IndicatorName::rex); }
BENCHMARK(BM_RocHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RexHistory)->Unit(benchmark::kMillisecond);

void BM_MacdLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::macd}); }
void BM_AwesomeOscillatorLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::awesomeOscillator}); }
BENCHMARK(BM_MacdLiveTick);
BENCHMARK(BM_AwesomeOscillatorLiveTick);
void BM_RocLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::roc}); }
void BM_RexLiveTick(benchmark::State& state) { liveTick(state, {IndicatorName::rex}); }
BENCHMARK(BM_RocLiveTick);
BENCHMARK(BM_RexLiveTick);

void BM_RollingMacd(benchmark::State& state) {
  calculatorPass(state, RollingMacd(12, 9, 26), [](RollingMacd& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(ValueInput{true, k.close()});
    benchmark::DoNotOptimize(c.histogram());
  });
}
void BM_RollingAwesomeOscillator(benchmark::State& state) {
  calculatorPass(state, RollingAwesomeOscillator(5, 34), [](RollingAwesomeOscillator& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(HighLowInput{k.high(), true, k.low()});
    benchmark::DoNotOptimize(c.currentValue());
  });
}
void BM_RollingRex(benchmark::State& state) {
  calculatorPass(state, RollingRex(), [](RollingRex& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(RexInput{k.close(), k.high(), true, k.low(), k.open()});
    benchmark::DoNotOptimize(c.sig());
  });
}
BENCHMARK(BM_RollingMacd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingAwesomeOscillator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingRex)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid::bench
