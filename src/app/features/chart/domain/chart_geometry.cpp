/*
 * Maps between chart terms and pixels, and works out zoom, pan, axis ticks and pointer hits,
 * without keeping any state. pointToX and xToPoint undo each other for a range and width above
 * zero, as do valueToY and yToValue, where y grows downwards while values grow upwards. zoomAround
 * and panByPixels only propose a range; clampRange is the step that applies the limits. Empty
 * spans and sizes are caught before each division, so they yield a fixed fallback instead of
 * infinity.
 */
#include "app/features/chart/domain/chart_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zedevid::chart {

double pointToX(double point, const PointRange& range, double left, double width) {
  const double span = range.width();
  if (span <= 0) return left;
  return left + (point - range.start) / span * width;
}

double xToPoint(double x, const PointRange& range, double left, double width) {
  if (width <= 0) return range.start;
  return range.start + (x - left) / width * range.width();
}

double valueToY(double value, const ValueRange& range, double top, double height) {
  const double span = range.max - range.min;
  if (span <= 0) return top + height / 2;
  return top + (range.max - value) / span * height;
}

double yToValue(double y, const ValueRange& range, double top, double height) {
  if (height <= 0) return range.min;
  const double span = range.max - range.min;
  return range.max - (y - top) / height * span;
}

double barWidth(const PointRange& range, double graphWidth) {
  const double span = range.width();
  return span > 0 ? graphWidth / span : 0;
}

PointRange clampRange(PointRange wanted, double graphWidth, double maxBarWidth, double largestEndPoint) {
  if (wanted.end < wanted.start) std::swap(wanted.start, wanted.end);
  if (graphWidth > 0 && maxBarWidth > 0) {
    // With 900 pixels and bars of at most 300, at least 3 bars must show: a wanted 10 .. 11
    // becomes 9 .. 12 around its centre 10.5.
    const double narrowest = graphWidth / maxBarWidth;
    if (wanted.width() < narrowest) {
      const double centre = (wanted.start + wanted.end) / 2;
      wanted = {centre - narrowest / 2, centre + narrowest / 2};
    }
  }
  // Must follow the widening, which can itself push the end past the limit. With a limit of 11,
  // the range 9 .. 12 shifts to 8 .. 11 and keeps its width.
  if (std::isfinite(largestEndPoint) && wanted.end > largestEndPoint) {
    const double shift = wanted.end - largestEndPoint;
    wanted = {wanted.start - shift, largestEndPoint};
  }
  return wanted;
}

PointRange zoomAround(const PointRange& range, double anchorPoint, double factor) {
  // Written as a negation so that NaN is turned away along with zero and negative factors.
  if (!(factor > 0)) return range;
  // Both distances to the anchor scale alike, so its share of the width stays put: 0 .. 100 around
  // 80 by 0.5 gives 40 .. 90, with 80 still four fifths across.
  return {anchorPoint - (anchorPoint - range.start) * factor, anchorPoint + (range.end - anchorPoint) * factor};
}

PointRange panByPixels(const PointRange& range, double dx, double graphWidth) {
  if (graphWidth <= 0) return range;
  const double shift = dx / graphWidth * range.width();
  return {range.start - shift, range.end - shift};
}

double niceStep(double span, int maxCount) {
  if (!(span > 0) || maxCount < 1 || !std::isfinite(span)) return 0;
  const double raw = span / maxCount;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    // A span of 47 with 5 ticks gives raw 9.4 and magnitude 1, so the step is 10. The small slack
    // stops a rounding error in raw from skipping to the next larger step.
    if (m * magnitude >= raw * (1 - 1e-12)) return m * magnitude;
  }
  return 10 * magnitude;
}

std::vector<double> niceTicks(double min, double max, int maxCount) {
  std::vector<double> ticks;
  if (max < min) std::swap(min, max);
  const double step = niceStep(max - min, maxCount);
  if (step <= 0) return ticks;
  // The first multiple at or above min: for min 3 and step 10 it is 1, so ticks start at 10. The
  // slack keeps a min that is itself a multiple.
  const double first = std::ceil(min / step - 1e-9);
  for (double k = first;; ++k) {
    const double v = k * step;
    if (v > max + step * 1e-9) break;
    // Multiples of the step, written without the error a running sum would gather.
    ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    // Bounds the loop even where k is so large that adding 1 no longer changes it.
    if (ticks.size() > static_cast<std::size_t>(maxCount) + 2) break;
  }
  return ticks;
}

double pointForTime(std::span<const std::int64_t> times, std::int64_t timeMs, std::int64_t barMs) {
  if (times.empty()) return 0;
  // Times 0, 60 and 180 average 90 per bar, so time 270 lands on point 3, one bar past the last.
  const double spacing = times.size() >= 2 && times.back() > times.front()
                             ? static_cast<double>(times.back() - times.front()) / static_cast<double>(times.size() - 1)
                             : static_cast<double>(barMs);
  if (timeMs <= times.front()) {
    return spacing > 0 ? static_cast<double>(timeMs - times.front()) / spacing : 0;
  }
  if (timeMs >= times.back()) {
    const double last = static_cast<double>(times.size() - 1);
    return spacing > 0 ? last + static_cast<double>(timeMs - times.back()) / spacing : last;
  }
  // Both ends have returned above, so the found row lies strictly inside and times[i - 1] exists.
  const auto upper = std::lower_bound(times.begin(), times.end(), timeMs);
  const auto i = static_cast<std::size_t>(upper - times.begin());
  if (*upper == timeMs) return static_cast<double>(i);
  const std::int64_t after = *upper - timeMs;
  const std::int64_t before = timeMs - times[i - 1];
  return static_cast<double>(after < before ? i : i - 1);
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax;
  const double dy = by - ay;
  const double lengthSquared = dx * dx + dy * dy;
  // A segment of zero length keeps t at 0 and measures to its single point; the clamp below makes
  // positions past an end measure to that end.
  double t = lengthSquared > 0 ? ((px - ax) * dx + (py - ay) * dy) / lengthSquared : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool hitsSegment(double px, double py, double ax, double ay, double bx, double by, double tolerance) {
  return distanceToSegment(px, py, ax, ay, bx, by) <= tolerance;
}

}  // namespace zedevid::chart
