// The oscillator and momentum kinds: a full history pass over 50,000 candles per kind, one live
// tick of the newest candle through all of them together, and each calculator alone, per bar.

#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/oscillators/change_oscillators.h"
#include "domain/indicators/oscillators/directional_logistic_oscillator.h"
#include "domain/indicators/oscillators/directional_movement.h"
#include "domain/indicators/oscillators/money_flow_calculators.h"
#include "domain/indicators/oscillators/qqe_mod.h"
#include "domain/indicators/oscillators/range_oscillators.h"
#include "domain/indicators/oscillators/schaff_trend_cycle.h"
#include "domain/indicators/oscillators/squeeze_index.h"
#include "domain/indicators/oscillators/squeeze_momentum.h"
#include "domain/indicators/oscillators/stiffness.h"
#include "domain/indicators/oscillators/true_range_oscillators.h"
#include "domain/indicators/oscillators/two_pole_oscillator.h"
#include "domain/indicators/oscillators/wave_trend.h"
#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

const std::vector<IndicatorName>& oscillatorKinds() {
  static const std::vector<IndicatorName> kinds{
      IndicatorName::cci,        IndicatorName::mfi,      IndicatorName::ADX,
      IndicatorName::DMI,        IndicatorName::stochastic, IndicatorName::stochasticRsi,
      IndicatorName::williamsR,  IndicatorName::tsi,      IndicatorName::chandeMo,
      IndicatorName::fisherTransform, IndicatorName::aroon, IndicatorName::vortexIndicator,
      IndicatorName::choppinessIndex, IndicatorName::qqeMod, IndicatorName::squeezeMomentum,
      IndicatorName::squeezeIndex, IndicatorName::schaffTrendCycle, IndicatorName::waveTrend,
      IndicatorName::directionalLogisticOscillator, IndicatorName::stiffness, IndicatorName::twoPoleOscillator,
  };
  return kinds;
}

void BM_OscillatorHistory(benchmark::State& state) {
  const IndicatorName kind = oscillatorKinds()[static_cast<std::size_t>(state.range(0))];
  historyPass(state, kind);
  state.SetLabel(std::string(enumName(kind)) + " per candle");
}
BENCHMARK(BM_OscillatorHistory)->DenseRange(0, 20)->Unit(benchmark::kMillisecond);

void BM_OscillatorsLiveTick(benchmark::State& state) { liveTick(state, oscillatorKinds()); }
BENCHMARK(BM_OscillatorsLiveTick);

void BM_OscillatorLiveTick(benchmark::State& state) {
  const IndicatorName kind = oscillatorKinds()[static_cast<std::size_t>(state.range(0))];
  liveTick(state, {kind});
  state.SetLabel(std::string(enumName(kind)) + " per tick");
}
BENCHMARK(BM_OscillatorLiveTick)->DenseRange(0, 20);

