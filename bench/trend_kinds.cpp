// The trend kinds: a full history pass over 50,000 candles and a live tick of the newest candle,
// per kind and through all of them together; and each kind's calculator alone, per bar.

#include <string>
#include <utility>
#include <vector>

#include "domain/indicators/rolling/adaptive_moving_averages.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "domain/indicators/trend/rolling_alpha_trend.h"
#include "domain/indicators/trend/rolling_aura.h"
#include "domain/indicators/trend/rolling_donchian_trend_ribbon.h"
#include "domain/indicators/trend/rolling_half_trend.h"
#include "domain/indicators/trend/rolling_ichimoku.h"
#include "domain/indicators/trend/rolling_parabolic_sar.h"
#include "domain/indicators/trend/rolling_pm.h"
#include "domain/indicators/trend/rolling_range_filter.h"
#include "domain/indicators/trend/rolling_ssl_hybrid.h"
#include "domain/indicators/trend/rolling_ut_bot_alerts.h"
#include "domain/indicators/trend/rolling_volume_weighted_trend.h"
#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

// Built inside the function at the first call, because lastKind() already reads the list while the
// benchmarks are being registered during static initialisation. A kind's place is its benchmark
// argument: 0 is wma and 19 is aura, so an entry put in the middle renumbers the ones after it.
const std::vector<IndicatorName>& trendKinds() {
  static const std::vector<IndicatorName> kinds{
      IndicatorName::wma,          IndicatorName::lsma,       IndicatorName::tema,
      IndicatorName::alma,         IndicatorName::zema,       IndicatorName::zlsma,
      IndicatorName::mcginleyDynamic, IndicatorName::trama,   IndicatorName::volumeWeightedTrend,
      IndicatorName::parabolicSar, IndicatorName::ichimoku,   IndicatorName::utBotAlerts,
      IndicatorName::hullSuite,    IndicatorName::donchianTrendRibbon,
      IndicatorName::halfTrend,    IndicatorName::rangeFilter, IndicatorName::profitMaximizer,
      IndicatorName::sslHybrid,    IndicatorName::alphaTrend,  IndicatorName::aura,
  };
  return kinds;
}

// DenseRange includes both its ends, so the upper one has to be the last valid index: 20 kinds
// give 19. Taken from the list, it follows when kinds are added or removed.
int lastKind() { return static_cast<int>(trendKinds().size()) - 1; }

void BM_TrendKindHistory(benchmark::State& state) {
  const IndicatorName name = trendKinds()[static_cast<std::size_t>(state.range(0))];
  historyPass(state, name);
  // Set after the pass, since a later SetLabel replaces an earlier one: this text stands whatever
  // the pass may have set.
  state.SetLabel(std::string(enumName(name)) + ", per candle");
}
BENCHMARK(BM_TrendKindHistory)->DenseRange(0, lastKind())->Unit(benchmark::kMillisecond);

void BM_TrendKindLiveTick(benchmark::State& state) {
  const IndicatorName name = trendKinds()[static_cast<std::size_t>(state.range(0))];
  // liveTick takes a list of kinds, so a single kind goes in as a list of one.
  liveTick(state, {name});
  state.SetLabel(std::string(enumName(name)) + ", per tick");
}
BENCHMARK(BM_TrendKindLiveTick)->DenseRange(0, lastKind());

// Hands over the whole list in one call, so the time is for a tick that all twenty kinds share,
// not for one of them.
void BM_TrendKindsLiveTick(benchmark::State& state) { liveTick(state, trendKinds()); }
BENCHMARK(BM_TrendKindsLiveTick);

// ---- The calculators alone, with each kind's default settings ----

// Calculators fed one value a bar (the close).
template <typename Calc>
void closesPass(benchmark::State& state, Calc calc) {
  // The calculator came in by value, so each benchmark owns its own, and std::move lets it be
  // handed on without another copy where the type can be moved. The lambda gets it back by
  // reference, with a series index, and adds one bar.
  calculatorPass(state, std::move(calc), [](Calc& c, std::size_t i) {
    c.add(ValueInput{true, series()[i].close()});
    // Names the whole calculator and not one result, so the compiler has to keep the state that
    // add() leaves behind, even though nothing here reads a value from it.
    benchmark::DoNotOptimize(c);
  });
}

// Calculators fed high, low and close.
template <typename Calc>
void pricesPass(benchmark::State& state, Calc calc) {
  calculatorPass(state, std::move(calc), [](Calc& c, std::size_t i) {
    const Candle& k = series()[i];
    // The fields are filled by position: close, high, the flag, low. Three of them are prices, so
    // a swapped pair would still compile and quietly change what is measured.
    c.add(HighLowCloseInput{k.close(), k.high(), true, k.low()});
    benchmark::DoNotOptimize(c);
  });
}

