// The band, channel, volatility and volume kinds: a history pass over 50,000 candles per kind, a
// live tick of the newest candle through all of them together, and each calculator on its own.

#include "domain/indicators/volatility/chaikin_volatility_indicator.h"
#include "domain/indicators/volatility/rolling_channels.h"
#include "domain/indicators/volatility/waddah_attar_explosion_indicator.h"
#include "domain/indicators/volume/rolling_volume_flows.h"
#include "domain/indicators/volume/volume_flow_indicator.h"
#include "domain/indicators/volume/volume_oscillators.h"
#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

const std::vector<IndicatorName>& kinds() {
  static const std::vector<IndicatorName> names{IndicatorName::bollingerBands,
                                                IndicatorName::keltnerChannels,
                                                IndicatorName::donchianChannels,
                                                IndicatorName::turtleTradeChannels,
                                                IndicatorName::onBalanceVolume,
                                                IndicatorName::chaikinMoneyFlow,
                                                IndicatorName::chaikinOscillator,
                                                IndicatorName::rollingVwap,
                                                IndicatorName::chaikinVolatility,
                                                IndicatorName::volumeOscillator,
                                                IndicatorName::percentageVolumeOscillator,
                                                IndicatorName::volumeFlow, IndicatorName::waddahAttar,
                                                IndicatorName::wyckoffVolumeIndicator,
                                                IndicatorName::marketFacilitationIndex,
                                                IndicatorName::volumeSpreadAnalysis};
  return names;
}

void BM_VolumeKindHistory(benchmark::State& state) {
  historyPass(state, kinds()[static_cast<std::size_t>(state.range(0))]);
  state.SetLabel(std::string(enumName(kinds()[static_cast<std::size_t>(state.range(0))])) + ", per candle");
}
BENCHMARK(BM_VolumeKindHistory)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

void BM_VolumeKindsLiveTickTogether(benchmark::State& state) { liveTick(state, kinds()); }
BENCHMARK(BM_VolumeKindsLiveTickTogether);

// The calculators alone over the same candles, one history pass per iteration.
template <typename Step>
void calculatorPass(benchmark::State& state, Step step) {
  CandlesFeed feed;
  feed.addAll(std::span(series()).first(kCandles));
  for (auto _ : state) step(feed);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCandles));
  state.SetLabel("per candle");
}

