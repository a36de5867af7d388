#pragma once

// Thins a long chart series to at most 500 points with the largest-triangle-three-buckets method:
// each bucket keeps the point that spans the largest triangle with the point kept before it and the
// mean of the next bucket, so peaks and troughs survive where plain striding would drop them.

#include <cmath>
#include <cstddef>
#include <vector>

namespace zedevid {

struct ChartDownsampler {
  static constexpr std::size_t kTargetPoints = 500;

  // `xOf` and `yOf` give a point's horizontal and vertical value. The result holds elements of the
  // input, first and last included; a series of 500 points or fewer comes back as a copy.
  template <typename Point, typename XOf, typename YOf>
  static std::vector<Point> downsampleGeneric(const std::vector<Point>& points, XOf xOf, YOf yOf) {
    const std::size_t n = points.size();
    if (n <= kTargetPoints) return points;

    constexpr std::size_t kBuckets = kTargetPoints - 2;
    const double bucketSize = static_cast<double>(n - 2) / static_cast<double>(kBuckets);
    const auto boundary = [&](std::size_t i) {
      const auto index = static_cast<std::size_t>(std::floor(static_cast<double>(i) * bucketSize)) + 1;
      return index < n ? index : n;
    };

    std::vector<Point> out;
    out.reserve(kTargetPoints);
    out.push_back(points.front());
    std::size_t selected = 0;
    for (std::size_t i = 0; i < kBuckets; ++i) {
      const std::size_t nextStart = boundary(i + 1);
      const std::size_t nextEnd = boundary(i + 2);
      double meanX = 0.0;
      double meanY = 0.0;
      if (nextStart < nextEnd) {
        for (std::size_t k = nextStart; k < nextEnd; ++k) {
          meanX += static_cast<double>(xOf(points[k]));
          meanY += static_cast<double>(yOf(points[k]));
        }
        const auto count = static_cast<double>(nextEnd - nextStart);
        meanX /= count;
        meanY /= count;
      } else {
        meanX = static_cast<double>(xOf(points.back()));
        meanY = static_cast<double>(yOf(points.back()));
      }

      const std::size_t start = boundary(i);
      const std::size_t end = boundary(i + 1);
      const double ax = static_cast<double>(xOf(points[selected]));
      const double ay = static_cast<double>(yOf(points[selected]));
      std::size_t best = start < n ? start : n - 1;
      double bestArea = -1.0;
      for (std::size_t k = start; k < end; ++k) {
        const double kx = static_cast<double>(xOf(points[k]));
        const double ky = static_cast<double>(yOf(points[k]));
        const double area = std::abs((ax - meanX) * (ky - ay) - (ax - kx) * (meanY - ay)) / 2.0;
        if (area > bestArea) {
          bestArea = area;
          best = k;
        }
      }
      out.push_back(points[best]);
      selected = best;
    }
    out.push_back(points.back());
    return out;
  }
};

}  // namespace zedevid