// Calculators that read the candle from the feed.
template <typename Calc>
void feedPass(benchmark::State& state, Calc calc) {
  calculatorPass(state, std::move(calc), [](Calc& c, std::size_t i) {
    // Here the calculator gets the feed and a position instead of prices, and takes what it needs
    // itself. positionOf(i) gives the place in the feed that goes with series index i.
    c.add(FeedIndexInput{benchFeed(), positionOf(i), true});
    benchmark::DoNotOptimize(c);
  });
}

void BM_RollingWMA(benchmark::State& state) { closesPass(state, RollingWMA(9)); }
void BM_RollingLsma(benchmark::State& state) { closesPass(state, RollingLsma(25)); }
void BM_RollingTEMA(benchmark::State& state) { closesPass(state, RollingTEMA(9)); }
void BM_RollingALMA(benchmark::State& state) { closesPass(state, RollingALMA(9)); }
void BM_RollingZema(benchmark::State& state) { closesPass(state, RollingZema()); }
void BM_RollingZlsma(benchmark::State& state) { closesPass(state, RollingZlsma()); }
void BM_RollingMcGinley(benchmark::State& state) { closesPass(state, RollingMcGinley(LengthConfig{14})); }
void BM_RollingTrama(benchmark::State& state) { pricesPass(state, RollingTrama(99)); }
void BM_RollingVolumeWeightedTrend(benchmark::State& state) { feedPass(state, RollingVolumeWeightedTrend(34, 1.5)); }
void BM_RollingParabolicSar(benchmark::State& state) { pricesPass(state, RollingParabolicSar()); }
void BM_RollingIchimoku(benchmark::State& state) {
  // Takes high and low without the close, which none of the three helpers above passes, so it
  // brings its own step.
  calculatorPass(state, RollingIchimoku(), [](RollingIchimoku& c, std::size_t i) {
    const Candle& k = series()[i];
    c.add(HighLowInput{k.high(), true, k.low()});
    benchmark::DoNotOptimize(c);
  });
}
void BM_RollingUtBotAlerts(benchmark::State& state) { feedPass(state, RollingUtBotAlerts(10, 1.0)); }
void BM_HullSuiteAverage(benchmark::State& state) {
  calculatorPass(state, SmoothingSwitcher(55, SmoothType::hma), [](SmoothingSwitcher& c, std::size_t i) {
    // addValue returns a value, so that value is what is kept in use, where the helpers above keep
    // the calculator.
    benchmark::DoNotOptimize(c.addValue(true, series()[i].close()));
  });
}
void BM_RollingDonchianTrendRibbon(benchmark::State& state) { pricesPass(state, RollingDonchianTrendRibbon(20)); }
void BM_RollingDonchianTrendRibbon100(benchmark::State& state) {
  // The same calculator as above with five times the length: a cost that grows with the window
  // shows as a gap between the two times.
  pricesPass(state, RollingDonchianTrendRibbon(100));
}
void BM_RollingHalfTrend(benchmark::State& state) { feedPass(state, RollingHalfTrend(2, 2)); }
void BM_RollingRangeFilter(benchmark::State& state) { closesPass(state, RollingRangeFilter(100, 3.0)); }
void BM_RollingPM(benchmark::State& state) { feedPass(state, RollingPM()); }
void BM_RollingSslHybrid(benchmark::State& state) { feedPass(state, RollingSslHybrid(SslHybridConfig{})); }
void BM_RollingAlphaTrend(benchmark::State& state) {
  feedPass(state, RollingAlphaTrend(AlphaTrendConfig{14, 1.0, false}));
}
void BM_RollingAuraV14(benchmark::State& state) {
  feedPass(state, RollingAuraV14(AuraConfig{1.0, 14, 5.0, 1, 1.0, 20}));
}
// The unit changes how a time is printed, not what is measured. The history passes above print
// milliseconds and the live ticks the library's default of nanoseconds, so convert before
// comparing: 2 ms is 2,000 microseconds.
BENCHMARK(BM_RollingWMA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingLsma)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingTEMA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingALMA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingZema)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingZlsma)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingMcGinley)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingTrama)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingVolumeWeightedTrend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingParabolicSar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingIchimoku)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingUtBotAlerts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HullSuiteAverage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingDonchianTrendRibbon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingDonchianTrendRibbon100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingHalfTrend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingRangeFilter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingPM)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingSslHybrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingAlphaTrend)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RollingAuraV14)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zedevid::bench
