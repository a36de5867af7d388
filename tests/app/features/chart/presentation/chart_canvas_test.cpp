// The chart canvas offscreen: what it paints (candle bodies in their colours, a bar coloured by its
// callback, a background run, the last-price tag) at device pixel ratios 1 and 2, and what the
// pointer and keys do (a divider drag reported once; a trend line drawn, dragged, deleted, undone
// and redone). Saves pictures when ZEDEVID_SCREENSHOT_DIR names a folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <string>

#include "app/features/chart/chart_fakes.h"
#include "app/features/chart/presentation/chart_canvas.h"

namespace zedevid {
namespace {

using namespace chart_testing;

// Rises for 59 bars, then one falling bar at the newest place.
std::vector<Candle> risingThenFalling() {
  auto out = bars(kTen.subtract(minutes(59)), 59, Resolution::MINUTE, 100);
  const DateTime t = kTen;
  out.push_back(Candle(t, t.add(minutes(1)), 106, 106.5, 103, 103.5, 5));
  return out;
}

QImage paint(const chart::Chart& chart, QSize size, double dpr) {
  QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  QPainter painter(&image);
  ChartCanvas::paintInto(painter, chart);
  return image;
}

std::uint32_t pixel(const QImage& image, double x, double y) {
  const double dpr = image.devicePixelRatio();
  return image.pixel(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
}

void saveIfAsked(const QImage& image, const std::string& name) {
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) image.save(QString::fromStdString(std::string(dir) + "/" + name));
}

TEST(ChartCanvas, PaintsCandlesInTheirColoursABarColourABackgroundRunAndTheLastPriceTag) {
  chart_testing::Fixture f;
  f.load(risingThenFalling());
  auto& chart = *f.controller->chart();
  chart.layout({0, 0, 868, 430});
  // 10 pixels per bar over 800 pixels, ending at the largest end point (five slots after bar 59).
  chart.pointViewport().setRange({-16, 64}, false);
  chart.autoScale();
  auto& main = chart.panels()[0];
  // Bar 10 coloured by its callback (a "Bar Color" plot), bars 20 .. 24 on a background run.
  main.graphs[1].candleStyle = [](std::int64_t point) -> std::optional<chart::CandleStyle> {
    if (point == 10) return chart::CandleStyle{0xFFFFEB3B, 0xFFFFEB3B, 1.0};
    return std::nullopt;
  };
  chart::Graph background;
  background.id = "7_Background Color";
  background.kind = chart::GraphKind::area;
  background.layer = 1;
  background.backgroundColor = [](std::int64_t point) -> std::optional<std::uint32_t> {
    if (point >= 20 && point <= 24) return 0xFF3949ABu;
    return std::nullopt;
  };
  main.graphs.insert(main.graphs.begin() + 1, background);
  for (const double dpr : {1.0, 2.0}) {
    const QImage image = paint(chart, QSize(868, 430), dpr);
    saveIfAsked(image, "chart-canvas-dpr" + std::to_string(static_cast<int>(dpr)) + ".png");
    const auto& d = chart.data();
    auto bodyCentre = [&](std::size_t row) {
      const double x = chart::pointToX(static_cast<double>(row), *chart.pointViewport().range(), 0, 800);
      const double y = chart::valueToY((d.value(row, 0) + d.value(row, 3)) / 2, *main.valueViewport.range(),
                                       main.graphArea.top, main.graphArea.height);
      return std::make_pair(x + 1, y);
    };
    const auto [bx, by] = bodyCentre(30);
    EXPECT_EQ(pixel(image, bx, by), 0xFF10B981u) << dpr;  // rising: bullish
    const auto [rx, ry] = bodyCentre(59);
    EXPECT_EQ(pixel(image, rx, ry), 0xFFEF4444u) << dpr;  // falling: bearish
    const auto [yx, yy] = bodyCentre(10);
    EXPECT_EQ(pixel(image, yx, yy), 0xFFFFEB3Bu) << dpr;  // its own colour
    // The background run fills its columns top to bottom, away from the candles.
    const double runX = chart::pointToX(22, *chart.pointViewport().range(), 0, 800) + 3;
    EXPECT_EQ(pixel(image, runX, main.graphArea.top + 3), 0xFF3949ABu) << dpr;
    EXPECT_NE(pixel(image, runX + 40, main.graphArea.top + 3), 0xFF3949ABu) << dpr;
    // The last-price tag on the axis, in the falling bar's colour.
    const double tagY = chart::valueToY(103.5, *main.valueViewport.range(), main.graphArea.top, main.graphArea.height);
    EXPECT_EQ(pixel(image, 800 + 60, tagY), 0xFFEF4444u) << dpr;
  }
}

TEST(ChartCanvas, ADividerDragReportsThePanelWeightsOnce) {
  chart_testing::Fixture f;
  f.load(risingThenFalling());
  ChartCanvas canvas(std::shared_ptr<ChartController>(f.controller.get(), [](ChartController*) {}));
  auto& chart = *f.controller->chart();
  chart::Panel lower;
  lower.id = "panel_9";
  lower.weight = 0.3;
  chart.panels()[0].weight = 0.7;
  chart.panels()[0].timeAxis = false;
  lower.timeAxis = true;
  chart.panels().push_back(lower);
  canvas.resize(868, 534);
  canvas.show();
  QApplication::processEvents();
  chart.layout({0, 0, 868, 534});
  std::vector<std::vector<double>> reports;
  f.controller->setOnPanelsResized([&](const std::vector<double>& w) { reports.push_back(w); });
  const int dividerY = static_cast<int>(chart.panels()[1].area.top) - 2;
  QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(300, dividerY));
  QTest::mouseMove(&canvas, QPoint(300, dividerY + 20));
  QTest::mouseMove(&canvas, QPoint(300, dividerY + 50));
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(300, dividerY + 50));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NEAR(reports[0][0], 0.8, 1e-9);
  EXPECT_NEAR(reports[0][1], 0.2, 1e-9);
}