void BM_RollingCci(benchmark::State& state) {
  calculatorPass(state, RollingCci(CandleSource::hlc3, 20), [](RollingCci& c, std::size_t i) {
    benchmark::DoNotOptimize(c.add(FeedIndexInput{benchFeed(), positionOf(i), true}));
  });
}
// The mean absolute deviation's pass over the window grows with the length.
void BM_RollingCciLength(benchmark::State& state) {
  calculatorPass(state, RollingCci(CandleSource::hlc3, static_cast<int>(state.range(0))), [](RollingCci& c, std::size_t i) {
    benchmark::DoNotOptimize(c.add(FeedIndexInput{benchFeed(), positionOf(i), true}));
  });
}
void BM_RollingMoneyFlowIndex(benchmark::State& state) {
  calculatorPass(state, RollingMoneyFlowIndex(CandleSource::hlc3, 14), [](RollingMoneyFlowIndex& c, std::size_t i) {
    benchmark::DoNotOptimize(c.add(FeedIndexInput{benchFeed(), positionOf(i), true}));
  });
}
void BM_RollingAdx(benchmark::State& state) {
  calculatorPass(state, RollingAdx(14, 14), [](RollingAdx& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(HighLowCloseInput{k.close(), k.high(), true, k.low()});
    benchmark::DoNotOptimize(c.adx());
  });
}
void BM_RollingStochastic(benchmark::State& state) {
  calculatorPass(state, RollingStochastic(14, 1, 3), [](RollingStochastic& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(HighLowCloseInput{k.close(), k.high(), true, k.low()});
    benchmark::DoNotOptimize(c.d());
  });
}
void BM_RollingStochasticRsi(benchmark::State& state) {
  calculatorPass(state, RollingStochasticRsi(3, 3, 14, 14), [](RollingStochasticRsi& c, std::size_t i) {
    c.add(ValueInput{true, series()[i].close()});
    benchmark::DoNotOptimize(c.d());
  });
}
void BM_RollingWilliamsR(benchmark::State& state) {
  calculatorPass(state, RollingWilliamsR(14), [](RollingWilliamsR& c, std::size_t i) {
    const Candle& k = series()[i];
    benchmark::DoNotOptimize(c.add(HighLowCloseInput{k.close(), k.high(), true, k.low()}));
  });
}
void BM_RollingTsi(benchmark::State& state) {
  calculatorPass(state, RollingTsi(25, 13, 13), [](RollingTsi& c, std::size_t i) {
    c.add(ValueInput{true, series()[i].close()});
    benchmark::DoNotOptimize(c.signal());
  });
}
void BM_RollingChandeMO(benchmark::State& state) {
  calculatorPass(state, RollingChandeMO(9), [](RollingChandeMO& c, std::size_t i) {
    benchmark::DoNotOptimize(c.add(ValueInput{true, series()[i].close()}));
  });
}
void BM_RollingFisherTransform(benchmark::State& state) {
  calculatorPass(state, RollingFisherTransform(10), [](RollingFisherTransform& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(ValueInput{true, (k.high() + k.low()) / 2});
    benchmark::DoNotOptimize(c.fisher());
  });
}
void BM_RollingAroon(benchmark::State& state) {
  calculatorPass(state, RollingAroon(14), [](RollingAroon& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(HighLowInput{k.high(), true, k.low()});
    benchmark::DoNotOptimize(c.aroonUp());
  });
}
void BM_RollingVortex(benchmark::State& state) {
  calculatorPass(state, RollingVortex(14), [](RollingVortex& c, std::size_t i) {
    c.add(FeedIndexInput{benchFeed(), positionOf(i), true});
    benchmark::DoNotOptimize(c.vip());
  });
}
void BM_RollingChoppiness(benchmark::State& state) {
  calculatorPass(state, RollingChoppiness(14), [](RollingChoppiness& c, std::size_t i) {
    benchmark::DoNotOptimize(c.add(FeedIndexInput{benchFeed(), positionOf(i), true}));
  });
}
void BM_RollingQQEMod(benchmark::State& state) {
  calculatorPass(state, RollingQQEMod(3.0), [](RollingQQEMod& c, std::size_t i) {
    c.add(QQEModInput{series()[i].close(), true});
    benchmark::DoNotOptimize(c.dev());
  });
}
void BM_RollingSqueezeMomentum(benchmark::State& state) {
  calculatorPass(state, RollingSqueezeMomentum(SqueezeMomentumConfig{20, 2.0, 20, 1.5, true}),
                 [](RollingSqueezeMomentum& c, std::size_t i) {
                   const Candle& k = series()[i];
                   const std::optional<double> prev = i > 0 ? std::optional<double>(series()[i - 1].close()) : std::nullopt;
                   c.add(SqueezeMomentumInput{k.close(), k.high(), true, k.low(), k.open(), prev});
                   benchmark::DoNotOptimize(c.currentValue().value);
                 });
}
void BM_RollingSqueezeIndex(benchmark::State& state) {
  calculatorPass(state, RollingSqueezeIndex(), [](RollingSqueezeIndex& c, std::size_t i) {
    c.add(SqueezeIndexInput{true, series()[i].close()});
    benchmark::DoNotOptimize(c.currentValue());
  });
}
void BM_RollingSchaffTrendCycle(benchmark::State& state) {
  calculatorPass(state, RollingSchaffTrendCycle(SchaffTrendCycleConfig{3, true, 12, 26, 50, "ema"}),
                 [](RollingSchaffTrendCycle& c, std::size_t i) {
                   c.add(ValueInput{true, series()[i].close()});
                   benchmark::DoNotOptimize(c.currentValue().stc);
                 });
}
void BM_RollingWaveTrend(benchmark::State& state) {
  calculatorPass(state, RollingWaveTrend(21, 10), [](RollingWaveTrend& c, std::size_t i) {
    c.add(FeedIndexInput{benchFeed(), positionOf(i), true});
    benchmark::DoNotOptimize(c.wt2());
  });
}
void BM_RollingDirectionalLogisticOscillator(benchmark::State& state) {
  calculatorPass(state, RollingDirectionalLogisticOscillator(), [](RollingDirectionalLogisticOscillator& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(HighLowCloseInput{k.close(), k.high(), true, k.low()});
    benchmark::DoNotOptimize(c.tSEma());
  });
}
void BM_RollingStiffness(benchmark::State& state) {
  calculatorPass(state, RollingStiffness(), [](RollingStiffness& c, std::size_t i) {
    c.add(ValueInput{true, series()[i].close()});
    benchmark::DoNotOptimize(c.currentValue());
  });
}
void BM_RollingTwoPoleOscillator(benchmark::State& state) {
  calculatorPass(state, RollingTwoPoleOscillator(), [](RollingTwoPoleOscillator& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(HighLowCloseInput{k.close(), k.high(), true, k.low()});
    benchmark::DoNotOptimize(c.twoP());
  });
}
BENCHMARK(BM_RollingDirectionalLogisticOscillator)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingStiffness)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingTwoPoleOscillator)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingQQEMod)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingSqueezeMomentum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingSqueezeIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingSchaffTrendCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingWaveTrend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingCci)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingCciLength)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingMoneyFlowIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingAdx)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingStochastic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingStochasticRsi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingWilliamsR)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingTsi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingChandeMO)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingFisherTransform)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingAroon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingVortex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingChoppiness)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zedevid::bench
