// Each kind of indicator graph painted by the canvas's QPainter renderer into a 1440x900 image and
// compared, over the price panel's graph area (no text in it), with a stored picture under
// tests/fixtures/chart: an area between two crossing curves in two colours and one taking its
// colour bar by bar, a gradient area, background colour runs, candles in bar colours, and every
// shape kind.
// A pixel matches when each channel is within the channel tolerance; a few unmatched pixels (edges
// that antialias differently) are allowed.
//
// To regenerate the pictures after a deliberate change of the look, run the test with
// ZEDEVID_UPDATE_GOLDENS=1 and look at every picture before committing it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/features/chart/presentation/chart_canvas.h"
#include "support/fixtures.h"

namespace zedevid {
namespace {

constexpr int kGoldenWidth = 1440;
constexpr int kGoldenHeight = 900;
constexpr int kGoldenBars = 120;
// The region compared: the graph area, clear of the value and time axes (and so of all text),
// stored at a third of its size.
const QRect kGoldenRegion(0, 0, 1372, 870);
const QSize kGoldenStored(457, 290);
constexpr int kGoldenChannelTolerance = 24;
constexpr double kGoldenMismatchShare = 0.003;

struct GoldenChart {
  GoldenChart() {
    data = std::make_shared<chart::ChartDataSource>(std::vector<chart::SeriesProperty>{
        {"open", "Open", 2}, {"high", "High", 2}, {"low", "Low", 2}, {"close", "Close", 2}, {"upper", "A", 2}, {"lower", "B", 2}});
    std::vector<chart::DataRow> rows;
    double close = 100;
    for (int i = 0; i < kGoldenBars; ++i) {
      const double open = close;
      close = 100 + 4 * std::sin(i * 0.15) + std::sin(i * 1.3);
      const double a = 100 + 3 * std::sin(i * 0.09);
      const double b = 100 + 3 * std::cos(i * 0.07);
      rows.push_back({i * 60'000LL, {open, std::max(open, close) + 0.5, std::min(open, close) - 0.5, close, a, b}});
    }
    data->setRows(rows);
    chart = std::make_shared<chart::Chart>(data, std::make_shared<chart::AnnotationList>());
    chart::Panel main;
    main.id = "panel_main";
    main.timeAxis = true;
    chart::Graph grid;
    grid.id = "grid";
    grid.kind = chart::GraphKind::grid;
    grid.layer = 0;
    main.graphs.push_back(grid);
    main.valueViewport.setAutoScale(false);
    main.valueViewport.setRange({92, 108});
    chart->panels().push_back(std::move(main));
  }
  chart::Panel& main() { return chart->panels()[0]; }
  void addCandles(std::function<std::optional<chart::CandleStyle>(std::int64_t)> style = {}) {
    chart::Graph candles;
    candles.id = "candles";
    candles.kind = chart::GraphKind::candles;
    candles.seriesKeys = {"open", "high", "low", "close"};
    candles.candleStyle = std::move(style);
    main().graphs.push_back(std::move(candles));
  }
  QImage paint() {
    chart->layout({0, 0, kGoldenWidth, kGoldenHeight});
    chart->pointViewport().setRange({-0.5, kGoldenBars - 0.5}, false);
    QImage image(kGoldenWidth, kGoldenHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    ChartCanvas::paintInto(painter, *chart);
    painter.end();
    return image.copy(kGoldenRegion)
        .scaled(kGoldenStored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
  }
  std::shared_ptr<chart::ChartDataSource> data;
  std::shared_ptr<chart::Chart> chart;
};

void goldenCompare(const QImage& image, const std::string& name) {
  const QString path = QString::fromStdString(testing::fixturePath("chart/" + name + ".png"));
  if (const char* update = std::getenv("ZEDEVID_UPDATE_GOLDENS"); update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(image.save(path)) << "cannot write " << path.toStdString();
    return;
  }
  QImage golden(path);
  ASSERT_FALSE(golden.isNull()) << path.toStdString() << " is missing; run with ZEDEVID_UPDATE_GOLDENS=1";
  golden = golden.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(golden.size(), image.size()) << name;
  long mismatched = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
      const bool close = std::abs(qRed(a) - qRed(b)) <= kGoldenChannelTolerance &&
                         std::abs(qGreen(a) - qGreen(b)) <= kGoldenChannelTolerance && std::abs(qBlue(a) - qBlue(b)) <= kGoldenChannelTolerance;
      if (!close && mismatched++ == 0) {
        firstX = x;
        firstY = y;
      }
    }
  }
  const double share = static_cast<double>(mismatched) / (image.width() * image.height());
  EXPECT_LE(share, kGoldenMismatchShare) << name << ": " << mismatched << " pixels differ, the first at (" << firstX << ", " << firstY
                                   << "); a deliberate change regenerates with ZEDEVID_UPDATE_GOLDENS=1";
}

TEST(ChartGraphGoldens, AnAreaBetweenTwoCurvesTakesTheColourOfTheCurveOnTopOrItsFirstCurvesColour) {
  GoldenChart c;
  chart::Graph cloud;
  cloud.id = "1_Cloud Fill";
  cloud.kind = chart::GraphKind::area;
  cloud.layer = 500;
  cloud.seriesKeys = {"upper", "lower"};
  cloud.fill = 0x6643A047;       // green where the first curve leads
  cloud.fillBelow = 0x66E53935;  // red where it trails
  c.main().graphs.push_back(cloud);
  // The second half takes a colour of its own bar by bar (the first curve's colour, faded).
  c.main().graphs.back().areaColor = [](std::int64_t point) -> std::optional<std::uint32_t> {
    if (point < kGoldenBars / 2) return std::nullopt;
    return point % 10 < 5 ? 0x262196F3u : 0x26FFEB3Bu;
  };
  for (const char* key : {"upper", "lower"}) {
    chart::Graph line;
    line.id = key;
    line.seriesKeys = {key};
    line.stroke = chart::StrokeStyle{0xFFB0BEC5, 1.0, {}};
    c.main().graphs.push_back(line);
  }
  goldenCompare(c.paint(), "fill");
}

TEST(ChartGraphGoldens, AGradientAreaFadesItsTopColourDownwardsAndItsBottomColourIn) {
  GoldenChart c;
  chart::Graph band;
  band.id = "1_Overbought Gradient";
  band.kind = chart::GraphKind::area;
  band.layer = 500;
  band.seriesKeys = {"upper", "lower"};
  band.fill = 0xCC26A69A;
  band.fillBelow = 0xCCEF5350;
  band.gradient = true;
  c.main().graphs.push_back(band);
  goldenCompare(c.paint(), "gradient");
}

TEST(ChartGraphGoldens, BackgroundColoursPaintFullHeightRunsUnderTheCandles) {
  GoldenChart c;
  chart::Graph background;
  background.id = "1_Background Color";
  background.kind = chart::GraphKind::area;
  background.layer = 500;
  background.backgroundColor = [](std::int64_t point) -> std::optional<std::uint32_t> {
    if (point >= 40 && point < 52) return 0x40F44336u;
    if (point >= 52 && point < 60) return 0x404CAF50u;
    if (point >= 66 && point < 80 && point != 72) return 0x402196F3u;  // bar 72 has none and splits the run
    return std::nullopt;
  };
  c.main().graphs.push_back(background);
  c.addCandles();
  goldenCompare(c.paint(), "background");
}

TEST(ChartGraphGoldens, BarColoursRepaintTheCandlesTheyNameAndLeaveTheOthersRisingOrFalling) {
  GoldenChart c;
  c.addCandles([](std::int64_t point) -> std::optional<chart::CandleStyle> {
    if (point % 3 == 0) return std::nullopt;
    const std::uint32_t colour = point % 3 == 1 ? 0xFFFFEB3B : 0xFFAB47BC;
    return chart::CandleStyle{colour, colour, 1.0};
  });
  goldenCompare(c.paint(), "bar-colours");
}

TEST(ChartGraphGoldens, ShapesOfEveryKindSitAtTheirValueOrUnderAndOverTheirBar) {
  GoldenChart c;
  c.addCandles();
  chart::Graph shapes;
  shapes.id = "1_Signals";
  shapes.kind = chart::GraphKind::shapes;
  const chart::ShapeType kinds[] = {chart::ShapeType::arrowUp,   chart::ShapeType::arrowDown, chart::ShapeType::triangleUp,
                                    chart::ShapeType::triangleDown, chart::ShapeType::circle, chart::ShapeType::diamond,
                                    chart::ShapeType::plus,      chart::ShapeType::cross};
  const auto* data = c.data.get();
  shapes.shapeAt = [&kinds, data](std::int64_t point) -> std::optional<chart::ShapeAt> {
    if (point < 36 || point > 78 || point % 6 != 0) return std::nullopt;
    const auto kind = kinds[static_cast<std::size_t>((point - 36) / 6)];
    const auto row = *data->rowOfPoint(point);
    chart::ShapeAt s;
    s.type = kind;
    s.size = 12;
    s.argb = point % 12 == 0 ? 0xFF00E676 : 0xFFFF5252;
    const bool up = kind == chart::ShapeType::arrowUp || kind == chart::ShapeType::triangleUp;
    const bool down = kind == chart::ShapeType::arrowDown || kind == chart::ShapeType::triangleDown;
    if (up) {
      s.placement = chart::ShapePlacement::belowBar;
      s.value = data->value(row, 2);
    } else if (down) {
      s.placement = chart::ShapePlacement::aboveBar;
      s.value = data->value(row, 1);
    } else {
      s.value = 105;
    }
    return s;
  };
  c.main().graphs.push_back(shapes);
  goldenCompare(c.paint(), "shapes");
}

}  // namespace
}  // namespace zedevid
