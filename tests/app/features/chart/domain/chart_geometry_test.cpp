// The chart's pure geometry: positions and values to pixels and back, how far the range may zoom,
// bars merged per pixel column, round ticks, the bar nearest a time and the pointer's hit rule.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/features/chart/domain/chart_geometry.h"

namespace zedevid::chart {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ChartGeometry, PointsAndValuesRoundTripThroughPixels) {
  const PointRange range{120.5, 220.5};
  const ValueRange values{95.25, 101.75};
  for (const double point : {120.5, 133.0, 170.25, 220.5, 250.0, -3.0}) {
    const double x = pointToX(point, range, 40, 800);
    EXPECT_NEAR(xToPoint(x, range, 40, 800), point, 1e-9) << point;
  }
  // 100 bars over 800 pixels: 8 pixels per bar, the range's start at the left edge.
  EXPECT_DOUBLE_EQ(pointToX(120.5, range, 40, 800), 40);
  EXPECT_DOUBLE_EQ(pointToX(121.5, range, 40, 800), 48);
  EXPECT_DOUBLE_EQ(barWidth(range, 800), 8);
  for (const double value : {95.25, 98.0, 101.75, 110.0}) {
    const double y = valueToY(value, values, 10, 300);
    EXPECT_NEAR(yToValue(y, values, 10, 300), value, 1e-9) << value;
  }
  EXPECT_DOUBLE_EQ(valueToY(101.75, values, 10, 300), 10);   // max at the top
  EXPECT_DOUBLE_EQ(valueToY(95.25, values, 10, 300), 310);   // min at the bottom
  EXPECT_DOUBLE_EQ(valueToY(5, ValueRange{5, 5}, 10, 300), 160);  // a flat range sits in the middle
}

TEST(ChartGeometry, ZoomStopsAtThreeHundredPixelsPerBarAndTheLargestEndPoint) {
  // 900 pixels: no range narrower than 3 bars; asking for 1 bar keeps the centre.
  EXPECT_EQ(clampRange({10, 11}, 900, 300, kInf), (PointRange{9, 12}));
  EXPECT_DOUBLE_EQ(barWidth(clampRange({10, 10.2}, 900, 300, kInf), 900), 300);
  // A range that ends past the largest end point is shifted back, keeping its width.
  EXPECT_EQ(clampRange({950, 1050}, 900, 300, 1004), (PointRange{904, 1004}));
  // Zooming around the pointer keeps the bar under it in place.
  const PointRange zoomed = zoomAround({100, 200}, 175, 0.5);
  EXPECT_EQ(zoomed, (PointRange{137.5, 187.5}));
  EXPECT_NEAR(pointToX(175, zoomed, 0, 1000), pointToX(175, {100, 200}, 0, 1000), 1e-9);
  // Dragging right by a tenth of the width shows bars a tenth further back.
  EXPECT_EQ(panByPixels({100, 200}, 100, 1000), (PointRange{90, 190}));
}

TEST(ChartGeometry, BarsSharingAPixelColumnMergeIntoOneBucket) {
  // Ten rows over five pixels: two per column; row 3 has a NaN price and is skipped.
  struct Bar {
    double o, h, l, c;
  };
  const double nan = std::nan("");
  const std::vector<Bar> bars = {{10, 12, 9, 11},  {11, 15, 10, 14}, {14, 14, 8, 9},   {nan, nan, nan, nan},
                                 {9, 10, 7, 8},    {8, 9, 6, 7},     {7, 30, 7, 29},   {29, 29, 1, 2},
                                 {2, 3, 1, 3},     {3, 4, 2, 4}};
  const auto buckets = aggregateBars(0, 9, {-0.5, 9.5}, 0, 5, [&](std::int64_t r, double& o, double& h, double& l, double& c) {
    const Bar& b = bars[static_cast<std::size_t>(r)];
    o = b.o, h = b.h, l = b.l, c = b.c;
  });
  ASSERT_EQ(buckets.size(), 5u);
  const BarBucket first = buckets[0];
  EXPECT_EQ(first.firstRow, 0);
  EXPECT_EQ(first.lastRow, 1);
  EXPECT_DOUBLE_EQ(first.open, 10);   // first open
  EXPECT_DOUBLE_EQ(first.high, 15);   // highest high
  EXPECT_DOUBLE_EQ(first.low, 9);     // lowest low
  EXPECT_DOUBLE_EQ(first.close, 14);  // last close
  EXPECT_EQ(buckets[1].firstRow, 2);  // row 3 is NaN: the column holds row 2 alone
  EXPECT_EQ(buckets[1].lastRow, 2);
  EXPECT_DOUBLE_EQ(buckets[3].high, 30);
  EXPECT_DOUBLE_EQ(buckets[3].low, 1);
  EXPECT_DOUBLE_EQ(buckets[3].close, 2);
}