void BM_RollingBollingerBands(benchmark::State& state) {
  RollingBollingerBands calc(20, 2);
  calculatorPass(state, [&](const CandlesFeed& feed) {
    calc.clear();
    for (auto i = static_cast<std::int64_t>(feed.length()) - 1; i >= 0; --i) {
      calc.add(ValueInput{true, feed[i].close()});
      benchmark::DoNotOptimize(calc.result().upper);
    }
  });
}
void BM_RollingKeltnerChannels(benchmark::State& state) {
  RollingKeltnerChannels calc(10, "Average True Range", CandleSource::close, 20, true, 2.0);
  calculatorPass(state, [&](const CandlesFeed& feed) {
    calc.clear();
    for (auto i = static_cast<std::int64_t>(feed.length()) - 1; i >= 0; --i) {
      calc.add(FeedIndexInput{feed, i, true});
      benchmark::DoNotOptimize(calc.result().upper);
    }
  });
}
void BM_RollingDonchianChannels(benchmark::State& state) {
  RollingDonchianChannels calc(20);
  calculatorPass(state, [&](const CandlesFeed& feed) {
    calc.clear();
    for (auto i = static_cast<std::int64_t>(feed.length()) - 1; i >= 0; --i) {
      calc.add(HighLowInput{feed[i].high(), true, feed[i].low()});
      benchmark::DoNotOptimize(calc.result().upper);
    }
  });
}
void BM_RollingTurtleTradeChannels(benchmark::State& state) {
  RollingTurtleTradeChannels calc;
  calculatorPass(state, [&](const CandlesFeed& feed) {
    calc.clear();
    for (auto i = static_cast<std::int64_t>(feed.length()) - 1; i >= 0; --i) {
      calc.add(TurtleInput{feed[i], true});
      benchmark::DoNotOptimize(calc.k1());
    }
  });
}
// Feeds the calculator `make()` builds with `add(feed, i)` for every candle, oldest first.
template <typename Calc, typename Add>
void candlePass(benchmark::State& state, Calc calc, Add add) {
  calculatorPass(state, [&](const CandlesFeed& feed) {
    calc.clear();
    for (auto i = static_cast<std::int64_t>(feed.length()) - 1; i >= 0; --i) add(calc, feed, i);
  });
}
void BM_RollingOBV(benchmark::State& state) {
  candlePass(state, RollingOBV(14, "None", 2.0), [](RollingOBV& c, const CandlesFeed& f, std::int64_t i) {
    benchmark::DoNotOptimize(c.add(FeedIndexInput{f, i, true}).obv);
  });
}
void BM_RollingChaikinMoneyFlow(benchmark::State& state) {
  candlePass(state, RollingChaikinMoneyFlow(20), [](RollingChaikinMoneyFlow& c, const CandlesFeed& f, std::int64_t i) {
    c.add(CandleInput{f[i], true});
    benchmark::DoNotOptimize(c.currentValue());
  });
}
void BM_RollingChaikinOscillator(benchmark::State& state) {
  candlePass(state, RollingChaikinOscillator(3, 10),
             [](RollingChaikinOscillator& c, const CandlesFeed& f, std::int64_t i) {
               c.add(CandleInput{f[i], true});
               benchmark::DoNotOptimize(c.currentValue());
             });
}
void BM_RollingVwap(benchmark::State& state) {
  candlePass(state, RollingVwap(60), [](RollingVwap& c, const CandlesFeed& f, std::int64_t i) {
    c.add(FeedIndexInput{f, i, true});
    benchmark::DoNotOptimize(c.currentValue());
  });
}
void BM_RollingChaikinVolatility(benchmark::State& state) {
  candlePass(state, RollingChaikinVolatility(), [](RollingChaikinVolatility& c, const CandlesFeed& f, std::int64_t i) {
    c.add(HighLowInput{f[i].high(), true, f[i].low()});
    benchmark::DoNotOptimize(c.currentValue().volatility);
  });
}
void BM_RollingVolumeOscillator(benchmark::State& state) {
  candlePass(state, RollingVolumeOscillator(5, 10),
             [](RollingVolumeOscillator& c, const CandlesFeed& f, std::int64_t i) {
               c.add(VolumeInput{true, f[i].volume()});
               benchmark::DoNotOptimize(c.currentValue());
             });
}
void BM_RollingPercentageVolumeOscillator(benchmark::State& state) {
  candlePass(state, RollingPercentageVolumeOscillator(),
             [](RollingPercentageVolumeOscillator& c, const CandlesFeed& f, std::int64_t i) {
               c.add(VolumeInput{true, f[i].volume()});
               benchmark::DoNotOptimize(c.currentValue().histogram);
             });
}
void BM_RollingVolumeFlow(benchmark::State& state) {
  candlePass(state, RollingVolumeFlow(), [](RollingVolumeFlow& c, const CandlesFeed& f, std::int64_t i) {
    c.add(FeedIndexInput{f, i, true});
    benchmark::DoNotOptimize(c.volumeFlow());
  });
}
BENCHMARK(BM_RollingVolumeOscillator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingPercentageVolumeOscillator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingVolumeFlow)->Unit(benchmark::kMillisecond);
void BM_RollingWaddahAttar(benchmark::State& state) {
  candlePass(state, RollingWaddahAttar(20, 20, 150, 40, 2.0),
             [](RollingWaddahAttar& c, const CandlesFeed& f, std::int64_t i) {
               c.add(FeedIndexInput{f, i, true});
               benchmark::DoNotOptimize(c.trendUp());
             });
}
BENCHMARK(BM_RollingWaddahAttar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingOBV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingChaikinMoneyFlow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingChaikinOscillator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingVwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingChaikinVolatility)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingBollingerBands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingKeltnerChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingDonchianChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingTurtleTradeChannels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid::bench
