#pragma once

// The narrow drawing surface a chart is painted through, and the text measuring it relies on. The
// canvas implements both over QPainter; tests record the calls and measure text as fixed-width, so
// label placement and stacking are checked without fonts. `paintChart` is the one painter: it draws
// only the rows in view, grids on round ticks, markers with overlapping axis tags stacked around the
// last price, the drawings and the crosshair. Zoomed out (bars under a pixel), each pixel column is reduced first:
// the bars to one OHLC bucket, each curve to its first, last, lowest and highest value, so a paint
// costs the graph's width rather than its bar count and a spike inside a column stays visible; the
// reduced columns are kept for the next paint while the rows and the view stay the same.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/features/chart/domain/chart_model.h"

namespace zedevid::chart {

struct Point2 {
  double x = 0;
  double y = 0;
};

struct TextStyle {
  std::uint32_t argb = 0xFFFFFFFF;
  double size = 10;
  bool bold = false;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual double width(std::string_view text, const TextStyle& style) const = 0;
  virtual double height(const TextStyle& style) const = 0;
};

// Every character (UTF-8 code point) as wide as 0.6 of the size, lines 1.25 of the size.
class FixedWidthTextMeasurer final : public TextMeasurer {
 public:
  double width(std::string_view text, const TextStyle& style) const override;
  double height(const TextStyle& style) const override { return style.size * 1.25; }
};

class ChartRenderer {
 public:
  virtual ~ChartRenderer() = default;
  virtual void fillRect(const Rect& rect, std::uint32_t argb) = 0;
  // Rects of one colour at once: a paint hands its candle bodies, wicks and zoomed-out curve
  // columns over in a few such batches.
  virtual void fillRects(std::span<const Rect> rects, std::uint32_t argb) {
    for (const Rect& r : rects) fillRect(r, argb);
  }
  virtual void strokeRect(const Rect& rect, const StrokeStyle& stroke) = 0;
  virtual void line(Point2 a, Point2 b, const StrokeStyle& stroke) = 0;
  virtual void polyline(std::span<const Point2> points, const StrokeStyle& stroke) = 0;
  virtual void fillPolygon(std::span<const Point2> points, std::uint32_t argb) = 0;
  // A vertical gradient from `topArgb` at y `top` to `bottomArgb` at y `bottom`; a surface without
  // gradients fills in the more opaque of the two.
  virtual void fillPolygonGradient(std::span<const Point2> points, std::uint32_t topArgb, std::uint32_t bottomArgb,
                                   double top, double bottom) {
    (void)top;
    (void)bottom;
    fillPolygon(points, (topArgb >> 24) >= (bottomArgb >> 24) ? topArgb : bottomArgb);
  }
  // `topLeft` is the corner of the text's box (width and height as the measurer gives them).
  virtual void text(Point2 topLeft, std::string_view text, const TextStyle& style) = 0;
  virtual void setClip(std::optional<Rect> clip) = 0;
};

// A number at a fixed count of decimals with a decimal point, whatever the process locale says.
std::string formatFixed(double value, int decimals);

// Where the painter put each value-axis tag of a panel (for the canvas's tests and hit tests).
struct PlacedTag {
  std::string id;
  Rect box;
};

struct PaintResult {
  std::vector<std::vector<PlacedTag>> tagsByPanel;
  std::size_t barsDrawn = 0;  // candles or buckets of the main candle graph
};

// Paints the whole chart into `area` as last laid out. Runs the chart's pre-render hook first.
PaintResult paintChart(const Chart& chart, ChartRenderer& renderer, const TextMeasurer& measurer);

// Places tags of height `h` at their wanted centres (ascending order of the result follows the
// input's order by centre): overlapping tags are pushed down, and up again when they run past
// `bottom`. Returns the centres.
std::vector<double> stackTags(std::span<const double> wanted, double h, double top, double bottom);

// Places the value-axis tags of one panel without overlaps: the `pinned` tag (the last price) sits
// exactly at its wanted centre, kept inside [top, bottom]; the others are stacked on its side, above
// or below it. Tags that find no room, farthest from the pinned one first, get no place.
std::vector<std::optional<double>> placeTags(std::span<const double> wanted, double h, double top, double bottom,
                                             std::optional<std::size_t> pinned);

}  // namespace zedevid::chart
