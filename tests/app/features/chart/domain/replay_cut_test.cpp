// Choosing the replay's start bar: the bar under the pointer (rounded half away from zero, clamped
// to the rows, none before the main panel is laid out or without rows), the time badge's text in
// the three languages, and where the scissors and the badge stay near the chart's edges.

#include "app/features/chart/domain/replay_cut.h"

#include <gtest/gtest.h>

#include "app/features/chart/chart_fakes.h"

namespace zedevid {
namespace {

using namespace chart_testing;

TEST(ReplayCut, TheBarUnderThePointerRoundsAndStaysWithinTheRows) {
  Fixture f;
  f.load(bars(kTen.subtract(minutes(999)), 1000));
  auto& chart = *f.controller->chart();
  ASSERT_EQ(chart.data().rowCount(), 1000u);
  const chart::Rect area = chart.panels().front().graphArea;
  ASSERT_GT(area.width, 0);
  // x as the share of the graph's width; a range of 100 bars.
  struct Case {
    chart::PointRange range;
    double share;
    std::int64_t bar;
  };
  const Case cases[] = {
      {{-50, 50}, 0.0, 0},        // left of the first bar
      {{-50, 50}, 0.5, 0},        // on the first bar
      {{-2.5, 97.5}, 0.5, 48},    // 47.5 rounds away from zero
      {{-1.5, 98.5}, 0.5, 49},    // 48.5
      {{-1.4, 98.6}, 0.5, 49},    // 48.6
      {{-1.6, 98.4}, 0.5, 48},    // 48.4
      {{904, 1004}, 0.99, 999},   // right of the last bar (the view ends five bars after it)
      {{904, 1004}, 5.0, 999},    // far past the layer
      {{904, 1004}, 0.5, 954},
      {{904, 1004}, -0.3, 874},   // left of the graph area still reads the viewport
  };
  for (const auto& c : cases) {
    chart.pointViewport().setRange(c.range, false);
    const double x = area.left + c.share * area.width;
    EXPECT_EQ(chart::replayBarAt(chart, x), std::optional<std::int64_t>(c.bar)) << c.range.start << " @ " << c.share;
  }
  // The badge names the bar's open time (the tests' local zone is UTC).
  chart.pointViewport().setRange({904, 1004}, false);
  EXPECT_EQ(chart::replayBadgeText(chart, area.right() * 5, Language::en), "Re: Mon 04 Mar '24 10:00");
  EXPECT_EQ(chart::replayBadgeText(chart, area.left + 0.1 * area.width, Language::en), "Re: Mon 04 Mar '24 08:35");  // bar 914

  // Not laid out yet: no bar, no badge.
  chart.panels().front().graphArea.width = 0;
  EXPECT_EQ(chart::replayBarAt(chart, 500), std::nullopt);
  EXPECT_EQ(chart::replayBadgeText(chart, 500, Language::en), "");
}

TEST(ReplayCut, AChartWithoutRowsHasNoBar) {
  Fixture f;
  f.load({});
  ASSERT_TRUE(f.controller->chart());
  EXPECT_EQ(chart::replayBarAt(*f.controller->chart(), 100), std::nullopt);
}

TEST(ReplayCut, TheBadgeReadsWeekdayPaddedDayMonthYearAndTimeInTheLanguage) {
  struct Case {
    CalendarFields fields;
    Language language;
    const char* text;
  };
  const auto at = [](const DateTime& t) { return t.toUtc().fields(); };
  const Case cases[] = {
      {at(DateTime::utc(2024, 3, 5, 14, 30, 0)), Language::en, "Re: Tue 05 Mar '24 14:30"},
      {at(DateTime::utc(2024, 3, 5, 14, 30, 0)), Language::fr, "Re: mar. 05 mars '24 14:30"},
      {at(DateTime::utc(2024, 3, 5, 14, 30, 0)), Language::ru, "Re: вт 05 мар. '24 14:30"},
      {at(DateTime::utc(2009, 11, 15, 9, 5, 0)), Language::en, "Re: Sun 15 Nov '09 09:05"},
      {at(DateTime::utc(2031, 1, 1, 0, 0, 0)), Language::en, "Re: Wed 01 Jan '31 00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(chart::formatReplayBadge(c.fields, c.language), c.text);
}

TEST(ReplayCut, TheScissorsAndTheBadgeStayInsideTheChart) {
  const chart::Rect area{0, 10, 1000, 500};  // graph from y 10 to 510
  struct Case {
    double x, y, layerWidth;
    bool shade;
    double scissorsLeft, scissorsTop, badgeLeft;
  };
  const Case cases[] = {
      {400, 200, 1068, true, 391, 191, 325},   // free
      {400, 0, 1068, true, 391, 21, 325},      // top: 20 px below the graph's top
      {400, 600, 1068, true, 391, 461, 325},   // bottom: 40 px above the graph's bottom
      {30, 200, 1068, true, 21, 191, 8},       // left: the badge keeps 8 px
      {1068, 200, 1068, false, 1059, 191, 993},  // at the right edge: the line only
      {1200, 200, 1068, false, 1191, 191, 1125},
  };
  for (const auto& c : cases) {
    const auto m = chart::replayCutMarks(c.x, c.y, area, c.layerWidth);
    EXPECT_EQ(m.shade, c.shade) << c.x;
    EXPECT_DOUBLE_EQ(m.scissorsLeft, c.scissorsLeft) << c.x;
    EXPECT_DOUBLE_EQ(m.scissorsTop, c.scissorsTop) << c.y;
    EXPECT_DOUBLE_EQ(m.badgeLeft, c.badgeLeft) << c.x;
  }
}

}  // namespace
}  // namespace zedevid
