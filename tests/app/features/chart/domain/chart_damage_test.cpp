// What a repaint of a chart must redo after a change: rows rewritten in place give their columns
// (full height, reaching the neighbours' centres), moved tags the value axes, a moved overlay line
// its old and new rows; every other change, and a change too old to tell, asks for the whole chart.
// The row store's log of rewritten rows underneath.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/features/chart/domain/chart_damage.h"

namespace zedevid::chart {
namespace {

// Compares a snapshot taken by paintedChartOf with the live chart after a single kind of change,
// and checks which pixels areasToRepaint hands back. DamageFixture builds the chart and takes the
// snapshot as its last step, so a test changes the data, a marker or the chart first and asks for
// the areas afterwards. The answer has three forms: no value means the whole chart, an empty list
// means nothing, and otherwise coveredBy probes single points in the returned rectangles. The last
// test leaves the chart out and asks the row store directly which rows were rewritten since a
// revision.
constexpr int kDamageRows = 100;

// The order here is the order of the values in damageRow, because rows carry plain numbers without
// keys.
std::vector<SeriesProperty> damageSeries() {
  return {{"open", "Open", 2}, {"high", "High", 2}, {"low", "Low", 2}, {"close", "Close", 2}, {"ema", "EMA", 2}};
}

// A close of 100 gives open 99.5, high 101, low 99 and ema 98. The time follows from the row
// number alone, so rewriting a row through this helper keeps its time.
DataRow damageRow(int i, double close) { return {i * 60'000LL, {close - 0.5, close + 1, close - 1, close, close - 2}}; }

// 100 rows over a 1000-pixel graph, ten pixels each; a fixed value range so that no rewrite rescales.
struct DamageFixture {
  // Layout comes before the snapshot, which needs the final areas. The 68-pixel value axis leaves
  // 1000 of the 1068 pixels to the graph, and the time axis takes 30 of the 630 in height. The
  // range 90 to 120 over the remaining 600 pixels makes 20 pixels per unit of value.
  DamageFixture() {
    data = std::make_shared<ChartDataSource>(damageSeries());
    std::vector<DataRow> rows;
    for (int i = 0; i < kDamageRows; ++i) rows.push_back(damageRow(i, 100 + (i % 7)));
    data->setRows(rows);
    chart = std::make_shared<Chart>(data, std::make_shared<AnnotationList>());
    Panel main;
    main.id = "panel_main";
    main.timeAxis = true;
    main.valueAxisWidth = 68;
    main.valueViewport.setAutoScale(false);
    main.valueViewport.setRange({90, 120});
    Graph candles;
    candles.id = "candles";
    candles.kind = GraphKind::candles;
    candles.seriesKeys = {"open", "high", "low", "close"};
    main.graphs.push_back(candles);
    Graph ema;
    ema.id = "ema";
    ema.kind = GraphKind::line;
    ema.seriesKeys = {"ema"};
    ema.stroke = StrokeStyle{0xFF42A5F5, 2.0, {}};
    main.graphs.push_back(ema);
    // The fixture keeps its own pointer to this marker and to the tag below, so a test can change
    // them after the panel has been moved into the chart.
    lastPrice = std::make_shared<OverlayLineMarker>();
    lastPrice->id = "lastPrice";
    lastPrice->value = 105;
    main.overlayMarkers.push_back(lastPrice);
    tag = std::make_shared<ValueAxisMarker>();
    tag->id = "lastPriceTag";
    tag->value = 105;
    main.overlayAxisMarker = tag;
    chart->panels().push_back(std::move(main));
    chart->layout({0, 0, 1068, 630});
    // Half a bar is added on both sides so that bars are centred in their ten pixels: row 0 lies
    // at x = 5 and row 99 at x = 995.
    chart->pointViewport().setRange({-0.5, kDamageRows - 0.5}, false);
    // Must stay last: anything set after the snapshot would count as a change in every test.
    before = paintedChartOf(*chart);
  }
  const Rect& graph() const { return chart->panels()[0].graphArea; }
  double x(double point) const { return pointToX(point, *chart->pointViewport().range(), graph().left, graph().width); }
  double y(double value) const { return valueToY(value, *chart->panels()[0].valueViewport.range(), graph().top, graph().height); }
  void rewrite(int r, double close) { data->updateRows({{static_cast<std::size_t>(r), damageRow(r, close)}}); }

  std::shared_ptr<ChartDataSource> data;
  std::shared_ptr<Chart> chart;
  std::shared_ptr<OverlayLineMarker> lastPrice;
  std::shared_ptr<ValueAxisMarker> tag;
  PaintedChart before;
};

// A point counts as covered when one rectangle holds it, so the tests do not depend on how the
// areas are split or ordered.
bool coveredBy(const std::vector<Rect>& areas, double x, double y) {
  for (const Rect& r : areas) {
    if (r.contains(x, y)) return true;
  }
  return false;
}

TEST(ChartDamage, ChangesThatAskForTheWholeChart) {
  struct Case {
    const char* what;
    std::function<void(DamageFixture&)> change;
  };
  const std::vector<Case> cases{
      {"a row appended", [](DamageFixture& f) { f.data->appendRow(damageRow(kDamageRows, 101)); }},
      {"all rows replaced by the same rows",
       [](DamageFixture& f) {
         std::vector<DataRow> rows;
         // The same values as in the fixture: replacing the rows is enough to lose the link to the
         // snapshot, even when no number differs.
         for (int i = 0; i < kDamageRows; ++i) rows.push_back(damageRow(i, 100 + (i % 7)));
         f.data->setRows(rows);
       }},
      {"a rewritten row with another time", [](DamageFixture& f) { f.data->updateRows({{99, DataRow{1, {1, 2, 0, 1, 1}}}}); }},
      {"the view panned", [](DamageFixture& f) { f.chart->pointViewport().setRange({-1.5, kDamageRows - 1.5}, false); }},
      {"the value range rescaled", [](DamageFixture& f) { f.chart->panels()[0].valueViewport.setRange({90, 121}); }},
      {"the chart laid out again smaller", [](DamageFixture& f) { f.chart->layout({0, 0, 1000, 630}); }},
      {"a drawing added", [](DamageFixture& f) { f.chart->annotations().push_back(Annotation("a", AnnotationKind::trendLine, "panel_main", {{1, 100}, {5, 110}})); }},
      {"the crosshair moved", [](DamageFixture& f) { f.chart->crosshair = std::make_pair(10.0, 10.0); }},
      {"a curve hidden", [](DamageFixture& f) { f.chart->panels()[0].graphs[1].visible = false; }},
      {"a curve restyled", [](DamageFixture& f) { f.chart->panels()[0].graphs[1].stroke.width = 3; }},
      {"a per-bar colour given", [](DamageFixture& f) {
         // The callback gives no colour for any bar, yet its presence alone must ask for the whole
         // chart.
         f.chart->panels()[0].graphs[0].candleStyle = [](std::int64_t) { return std::optional<CandleStyle>(); };
       }},
      {"a level line added", [](DamageFixture& f) { f.chart->panels()[0].graphs[1].hlines.push_back({100, {}, "100"}); }},
      {"the overlay line restyled", [](DamageFixture& f) { f.lastPrice->stroke.argb = 0xFFEF4444; }},
      {"more rewrites than the store recalls",
       [](DamageFixture& f) {
         // All 80 rewrites hit the newest row, so it is the number of rewrites that exhausts the
         // log, not the number of rows touched.
         for (int i = 0; i < 80; ++i) f.rewrite(kDamageRows - 1, 100 + i * 0.01);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture per case keeps one change from hiding behind the one before it.
    DamageFixture f;
    c.change(f);
    EXPECT_EQ(areasToRepaint(f.before, *f.chart), std::nullopt);
  }
}

TEST(ChartDamage, NothingMovedRepaintsNothing) {
  DamageFixture f;
  const auto areas = areasToRepaint(f.before, *f.chart);
  // An empty list must be told apart from no value, which would repaint everything.
  ASSERT_TRUE(areas.has_value());
  EXPECT_TRUE(areas->empty());
}

TEST(ChartDamage, ARewrittenNewestRowRepaintsItsColumnsAcrossTheWholeHeightAndNothingOlder) {
  DamageFixture f;
  // The new close of 104.5 lies at y = (120 - 104.5) * 20 = 310.
  f.rewrite(kDamageRows - 1, 104.5);
  const auto areas = areasToRepaint(f.before, *f.chart);
  ASSERT_TRUE(areas.has_value());
  const double newest = f.x(kDamageRows - 1);
  // The bar, the segment from its neighbour (two pixels wide), and the time axis under them.
  for (const double x : {newest, newest + 4, f.x(kDamageRows - 2) + 1}) {
    // The heights probed are 1, 310 and 629: near the top, at the new price and inside the time
    // axis. A rectangle fitted to the bar alone would fail at the first and the last.
    for (const double y : {f.graph().top + 1, f.y(104.5), f.graph().bottom() + Chart::kTimeAxisHeight - 1}) {
      EXPECT_TRUE(coveredBy(*areas, x, y)) << x << ", " << y;
    }
  }
  // Row 95 is centred at x = 955, four bars left of the rewritten one at 995.
  EXPECT_FALSE(coveredBy(*areas, f.x(kDamageRows - 5), f.y(104.5))) << "an older bar";
  EXPECT_FALSE(coveredBy(*areas, f.graph().right() + 40, f.y(104.5))) << "the axis: no tag moved";
}

TEST(ChartDamage, AnOlderRewrittenRowRepaintsAroundItOnly) {
  DamageFixture f;
  // Row 40 is centred at x = 405. Its ema value moves too, which bends the curve's segments to
  // both neighbours, at 395 and 415.
  f.rewrite(40, 110);
  const auto areas = areasToRepaint(f.before, *f.chart);
  ASSERT_TRUE(areas.has_value());
  EXPECT_TRUE(coveredBy(*areas, f.x(40), f.y(110)));
  // One pixel inside the neighbour's centre, x = 396, is the far end of the segment that changed.
  EXPECT_TRUE(coveredBy(*areas, f.x(39) + 1, f.y(108)));
  EXPECT_TRUE(coveredBy(*areas, f.x(41) - 1, f.y(108)));
  EXPECT_FALSE(coveredBy(*areas, f.x(45), f.y(108)));
  // A rewrite in the middle must not stretch the area to the newest bar.
  EXPECT_FALSE(coveredBy(*areas, f.x(kDamageRows - 1), f.y(108)));
}

TEST(ChartDamage, AMovedTagRepaintsTheValueAxisAndAMovedLineItsOldAndNewRows) {
  struct Case {
    const char* what;
    std::function<void(DamageFixture&)> change;
    bool axis;
    std::vector<double> lineValues;  // rows of the overlay line to repaint
  };
  const std::vector<Case> cases{
      {"the tag's text (a countdown)", [](DamageFixture& f) { f.tag->text = "00:42"; }, true, {}},
      {"the tag's colour", [](DamageFixture& f) { f.tag->background = 0xFFEF4444; }, true, {}},
      {"the line and its tag", [](DamageFixture& f) { f.lastPrice->value = f.tag->value = 112; }, true, {105, 112}},
      {"the line alone", [](DamageFixture& f) { f.lastPrice->value = 95; }, false, {105, 95}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamageFixture f;
    c.change(f);
    const auto areas = areasToRepaint(f.before, *f.chart);
    ASSERT_TRUE(areas.has_value());
    // The probe lies near the top of the axis, far from the tag at y = 300, so a repaint of the
    // tag's own box would not pass. The equality also demands that a line moved alone leaves the
    // axis out.
    EXPECT_EQ(coveredBy(*areas, f.graph().right() + 30, f.graph().top + 5), c.axis);
    for (const double value : c.lineValues) {
      // The line's pixel row, probed at its middle: 105 gives 300.5, 112 gives 160.5 and 95 gives
      // 500.5.
      const double y = std::round(f.y(value)) + 0.5;
      // Both ends and the middle are probed because the overlay line crosses the full width of the
      // graph.
      for (const double x : {f.graph().left + 1, f.graph().left + f.graph().width / 2, f.graph().right() - 1}) {
        EXPECT_TRUE(coveredBy(*areas, x, y)) << value << " at " << x;
      }
    }
    // The value 118 lies at y = 40, well above the rows of 112, 105 and 95.
    EXPECT_FALSE(coveredBy(*areas, f.graph().left + 100, f.y(118))) << "a row no line crossed";
  }
}

TEST(ChartDataSource, RecallsTheRowsRewrittenInPlaceSinceARevision) {
  ChartDataSource data(damageSeries());
  std::vector<DataRow> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(damageRow(i, 100));
  data.setRows(rows);
  // Taken after setRows, so the initial fill is not part of what is asked for.
  const auto start = data.revision();
  ASSERT_TRUE(data.rowsRewrittenSince(start).has_value());
  EXPECT_TRUE(data.rowsRewrittenSince(start)->empty());
  data.updateRows({{8, damageRow(8, 101)}, {9, damageRow(9, 102)}});
  data.updateRows({{3, damageRow(3, 99)}});
  // The answer is a single span with both ends included: rewriting 8, 9 and then 3 gives 3 to 9,
  // although rows 4 to 7 were not touched.
  const auto both = data.rowsRewrittenSince(start);
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->from, 3u);
  EXPECT_EQ(both->to, 9u);
  EXPECT_EQ(data.rowsRewrittenSince(start + 1)->from, 3u) << "only the second rewrite";
  data.updateRows({{42, damageRow(42, 1)}});  // outside the store: no change, no revision
  EXPECT_EQ(data.rowsRewrittenSince(start)->from, 3u);
  data.appendRow(damageRow(10, 103));
  EXPECT_EQ(data.rowsRewrittenSince(start), std::nullopt) << "a row was added since";
  // Rewrites can be recalled again from here, but a revision from before the append stays
  // unanswerable.
  const auto afterAppend = data.revision();
  data.updateRows({{10, damageRow(10, 104)}});
  EXPECT_EQ(data.rowsRewrittenSince(afterAppend)->from, 10u);
}

}  // namespace
}  // namespace zedevid::chart