TEST(ChartCanvas, ATrendLineIsDrawnDraggedDeletedUndoneAndRedone) {
  chart_testing::Fixture f;
  f.load(risingThenFalling());
  ChartCanvas canvas(std::shared_ptr<ChartController>(f.controller.get(), [](ChartController*) {}));
  canvas.resize(868, 430);
  canvas.show();
  QApplication::processEvents();
  auto& chart = *f.controller->chart();
  chart.pointViewport().setRange({-16, 64}, false);
  chart.autoScale();
  canvas.setTool(ChartCanvas::Tool::trendLine);
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(100, 200));
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(300, 100));
  ASSERT_EQ(f.controller->annotations().size(), 1u);
  const chart::Annotation drawn = f.controller->annotations()[0];
  EXPECT_EQ(drawn.kind, chart::AnnotationKind::trendLine);
  EXPECT_NEAR(drawn.anchors[0].point, -6, 1e-9);  // x 100 at 10 pixels per bar from -16
  EXPECT_NEAR(drawn.anchors[1].point, 14, 1e-9);
  EXPECT_EQ(canvas.tool(), ChartCanvas::Tool::none);
  // Drag it by its middle 50 pixels to the right: one edit, both anchors five bars on.
  QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(200, 150));
  EXPECT_EQ(chart.selectedAnnotation(), std::optional<std::string>(drawn.id));
  for (int dx = 10; dx <= 50; dx += 10) QTest::mouseMove(&canvas, QPoint(200 + dx, 150));
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(250, 150));
  ASSERT_EQ(f.controller->annotations().size(), 1u);
  EXPECT_NEAR(f.controller->annotations()[0].anchors[0].point, -1, 1e-9);
  EXPECT_NEAR(f.controller->annotations()[0].anchors[1].point, 19, 1e-9);
  EXPECT_EQ(f.controller->undoDepth(), 2u);  // the drawing and the drag
  QTest::keyClick(&canvas, Qt::Key_Delete);
  EXPECT_TRUE(f.controller->annotations().empty());
  QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(f.controller->annotations().size(), 1u);
  EXPECT_NEAR(f.controller->annotations()[0].anchors[0].point, -1, 1e-9);
  QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NEAR(f.controller->annotations()[0].anchors[0].point, -6, 1e-9);
  QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NEAR(f.controller->annotations()[0].anchors[0].point, -1, 1e-9);
  QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(f.controller->annotations().empty());
  EXPECT_FALSE(f.controller->canRedo());
  saveIfAsked(canvas.grab().toImage(), "chart-canvas-widget.png");
}

