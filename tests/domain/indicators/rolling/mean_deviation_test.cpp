// The average and deviation of one window computed together: against a direct scan of the window
// on seeded live runs (gaps, repeats, spikes, replacing ticks), and bit for bit against the simple
// average and the standard deviation that it stands in for, over runs long enough to cross every
// re-add of their sums.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include "domain/indicators/rolling/mean_deviation.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

struct Reading {
  std::optional<double> mean;
  std::optional<double> deviation;
  bool initialized;
};

// Mean and population deviation of the newest `length` finite values, by two passes over them.
Reading scanned(const std::vector<ScriptBar>& script, std::size_t i, int length) {
  if (!std::isfinite(script[i].final())) return {std::nullopt, std::nullopt, false};
  const std::vector<double> window = finiteTail(script, i, static_cast<std::size_t>(length));
  double sum = 0.0;
  for (const double v : window) sum += v;
  const double mean = sum / static_cast<double>(window.size());
  double squares = 0.0;
  for (const double v : window) squares += (v - mean) * (v - mean);
  const bool full = window.size() == static_cast<std::size_t>(length);
  return {full ? std::optional<double>(mean) : std::nullopt,
          std::sqrt(squares / static_cast<double>(window.size())), full};
}

// The running sum carries the rounding of a spike until its next exact re-add (at most 1024 bars
// after it): the mean's error is bounded by the largest value that went through the sum since.
double recentMagnitude(const std::vector<ScriptBar>& script, std::size_t i, int length) {
  double m = 0.0;
  const std::size_t span = 1024 + static_cast<std::size_t>(length);
  for (std::size_t j = i + 1; j-- > 0 && i - j <= span;) {
    if (std::isfinite(script[j].final())) m = std::max(m, std::abs(script[j].final()));
  }
  return m;
}

TEST(RollingMeanStDev, LiveTicksGiveTheScannedMeanAndDeviation) {
  struct Case {
    int length;
    double spikeShare;
  };
  for (const Case& c : {Case{1, 0.0}, Case{2, 0.0}, Case{3, 0.01}, Case{20, 0.0}, Case{20, 0.01}, Case{130, 0.005}}) {
    LiveScriptShape shape;
    shape.spikeShare = c.spikeShare;
    const std::vector<ScriptBar> script = liveScript(static_cast<std::uint64_t>(c.length) * 7 + 1, 4000, shape);
    RollingMeanStDev calc(c.length);
    const auto got = runLive(
        calc, script, [](RollingMeanStDev& m, double v, bool isNew) { m.add(ValueInput{isNew, v}); },
        [](const RollingMeanStDev& m) { return Reading{m.mean(), m.deviation(), m.isInitialized()}; });
    std::size_t withMean = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      const Reading want = scanned(script, i, c.length);
      const Reading& have = got[i];
      ASSERT_EQ(have.mean.has_value(), want.mean.has_value()) << c.length << " bar " << i;
      ASSERT_EQ(have.deviation.has_value(), want.deviation.has_value()) << c.length << " bar " << i;
      if (std::isfinite(script[i].final())) {
        ASSERT_EQ(have.initialized, want.initialized) << c.length << " bar " << i;
      }
      if (want.mean) {
        ++withMean;
        ASSERT_TRUE(closeTo(*have.mean, *want.mean, 1e-12, recentMagnitude(script, i, c.length) * 1e-3))
            << c.length << " bar " << i;
      }
      // A spike in the window makes the deviation large; the scale is the window's own level.
      if (want.deviation) {
        const double level = want.mean.value_or(script[i].final());
        ASSERT_TRUE(closeTo(*have.deviation, *want.deviation, 1e-9, std::abs(level) * 1e-6))
            << c.length << " bar " << i << ": " << *have.deviation << " vs " << *want.deviation;
      }
    }
    EXPECT_GT(withMean, script.size() / 2) << c.length;
  }
}

TEST(RollingMeanStDev, GivesTheSeparateAverageAndDeviationBitForBit) {
  for (const int length : {1, 2, 5, 20, 300}) {
    LiveScriptShape shape;
    shape.spikeShare = 0.002;
    shape.repeatShare = 0.3;  // flat stretches, where the deviation falls back on two passes
    const std::vector<ScriptBar> script = liveScript(static_cast<std::uint64_t>(length) + 40, 6000, shape);
    struct Pair {
      RollingMeanStDev together;
      RollingSMA average;
      RollingStDev deviation;
    } calcs{RollingMeanStDev(length), RollingSMA(length), RollingStDev(length)};
    const auto got = runLive(
        calcs, script,
        [](Pair& p, double v, bool isNew) {
          p.together.add(ValueInput{isNew, v});
          p.average.add(ValueInput{isNew, v});
          p.deviation.add(ValueInput{isNew, v});
        },
        [](const Pair& p) {
          return std::tuple{p.together.mean(),         p.average.currentValue(),  p.together.deviation(),
                            p.deviation.currentValue(), p.together.isInitialized(), p.average.isInitialized()};
        });
    for (std::size_t i = 0; i < got.size(); ++i) {
      const auto& [mean, average, deviation, stdev, initialized, averageInitialized] = got[i];
      ASSERT_EQ(mean, average) << length << " bar " << i;
      ASSERT_EQ(deviation, stdev) << length << " bar " << i;
      ASSERT_EQ(initialized, averageInitialized) << length << " bar " << i;
    }
    // Copies continue as the original; a clear starts afresh.
    RollingMeanStDev copy = calcs.together;
    copy.add(ValueInput{true, 101.0});
    calcs.together.add(ValueInput{true, 101.0});
    EXPECT_EQ(copy.mean(), calcs.together.mean());
    EXPECT_EQ(copy.deviation(), calcs.together.deviation());
    copy.clear();
    copy.add(ValueInput{true, 5.0});
    EXPECT_EQ(copy.mean(), length == 1 ? std::optional<double>(5.0) : std::nullopt);
    EXPECT_EQ(copy.deviation(), std::optional<double>(0.0));
  }
}

}  // namespace
}  // namespace zedevid::testing
