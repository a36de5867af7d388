#pragma once

// The chart's geometry as pure functions: where a bar or a price lands on screen and back, how far
// the visible bar range may zoom, which bars share a pixel column when zoomed far out, round tick
// steps for the axes, the bar nearest to a time, and whether the pointer touches a drawn line.
// Points are row indices of the data source as reals (bar i spans i - 0.5 .. i + 0.5 around its
// centre i); values are prices in the panel's value range. Nothing here allocates beyond its result.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zedevid::chart {

struct Rect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
  bool contains(double x, double y) const { return x >= left && x < right() && y >= top && y < bottom(); }
  bool operator==(const Rect&) const = default;
};

// The visible bars: points start .. end across the graph area's width.
struct PointRange {
  double start = 0;
  double end = 0;
  double width() const { return end - start; }
  bool operator==(const PointRange&) const = default;
};

// The visible values of a panel: min at the bottom edge, max at the top.
struct ValueRange {
  double min = 0;
  double max = 0;
  bool operator==(const ValueRange&) const = default;
};

double pointToX(double point, const PointRange& range, double left, double width);
double xToPoint(double x, const PointRange& range, double left, double width);
// A range of zero span puts every value in the middle of the panel.
double valueToY(double value, const ValueRange& range, double top, double height);
double yToValue(double y, const ValueRange& range, double top, double height);

// Pixels per bar.
double barWidth(const PointRange& range, double graphWidth);

// A wanted range made lawful: no narrower than `graphWidth / maxBarWidth` bars (a bar never wider
// than `maxBarWidth` pixels), keeping its centre, and never ending beyond `largestEndPoint`, which
// shifts the range left rather than narrowing it.
PointRange clampRange(PointRange wanted, double graphWidth, double maxBarWidth, double largestEndPoint);
// Zoom by `factor` (above 1 shows more bars) keeping the bar under `anchorPoint` where it is.
PointRange zoomAround(const PointRange& range, double anchorPoint, double factor);
// A drag of `dx` pixels to the right moves the bars right, so the range moves left.
PointRange panByPixels(const PointRange& range, double dx, double graphWidth);

// A round step (1, 2 or 5 times a power of ten) giving at most `maxCount` ticks over `span`.
double niceStep(double span, int maxCount);
// The multiples of the nice step inside [min, max], ascending.
std::vector<double> niceTicks(double min, double max, int maxCount);

// One pixel column of bars when more than one bar shares a pixel: the OHLC of rows first .. last.
struct BarBucket {
  std::int64_t firstRow = 0;
  std::int64_t lastRow = 0;
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
};

// Rows `from` .. `to` (inclusive) grouped by the pixel column their centre falls into; rows with a
// NaN price are skipped, and a column holding only such rows yields no bucket. `ohlc` reads the four
// prices of a row.
template <typename Ohlc>
std::vector<BarBucket> aggregateBars(std::int64_t from, std::int64_t to, const PointRange& range, double left,
                                     double width, Ohlc&& ohlc);

// The point of a time among ascending bar times: the row whose time is nearest (a tie goes to the
// older row); before the first or after the last bar it is extrapolated by the average bar spacing
// (`barMs` with fewer than two bars), so a drawing anchored beyond the data keeps its place.
double pointForTime(std::span<const std::int64_t> times, std::int64_t timeMs, std::int64_t barMs);

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by);
// The pointer touches a line within this many pixels.
inline constexpr double kHitTolerance = 6.0;
bool hitsSegment(double px, double py, double ax, double ay, double bx, double by, double tolerance = kHitTolerance);

// ---- template ----

template <typename Ohlc>
std::vector<BarBucket> aggregateBars(std::int64_t from, std::int64_t to, const PointRange& range, double left,
                                     double width, Ohlc&& ohlc) {
  std::vector<BarBucket> buckets;
  std::int64_t column = INT64_MIN;
  for (std::int64_t row = from; row <= to; ++row) {
    double o, h, l, c;
    ohlc(row, o, h, l, c);
    if (!(o == o && h == h && l == l && c == c)) continue;
    // Floored: a centre just left of the area is in the column left of it, not in the first one.
    const auto x = static_cast<std::int64_t>(std::floor(pointToX(static_cast<double>(row), range, left, width)));
    if (buckets.empty() || x != column) {
      column = x;
      buckets.push_back(BarBucket{row, row, o, h, l, c});
      continue;
    }
    BarBucket& b = buckets.back();
    b.lastRow = row;
    if (h > b.high) b.high = h;
    if (l < b.low) b.low = l;
    b.close = c;
  }
  return buckets;
}

}  // namespace zedevid::chart
