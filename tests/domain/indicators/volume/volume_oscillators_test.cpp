// The volume oscillator and the percentage volume oscillator: against TTR's MACD of volume in
// percent, the histogram colours by sign and direction, averages of zero, and a live candle right
// after the warm-up; the oscillator's lines against the smoothing switcher, bit for bit, through
// live ticks, gaps and changes of kind and length. The shared checks run from the factory's list
// (indicator_factory_test.cpp).

#include "domain/indicators/volume/volume_oscillators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <utility>

#include "../kind_test_support.h"
#include "domain/indicators/rolling/smoothing_switcher.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> volumeOscillatorsComputed(IndicatorName kind, const std::vector<InputIndicator>& inputs,
                                    const CandlesFeed& feed) {
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

std::vector<Candle> withVolumes(const std::vector<double>& volumes) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < volumes.size(); ++i)
    out.push_back(minuteCandle(static_cast<int>(i), 10, 11, 9, 10, volumes[i]));
  return out;
}

TEST(VolumeOscillators, AgreeWithTtr) {
  auto feed = feedOf(dailyComposite());
  auto vo = volumeOscillatorsComputed(IndicatorName::volumeOscillator, {}, *feed);
  const Series values = curveValues(*vo, "Volume Oscillator");
  EXPECT_EQ(firstValue(values), 9u);
  EXPECT_TRUE(agreesFrom(loadTtrColumns("volume/volume_oscillator_5_10")["vo"], values, 9, 1e-9, 1e-9));

  auto pvo = volumeOscillatorsComputed(IndicatorName::percentageVolumeOscillator, {}, *feed);
  auto ttr = loadTtrColumns("volume/pvo_12_26_9");
  for (const auto& [curve, column, first] : {std::tuple{"PVO", "pvo", 25u}, std::tuple{"Signal line", "signal", 33u},
                                             std::tuple{"Histogram", "histogram", 33u}}) {
    const Series s = curveValues(*pvo, curve);
    EXPECT_EQ(firstValue(s), first) << curve;
    EXPECT_TRUE(agreesFrom(ttr[column], s, first, 1e-9, 1e-9)) << curve;
  }
  // Colours by sign and direction against the previous candle's histogram (0 before the first).
  const Series h = ttr["histogram"];
  std::size_t kinds[4] = {0, 0, 0, 0};
  for (std::size_t i = 33; i < h.size(); ++i) {
    const double previous = h[i - 1].value_or(0.0);
    std::uint32_t expected;
    if (*h[i] >= 0) {
      expected = *h[i] > previous ? 0xFF26A69A : 0xFFB2DFDB;
    } else {
      expected = *h[i] > previous ? 0xFFFFCDD2 : 0xFFFF5252;
    }
    // Histograms within rounding of each other may order either way.
    if (std::abs(*h[i] - previous) < 1e-9 || std::abs(*h[i]) < 1e-9) continue;
    const auto index = static_cast<std::int64_t>(h.size() - 1 - i);
    ASSERT_EQ(pvo->getPlotByName<PlotLine>("Histogram", index)->color, SharedColor(expected)) << i;
    ++kinds[(*h[i] >= 0 ? 0 : 2) + (*h[i] > previous ? 0 : 1)];
  }
  for (std::size_t k : kinds) EXPECT_GT(k, 100u) << "every colour occurs";
}

TEST(VolumeOscillators, AveragesOfZero) {
  // A long average of exactly 0 gives 0, not an empty value.
  auto zeros = feedOf(withVolumes(std::vector<double>(12, 0.0)));
  auto vo = volumeOscillatorsComputed(IndicatorName::volumeOscillator, {}, *zeros);
  EXPECT_EQ(vo->getValue(2, "Volume Oscillator"), std::optional<double>(0.0));
  EXPECT_FALSE(vo->getValue(3, "Volume Oscillator"));

  // A slow average of 0 leaves the PVO empty and does not feed the signal: the signal seeds from
  // the first PVO values that exist.
  std::vector<double> volumes(30, 0.0);
  for (int i = 0; i < 20; ++i) volumes.push_back(100 + 10 * (i % 3));
  auto feed = feedOf(withVolumes(volumes));
  auto pvo = volumeOscillatorsComputed(IndicatorName::percentageVolumeOscillator,
                      {saved("fastLength", std::int64_t{2}), saved("slowLength", std::int64_t{4}),
                       saved("signalLength", std::int64_t{3})},
                      *feed);
  const Series p = curveValues(*pvo, "PVO");
  const Series s = curveValues(*pvo, "Signal line");
  EXPECT_EQ(firstValue(p), 30u);  // the slow average of 4 holds a volume from candle 31 on
  EXPECT_EQ(firstValue(s), 32u);
  EXPECT_NEAR(*s[32], (*p[30] + *p[31] + *p[32]) / 3, 1e-12);
}

