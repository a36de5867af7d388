#include "domain/utils/chart_downsampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace zedevid {
namespace {

struct Point {
  int index;
  double value;
  bool operator==(const Point&) const = default;
};

std::vector<Point> series(int n, double (*f)(int)) {
  std::vector<Point> out;
  for (int i = 0; i < n; ++i) out.push_back({i, f(i)});
  return out;
}

std::vector<Point> thin(const std::vector<Point>& points) {
  return ChartDownsampler::downsampleGeneric(
      points, [](const Point& p) { return p.index; }, [](const Point& p) { return p.value; });
}

TEST(ChartDownsampler, ShortSeriesComeBackUnchanged) {
  for (int n : {0, 1, 2, 499, 500}) {
    const auto points = series(n, [](int i) { return std::sin(i * 0.1); });
    EXPECT_EQ(thin(points), points) << n;
  }
}

TEST(ChartDownsampler, KeepsFiveHundredPointsInOrderWithTheEnds) {
  for (int n : {501, 502, 997, 5000, 100'003}) {
    const auto points = series(n, [](int i) { return std::sin(i * 0.01) + 0.001 * (i % 7); });
    const auto out = thin(points);
    ASSERT_EQ(out.size(), 500u) << n;
    EXPECT_EQ(out.front(), points.front());
    EXPECT_EQ(out.back(), points.back());
    // Each inner point comes from its own bucket, so the indexes strictly increase.
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LT(out[i - 1].index, out[i].index) << n << " at " << i;
  }
}

TEST(ChartDownsampler, KeepsIsolatedPeaksAndTroughs) {
  auto points = series(20'000, [](int) { return 100.0; });
  points[7'777].value = 250.0;
  points[12'345].value = -40.0;
  const auto out = thin(points);
  const auto has = [&](int index) {
    for (const auto& p : out) {
      if (p.index == index) return true;
    }
    return false;
  };
  EXPECT_TRUE(has(7'777));
  EXPECT_TRUE(has(12'345));
}

TEST(ChartDownsampler, WorksOnAnyPointType) {
  std::vector<std::pair<double, double>> equity;
  for (int i = 0; i < 1'000; ++i) equity.emplace_back(i * 60.0, 10'000.0 + i);
  const auto out = ChartDownsampler::downsampleGeneric(
      equity, [](const auto& p) { return p.first; }, [](const auto& p) { return p.second; });
  ASSERT_EQ(out.size(), 500u);
  EXPECT_EQ(out.back(), equity.back());
}

}  // namespace
}  // namespace zedevid
