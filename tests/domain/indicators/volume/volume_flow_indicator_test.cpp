// The volume flow indicator against its published formula computed by a plain loop over the
// candles (also after live ticks over candles with gaps), its warm-up (no value before the window holds real contributions), the strict cut-off
// and the lone signal-length change. The shared checks run from the factory's list
// (indicator_factory_test.cpp).

#include <gtest/gtest.h>

#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/volume/volume_flow_indicator.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> volumeFlowIndicatorComputed(const std::vector<InputIndicator>& inputs, const CandlesFeed& feed) {
  auto indicator = engineBuild(IndicatorName::volumeFlow, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

struct Vfi {
  Series flow;
  Series signal;
};

// VFI: typical-price moves beyond coefficient x the population deviation of the last 30 log
// returns x the close count the volume, capped at maxCut x the average volume of the `length`
// candles before; the flow is their sum over `length` candles in units of that average, once every
// candle of the window had an average before it. The signal is an EMA seeded by a simple average.
Vfi vfiByLoop(const std::vector<Candle>& c, int length, double coefficient, double maxCut, int signalLength,
              bool smooth) {
  const std::size_t n = c.size();
  const auto len = static_cast<std::size_t>(length);
  auto typical = [&](std::size_t i) { return (c[i].high() + c[i].low() + c[i].close()) / 3; };
  std::vector<double> returns(n), signedVolume(n), average(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    // A return with a price that is no number (or not positive) on either side counts as 0.
    returns[i] = i == 0 || !(typical(i) > 0 && typical(i - 1) > 0) ? 0.0 : std::log(typical(i)) - std::log(typical(i - 1));
    const std::size_t k = std::min<std::size_t>(30, i + 1);
    double mean = 0, squares = 0;
    for (std::size_t j = i + 1 - k; j <= i; ++j) mean += returns[j];
    mean /= static_cast<double>(k);
    for (std::size_t j = i + 1 - k; j <= i; ++j) squares += (returns[j] - mean) * (returns[j] - mean);
    const double cutoff = coefficient * std::sqrt(squares / static_cast<double>(k)) * c[i].close();
    if (i >= len) {
      for (std::size_t j = i - len; j < i; ++j) average[i] += c[j].volume();
      average[i] /= length;
    }
    const double capped = std::min(c[i].volume(), maxCut * average[i]);
    const double change = i == 0 ? 0.0 : typical(i) - typical(i - 1);
    signedVolume[i] = change > cutoff ? capped : (change < -cutoff ? -capped : 0.0);
  }
  Vfi out{Series(n), Series(n)};
  Series raw(n);
  for (std::size_t i = 2 * len - 1; i < n; ++i) {
    double sum = 0;
    for (std::size_t j = i + 1 - len; j <= i; ++j) sum += signedVolume[j];
    raw[i] = sum / average[i];
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!smooth) {
      out.flow[i] = raw[i];
    } else if (i >= 2 && raw[i - 2]) {
      out.flow[i] = (*raw[i - 2] + *raw[i - 1] + *raw[i]) / 3;
    }
  }
  const std::size_t first = firstValue(out.flow);
  const auto sig = static_cast<std::size_t>(signalLength);
  double e = 0;
  for (std::size_t i = first; i < n; ++i) {
    if (i - first < sig) e += *out.flow[i];
    if (i - first + 1 == sig) e /= signalLength;
    if (i - first >= sig) e += (*out.flow[i] - e) * 2.0 / (signalLength + 1);
    if (i - first + 1 >= sig) out.signal[i] = e;
  }
  return out;
}

