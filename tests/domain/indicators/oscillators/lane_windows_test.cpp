// The windows the oscillators commit together: sums, averages and deviations of live ticks with
// gaps, repeats and spikes against plain scans of the finite final values, for lengths 1, 2 and
// typical ones, with windows skipped on some bars and committed anyway.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "domain/indicators/oscillators/lane_windows.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

using oscillator_detail::LaneRing;
using oscillator_detail::MeanDeviationLane;
using oscillator_detail::SumLane;

double scannedSum(const std::vector<double>& xs) {
  double s = 0.0;
  for (double x : xs) s += x;
  return s;
}

double scannedDeviation(const std::vector<double>& xs) {
  const double mean = scannedSum(xs) / static_cast<double>(xs.size());
  double squares = 0.0;
  for (double x : xs) squares += (x - mean) * (x - mean);
  return std::sqrt(squares / static_cast<double>(xs.size()));
}

double scale(const std::vector<double>& xs) {
  double m = 0.0;
  for (double x : xs) m = std::max(m, std::abs(x));
  return m;
}

TEST(LaneWindows, TheRingKeepsTheNewestValuesOldestFirst) {
  for (std::size_t capacity : {1u, 2u, 3u, 7u}) {
    LaneRing ring(capacity);
    std::vector<double> pushed;
    for (int i = 0; i < 40; ++i) {
      ring.push(i * 1.5);
      pushed.push_back(i * 1.5);
      const std::size_t n = std::min(pushed.size(), capacity);
      ASSERT_EQ(ring.size(), n);
      ASSERT_EQ(ring.full(), n == capacity);
      ASSERT_EQ(ring.oldest(), pushed[pushed.size() - n]);
      for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(ring.fromOldest(k), pushed[pushed.size() - n + k]);
    }
  }
}

struct LaneCase {
  int length;
  double spikeShare;
  std::uint64_t seed;
};

class LaneScans : public ::testing::TestWithParam<LaneCase> {};

// Each bar commits the windows (on some bars twice) and then feeds them every tick.
TEST_P(LaneScans, SumsAveragesAndDeviationsOfLiveTicksAreThoseOfTheFiniteValues) {
  const LaneCase c = GetParam();
  LiveScriptShape shape;
  shape.step = 0.05;
  shape.spikeShare = c.spikeShare;
  const std::vector<ScriptBar> script = liveScript(c.seed, 3000, shape);
  SumLane sum(c.length);
  MeanDeviationLane band(c.length);
  const auto n = static_cast<std::size_t>(c.length);
  std::size_t compared = 0;
  double largest = 0.0;  // a running sum keeps the rounding of the largest values it has held
  for (std::size_t i = 0; i < script.size(); ++i) {
    const ScriptBar& bar = script[i];
    if (std::isfinite(bar.final())) largest = std::max(largest, std::abs(bar.final()));
    sum.commit();
    band.commit();
    // A second commit of the same bar changes nothing.
    if (i % 7 == 0) {
      sum.commit();
      band.commit();
    }
    bool hasBand = false;
    for (std::size_t t = 0; t < bar.ticks.size(); ++t) {
      sum.feed(bar.ticks[t]);
      hasBand = band.feed(bar.ticks[t]);
    }
    const std::vector<double> tail = finiteTail(script, i, n);
    const bool finite = std::isfinite(bar.final());
    ASSERT_EQ(sum.pending(), finite) << "bar " << i;
    ASSERT_EQ(hasBand, finite) << "bar " << i;
    ASSERT_EQ(sum.full(), finite && tail.size() == n) << "bar " << i;
    if (!finite) continue;
    ASSERT_EQ(band.full(), tail.size() == n) << "bar " << i;
    const double s = scale(tail);
    EXPECT_TRUE(closeTo(sum.current(), scannedSum(tail), 1e-12, largest * static_cast<double>(n))) << "bar " << i;
    if (band.full()) {
      EXPECT_TRUE(closeTo(band.mean(), scannedSum(tail) / static_cast<double>(n), 1e-12, largest)) << "bar " << i;
    }
    // A flat window's deviation is 0 to within the rounding of its values.
    EXPECT_TRUE(closeTo(band.deviation(), scannedDeviation(tail), 1e-9, s * 1e-9)) << "bar " << i << ": " << band.deviation()
                                                                                << " vs " << scannedDeviation(tail);
    ++compared;
  }
  EXPECT_GT(compared, script.size() * 8 / 10);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LaneScans,
                         ::testing::Values(LaneCase{1, 0.0, 1}, LaneCase{2, 0.0, 2}, LaneCase{7, 0.01, 3},
                                           LaneCase{25, 0.0, 4}, LaneCase{50, 0.01, 5}));

// A skipped window drops the bar it was fed on: the next bar commits nothing of it.
TEST(LaneWindows, ASkippedBarLeavesNothing) {
  for (int length : {1, 2, 5}) {
    SumLane sum(length);
    MeanDeviationLane band(length);
    std::vector<double> kept;
    std::mt19937_64 rng(9);
    for (int i = 0; i < 200; ++i) {
      sum.commit();
      band.commit();
      const double x = static_cast<double>(rng() % 1000) / 8;
      sum.feed(x);
      band.feed(x);
      if (rng() % 3 == 0) {
        sum.skip();
        band.skip();
        EXPECT_FALSE(sum.pending());
        EXPECT_FALSE(band.pending());
        continue;
      }
      kept.push_back(x);
      const std::size_t n = std::min(kept.size(), static_cast<std::size_t>(length));
      const std::vector<double> tail(kept.end() - static_cast<std::ptrdiff_t>(n), kept.end());
      ASSERT_EQ(sum.current(), scannedSum(tail)) << length << " bar " << i;
      ASSERT_TRUE(closeTo(band.deviation(), scannedDeviation(tail), 1e-12, 1e-9)) << length << " bar " << i;
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
