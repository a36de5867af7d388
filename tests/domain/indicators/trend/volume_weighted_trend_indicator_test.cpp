// The Volume Weighted Trend: basis and envelope against TTR's VWMA and Wilder ATR, the direction
// flips and their colours, live updates that cross a band and come back, and zero volumes.

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "domain/indicators/trend/trend_signals.h"
#include "domain/indicators/trend/volume_weighted_trend_indicator.h"

namespace zedevid::testing {
namespace {

std::unique_ptr<Indicator> volumeWeightedTrendIndicatorComputedOn(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  auto indicator = engineBuild(IndicatorName::volumeWeightedTrend, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

PlotLine line(const Indicator& indicator, std::int64_t index, std::string_view title) {
  const PlotList plots = (*indicator.curvesDataByIndex())[index];
  for (const Plot& p : plots) {
    if (p.title().view() == title) return p.get<PlotLine>();
  }
  throw std::runtime_error("no plot");
}

TEST(VolumeWeightedTrendIndicator, BasisAndBandsAgreeWithTtr) {
  auto feed = feedOf(dailyComposite());
  auto vwt = volumeWeightedTrendIndicatorComputedOn(*feed);
  auto reference = loadTtrColumns("trend/vwt_34_1.5");
  const Series basis = curveValues(*vwt, "VWMA Line");
  EXPECT_EQ(firstValue(basis), 33u);
  EXPECT_TRUE(agreesFrom(reference["basis"], basis, 33, 1e-9));
  EXPECT_TRUE(agreesFrom(reference["upper"], curveValues(*vwt, "Upper Band"), 33, 1e-9));
  EXPECT_TRUE(agreesFrom(reference["lower"], curveValues(*vwt, "Lower Band"), 33, 1e-9));
  // The mids halve the distance; the glow lines repeat the basis.
  const Series upperMid = curveValues(*vwt, "Upper Mid");
  const Series outer = curveValues(*vwt, "VWMA Glow Outer");
  for (std::size_t i = 33; i < basis.size(); i += 97) {
    EXPECT_NEAR(*upperMid[i], (*reference["upper"][i] + *basis[i]) / 2, 1e-9 * *basis[i]) << i;
    EXPECT_EQ(outer[i], basis[i]) << i;
  }
}

// Equal volumes and a flat range of 2 around 100: basis = mean of the closes, ATR = 2 (multiplier
// 1.5 gives bands at basis +- 3) once 3 candles are in.
std::vector<Candle> flatRange(const std::vector<double>& closes) {
  std::vector<Candle> out;
  for (std::size_t i = 0; i < closes.size(); ++i) {
    out.push_back(minuteCandle(static_cast<int>(i), 100, 101, 99, closes[i], 5.0));
  }
  return out;
}

TEST(VolumeWeightedTrendIndicator, DirectionFlipsOnlyWhenTheCloseLeavesTheBands) {
  const std::vector<InputIndicator> inputs{saved("vwmaLength", std::int64_t{3})};
  struct Row {
    std::vector<double> closes;
    int direction;  // of the newest candle
  };
  // Range 2 each bar (true range includes gaps to the previous close, so keep closes inside 99..101).
  const std::vector<Row> rows{
      {{100, 100, 100}, 0},          // warm, inside the bands: still none
      {{100, 100, 100, 101}, 0},     // basis 100.33, upper 103.33
      {{100, 100, 100, 100.9}, 0},
  };
  for (const Row& r : rows) {
    auto feed = feedOf(flatRange(r.closes));
    auto vwt = volumeWeightedTrendIndicatorComputedOn(*feed, inputs);
    const PlotLine l = line(*vwt, 0, "VWMA Line");
    EXPECT_EQ(l.color, SharedColor(0xFF9E9E9E));
    EXPECT_TRUE(l.data.isNone());
    EXPECT_EQ(line(*vwt, 0, "Upper Band").color, SharedColor(0x269E9E9E));
  }
  // A wide multiplier of 0: bands on the basis; a close above it is up, exactly on it keeps.
  const std::vector<InputIndicator> tight{saved("vwmaLength", std::int64_t{2}), saved("atrMultiplier", 0.0)};
  {
    auto feed = feedOf(flatRange({100, 100.5}));  // basis 100.25 < 100.5: up
    auto vwt = volumeWeightedTrendIndicatorComputedOn(*feed, tight);
    const PlotLine l = line(*vwt, 0, "VWMA Line");
    EXPECT_EQ(l.color, SharedColor(0xFF4CAF50));
    EXPECT_EQ(line(*vwt, 0, "Upper Band").color, SharedColor(0x264CAF50));
    EXPECT_EQ(line(*vwt, 0, "VWMA Glow Outer").color, SharedColor(0x334CAF50));
    EXPECT_EQ(line(*vwt, 0, "VWMA Glow Inner").color, SharedColor(0x7F4CAF50));
    EXPECT_EQ(line(*vwt, 0, "Upper Mid").color, SharedColor(0x0C4CAF50));
  }
  {
    auto feed = feedOf(flatRange({100, 100.5, 100.5}));  // exactly on the basis: keeps up
    auto vwt = volumeWeightedTrendIndicatorComputedOn(*feed, tight);
    EXPECT_EQ(line(*vwt, 0, "VWMA Line").color, SharedColor(0xFF4CAF50));
  }
  {
    auto feed = feedOf(flatRange({100, 100.5, 99.5}));  // below: down
    auto vwt = volumeWeightedTrendIndicatorComputedOn(*feed, tight);
    EXPECT_EQ(line(*vwt, 0, "VWMA Line").color, SharedColor(0xFFFF0000));
  }
}

TEST(VolumeWeightedTrendIndicator, ALiveCrossThatComesBackLeavesThePreviousDirection) {
  const std::vector<InputIndicator> tight{saved("vwmaLength", std::int64_t{2}), saved("atrMultiplier", 0.0)};
  std::vector<Candle> candles = flatRange({100, 100, 100});
  auto feed = feedOf(candles);
  auto vwt = volumeWeightedTrendIndicatorComputedOn(*feed, tight);
  feed->onInfoChanged().subscribe([&](const FeedChangeType& c) { vwt->replaceOrUpdateLastCandle(*feed, c); });
  const Candle next = minuteCandle(3, 100, 101, 99, 100.8, 5.0);
  feed->onNewCandle(next, Resolution::MINUTE);
  EXPECT_EQ(line(*vwt, 0, "VWMA Line").color, SharedColor(0xFF4CAF50));
  CandleChanges back;
  back.close = 100.0;
  feed->onNewCandle(next.copyWith(back), Resolution::MINUTE);
  EXPECT_EQ(line(*vwt, 0, "VWMA Line").color, SharedColor(0xFF9E9E9E));
  EXPECT_TRUE(line(*vwt, 0, "VWMA Line").data.isNone());
}

TEST(VolumeWeightedTrendIndicator, ZeroVolumesGiveNoLevelsAndEqualVolumesTheSimpleAverage) {
  std::vector<Candle> candles;
  for (int i = 0; i < 6; ++i) candles.push_back(minuteCandle(i, 10, 11, 9, 10 + i % 2, i < 3 ? 0.0 : 7.0));
  auto feed = feedOf(candles);
  auto vwt = volumeWeightedTrendIndicatorComputedOn(*feed, {saved("vwmaLength", std::int64_t{3})});
  const Series basis = curveValues(*vwt, "VWMA Line");
  EXPECT_FALSE(basis[2]);  // three zero volumes
  EXPECT_FALSE(curveValues(*vwt, "Lower Mid")[2]);
  EXPECT_DOUBLE_EQ(*basis[5], (11.0 + 10.0 + 11.0) / 3);
}

TEST(VolumeWeightedTrendIndicator, StoredSettingsAreCheckedAndAnIntegerMultiplierIsATypeError) {
  EXPECT_THROW(VolumeWeightedTrendIndicator::make(1, {saved("atrMultiplier", std::int64_t{2})}), TypeError);
  auto feed = feedOf(flatRange({100, 100, 100, 100}));
  auto vwt = volumeWeightedTrendIndicatorComputedOn(*feed, {saved("vwmaLength", std::int64_t{-5}), saved("atrMultiplier", -1.0)});
  // Taken as length 1 and multiplier 0: a value on every candle, bands on the basis.
  const Series basis = curveValues(*vwt, "VWMA Line");
  EXPECT_EQ(firstValue(basis), 0u);
  EXPECT_EQ(curveValues(*vwt, "Upper Band"), basis);
}

}  // namespace
}  // namespace zedevid::testing