TEST(VolumeOscillators, ALiveCandleRightAfterTheWarmUpHasItsValue) {
  const std::vector<Candle>& all = dailyComposite();
  CandlesFeed feed(64);
  feed.addAll(std::span(all).first(9));
  auto live = engineBuild(IndicatorName::volumeOscillator);
  live->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& change) { live->replaceOrUpdateLastCandle(feed, change); });
  Candle tenth = all[9];
  feed.onNewCandle(Candle(tenth.openTime(), tenth.closeTime(), tenth.open(), tenth.high(), tenth.low(), tenth.close(),
                          tenth.volume() / 2),
                   Resolution::DAY);
  feed.onNewCandle(tenth, Resolution::DAY);
  auto once =
      volumeOscillatorsComputed(IndicatorName::volumeOscillator, {}, *feedOf(std::vector<Candle>(all.begin(), all.begin() + 10)));
  ASSERT_TRUE(once->getValue(0, "Volume Oscillator"));
  EXPECT_EQ(live->getValue(0, "Volume Oscillator"), once->getValue(0, "Volume Oscillator"));
}

TEST(VolumeOscillators, PvoTypeSwitchesRebuildOnlyTheirAverages) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 80));
  auto pvo = PercentageVolumeOscillatorIndicator::make(1);
  pvo->initCurvesData(*feed);
  const auto& calc = pvo->calculator();
  ASSERT_TRUE(calc.currentValue().signal);
  pvo->findInput("sigType")->updateValue(SmoothType::sma);
  EXPECT_TRUE(calc.currentValue().pvo);
  EXPECT_FALSE(calc.currentValue().signal);
  pvo->findInput("oscType")->updateValue(SmoothType::sma);
  EXPECT_FALSE(calc.currentValue().pvo);
  // No colour input overrides the histogram's own colours.
  EXPECT_EQ(pvo->findInput("histogramColor"), nullptr);
}

// Every add of a seeded live script (ticks that replace the bar, gaps, spikes) through a line and
// a switcher of the same kind, the two reconfigured alike every 90 bars, sometimes right after a
// bar's first tick: between recursive kinds, which the line runs itself, and the others, which it
// hands to a switcher built from its history, at lengths from 1; and cleared once on the way.
TEST(VolumeOscillators, SmoothingLineGivesTheSwitchersValuesBitForBit) {
  using T = SmoothType;
  const std::vector<std::pair<int, SmoothType>> steps{
      {12, T::sma}, {5, T::sma},  {5, T::rma}, {9, T::wma},  {9, T::ema},  {3, T::tema}, {3, T::tema},
      {26, T::smma}, {1, T::ema}, {7, T::hma}, {7, T::rma},  {26, T::ema}, {4, T::alma}, {4, T::smma}};
  const std::vector<std::pair<int, SmoothType>> starts{{12, T::ema}, {1, T::rma}, {4, T::sma}};
  LiveScriptShape shape;
  shape.spikeShare = 0.01;
  for (std::size_t s = 0; s < starts.size(); ++s) {
    const auto [length, kind] = starts[s];
    SmoothingLine line(length, kind);
    SmoothingSwitcher switcher(length, kind);
    const std::vector<ScriptBar> script = liveScript(40 + s, steps.size() * 90 + 200, shape);
    std::size_t step = 0;
    std::size_t withValue = 0;
    for (std::size_t b = 0; b < script.size(); ++b) {
      for (std::size_t t = 0; t < script[b].ticks.size(); ++t) {
        const double v = script[b].ticks[t];
        const RollingReading<double> got = line.add(t == 0, v);
        const std::optional<double> expected = switcher.addValue(t == 0, v);
        ASSERT_EQ(got.present, expected.has_value()) << s << " bar " << b << " tick " << t;
        if (expected) {
          ASSERT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(*expected))
              << s << " bar " << b << " tick " << t;
          ++withValue;
        }
        // Reconfigured with the bar's first tick held, or between bars.
        const bool due = b % 90 == 89 && (t == 0 || b % 180 == 89) && step < steps.size();
        if (due && (t == 0 || t + 1 == script[b].ticks.size())) {
          line.reconfigure(steps[step].first, steps[step].second);
          switcher.reconfigure(steps[step].first, steps[step].second);
          ++step;
        }
      }
      if (b == 700) {
        line.clear();
        switcher.clear();
      }
    }
    EXPECT_EQ(step, steps.size()) << s;
    EXPECT_GT(withValue, script.size()) << s;
  }
}

}  // namespace
}  // namespace zedevid::testing