// A live candle paints again only what it changes, and the canvas then shows what a whole paint
// shows: inside the view's price range its newest columns, the axes and the last-price line's rows
// are painted, nothing further left; with curves and an oscillator panel as well; a high above the
// range rescales the price axis, and everything is painted.
TEST(ChartCanvas, ALiveCandlePaintsAgainOnlyWhatItChangesAndShowsWhatAWholePaintShows) {
  struct Case {
    const char* what;
    bool indicators;
    double close;
    double high;
    bool whole;
    bool axes;  // a tag moved
  };
  // The newest bar opens at 106 and ranges from 103 to 106.5.
  const std::vector<Case> cases{
      {"a close inside the bar", false, 104.25, 106.5, false, true},
      {"the same candle again", false, 103.5, 106.5, false, false},
      {"a close inside the bar, with curves and an oscillator", true, 104.25, 106.5, false, true},
      {"a high above the view", false, 104.25, 125, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chart_testing::Fixture f;
    f.load(risingThenFalling());
    if (c.indicators) {
      std::vector<IndicatorSettings> two;
      for (std::int64_t id = 1; id <= 2; ++id) {
        const IndicatorName kind = id == 1 ? IndicatorName::exponentialMovingAverage : IndicatorName::relativeStrengthIndex;
        two.push_back(IndicatorSettings::createDefault(id, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
      }
      f.controller->updateIndicators(two);
      f.loop.runPending();
    }
    const auto controller = std::shared_ptr<ChartController>(f.controller.get(), [](ChartController*) {});
    ChartCanvas canvas(controller);
    canvas.resize(868, 430);
    canvas.show();
    QApplication::processEvents();
    if (c.indicators) ASSERT_EQ(f.controller->chart()->panels().size(), 2u) << "the oscillator's panel";
    const Candle newest = f.controller->feed()[0];
    f.streaming->last->push(Candle(newest.openTime(), newest.closeTime(), newest.open(), c.high, newest.low(), c.close, 7));
    f.loop.runPending();
    const QImage shown = canvas.grab().toImage();
    const QRegion repainted = canvas.lastRepainted();
    ChartCanvas fresh(controller);
    fresh.resize(canvas.size());
    const QImage whole = fresh.grab().toImage();
    ASSERT_EQ(shown.size(), whole.size());
    QRect differs;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixel(x, y) != whole.pixel(x, y)) differs |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_TRUE(differs.isNull()) << "pixels differ from a whole paint within " << differs.x() << "," << differs.y() << " "
                                  << differs.width() << "x" << differs.height();
    if (c.whole) {
      EXPECT_EQ(repainted, QRegion(canvas.rect()));
      continue;
    }
    const auto& chart = *f.controller->chart();
    const auto& g = chart.panels().front().graphArea;
    const double x = chart::pointToX(static_cast<double>(chart.data().rowCount() - 1), *chart.pointViewport().range(), g.left, g.width);
    EXPECT_TRUE(repainted.contains(QPoint(static_cast<int>(x), static_cast<int>(g.top) + 2))) << "the newest column";
    EXPECT_EQ(repainted.contains(QPoint(static_cast<int>(chart.panels().back().graphArea.right()) + 10,
                                        static_cast<int>(chart.panels().back().area.top) + 5)),
              c.axes)
        << "the lowest panel's value axis";
    EXPECT_FALSE(repainted.contains(QPoint(static_cast<int>(g.left) + 40, static_cast<int>(g.top) + 2))) << "the oldest columns";
  }
}

// Pictures for people to look at: the chart with the crosshair in the three languages, and 50,000
// bars zoomed out.
TEST(ChartCanvas, Screenshots) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "ZEDEVID_SCREENSHOT_DIR is not set";
  for (const Language language : {Language::en, Language::fr, Language::ru}) {
    chart_testing::Fixture f;
    f.load(bars(kTen.subtract(minutes(999)), 1000));
    ChartCanvas canvas(std::shared_ptr<ChartController>(f.controller.get(), [](ChartController*) {}));
    canvas.setLanguage(language);
    canvas.resize(1280, 720);
    canvas.show();
    QApplication::processEvents();
    QTest::mouseMove(&canvas, QPoint(700, 300));
    QApplication::processEvents();
    canvas.grab().save(QString::fromStdString(std::string(dir) + "/chart-crosshair-" + std::string(languageCode(language)) + ".png"));
  }
  chart_testing::Fixture f;
  std::vector<Candle> many;
  double price = 100;
  const DateTime first = kTen.subtract(minutes(49'999));
  for (int i = 0; i < 50'000; ++i) {
    const double next = price * (1 + 0.003 * std::sin(i * 0.01) + 0.002 * std::sin(i * 0.37));
    const DateTime open = first.add(minutes(i));
    many.emplace_back(open, open.add(minutes(1)), price, std::max(price, next) * 1.001, std::min(price, next) * 0.999, next, 10);
    price = next;
  }
  f.load(many);
  ChartCanvas canvas(std::shared_ptr<ChartController>(f.controller.get(), [](ChartController*) {}));
  canvas.resize(1920, 1080);
  canvas.show();
  QApplication::processEvents();
  f.controller->chart()->pointViewport().setRange({0, 50'004}, false);
  canvas.grab().save(QString::fromStdString(std::string(dir) + "/chart-50000-bars.png"));
}

}  // namespace
}  // namespace zedevid
