// The chart model without a toolkit: the packed row store (capacity, dropped rows and point
// indices), auto-scaling with margins and levels, panel layout and divider drags, the drawing hit
// test, the painter's tag stacking and the formats (precision, axis width, tab text, time labels).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/features/chart/domain/chart_formats.h"
#include "app/features/chart/domain/chart_model.h"
#include "app/features/chart/domain/chart_renderer.h"

namespace zedevid::chart {
namespace {

std::vector<SeriesProperty> ohlcSeries() {
  return {{"open", "Open", 2}, {"high", "High", 2}, {"low", "Low", 2}, {"close", "Close", 2}, {"volume", "Volume", 0},
          {"7_RSI", "RSI", 2}};
}

DataRow row(std::int64_t t, double close, double rsi = kNaN) { return {t, {close, close + 1, close - 1, close, 10, rsi}}; }

TEST(ChartDataSource, AFullStoreDropsItsOldestRowsAndRaisesTheFirstPointIndex) {
  ChartDataSource data(ohlcSeries(), 3);
  int announcements = 0;
  auto sub = data.onChanged().listen([&](bool) { ++announcements; });
  data.setRows({row(0, 10), row(1, 11), row(2, 12), row(3, 13)});  // one too many: the oldest goes
  EXPECT_EQ(data.rowCount(), 3u);
  EXPECT_EQ(data.pointValue(0), 1);
  data.appendRow(row(4, 14));
  data.appendRow(row(5, 15));
  ASSERT_EQ(data.rowCount(), 3u);
  EXPECT_EQ(data.firstPointIndex(), 2);
  // Rows map by point index after the drop: the newest row (point index 4) is row 2, the
  // dropped points 0 and 1 are no row any more.
  EXPECT_EQ(data.rowOfPoint(4), std::optional<std::size_t>(2));
  EXPECT_EQ(data.rowOfPoint(2), std::optional<std::size_t>(0));
  EXPECT_EQ(data.rowOfPoint(1), std::nullopt);
  EXPECT_EQ(data.rowOfPoint(5), std::nullopt);
  EXPECT_EQ(data.pointValue(2), 5);
  EXPECT_DOUBLE_EQ(data.value(0, 3), 13);
  EXPECT_EQ(announcements, 3);
  // A bulk rewrite while notifications are suspended is announced once at resume.
  data.suspendNotifications();
  data.updateRows({{1, row(4, 40)}, {2, row(5, 50)}, {9, row(9, 90)}});
  data.appendRow(row(6, 16));
  EXPECT_EQ(announcements, 3);
  data.resumeNotifications();
  EXPECT_EQ(announcements, 4);
  EXPECT_DOUBLE_EQ(data.value(1, 3), 50);
  // A short row is padded with NaN rather than reading past it.
  data.appendRow(DataRow{7, {1, 2}});
  EXPECT_TRUE(std::isnan(data.value(2, 5)));
}

TEST(ChartDataSource, ManyAppendsBeyondTheCapacityKeepTheNewestRows) {
  ChartDataSource data(ohlcSeries(), 1000);
  for (int i = 0; i < 5000; ++i) data.appendRow(row(i, i));
  EXPECT_EQ(data.rowCount(), 1000u);
  EXPECT_EQ(data.firstPointIndex(), 4000);
  EXPECT_EQ(data.pointValue(0), 4000);
  EXPECT_DOUBLE_EQ(data.value(999, 3), 4999);
  EXPECT_EQ(data.pointValues().size(), 1000u);
}

TEST(AutoScale, LevelsStayInTheMiddleSeventyPercentAndAnEmptyAnswerKeepsTheLastRange) {
  ChartDataSource data(ohlcSeries());
  std::vector<DataRow> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(row(i, 100, 40 + i % 21));  // RSI 40 .. 59
  rows[5].values[5] = 60;
  data.setRows(rows);
  ValueViewport vv;
  vv.setStrategy(std::make_shared<MarginAutoScale>(std::vector<std::string>{"7_RSI"}, 0.15, 0.15, std::vector<double>{70, 30}));
  vv.applyAutoScale(data, {0, 19}, 200);
  ASSERT_TRUE(vv.range());
  EXPECT_NEAR(vv.range()->min, 30 - 40 * 3.0 / 14, 1e-9);  // about 21.43
  EXPECT_NEAR(vv.range()->max, 70 + 40 * 3.0 / 14, 1e-9);  // about 78.57
  EXPECT_NEAR(vv.range()->min, 21.43, 0.005);
  EXPECT_NEAR(vv.range()->max, 78.57, 0.005);
  // No value in view (rows 30 .. 40 do not exist): levels alone make no range, the last one stays.
  const ValueRange before = *vv.range();
  vv.applyAutoScale(data, {30, 40}, 200);
  EXPECT_EQ(*vv.range(), before);
  // The price panel: 10 % of the height above and below the candles.
  ValueViewport price;
  price.setStrategy(std::make_shared<MarginAutoScale>(std::vector<std::string>{"open", "high", "low", "close"}, 0.1, 0.1));
  price.applyAutoScale(data, {0, 19}, 500);
  EXPECT_NEAR(price.range()->min, 99 - 2 * 50.0 / 400, 1e-9);
  EXPECT_NEAR(price.range()->max, 101 + 2 * 50.0 / 400, 1e-9);
  // Auto-scale off (the user stretched the axis): nothing moves.
  price.stretch(2);
  const ValueRange stretched = *price.range();
  price.applyAutoScale(data, {0, 5}, 500);
  EXPECT_EQ(*price.range(), stretched);
}

std::unique_ptr<Chart> twoPanelChart() {
  auto data = std::make_shared<ChartDataSource>(ohlcSeries());
  std::vector<DataRow> rows;
  for (int i = 0; i < 100; ++i) rows.push_back(row(i * 60'000, 100 + i, 50));
  data->setRows(rows);
  auto made = std::make_unique<Chart>(data, std::make_shared<AnnotationList>());
  Chart& chart = *made;
  Panel main;
  main.id = "panel_main";
  main.weight = 0.7;
  main.valueViewport.setRange({100, 200});
  Panel rsi;
  rsi.id = "panel_7";
  rsi.weight = 0.3;
  rsi.timeAxis = true;
  rsi.valueViewport.setRange({0, 100});
  chart.panels() = {main, rsi};
  chart.layout({0, 0, 1068, 534});
  chart.pointViewport().setRange({0, 100}, false);
  return made;
}

TEST(Chart, PanelsShareTheHeightByWeightAndADividerDragReportsOnce) {
  auto made = twoPanelChart();
  Chart& chart = *made;
  // 534 - 30 (time axis) - 4 (divider) = 500 pixels: 350 and 150.
  EXPECT_DOUBLE_EQ(chart.panels()[0].area.height, 350);
  EXPECT_DOUBLE_EQ(chart.panels()[1].area.top, 354);
  EXPECT_DOUBLE_EQ(chart.panels()[1].area.height, 150);
  EXPECT_DOUBLE_EQ(chart.panels()[0].graphArea.width, 1000);
  EXPECT_EQ(chart.dividerAt(352), std::optional<std::size_t>(1));
  EXPECT_EQ(chart.dividerAt(300), std::nullopt);
  std::vector<std::vector<double>> reports;
  chart.setOnPanelsResized([&](const std::vector<double>& w) { reports.push_back(w); });
  chart.dragDivider(1, 20);
  chart.dragDivider(1, 30);
  chart.finishDividerDrag();
  chart.finishDividerDrag();  // a release without a move reports nothing
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NEAR(reports[0][0], 0.8, 1e-12);  // 400 of 500 pixels
  EXPECT_NEAR(reports[0][1], 0.2, 1e-12);
  // Neither panel can be squeezed below 20 pixels.
  chart.dragDivider(1, 1000);
  EXPECT_NEAR(chart.panels()[1].area.height, 20, 1e-9);
}

TEST(Chart, ThePointerFindsItsBarValueAndDrawing) {
  auto made = twoPanelChart();
  Chart& chart = *made;
  const auto hover = chart.hoverAt(505, 175);
  ASSERT_TRUE(hover);
  EXPECT_EQ(hover->panel, 0u);
  EXPECT_NEAR(hover->point, 50.5, 1e-9);
  EXPECT_NEAR(hover->value, 150, 1e-9);
  EXPECT_FALSE(chart.hoverAt(1030, 175));  // on the value axis
  chart.annotations().push_back(Annotation{"a", AnnotationKind::trendLine, "panel_main", {{10, 190}, {90, 110}}, {}});
  chart.annotations().push_back(Annotation{"h", AnnotationKind::horizontalLine, "panel_main", {{0, 120}}, {}});
  // The trend line runs from (100, 35) to (900, 315).
  EXPECT_EQ(chart.annotationAt(500, 175), std::optional<std::size_t>(0));
  EXPECT_EQ(chart.annotationAt(500, 182), std::nullopt);
  EXPECT_EQ(chart.annotationAt(40, 280 + 5), std::optional<std::size_t>(1));  // the level at 120 is y = 280
  EXPECT_EQ(chart.annotationAt(40, 280 + 7), std::nullopt);
}

TEST(TagStacking, OverlappingTagsArePushedApartAndKeptInsideTheAxis) {
  const std::vector<double> wanted = {100, 104, 90, 300};
  const auto placed = stackTags(wanted, 16, 0, 400);
  EXPECT_DOUBLE_EQ(placed[2], 90);
  EXPECT_DOUBLE_EQ(placed[0], 106);
  EXPECT_DOUBLE_EQ(placed[1], 122);
  EXPECT_DOUBLE_EQ(placed[3], 300);
  const std::vector<double> atBottom = {395, 396};
  const auto bottom = stackTags(atBottom, 16, 0, 400);
  EXPECT_DOUBLE_EQ(bottom[1], 392);
  EXPECT_DOUBLE_EQ(bottom[0], 376);
}

TEST(TagStacking, TheLastPriceKeepsItsPlaceAndTheOthersMakeWayOrStepAsideWhenTheAxisIsFull) {
  struct Case {
    const char* name;
    std::vector<double> wanted;
    std::size_t pinned;
    double bottom;
    std::vector<std::optional<double>> placed;
  };
  const Case cases[] = {
      // Two curve tags on the last price: one goes above it, one below, the last price stays.
      {"crowded on the price", {200, 198, 203}, 0, 400, {200, 184, 216}},
      // A tag just above the last price is pushed up, not the last price down.
      {"pushed up", {100, 95}, 0, 400, {100, 84}},
      // The last price past the bottom stays at the edge; the others stack above it.
      {"price off the axis", {420, 395, 396}, 0, 400, {392, 360, 376}},
      // Five tags between 0 and 64 (four fit) around a last price at 8: the farthest is dropped.
      {"axis full", {8, 9, 10, 11, 60}, 0, 64, {8, 24, 40, 56, std::nullopt}},
  };
  for (const Case& c : cases) {
    const auto placed = placeTags(c.wanted, 16, 0, c.bottom, c.pinned);
    ASSERT_EQ(placed.size(), c.placed.size()) << c.name;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      EXPECT_EQ(placed[i].has_value(), c.placed[i].has_value()) << c.name << " tag " << i;
      if (placed[i] && c.placed[i]) EXPECT_DOUBLE_EQ(*placed[i], *c.placed[i]) << c.name << " tag " << i;
    }
  }
  // Without a last price everything stacks as before, and what does not fit is left out.
  const std::vector<double> many(30, 50);
  const auto placed = placeTags(many, 16, 0, 100, std::nullopt);
  EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [](const auto& p) { return p.has_value(); }), 6);
}

TEST(ChartFormats, PrecisionPicksTheAxisWidth) {
  struct Case {
    double price;
    int decimals;
    double axis;
  };
  for (const Case& c : {Case{0.00005, 8, 88}, Case{1.25, 4, 68}, Case{0.5, 5, 78}, Case{64000, 2, 68}}) {
    const int p = pricePrecision("BTCUSDT", c.price);
    EXPECT_EQ(p, c.decimals) << c.price;
    EXPECT_EQ(valueAxisWidthFor(p), c.axis) << c.price;
  }
  EXPECT_EQ(formatFixed(1234.5, 2), "1234.50");
  EXPECT_EQ(formatFixed(-0.0001, 2), "0.00");
}

TEST(ChartFormats, TabTextIsWhiteUpToLuminanceOneHalf) {
  EXPECT_EQ(textColorForLuminance(0.5), 0xFFFFFFFFu);
  EXPECT_EQ(textColorForLuminance(0.5000001), 0xFF000000u);
  EXPECT_NEAR(relativeLuminance(0xFFFFFFFF), 1.0, 1e-12);
  EXPECT_NEAR(relativeLuminance(0xFF000000), 0.0, 1e-12);
  // sRGB grey 187 is just below one half (0.497), 188 just above (0.503).
  EXPECT_EQ(tabTextColor(0xFFBBBBBB), 0xFFFFFFFFu);
  EXPECT_EQ(tabTextColor(0xFFBCBCBC), 0xFF000000u);
  EXPECT_EQ(tabTextColor(0xFFFFEB3B), 0xFF000000u);  // yellow
  EXPECT_EQ(tabTextColor(0xFF2962FF), 0xFFFFFFFFu);  // blue
}

TEST(ChartFormats, TimeLabelsFollowTheVisibleSpan) {
  constexpr std::int64_t h = 3'600'000;
  CalendarFields midnight;
  midnight.year = 2024, midnight.month = 2, midnight.day = 29, midnight.hour = 0, midnight.minute = 0, midnight.weekday = 4;
  CalendarFields afternoon = midnight;
  afternoon.hour = 13, afternoon.minute = 30;
  EXPECT_EQ(tickLabelFormat(36 * h, midnight), TimeLabelFormat::dayMonth);
  EXPECT_EQ(tickLabelFormat(36 * h, afternoon), TimeLabelFormat::dayMonthHourMin);
  EXPECT_EQ(tickLabelFormat(36 * h - 1, afternoon), TimeLabelFormat::hourMin);
  EXPECT_EQ(tickLabelFormat(7 * 24 * h, afternoon), TimeLabelFormat::dayMonth);
  EXPECT_EQ(formatTimeLabel(midnight, tickLabelFormat(36 * h, midnight), Language::en), "29 Feb");
  EXPECT_EQ(formatTimeLabel(afternoon, tickLabelFormat(36 * h, afternoon), Language::en), "29 Feb 13:30");
  EXPECT_EQ(formatTimeLabel(afternoon, TimeLabelFormat::fullTime, Language::en), "Thu 29 Feb '24 13:30");
  EXPECT_EQ(formatTimeLabel(afternoon, TimeLabelFormat::fullTime, Language::fr), "jeu. 29 févr. '24 13:30");
  EXPECT_EQ(formatTimeLabel(afternoon, TimeLabelFormat::dayMonth, Language::ru), "29 февр.");
}

}  // namespace
}  // namespace zedevid::chart