TEST(ChartGeometry, NiceTicksAreRoundSteps) {
  struct Case {
    double min, max;
    int count;
    double step;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {0, 100, 5, 20, {0, 20, 40, 60, 80, 100}},
      {21.43, 78.57, 6, 10, {30, 40, 50, 60, 70}},
      {0.00012, 0.00047, 4, 0.0001, {0.0002, 0.0003, 0.0004}},
      {-3.2, 3.2, 3, 5, {0}},
      {41230, 41870, 4, 200, {41400, 41600, 41800}},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(niceStep(c.max - c.min, c.count), c.step, c.step * 1e-9) << c.min << " " << c.max;
    const auto ticks = niceTicks(c.min, c.max, c.count);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.min;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], c.step * 1e-9);
  }
  EXPECT_TRUE(niceTicks(5, 5, 4).empty());
}

TEST(ChartGeometry, TheNearestBarToATimeTakesTheOlderOnATieAndExtrapolatesOutside) {
  // Minute bars with a missing minute between rows 2 and 3.
  const std::vector<std::int64_t> t = {0, 60'000, 120'000, 240'000, 300'000};
  struct Case {
    std::int64_t time;
    double point;
  };
  const Case cases[] = {
      {60'000, 1},       // exact
      {80'000, 1},       // nearer row 1
      {100'000, 2},      // nearer row 2
      {90'000, 1},       // tie between rows 1 and 2: the older
      {180'000, 2},      // tie across the missing minute: the older
      {181'000, 3},
      {420'000, 5.6},    // 120 s after the newest at the average spacing of 75 s: 4 + 1.6
      {-150'000, -2},    // before the oldest, by the same spacing
  };
  for (const Case& c : cases) EXPECT_NEAR(pointForTime(t, c.time, 60'000), c.point, 1e-12) << c.time;
  // One bar: the bar length is the spacing.
  const std::vector<std::int64_t> one = {600'000};
  EXPECT_DOUBLE_EQ(pointForTime(one, 720'000, 60'000), 2);
}

TEST(ChartGeometry, ThePointerHitsALineWithinSixPixels) {
  // A horizontal segment from (100, 200) to (300, 200).
  EXPECT_TRUE(hitsSegment(200, 206, 100, 200, 300, 200));
  EXPECT_FALSE(hitsSegment(200, 206.5, 100, 200, 300, 200));
  // Past an end the distance is to the end point: (306, 200) hits, (304, 205) is 6.4 px away.
  EXPECT_TRUE(hitsSegment(306, 200, 100, 200, 300, 200));
  EXPECT_FALSE(hitsSegment(304, 205, 100, 200, 300, 200));
  // A diagonal: the perpendicular distance counts, not the vertical one.
  EXPECT_NEAR(distanceToSegment(0, 10, 0, 0, 10, 10), std::sqrt(50.0), 1e-12);
  // A degenerate segment is a point.
  EXPECT_DOUBLE_EQ(distanceToSegment(3, 4, 0, 0, 0, 0), 5);
}

}  // namespace
}  // namespace zedevid::chart
