// Drawing indicators' segments and boxes as the chart's graphs: ends ordered left to right with
// their own prices, timed ends on the nearest bar, boxes between their smaller and larger bar.

#include "app/features/chart/domain/chart_dynamic_graphs.h"

#include <gtest/gtest.h>

#include <functional>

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

// A placer keeps where the ends landed: a tick that rewrites its bar in place re-places only the
// ends that moved, and once bars are dropped (times shift) every timed end is searched again.
TEST(ChartDynamicGraphs, APlacerGivesWhatAFreshPlacingGivesAcrossTicksAndDroppedBars) {
  ChartDataSource data({{"close", "Close", 2}}, 4);
  std::vector<DataRow> rows;
  for (int i = 0; i < 4; ++i) rows.push_back({i * 60'000, {100.0 + i}});
  data.setRows(rows);
  auto at = [](std::int64_t ms) { return DateTime::fromMillisecondsSinceEpoch(ms, true); };
  std::vector<PlotSegment> segments = {segment(0, 1, 2, 2), segment(1, 3, 3, 4)};
  segments[0].startTime = at(60'000);
  segments[0].endTime = at(170'000);
  segments[1].endTime = at(240'000);  // beyond the newest bar: placed by the spacing
  SegmentPlacer placer;
  std::vector<SegmentAt> placed;
  const auto expectFresh = [&](const char* step) {
    placer.place(segments, data, 60'000, placed);
    EXPECT_EQ(placed, segmentsOf(segments, data.pointValues(), 60'000)) << step;
  };
  expectFresh("first placing");
  EXPECT_EQ(placed[0].point1, 1);
  EXPECT_EQ(placed[0].point2, 3);
  EXPECT_EQ(placed[1].point2, 4);

  // A tick: the newest bar rewritten in place; one end moves, a segment is added, a colour changes.
  data.updateRows({{3, DataRow{180'000, {104.0}}}});
  segments[0].endTime = at(110'000);
  segments[1].color = SharedColor(0xFF123456);
  segments.push_back(segment(3, 5, 1, 6));
  expectFresh("a tick that moves an end");
  EXPECT_EQ(placed[0].point2, 2);

  // A new bar drops the oldest: every bar's point shifts, so the same times land one bar lower.
  data.appendRow({240'000, {105.0}});
  expectFresh("after a dropped bar");
  EXPECT_EQ(placed[0].point1, 0);
  EXPECT_EQ(placed[1].point2, 3);

  // Fewer segments than before.
  segments.resize(1);
  expectFresh("a segment removed");
  EXPECT_EQ(placed.size(), 1u);
}

// Segments the caller says are kept are left as the last call wrote them, and the rest placed: what
// comes out is a fresh placing, unless the claim cannot stand (the bar times moved, or the output
// is not the one the last call filled), when every segment is placed again.
TEST(ChartDynamicGraphs, SegmentsSaidKeptAreLeftAndTheRestPlacedAsFresh) {
  ChartDataSource data({{"close", "Close", 2}}, 7);
  std::vector<DataRow> rows;
  for (int i = 0; i < 6; ++i) rows.push_back({i * 60'000, {100.0 + i}});
  data.setRows(rows);
  auto at = [](std::int64_t ms) { return DateTime::fromMillisecondsSinceEpoch(ms, true); };
  std::vector<PlotSegment> segments;
  for (int i = 0; i < 4; ++i) {
    segments.push_back(segment(i, 10.0 + i, i + 1, 20.0 + i));
    segments.back().startTime = at(i * 60'000 + 10'000);
    segments.back().endTime = at((i + 1) * 60'000 + 40'000);
  }
  SegmentPlacer placer;
  std::vector<SegmentAt> placed;
  placer.place(segments, data, 60'000, placed);
  ASSERT_EQ(placed, segmentsOf(segments, data.pointValues(), 60'000));

  struct Step {
    const char* what;
    std::function<void()> change;
    std::size_t kept;
    bool freshOutput;
  };
  const Step steps[] = {
      {"nothing changed, all kept", [] {}, 4, false},
      {"a tick: the newest segment moves",
       [&] {
         data.updateRows({{5, DataRow{300'000, {99.0}}}});
         segments[3].endTime = at(250'000);
         segments[3].endPrice = 7;
       },
       3, false},
      {"two more segments, the old ones kept",
       [&] {
         segments.push_back(segment(4, 1, 5, 2));
         segments.push_back(segment(5, 3, 2, 4));
       },
       4, false},
      {"the newest two replaced by one", [&] { segments.resize(5); segments[4].startPrice = 42; }, 4, false},
      // A new bar: the same times may land on other bars, whatever the caller says.
      {"a new bar, all said kept", [&] { data.appendRow({360'000, {106.0}}); }, 5, false},
      {"a new bar dropping the oldest, all said kept", [&] { data.appendRow({420'000, {107.0}}); }, 5, false},
      // Another chart's empty graph: nothing of it was written.
      {"a fresh output, all said kept", [] {}, 5, true},
  };
  for (const Step& step : steps) {
    step.change();
    if (step.freshOutput) placed.clear();
    placer.place(segments, data, 60'000, placed, step.kept);
    EXPECT_EQ(placed, segmentsOf(segments, data.pointValues(), 60'000)) << step.what;
  }
}

}  // namespace
}  // namespace zedevid::chart
