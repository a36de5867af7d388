// The trend kinds: a full history pass over 50,000 candles per kind, and one live tick of the
// newest candle through all of them together.

#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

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

void BM_TrendKindHistory(benchmark::State& state) {
  const IndicatorName name = trendKinds()[static_cast<std::size_t>(state.range(0))];
  historyPass(state, name);
  state.SetLabel(std::string(enumName(name)) + ", per candle");
}
BENCHMARK(BM_TrendKindHistory)->DenseRange(0, static_cast<int>(trendKinds().size()) - 1)->Unit(benchmark::kMillisecond);

void BM_TrendKindsLiveTick(benchmark::State& state) { liveTick(state, trendKinds()); }
BENCHMARK(BM_TrendKindsLiveTick);

}  // namespace
}  // namespace zedevid::bench