TEST(VolumeFlow, AgreesWithALoopOverTheCandlesAndWaitsForRealContributions) {
  const std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 1200);
  auto feed = feedOf(series);
  struct Case {
    const char* name;
    std::vector<InputIndicator> inputs;
    int length;
    double coefficient, maxCut;
    int signalLength;
    bool smooth;
    std::size_t firstFlow, firstSignal;
  };
  const std::vector<Case> cases{
      {"defaults", {}, 130, 0.2, 2.5, 5, false, 259, 263},
      {"smoothed", {saved("smoothVFI", true)}, 130, 0.2, 2.5, 5, true, 261, 265},
      {"short, no cut-off, low cap",
       {saved("length", std::int64_t{20}), saved("coefficient", 0.0), saved("maxVolumeCutOff", 0.5),
        saved("signalLength", std::int64_t{3})},
       20, 0.0, 0.5, 3, false, 39, 41},
  };
  for (const Case& c : cases) {
    auto vfi = volumeFlowIndicatorComputed(c.inputs, *feed);
    const Vfi expected = vfiByLoop(series, c.length, c.coefficient, c.maxCut, c.signalLength, c.smooth);
    const Series flow = curveValues(*vfi, "vfi");
    const Series signal = curveValues(*vfi, "EMA");
    EXPECT_EQ(firstValue(flow), c.firstFlow) << c.name;
    EXPECT_EQ(firstValue(signal), c.firstSignal) << c.name;
    EXPECT_TRUE(agreesFrom(expected.flow, flow, c.firstFlow, 1e-9, 1e-9)) << c.name;
    EXPECT_TRUE(agreesFrom(expected.signal, signal, c.firstSignal, 1e-9, 1e-9)) << c.name;
  }
}

// Live ticks (a first version of each candle, then the final one) over candles with closes that
// are no number end where the loop over the final candles ends, for lengths from 1.
TEST(VolumeFlow, LiveTicksOverCandlesWithGapsEndAsTheLoop) {
  std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 320);
  for (std::size_t i = 5; i < series.size(); i += 17) {
    const Candle& c = series[i];
    series[i] = Candle(c.openTime(), c.closeTime(), c.open(), c.high(), c.low(), std::nan(""), c.volume());
  }
  for (const auto& [length, signalLength] : std::vector<std::pair<int, int>>{{1, 1}, {3, 2}, {20, 5}}) {
    const std::vector<InputIndicator> inputs{saved("length", std::int64_t{length}),
                                             saved("signalLength", std::int64_t{signalLength})};
    CandlesFeed feed(1024);
    // The history keeps room for 100 more candles than its pass saw.
    feed.addAll(std::span(series).first(220));
    auto vfi = engineBuild(IndicatorName::volumeFlow, inputs);
    vfi->initCurvesData(feed);
    feed.onInfoChanged().subscribe([&](const FeedChangeType& change) { vfi->replaceOrUpdateLastCandle(feed, change); });
    for (std::size_t i = 220; i < series.size(); ++i) {
      const Candle& c = series[i];
      feed.onNewCandle(Candle(c.openTime(), c.closeTime(), c.open(), c.high() * 1.01, c.low(), c.high() * 1.01,
                              c.volume() * 0.5),
                       Resolution::MINUTE);
      feed.onNewCandle(c, Resolution::MINUTE);  // the same open time: replaces the first version
    }
    ASSERT_EQ(feed.length(), series.size());
    std::vector<Candle> finals;
    for (auto i = static_cast<std::int64_t>(feed.length()) - 1; i >= 0; --i) finals.push_back(feed[i]);
    const Vfi expected = vfiByLoop(finals, length, 0.2, 2.5, signalLength, false);
    const Series flow = curveValues(*vfi, "vfi");
    const Series signal = curveValues(*vfi, "EMA");
    ASSERT_LT(firstValue(flow), series.size()) << length;
    EXPECT_EQ(firstValue(flow), firstValue(expected.flow)) << length;
    EXPECT_TRUE(agreesFrom(expected.flow, flow, firstValue(expected.flow), 1e-9, 1e-9)) << length;
    EXPECT_TRUE(agreesFrom(expected.signal, signal, firstValue(expected.signal), 1e-9, 1e-9)) << length;
  }
}

