// The volume oscillator and the percentage volume oscillator: against TTR's MACD of volume in
// percent, the histogram colours by sign and direction, averages of zero, and a live candle right
// after the warm-up. The shared checks run from the factory's list (indicator_factory_test.cpp).

#include "domain/indicators/volume/volume_oscillators.h"

#include <gtest/gtest.h>

#include "../kind_test_support.h"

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

}  // namespace
}  // namespace zedevid::testing
