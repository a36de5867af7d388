// Breakouts over a hand-made band of pivot highs, the band's threshold and test count, the live
// rollback, and the boxes over a full feed that drops its oldest candle.

#include "domain/indicators/structure/breakout_finder_indicator.h"

#include <gtest/gtest.h>

#include "../kind_test_support.h"

namespace zedevid::testing {
namespace {

// Pivot highs (two candles each side) 9.99 at 2, 10.02 at 6 and 10.01 at 10; every low is the high
// less 1. Candle 14 is asked about.
std::vector<Candle> band(double o, double h, double l, double c) {
  const double highs[] = {9, 9.5, 9.99, 9.5, 9, 9.5, 10.02, 9.5, 9, 9.5, 10.01, 9.5, 9, 9.3};
  std::vector<Candle> out;
  for (int i = 0; i < 14; ++i) out.push_back(minuteCandle(i, highs[i] - 0.5, highs[i], highs[i] - 1, highs[i] - 0.4));
  out.push_back(minuteCandle(14, o, h, l, c));
  return out;
}

TEST(BreakoutFinder, BreaksOutOfABandOfPivotHighs) {
  struct Case {
    const char* label;
    double threshold, o, h, l, c;
    std::int64_t mintest;
    bool breakout;
    double top, bottom;
    std::int64_t start;
  } cases[] = {
      // Width over candles 1-14: (10.6 - 8) x 3 % = 0.078; all three pivots lie in [9.942, 10.02].
      {"three pivots in the band", 3.0, 9.4, 10.6, 9.3, 10.5, 2, true, 10.02, 10.02 - 0.078, 2},
      // 1 %: 0.026 wide, the pivot at 9.99 drops out and the band starts at 6.
      {"a narrower band counts fewer pivots", 1.0, 9.4, 10.6, 9.3, 10.5, 2, true, 10.02, 10.02 - 0.026, 6},
      {"more tests than pivots below the close", 3.0, 9.4, 10.6, 9.3, 10.5, 3, false, 0, 0, 0},
      {"a falling candle is no breakout", 3.0, 10.55, 10.6, 9.3, 10.5, 2, false, 0, 0, 0},
      {"a close under a pivot stops the walk at once", 3.0, 9.4, 10.6, 9.3, 10.005, 2, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto feed = feedOf(band(c.o, c.h, c.l, c.c));
    auto k = BreakoutFinderIndicator::make(1, {saved("Period", std::int64_t{2}), saved("Threshold Rate %", c.threshold),
                                               saved("Minimum Number of Tests", c.mintest)});
    k->initCurvesData(*feed);
    EXPECT_EQ(k->hasPlot("Breakout Signal", 0), c.breakout) << c.label;
    EXPECT_FALSE(k->hasPlot("Breakdown Signal", 0)) << c.label;
    const auto boxes = k->customBoxes();
    ASSERT_EQ(boxes.size(), c.breakout ? 1u : 0u) << c.label;
    if (!c.breakout) continue;
    EXPECT_EQ(boxes[0].kind, 1);
    EXPECT_DOUBLE_EQ(boxes[0].top, c.top) << c.label;
    EXPECT_NEAR(boxes[0].bottom, c.bottom, 1e-12) << c.label;
    EXPECT_EQ(boxes[0].startIndex, c.start) << c.label;
    EXPECT_EQ(boxes[0].endIndex, 14) << c.label;
    EXPECT_EQ(boxes[0].borderColor, SharedColor(0xFF2196F3));
    EXPECT_EQ(boxes[0].bgColor, SharedColor(0x262196F3));
    EXPECT_EQ(*k->getValue(0, "Breakout Signal"), c.l);
  }
}

TEST(BreakoutFinder, ALiveUpdateThatUndoesTheBreakoutRemovesItsBoxAndSignal) {
  auto feed = feedOf(band(9.4, 10.6, 9.3, 10.5));
  auto k = BreakoutFinderIndicator::make(1, {saved("Period", std::int64_t{2})});
  k->initCurvesData(*feed);
  ASSERT_EQ(k->customBoxes().size(), 1u);
  feed->onNewCandle(minuteCandle(14, 9.4, 9.8, 9.3, 9.6), Resolution::MINUTE);
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::onlyLastReplaced);
  EXPECT_TRUE(k->customBoxes().empty());
  EXPECT_FALSE(k->hasPlot("Breakout Signal", 0));
  feed->onNewCandle(minuteCandle(14, 9.4, 10.6, 9.3, 10.5), Resolution::MINUTE);
  k->replaceOrUpdateLastCandle(*feed, FeedChangeType::onlyLastReplaced);
  EXPECT_EQ(k->customBoxes().size(), 1u);
  // Old colour titles are applied to the new ones; the percentage is kept as a fraction.
  EXPECT_EQ(k->translateInputTitle("Breakout Up Color"), "Breakout Signal Color");
  EXPECT_EQ(k->settings().cwidthu, 0.03);
}

TEST(BreakoutFinder, FullFeedDrawsWhatAWholePassDraws) {
  const std::vector<Candle> series(dailyComposite().begin(), dailyComposite().begin() + 900);
  constexpr std::size_t kCapacity = 350;
  auto whole = engineBuild(IndicatorName::breakoutFinder);
  auto wholeFeed = feedOf(series);
  whole->initCurvesData(*wholeFeed);

  CandlesFeed feed(kCapacity);
  feed.addAll(std::span(series).first(kCapacity));
  auto live = engineBuild(IndicatorName::breakoutFinder);
  live->initCurvesData(feed);
  for (std::size_t bar = kCapacity; bar < series.size(); ++bar) {
    feed.onNewCandle(series[bar], Resolution::DAY);
    live->replaceOrUpdateLastCandle(feed, FeedChangeType::appendedOne);
  }
  const auto dropped = static_cast<std::int64_t>(series.size() - kCapacity);
  const auto expected = whole->customBoxes();
  const auto actual = live->customBoxes();
  ASSERT_GT(expected.size(), 3u);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < actual.size(); ++k) {
    EXPECT_EQ(actual[k].copyWith(actual[k].startIndex + dropped, actual[k].endIndex + dropped), expected[k]) << k;
  }
}

}  // namespace
}  // namespace zedevid::testing