// The calculator fed every tick of a seeded live script (candles around each tick, prices that are
// no number for its gaps) ends each bar within 1e-12 of what the loop over the final candles gives,
// measured against the flow's own scale (its window of capped volumes, each at most maxCut
// average volumes), for lengths from 1.
TEST(VolumeFlow, LiveTicksOfASeededScriptGiveTheLoopsFlowAndSignal) {
  for (const int length : {1, 2, 7, 40}) {
    const std::vector<ScriptBar> script = liveScript(static_cast<std::uint64_t>(length) + 400, 700);
    auto candleOf = [](std::size_t bar, std::size_t tick, double v) {
      const double volume = 100.0 + static_cast<double>((bar * 7 + tick * 3) % 11) * 25.0;
      return minuteCandle(static_cast<int>(bar), v, v * 1.003, v * 0.996, v, volume);
    };
    RollingVolumeFlow calc;
    calc.reconfigure(VolumeFlowConfig{0.2, length, 2.5, 3, false});
    CandlesFeed feed(1024);
    std::vector<Candle> finals;
    std::vector<std::optional<double>> flows, signals;
    for (std::size_t b = 0; b < script.size(); ++b) {
      for (std::size_t t = 0; t < script[b].ticks.size(); ++t) {
        feed.onNewCandle(candleOf(b, t, script[b].ticks[t]), Resolution::MINUTE);
        calc.add(FeedIndexInput{feed, 0, t == 0});
      }
      finals.push_back(candleOf(b, script[b].ticks.size() - 1, script[b].final()));
      flows.push_back(calc.volumeFlow());
      signals.push_back(calc.volumeFlowSmooth());
    }
    const Vfi expected = vfiByLoop(finals, length, 0.2, 2.5, 3, false);
    const double scale = 2.5 * length;
    std::size_t withValue = 0;
    for (std::size_t b = 0; b < script.size(); ++b) {
      ASSERT_EQ(flows[b].has_value(), expected.flow[b].has_value()) << length << " bar " << b;
      ASSERT_EQ(signals[b].has_value(), expected.signal[b].has_value()) << length << " bar " << b;
      if (!flows[b]) continue;
      ++withValue;
      ASSERT_TRUE(closeTo(*flows[b], *expected.flow[b], 1e-12, scale)) << length << " bar " << b;
      if (signals[b]) {
        ASSERT_TRUE(closeTo(*signals[b], *expected.signal[b], 1e-12, scale)) << length << " bar " << b;
      }
    }
    EXPECT_GT(withValue, script.size() / 2) << length;
  }
}

TEST(VolumeFlow, AMoveExactlyAtTheCutOffAddsNothingAndACapHolds) {
  // Coefficient 0: the cut-off is 0, so an unchanged typical price adds 0, a rise the capped volume.
  std::vector<Candle> candles;
  for (int i = 0; i < 6; ++i) candles.push_back(minuteCandle(i, 10, 11, 9, 10, 100));
  candles.push_back(minuteCandle(6, 10, 11, 9, 10, 100));      // unchanged: 0
  candles.push_back(minuteCandle(7, 10, 12, 10, 11, 1000));    // rise, volume capped at 2 x 100
  candles.push_back(minuteCandle(8, 11, 12, 10, 11, 100));     // unchanged: 0
  auto feed = feedOf(candles);
  auto vfi = volumeFlowIndicatorComputed({saved("length", std::int64_t{3}), saved("coefficient", 0.0),
                       saved("maxVolumeCutOff", 2.0)},
                      *feed);
  // Window of the newest 3 candles: 0, +200, 0 over the average of the 3 before the newest
  // (100, 1000, 100) / 3 = 400.
  EXPECT_NEAR(*vfi->getValue(0, "vfi"), 200.0 / 400.0, 1e-12);
  EXPECT_NEAR(*vfi->getValue(1, "vfi"), 200.0 / 100.0, 1e-12);
}

TEST(VolumeFlow, ALoneSignalLengthChangeEmptiesOnlyTheSignal) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 400));
  auto vfi = VolumeFlowIndicator::make(1);
  vfi->initCurvesData(*feed);
  const RollingVolumeFlow& calc = vfi->calculator();
  ASSERT_TRUE(calc.volumeFlowSmooth());
  const auto flow = calc.volumeFlow();
  vfi->findInput("signalLength")->updateValue(std::int64_t{7});
  EXPECT_EQ(calc.volumeFlow(), flow);
  EXPECT_FALSE(calc.volumeFlowSmooth());
  vfi->findInput("coefficient")->updateValue(0.3);
  EXPECT_FALSE(calc.volumeFlow());
}

}  // namespace
}  // namespace zedevid::testing
