// A chart zoomed out to ten bars per pixel column, painted by the canvas's renderer (which reduces
// each column to one bucket per graph) against a plain painter drawing every bar and every curve
// point one by one: per column, the painted extent of the bars and of a curve agree within a pixel,
// so a spike bar's high, a curve's one-bar spike and a curve's gap survive the reduction; a bar
// colour of the newest bars colours their column; a translucent curve is blended, not stored.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/features/chart/presentation/chart_canvas.h"

namespace zedevid {
namespace {

constexpr int kBars = 4'000;
constexpr int kPerColumn = 10;
constexpr int kSpikeBar = 2'505;     // its high far above every other bar
constexpr int kCurveSpike = 1'234;   // one bar of the curve far below its neighbours
constexpr int kGapFrom = 3'000;      // curve rows without a value (columns 300 .. 304)
constexpr int kGapTo = 3'049;
constexpr std::uint32_t kCurveColour = 0xFF42A5F5;
const chart::ChartTheme kTheme;

std::vector<chart::DataRow> fixtureRows() {
  std::vector<chart::DataRow> rows;
  double close = 100;
  for (int i = 0; i < kBars; ++i) {
    const double open = close;
    close = 100 + 5 * std::sin(i * 0.003) + 0.5 * std::sin(i * 0.7);
    const double high = i == kSpikeBar ? 118 : std::max(open, close) + 0.2;
    double curve = 92 + 4 * std::sin(i * 0.002) + 0.3 * std::sin(i * 1.1);
    if (i == kCurveSpike) curve -= 5;
    if (i >= kGapFrom && i <= kGapTo) curve = chart::kNaN;
    rows.push_back({i * 60'000LL, {open, high, std::min(open, close) - 0.2, close, curve}});
  }
  return rows;
}

struct Fixture {
  explicit Fixture(const std::vector<chart::DataRow>& rows = fixtureRows()) {
    data = std::make_shared<chart::ChartDataSource>(
        std::vector<chart::SeriesProperty>{{"open", "Open", 2}, {"high", "High", 2}, {"low", "Low", 2}, {"close", "Close", 2},
                                           {"curve", "EMA", 2}});
    data->setRows(rows);
    chart = std::make_shared<chart::Chart>(data, std::make_shared<chart::AnnotationList>());
    chart::Panel main;
    main.id = "panel_main";
    chart::Graph candles;
    candles.id = "candles";
    candles.kind = chart::GraphKind::candles;
    candles.seriesKeys = {"open", "high", "low", "close"};
    main.graphs.push_back(candles);
    chart::Graph curve;
    curve.id = "0_EMA";
    curve.kind = chart::GraphKind::line;
    curve.seriesKeys = {"curve"};
    curve.stroke = chart::StrokeStyle{kCurveColour, 1.0, {}};
    main.graphs.push_back(curve);
    main.valueViewport.setAutoScale(false);
    main.valueViewport.setRange({85, 120});
    chart->panels().push_back(std::move(main));
    chart->layout({0, 0, 468, 300});
    // Bar i centred at x = (i + 0.5) / 10: bars 10k .. 10k + 9 share pixel column k.
    chart->pointViewport().setRange({-0.5, kBars - 0.5}, false);
  }
  chart::Panel& panel() { return chart->panels()[0]; }
  chart::Graph& candles() { return panel().graphs[0]; }
  chart::Graph& curve() { return panel().graphs[1]; }
  double y(double value) const {
    const auto& p = chart->panels()[0];
    return chart::valueToY(value, *p.valueViewport.range(), p.graphArea.top, p.graphArea.height);
  }
  double column(int row) const {
    return std::floor(chart::pointToX(row, *chart->pointViewport().range(), 0, chart->panels()[0].graphArea.width));
  }

  std::shared_ptr<chart::ChartDataSource> data;
  std::shared_ptr<chart::Chart> chart;
};

QImage blank() {
  QImage image(468, 300, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromRgba(kTheme.background));
  return image;
}

QImage painted(const Fixture& f) {
  QImage image = blank();
  QPainter painter(&image);
  ChartCanvas::paintInto(painter, *f.chart);
  return image;
}

// Every visible bar as its own one-pixel high-low line, or the curve as one polyline through every
// value, in the bar's pixel column.
QImage drawnBarByBar(const Fixture& f, bool bars) {
  QImage image = blank();
  QPainter painter(&image);
  const auto& g = f.chart->panels()[0].graphArea;
  painter.setClipRect(QRectF(g.left, g.top, g.width, g.height));
  QPolygonF run;
  auto flush = [&] {
    if (run.size() >= 2) painter.drawPolyline(run);
    run.clear();
  };
  painter.setPen(QPen(QColor::fromRgba(bars ? kTheme.bullish : kCurveColour), 0));
  for (int i = 0; i < static_cast<int>(f.data->rowCount()); ++i) {
    const double x = f.column(i) + 0.5;
    if (bars) {
      painter.drawLine(QPointF(x, f.y(f.data->value(i, 1))), QPointF(x, f.y(f.data->value(i, 2))));
      continue;
    }
    const double v = f.data->value(i, 4);
    if (std::isnan(v)) {
      flush();
      continue;
    }
    run.push_back(QPointF(x, f.y(v)));
  }
  flush();
  return image;
}

struct Extent {
  int top = -1;
  int bottom = -1;
  bool empty() const { return top < 0; }
};

Extent extentOf(const QImage& image, int x, int height) {
  Extent e;
  for (int y = 0; y < height; ++y) {
    if (image.pixel(x, y) == kTheme.background) continue;
    if (e.top < 0) e.top = y;
    e.bottom = y;
  }
  return e;
}

void saveZoomedOutIfAsked(const QImage& image, const std::string& name) {
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) image.save(QString::fromStdString(std::string(dir) + "/" + name));
}

// Per column, the extent of the bars (or of the curve) as painted against their extent drawn one by
// one; answers how many columns were compared.
int compareColumns(Fixture& f, bool bars, const std::string& saveAs = {}) {
  const int height = static_cast<int>(f.panel().graphArea.height);
  f.candles().visible = bars;
  f.curve().visible = !bars;
  const QImage reduced = painted(f);
  const QImage reference = drawnBarByBar(f, bars);
  if (!saveAs.empty()) saveZoomedOutIfAsked(reduced, saveAs);
  int compared = 0;
  for (int x = 0; x < 400; ++x) {
    const Extent want = extentOf(reference, x, height);
    const Extent got = extentOf(reduced, x, height);
    EXPECT_EQ(got.empty(), want.empty()) << (bars ? "bars" : "curve") << " column " << x;
    if (want.empty() || got.empty()) continue;
    EXPECT_NEAR(got.top, want.top, 1) << (bars ? "bars" : "curve") << " column " << x;
    EXPECT_NEAR(got.bottom, want.bottom, 1) << (bars ? "bars" : "curve") << " column " << x;
    ++compared;
  }
  return compared;
}

TEST(ChartZoomedOutPaint, EachColumnCoversWhatItsBarsAndCurvePointsCoverDrawnOneByOne) {
  Fixture f;
  const int height = static_cast<int>(f.panel().graphArea.height);
  for (const bool bars : {true, false}) {
    const int compared = compareColumns(f, bars, std::string("chart-zoomed-out-") + (bars ? "bars" : "curve") + ".png");
    const QImage reduced = painted(f);
    EXPECT_EQ(compared, bars ? 400 : 395);  // the curve's gap leaves columns 300 .. 304 empty
    if (bars) {
      // The spike bar's column reaches its high.
      const int column = static_cast<int>(f.column(kSpikeBar));
      EXPECT_NEAR(extentOf(reduced, column, height).top, f.y(118), 1);
      EXPECT_GT(extentOf(reduced, column + 1, height).top, f.y(110));
    } else {
      const int column = static_cast<int>(f.column(kCurveSpike));
      EXPECT_NEAR(extentOf(reduced, column, height).bottom, f.y(f.data->value(kCurveSpike, 4)), 1);
    }
  }
}

// A curve that steps from about 88 to about 98 across a short gap: drawn one by one, nothing joins
// the two sides, so no column may reach across the step, wherever the gap falls against the columns.
TEST(ChartZoomedOutPaint, ACurveIsNotJoinedAcrossAShortGapWhereverItFallsInAColumn) {
  struct Case {
    const char* where;
    int from;  // the first and last rows without a value
    int to;
  };
  const Case cases[] = {
      {"the first row of a column", 2'000, 2'000},
      {"the last row of a column", 2'009, 2'009},
      {"inside a column", 2'004, 2'005},
      {"across two columns", 2'008, 2'011},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    auto rows = fixtureRows();
    for (int i = 0; i < kBars; ++i) {
      double& curve = rows[static_cast<std::size_t>(i)].values[4];
      // A wiggle, so that each column's points span some pixels as in the other tests.
      const double wiggle = 1.5 * std::sin(i * 1.1);
      curve = i < c.from ? 88.0 + wiggle : i > c.to ? 98.0 + wiggle : chart::kNaN;
    }
    Fixture f(rows);
    EXPECT_EQ(compareColumns(f, false), 400);
  }
}

TEST(ChartZoomedOutPaint, ABarColourOfTheNewestBarsColoursTheirColumnAndATranslucentCurveIsBlended) {
  Fixture f;
  f.candles().candleStyle = [](std::int64_t point) -> std::optional<chart::CandleStyle> {
    if (point >= kBars - kPerColumn) return chart::CandleStyle{0xFFFFEB3B, 0xFFFFEB3B, 1.0};
    return std::nullopt;
  };
  f.curve().stroke.argb = 0x80FFFFFF;
  const QImage image = painted(f);
  const int height = static_cast<int>(f.panel().graphArea.height);
  const int last = static_cast<int>(f.column(kBars - 1));
  ASSERT_EQ(last, 399);
  const Extent newest = extentOf(image, last, height);
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(image.pixel(last, (newest.top + newest.bottom) / 2), 0xFFFFEB3Bu);
  const Extent before = extentOf(image, last - 1, height);
  const QRgb beforeColour = image.pixel(last - 1, (before.top + before.bottom) / 2);
  EXPECT_TRUE(beforeColour == kTheme.bullish || beforeColour == kTheme.bearish) << std::hex << beforeColour;
  // Half white over the background: neither the stored colour nor the background.
  const int x = 50;
  const int y = static_cast<int>(std::lround(f.y(f.data->value(x * kPerColumn + 5, 4))));
  const QRgb blended = image.pixel(x, y);
  EXPECT_NE(blended, kTheme.background);
  EXPECT_NE(blended, 0x80FFFFFFu);
  EXPECT_EQ(qAlpha(blended), 255);
  EXPECT_GT(qRed(blended), 0x80);
  EXPECT_LT(qRed(blended), 0xA0);
}

// The first pixel of `area` where the two images differ, or (-1, -1).
QPoint firstDifference(const QImage& a, const QImage& b, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) return QPoint(x, y);
    }
  }
  return QPoint(-1, -1);
}

