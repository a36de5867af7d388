// The band, channel, volatility and volume kinds: a history pass over 50,000 candles per kind, a
// live tick of the newest candle through all of them together, and each calculator on its own.
// BM_WyckoffUltraTimesMemory reads the process's peak resident memory: run it alone
// (--benchmark_filter=Memory), pinned to one core, to read its own peak.

#include <sys/resource.h>

#include "domain/indicators/volatility/chaikin_volatility_indicator.h"
#include "domain/indicators/volatility/rolling_channels.h"
#include "domain/indicators/volatility/waddah_attar_explosion_indicator.h"
#include "domain/indicators/volume/market_facilitation_index.h"
#include "domain/indicators/volume/rolling_volume_flows.h"
#include "domain/indicators/volume/volume_flow_indicator.h"
#include "domain/indicators/volume/volume_oscillators.h"
#include "domain/indicators/volume/volume_spread_analysis.h"
#include "domain/indicators/volume/wyckoff_volume_indicator.h"
#include "indicator_kinds_bench.h"

namespace zedevid::bench {
namespace {

// A kind's place in this list is its benchmark argument: 0 is bollingerBands, 15 is
// volumeSpreadAnalysis. Reordering the list therefore changes which kind a given argument runs.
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
// The upper end is inclusive and written by hand: sixteen kinds have the indices 0 to 15. It has
// to move with the list, as a kind beyond it is not run and an index past the list's end is
// undefined behaviour for operator[].
BENCHMARK(BM_VolumeKindHistory)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

void BM_VolumeKindsLiveTickTogether(benchmark::State& state) { liveTick(state, kinds()); }
BENCHMARK(BM_VolumeKindsLiveTickTogether);

// The calculators alone over the same candles, one history pass per iteration.
template <typename Step>
void calculatorPass(benchmark::State& state, Step step) {
  // Filled before the loop, so its cost stays out of the timing. The shared series must hold at
  // least kCandles candles, which is a precondition of first().
  CandlesFeed feed;
  feed.addAll(std::span(series()).first(kCandles));
  for (auto _ : state) step(feed);
  // Counts candles and not passes, so the reported rate is candles per second: 10 iterations over
  // 50,000 candles are 500,000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCandles));
  state.SetLabel("per candle");
}

void BM_RollingBollingerBands(benchmark::State& state) {
  RollingBollingerBands calc(20, 2);
  calculatorPass(state, [&](const CandlesFeed& feed) {
    // The lambda holds calc by reference, so it outlives the iteration. Without the reset, the
    // second pass would go on from the end state of the first, with the oldest candle following
    // the newest.
    calc.clear();
    // Position 0 is the newest candle, so the loop counts down from the oldest: 49,999 to 0 for
    // 50,000 candles. The index must be signed: an unsigned one would never fall below 0 to end
    // the loop, while here an empty feed starts at -1 and adds nothing.
    for (auto i = static_cast<std::int64_t>(feed.length()) - 1; i >= 0; --i) {
      calc.add(ValueInput{true, feed[i].close()});
      // Read after each candle, so the cost of asking for the result is in the time and the
      // compiler can't drop the work as unused.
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
  // Wraps the loop that the four benchmarks above write out themselves. calc is this function's
  // own, reused by each iteration and therefore cleared first; add has to feed one candle and keep
  // a result in use.
  calculatorPass(state, [&](const CandlesFeed& feed) {
    calc.clear();
    for (auto i = static_cast<std::int64_t>(feed.length()) - 1; i >= 0; --i) add(calc, feed, i);
  });
}
void BM_RollingOBV(benchmark::State& state) {
  candlePass(state, RollingOBV(14, "None", 2.0), [](RollingOBV& c, const CandlesFeed& f, std::int64_t i) {
    // add() returns its result here, so obv is taken from that; the calculators below are asked by
    // a separate call after add().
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
// The library runs benchmarks in the order they are registered, so these three come before the
// ones further down. Each time is for a full pass: 5 ms over 50,000 candles is 100 ns a candle.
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

// The three classification studies' calculators.
void BM_RollingWyckoffVolume(benchmark::State& state) {
  candlePass(state, RollingWyckoffVolume(20, WyckoffVolumeRatios{}),
             [](RollingWyckoffVolume& c, const CandlesFeed& f, std::int64_t i) {
               c.add(WyckoffVolumeInput{f[i], true});
               benchmark::DoNotOptimize(c.wyckoffVolumeType());
             });
}
void BM_RollingVolumeSpreadAnalysis(benchmark::State& state) {
  candlePass(state, RollingVolumeSpreadAnalysis(20, 20),
             [](RollingVolumeSpreadAnalysis& c, const CandlesFeed& f, std::int64_t i) {
               c.add(FeedIndexInput{f, i, true});
               benchmark::DoNotOptimize(c.currentAtr());
             });
}
void BM_RollingMfi(benchmark::State& state) {
  candlePass(state, RollingMfi(), [](RollingMfi& c, const CandlesFeed& f, std::int64_t i) {
    // Filled by position: high, the flag, low, volume.
    c.add(MfiInput{f[i].high(), true, f[i].low(), f[i].volume()});
    benchmark::DoNotOptimize(c.barColor());
  });
}
BENCHMARK(BM_RollingWyckoffVolume)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingVolumeSpreadAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RollingMfi)->Unit(benchmark::kMillisecond);

long peakResidentKilobytes() {
  // Zeroed first, because the return value of getrusage is not looked at: were the call to fail,
  // the function would give 0 and not leftover bytes.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // This is the highest resident size the process has had, so it doesn't fall when memory is given
  // back. Linux counts it in kilobytes, which the divisions by 1024 below rely on; macOS counts
  // bytes.
  return usage.ru_maxrss;
}

// A million candles with an eightfold volume on one in forty, so that about 25,000 of them are
// ultra-high: the Wyckoff kind's history pass keeps each candle's set of ultra-high open times.
void BM_WyckoffUltraTimesMemory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Candle> candles = randomWalk(count);
  for (std::size_t i = 0; i < candles.size(); ++i) {
    // The multiplier leaves remainder 1 when divided by 40, so with a 64-bit size_t, where the
    // product doesn't wrap, the test passes for i = 0, 40, 80 and so on: 25,000 of a million
    // candles.
    if ((i * 2654435761u) % 40 != 0) continue;
    const Candle& c = candles[i];
    // Builds a whole new candle with just the volume changed. It is complete before the assignment
    // overwrites the element that c refers to, so the fields are read from the old one.
    candles[i] = Candle(c.openTime(), c.closeTime(), c.open(), c.high(), c.low(), c.close(), c.volume() * 8);
  }
  CandlesFeed feed(count);
  feed.addAll(candles);
  candles = {};
  // Taken once the feed is ready, so that the history pass shows as the rise from here to the
  // closing reading. Memory that fits under a peak already reached shows no rise.
  const long before = peakResidentKilobytes();
  std::size_t ultra = 0;
  for (auto _ : state) {
    auto kind = build(IndicatorName::wyckoffVolumeIndicator);
    kind->initCurvesData(feed);
    const auto& wyckoff = dynamic_cast<const WyckoffVolumeIndicator&>(*kind);
    const OpenTimeSet* newest = wyckoff.openTimesOfUltraHighVolumesAt(0);
    // The size is copied out because kind is destroyed at the end of the iteration, and the
    // counter is set after the loop. A null set counts as 0.
    ultra = newest != nullptr ? newest->size() : 0;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
  state.counters["ultraTimes"] = static_cast<double>(ultra);
  state.counters["peakRssBeforeMB"] = static_cast<double>(before) / 1024.0;
  // kind is already gone here, but the peak still includes what it held.
  state.counters["peakRssMB"] = static_cast<double>(peakResidentKilobytes()) / 1024.0;
  state.SetLabel("per candle");
}
// Fixed at one iteration, as the library would otherwise choose the count itself and may call the
// function several times to do so. Each call would build the million candles again, and from the
// second on the first reading would already contain the peak of the call before.
BENCHMARK(BM_WyckoffUltraTimesMemory)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zedevid::bench
