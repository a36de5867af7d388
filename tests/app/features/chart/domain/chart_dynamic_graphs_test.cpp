// Drawing indicators' segments and boxes as the chart's graphs: ends ordered left to right with
// their own prices, timed ends on the nearest bar, boxes between their smaller and larger bar.

#include "app/features/chart/domain/chart_dynamic_graphs.h"

#include <gtest/gtest.h>

namespace zedevid::chart {
namespace {

PlotSegment segment(std::int64_t start, double startPrice, std::int64_t end, double endPrice) {
  PlotSegment s;
  s.startIndex = start;
  s.startPrice = startPrice;
  s.endIndex = end;
  s.endPrice = endPrice;
  return s;
}

TEST(ChartDynamicGraphs, SegmentsRunLeftToRightAndTimedEndsLandOnTheNearestBar) {
  const std::vector<std::int64_t> times = {0, 60'000, 120'000, 180'000, 240'000};
  std::vector<PlotSegment> segments = {segment(1, 10.0, 3, 12.0), segment(4, 20.0, 2, 18.0), segment(0, 5, 0, 5)};
  PlotSegment timed = segment(0, 7.0, 0, 9.0);
  timed.startTime = DateTime::fromMillisecondsSinceEpoch(170'000, true);  // nearest: bar 3
  timed.endTime = DateTime::fromMillisecondsSinceEpoch(30'000, true);     // a tie between 0 and 1: the older
  timed.color = SharedColor(0xFF00FF00);
  timed.width = 2;
  segments.push_back(timed);
  const auto out = segmentsOf(segments, times, 60'000);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ((std::vector<double>{out[0].point1, out[0].value1, out[0].point2, out[0].value2}),
            (std::vector<double>{1, 10, 3, 12}));
  EXPECT_EQ((std::vector<double>{out[1].point1, out[1].value1, out[1].point2, out[1].value2}),
            (std::vector<double>{2, 18, 4, 20}))
      << "stored end before its start: swapped, each end with its price";
  EXPECT_EQ(out[2].point1, out[2].point2);
  EXPECT_EQ((std::vector<double>{out[3].point1, out[3].value1, out[3].point2, out[3].value2}),
            (std::vector<double>{0, 9, 3, 7}));
  EXPECT_EQ(out[3].stroke.argb, 0xFF00FF00u);
  EXPECT_EQ(out[3].stroke.width, 2);
}

TEST(ChartDynamicGraphs, BoxesSpanTheirSmallerToLargerBarWithTheirColours) {
  PlotBox a;
  a.startIndex = 9;
  a.endIndex = 4;
  a.top = 110;
  a.bottom = 100;
  a.bgColor = SharedColor(0x4000FF00);
  PlotBox b;
  b.startIndex = 1;
  b.endIndex = 2;
  b.top = 50;
  b.bottom = 60;
  const auto out = boxesOf({a, b});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].point1, 4);
  EXPECT_EQ(out[0].point2, 9);
  EXPECT_EQ(out[0].value1, 110);
  EXPECT_EQ(out[0].value2, 100);
  EXPECT_EQ(out[0].fill, 0x4000FF00u);
  EXPECT_EQ(out[1].fill, 0u) << "no background: none painted";
  EXPECT_EQ(out[1].border.argb >> 24, 0u);
}

}  // namespace
}  // namespace zedevid::chart