// Six opaque curves over the bars and through each other, a level line drawn between them, the
// newest bars in a colour of their own: the renderer keeps the columns back and stores each pixel
// once, which shows what the painter itself fills when it paints every column in turn (as it does
// for a composition other than drawing over).
TEST(ChartZoomedOutPaint, OverlappingColumnsShowWhatThePainterFillsColumnByColumn) {
  std::vector<chart::DataRow> rows = fixtureRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int c = 0; c < 6; ++c) {
      const double close = rows[i].values[3];
      rows[i].values.push_back(i % 700 < 40 && c == 2 ? chart::kNaN : close + 0.4 * (c - 2.5) + 0.8 * std::sin(i * 0.05 + c));
    }
  }
  auto data = std::make_shared<chart::ChartDataSource>(std::vector<chart::SeriesProperty>{
      {"open", "Open", 2}, {"high", "High", 2}, {"low", "Low", 2}, {"close", "Close", 2}, {"curve", "EMA", 2},
      {"c0", "A", 2}, {"c1", "A", 2}, {"c2", "A", 2}, {"c3", "A", 2}, {"c4", "A", 2}, {"c5", "A", 2}});
  data->setRows(rows);
  chart::Chart chart(data, std::make_shared<chart::AnnotationList>());
  chart::Panel main;
  main.id = "panel_main";
  chart::Graph grid;
  grid.id = "grid";
  grid.kind = chart::GraphKind::grid;
  main.graphs.push_back(grid);
  chart::Graph candles;
  candles.id = "candles";
  candles.kind = chart::GraphKind::candles;
  candles.seriesKeys = {"open", "high", "low", "close"};
  candles.candleStyle = [](std::int64_t point) -> std::optional<chart::CandleStyle> {
    if (point >= kBars - 300) return chart::CandleStyle{0xFFFFEB3B, 0xFFFFEB3B, 1.0};
    return std::nullopt;
  };
  main.graphs.push_back(candles);
  static constexpr std::uint32_t kColours[] = {0xFFE91E63, 0xFF9C27B0, 0xFF3F51B5, 0xFF03A9F4, 0xFF009688, 0xFFFFFFFF};
  for (int c = 0; c < 6; ++c) {
    chart::Graph line;
    line.id = "c" + std::to_string(c);
    line.kind = chart::GraphKind::line;
    line.seriesKeys = {line.id};
    line.stroke = chart::StrokeStyle{kColours[c], c == 4 ? 3.0 : 1.5, {}};
    main.graphs.push_back(line);
    if (c == 2) {
      chart::Graph level;
      level.id = "level";
      level.kind = chart::GraphKind::hlines;
      level.hlines = {chart::HLineConfig{101, chart::StrokeStyle{0xFF8BC34A, 2.0, {}}, ""}};
      main.graphs.push_back(level);
    }
  }
  main.valueViewport.setAutoScale(false);
  main.valueViewport.setRange({92, 108});
  chart.panels().push_back(std::move(main));
  chart.layout({0, 0, 468, 300});
  chart.pointViewport().setRange({-0.5, kBars - 0.5}, false);
  auto paint = [&](QPainter::CompositionMode mode) {
    QImage image = blank();
    QPainter painter(&image);
    painter.setCompositionMode(mode);
    ChartCanvas::paintInto(painter, chart);
    return image;
  };
  const QImage stored = paint(QPainter::CompositionMode_SourceOver);
  const QImage filled = paint(QPainter::CompositionMode_Source);
  saveZoomedOutIfAsked(stored, "chart-zoomed-out-overlapping.png");
  const auto& g = chart.panels()[0].graphArea;
  const QRect area = QRectF(g.left, g.top, g.width, g.height).toAlignedRect();
  EXPECT_EQ(firstDifference(stored, filled, area), QPoint(-1, -1));
  // The picture holds every colour: nothing was lost under the others.
  for (const std::uint32_t colour : {kColours[0], kColours[3], kColours[5], 0xFF8BC34Au, 0xFFFFEB3Bu}) {
    bool seen = false;
    for (int y = area.top(); y <= area.bottom() && !seen; ++y) {
      for (int x = area.left(); x <= area.right() && !seen; ++x) seen = stored.pixel(x, y) == colour;
    }
    EXPECT_TRUE(seen) << std::hex << colour;
  }
}

