// Smoothed wick and body shares, worked out by hand over a two-candle simple average.

#include "domain/indicators/structure/candles_ratios_indicator.h"

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "support/indicator_harness.h"

namespace zedevid {
namespace {

// Rows run oldest first, each as open, high, low, close. Indicator reads count back from the
// newest candle, so the last row is index 0 and the first of three rows is index 2.
std::vector<Candle> candlesRatiosIndicatorSeries(const std::vector<std::array<double, 4>>& ohlc) {
  std::vector<Candle> out;
  const DateTime t0 = DateTime::utc(2024, 6, 3);
  for (std::size_t i = 0; i < ohlc.size(); ++i) {
    // One-minute steps make each candle end exactly where the next one starts, leaving no gaps or
    // overlaps in time.
    const DateTime t = t0.add(minutes(static_cast<std::int64_t>(i)));
    out.emplace_back(t, t.add(minutes(1)), ohlc[i][0], ohlc[i][1], ohlc[i][2], ohlc[i][3], 1);
  }
  return out;
}

TEST(CandlesRatios, SharesOfTheSmoothedMeasures) {
  // Upper wicks 1, 3, 0; lower wicks 1, 1, 0; bullish bodies 2, 0, 0; bearish bodies 0, 1, 0.
  auto feed = testing::makeFeed(candlesRatiosIndicatorSeries({{10, 13, 9, 12}, {12, 15, 10, 11}, {11, 11, 11, 11}}));
  auto ratios = CandlesRatiosIndicator::make(1, {testing::saved("period", std::int64_t{2}), testing::saved("smoothType", SmoothType::sma)});
  ratios->initCurvesData(*feed);
  // The oldest candle has no plots yet (one candle, period 2).
  EXPECT_FALSE(ratios->getValue(2, "Upper Wick Ratio").has_value());
  // Candle 1: U = 2, L = 1, B = 1, S = 0.5.
  EXPECT_DOUBLE_EQ(*ratios->getValue(1, "Upper Wick Ratio"), 2.0 / 3.0);
  // The two bodies share their own total, apart from the wicks: S / (B + S) = 0.5 / (1 + 0.5), a
  // third.
  EXPECT_DOUBLE_EQ(*ratios->getValue(1, "Bearish Body Ratio"), 0.5 / 1.5);
  EXPECT_TRUE(ratios->upperWickRatioIsGreaterThanLowerWickRatio(1));
  EXPECT_TRUE(ratios->bullishBodyRatioIsGreaterThanBearishBodyRatio(1));
  EXPECT_FALSE(ratios->bearishBodyRatioIsGreaterThanBullishBodyRatio(1));
  // Candle 0: U = 1.5, L = 0.5, B = 0, S = 0.5.
  EXPECT_DOUBLE_EQ(*ratios->getValue(0, "Lower Wick Ratio"), 0.25);
  // With B = 0 the bearish side holds the whole body share, 0.5 / 0.5 = 1 against 0.
  EXPECT_TRUE(ratios->bearishBodyRatioIsGreaterThanBullishBodyRatio(0));
  EXPECT_FALSE(ratios->lowerWickRatioIsGreaterThanUpperWickRatio(0));
  // During warm-up there are no shares to compare, and the comparison answers false.
  EXPECT_FALSE(ratios->upperWickRatioIsGreaterThanLowerWickRatio(2));
}

TEST(CandlesRatios, CandlesWithoutWicksOrBodiesShareEvenly) {
  auto feed = testing::makeFeed(candlesRatiosIndicatorSeries({{11, 11, 11, 11}, {11, 11, 11, 11}}));
  auto ratios = CandlesRatiosIndicator::make(1, {testing::saved("period", std::int64_t{2})});
  ratios->initCurvesData(*feed);
  // Both wick measures are zero here, so a plain division would be 0 / 0; the expected result is
  // an even split instead.
  EXPECT_DOUBLE_EQ(*ratios->getValue(0, "Upper Wick Ratio"), 0.5);
  EXPECT_DOUBLE_EQ(*ratios->getValue(0, "Bullish Body Ratio"), 0.5);
  // The comparisons are strict, so at 0.5 against 0.5 neither direction holds.
  EXPECT_FALSE(ratios->upperWickRatioIsGreaterThanLowerWickRatio(0));
  EXPECT_FALSE(ratios->lowerWickRatioIsGreaterThanUpperWickRatio(0));
  EXPECT_FALSE(ratios->bullishBodyRatioIsGreaterThanBearishBodyRatio(0));
}

}  // namespace
}  // namespace zedevid
