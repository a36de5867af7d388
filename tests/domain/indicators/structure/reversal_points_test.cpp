// Reversal points against the SuperTrend they follow, the RSI filter's bounds, and a history that
// does not depend on how often it was computed.

#include "domain/indicators/structure/reversal_points_indicator.h"

#include <gtest/gtest.h>

#include "../kind_test_support.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

std::vector<Candle> reversalPointsSeries() { return std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 700); }

std::vector<std::int64_t> pointsOf(const Indicator& k, const char* title) {
  std::vector<std::int64_t> out;
  const auto length = static_cast<std::int64_t>(k.curvesDataByIndex()->length());
  for (std::int64_t i = 0; i < length; ++i) {
    if (k.getValue(i, title)) out.push_back(i);
  }
  return out;
}

TEST(ReversalPoints, PointsFallOnlyOnTheSuperTrendsFlips) {
  auto feed = feedOf(reversalPointsSeries());
  auto points = ReversalPoints::make(1, {saved("RSI filter enable", false)});
  points->initCurvesData(*feed);
  // The SuperTrend kind with the calculator's own settings, as the outside reference of the flips.
  auto st = engineBuild(IndicatorName::superTrend, {saved("multiplier", 2.0), saved("length", std::int64_t{10})});
  st->initCurvesData(*feed);
  const auto buys = pointsOf(*points, "buyReversalPoints");
  const auto sells = pointsOf(*points, "sellReversalPoints");
  ASSERT_FALSE(buys.empty());
  ASSERT_FALSE(sells.empty());
  for (std::int64_t i : buys) EXPECT_TRUE(st->hasPlot("Buy", i)) << i;
  for (std::int64_t i : sells) EXPECT_TRUE(st->hasPlot("Sell", i)) << i;
  // A buy dot sits a tenth of the range under the low.
  const Candle& c = (*feed)[buys[0]];
  EXPECT_DOUBLE_EQ(*points->getValue(buys[0], "buyReversalPoints"), c.low() - (c.high() - c.low()) * 0.1);
  // The filter only removes points.
  auto filtered = ReversalPoints::make(1);
  filtered->initCurvesData(*feed);
  for (std::int64_t i : pointsOf(*filtered, "buyReversalPoints")) {
    EXPECT_TRUE(std::find(buys.begin(), buys.end(), i) != buys.end()) << i;
  }
}

TEST(ReversalPoints, SettingsThatRaiseNoPoint) {
  auto feed = feedOf(reversalPointsSeries());
  const struct {
    const char* label;
    std::vector<InputIndicator> inputs;
  } cases[] = {
      // The history rings hold one value: their oldest is the current extreme.
      {"sensitivity below ten", {saved("New Low Sensitivity", std::int64_t{9}), saved("RSI filter enable", false)}},
      // barsSince < 0 never holds.
      {"lookbacks of zero", {saved("RSI lookback for bottom", std::int64_t{0}), saved("RSI lookback for top", std::int64_t{0})}},
      // No RSI is below 0 or above 100.
      {"levels no RSI reaches", {saved("RSI filter for bottom", std::int64_t{0}), saved("RSI filter for top", std::int64_t{100})}},
  };
  for (const auto& c : cases) {
    auto k = ReversalPoints::make(1, c.inputs);
    k->initCurvesData(*feed);
    EXPECT_TRUE(pointsOf(*k, "buyReversalPoints").empty()) << c.label;
    EXPECT_TRUE(pointsOf(*k, "sellReversalPoints").empty()) << c.label;
    // Both dots are on every candle.
    EXPECT_TRUE(k->hasPlot("buyReversalPoints", 5) && k->hasPlot("sellReversalPoints", 5)) << c.label;
  }
}

// A second history pass on the same calculator (the engine computes on copies that share it) gives
// the first pass's history: the clear before each pass also resets the SuperTrend and the RSI.
TEST(ReversalPoints, ASecondPassGivesTheSameHistory) {
  auto feed = feedOf(reversalPointsSeries());
  auto k = ReversalPoints::make(1, {saved("RSI filter enable", false)});
  k->initCurvesData(*feed);
  const HistorySnapshot first = snapshotHistory(*k);
  ASSERT_FALSE(pointsOf(*k, "sellReversalPoints").empty());
  auto copy = k->copyWith();
  copy->initCurvesData(*feed);
  EXPECT_TRUE(sameHistories(first, snapshotHistory(*copy), 0));
  k->initCurvesData(*feed);
  EXPECT_TRUE(sameHistories(first, snapshotHistory(*k), 0));
}

}  // namespace
}  // namespace zedevid::testing