// The columns of one paint are kept for the next only while the rows and the view stay: after each
// change, each column still covers what its bars and curve points cover drawn one by one.
TEST(ChartZoomedOutPaint, APaintAfterTheRowsOrTheViewChangedCoversTheRowsAsTheyAre) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> change;
  };
  const std::vector<Case> cases{
      {"the newest rows rewritten",
       [](Fixture& f) {
         std::map<std::size_t, chart::DataRow> rows;
         for (std::size_t r = kBars - 25; r < kBars; ++r) {
           rows[r] = chart::DataRow{f.data->pointValue(r), {100, 112, 95, 96, r == kBars - 3 ? chart::kNaN : 87.0}};
         }
         f.data->updateRows(rows);
       }},
      {"a row appended, the view following",
       [](Fixture& f) {
         f.data->appendRow(chart::DataRow{kBars * 60'000LL, {100, 116, 90, 115, 97}});
         f.chart->pointViewport().setRange({0.5, kBars + 0.5}, false);
       }},
      {"the view panned by a column", [](Fixture& f) { f.chart->pointViewport().setRange({-10.5, kBars - 10.5}, false); }},
      // As many changes as the first store had: only the store tells the rows apart.
      {"another store's rows",
       [](Fixture& f) {
         auto rows = fixtureRows();
         for (int r = kBars - 30; r < kBars; ++r) {
           rows[static_cast<std::size_t>(r)].values[1] = 119;
           rows[static_cast<std::size_t>(r)].values[4] = 86;
         }
         f = Fixture(rows);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool bars : {true, false}) {
      Fixture f;
      f.candles().visible = bars;
      f.curve().visible = !bars;
      painted(f);
      c.change(f);
      EXPECT_GT(compareColumns(f, bars), 390);
    }
  }
}

// Pictures for people to look at: 2,000 and 50,000 bars with ten curves on a 1920x1080 image.
TEST(ChartZoomedOutPaint, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "ZEDEVID_SCREENSHOT_DIR is not set";
  constexpr int bars = 50'000;
  std::vector<chart::SeriesProperty> props = {{"open", "Open", 2}, {"high", "High", 2}, {"low", "Low", 2}, {"close", "Close", 2}};
  for (int c = 0; c < 10; ++c) props.push_back({std::to_string(c) + "_EMA", "EMA", 2});
  auto data = std::make_shared<chart::ChartDataSource>(props);
  std::vector<chart::DataRow> rows;
  double price = 100;
  std::vector<double> ema(10, price);
  for (int i = 0; i < bars; ++i) {
    const double next = price * (1 + 0.003 * std::sin(i * 0.01) + 0.002 * std::sin(i * 0.37));
    chart::DataRow row{i * 60'000LL, {price, std::max(price, next) * 1.001, std::min(price, next) * 0.999, next}};
    for (int c = 0; c < 10; ++c) {
      const double k = 2.0 / (5.0 * (c + 1) + 1);
      ema[static_cast<std::size_t>(c)] += k * (next - ema[static_cast<std::size_t>(c)]);
      row.values.push_back(ema[static_cast<std::size_t>(c)]);
    }
    rows.push_back(std::move(row));
    price = next;
  }
  data->setRows(rows);
  chart::Chart chart(data, std::make_shared<chart::AnnotationList>());
  chart::Panel main;
  main.id = "panel_main";
  main.timeAxis = true;
  main.valueViewport.setStrategy(
      std::make_shared<chart::MarginAutoScale>(std::vector<std::string>{"open", "high", "low", "close"}, 0.1, 0.1));
  chart::Graph grid;
  grid.id = "grid";
  grid.kind = chart::GraphKind::grid;
  grid.layer = 0;
  main.graphs.push_back(grid);
  chart::Graph candles;
  candles.id = "candles";
  candles.kind = chart::GraphKind::candles;
  candles.seriesKeys = {"open", "high", "low", "close"};
  main.graphs.push_back(candles);
  static constexpr std::uint32_t kColours[] = {0xFFFFEB3B, 0xFFFF9800, 0xFFE91E63, 0xFF9C27B0, 0xFF3F51B5,
                                               0xFF03A9F4, 0xFF009688, 0xFF8BC34A, 0xFFCDDC39, 0xFFFFFFFF};
  for (int c = 0; c < 10; ++c) {
    chart::Graph line;
    line.id = std::to_string(c) + "_EMA";
    line.kind = chart::GraphKind::line;
    line.seriesKeys = {line.id};
    line.stroke = chart::StrokeStyle{kColours[c], 1.5, {}};
    main.graphs.push_back(line);
  }
  auto marker = std::make_shared<chart::ValueAxisMarker>();
  marker->value = price;
  main.overlayAxisMarker = marker;
  chart.panels().push_back(std::move(main));
  chart.setTimeLabelFormatter([](std::int64_t ms, bool) { return chart::formatFixed(static_cast<double>(ms % 86'400'000) / 3'600'000.0, 2); });
  chart.layout({0, 0, 1920, 1080});
  for (const int visible : {2'000, 50'000}) {
    chart.pointViewport().setRange({static_cast<double>(bars - visible), bars + 5.0}, false);
    chart.autoScale();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    ChartCanvas::paintInto(painter, chart);
    painter.end();
    image.save(QString::fromStdString(std::string(dir) + "/chart-" + std::to_string(visible) + "-bars-ten-curves.png"));
  }
}

}  // namespace
}  // namespace zedevid
