// The Schaff trend cycle of live ticks with gaps against one plain pass of the published formula
// over the finite final values (seeded averages, scanned window extremes), for lengths 1, 2 and
// typical ones and every smoothing; and the window extremes against a scan, ties of signed zeros
// included.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "domain/indicators/oscillators/schaff_trend_cycle.h"
#include "support/live_script.h"

namespace zedevid::testing {
namespace {

// An exponential average seeded with the simple average of its first `period` values.
struct SchaffReferenceEma {
  // Must be at least 1: the seed has one entry before its size is first compared, so a period of 0
  // would never match and the average would stay empty.
  int period;
  std::vector<double> seed;
  // Empty until the seed is complete; from then on it alone carries the state and `seed` is no
  // longer read.
  std::optional<double> value;

  std::optional<double> add(double x) {
    // Period 3 gives 0.5. Period 1 gives 1, so the average then simply repeats its input.
    const double alpha = 2.0 / (period + 1);
    if (value) {
      value = alpha * x + (1.0 - alpha) * *value;
    } else {
      seed.push_back(x);
      // The value that completes the seed already returns the mean. With period 3 the inputs 3, 6,
      // 9 give nothing, nothing, 6, and a following 10 gives 0.5 x 10 + 0.5 x 6 = 8.
      if (static_cast<int>(seed.size()) == period) {
        double sum = 0.0;
        for (double v : seed) sum += v;
        value = sum / period;
      }
    }
    return value;
  }
};

// (x - lowest) / (highest - lowest) x 100 over the newest `n` values, 0 without range.
double scannedStochastic(const std::vector<double>& xs, std::size_t n) {
  // Needs 1 <= n <= xs.size(), otherwise the unsigned index wraps round; the caller waits for `n`
  // values before calling.
  double highest = xs[xs.size() - n];
  double lowest = highest;
  for (std::size_t i = xs.size() - n; i < xs.size(); ++i) {
    highest = std::max(highest, xs[i]);
    lowest = std::min(lowest, xs[i]);
  }
  const double x = xs.back();
  // For 2, 6, 5 the result is (5 - 2) / (6 - 2) x 100 = 75. A window of one value never has a
  // range, so it gives 0.
  return highest == lowest ? 0.0 : (x - lowest) / (highest - lowest) * 100.0;
}

struct Cycle {
  std::optional<double> stc;
  std::optional<double> stcRaw;
  std::optional<double> signal;
};

std::vector<Cycle> publishedCycle(const std::vector<ScriptBar>& script, const SchaffTrendCycleConfig& c) {
  // Lengths below 1 are raised to 1 to keep the preconditions of the average and of the scan.
  SchaffReferenceEma fast{std::max(c.fastLength, 1), {}, {}};
  SchaffReferenceEma slow{std::max(c.slowLength, 1), {}, {}};
  SchaffReferenceEma first{3, {}, {}};
  // Fed only under "ema" smoothing; the other smoothings leave it empty.
  SchaffReferenceEma final{3, {}, {}};
  SchaffReferenceEma signal{5, {}, {}};
  const auto n = static_cast<std::size_t>(std::max(c.cycleLength, 1));
  std::vector<double> macds;
  std::vector<double> d1s;
  std::optional<double> previous;
  std::vector<Cycle> out;
  for (const ScriptBar& bar : script) {
    // Added before any of the early exits, so `out` has one entry per bar and its indices match
    // the script even where a stage is not ready.
    out.emplace_back();
    const double x = bar.final();
    // A gap feeds no stage at all: the averages and windows continue with the next finite value as
    // if this bar did not exist.
    if (!std::isfinite(x)) continue;
    // Both averages take the value before either is tested. Leaving after the first would starve
    // the slower one during the warm-up.
    const auto f = fast.add(x);
    const auto s = slow.add(x);
    if (!f || !s) continue;
    macds.push_back(*f - *s);
    // Every stage delays the next. For 3/2/5 the slow average starts at value 4 counted from 0,
    // this window is full at 6, the average of three at 8 and the second window at 10.
    if (macds.size() < n) continue;
    const auto d1 = first.add(scannedStochastic(macds, n));
    if (!d1) continue;
    d1s.push_back(*d1);
    if (d1s.size() < n) continue;
    const double k2 = scannedStochastic(d1s, n);
    Cycle& cycle = out.back();
    cycle.stcRaw = k2;
    // The signal averages the raw second stage, not the smoothed cycle, and stays absent for the
    // first four values of it.
    cycle.signal = signal.add(k2);
    double stc = k2;
    if (c.smoothingType == "ema") {
      // Until its own seed of three is complete the raw value stands in, so smoothing adds no
      // further warm-up.
      stc = final.add(k2).value_or(k2);
    } else if (c.smoothingType == "sigmoid") {
      stc = 100.0 / (1.0 + std::exp(-0.1 * (k2 - 50.0)));
    } else if (c.smoothingType == "digital") {
      // Between the thresholds the last output is held, or 50 at the start: raw values 80, 60, 20,
      // 40 give 100, 100, 0, 0.
      stc = k2 > 75.0 ? 100.0 : k2 < 25.0 ? 0.0 : previous.value_or(50.0);
    }
    cycle.stc = stc;
    previous = stc;
  }
  return out;
}

bool agrees(const std::optional<double>& got, const std::optional<double>& expected) {
  // Presence is compared first, so a value that appears a bar early or late counts as a
  // disagreement; two absent values agree.
  if (got.has_value() != expected.has_value()) return false;
  return !got || closeTo(*got, *expected, 1e-12, 1e-9);
}

TEST(SchaffTrendCycleScan, LiveTicksWithGapsAgreeWithAPlainPassOfTheFormula) {
  LiveScriptShape shape;
  shape.step = 0.03;
  const std::vector<ScriptBar> script = liveScript(33, 5000, shape);
  for (const char* smoothing : {"ema", "none", "sigmoid", "digital"}) {
    // In the first two sets the fast and slow lengths are equal, so their difference is 0 and each
    // window is flat. The others have a range to measure.
    for (const auto& [cycle, fastLength, slowLength] :
         {std::tuple{1, 1, 1}, std::tuple{2, 2, 2}, std::tuple{2, 1, 2}, std::tuple{3, 2, 5}, std::tuple{12, 26, 50}}) {
      SCOPED_TRACE(std::string(smoothing) + " " + std::to_string(cycle) + "/" + std::to_string(fastLength) + "/" +
                   std::to_string(slowLength));
      RollingSchaffTrendCycle live(SchaffTrendCycleConfig{3, true, cycle, fastLength, slowLength, smoothing});
      // The reference sees only the final value of each bar, so agreement means that the earlier
      // ticks of a bar leave no trace in the calculator.
      const auto got = runLive(
          live, script, [](RollingSchaffTrendCycle& c, double v, bool isNew) { c.add(ValueInput{isNew, v}); },
          [](const RollingSchaffTrendCycle& c) { return c.currentValue(); });
      const std::vector<Cycle> expected = publishedCycle(script, live.config());
      std::size_t valued = 0;
      for (std::size_t i = 0; i < script.size(); ++i) {
        ASSERT_TRUE(agrees(got[i].stcRaw, expected[i].stcRaw)) << "bar " << i;
        ASSERT_TRUE(agrees(got[i].signal, expected[i].signal)) << "bar " << i;
        ASSERT_TRUE(agrees(got[i].stc, expected[i].stc)) << "bar " << i;
        valued += got[i].stc.has_value();
      }
      // Keeps the loop from passing on absent values alone: more than 80 percent of the bars must
      // have a cycle.
      EXPECT_GT(valued, script.size() * 8 / 10);
    }
  }
}

// The oldest of equal values wins in a scan that replaces only on strictly better values.
void scanExtremes(const std::vector<std::pair<double, double>>& window, double high, double low, double& highest,
                  double& lowest) {
  // Without held values the candidate itself is the extreme. Otherwise the scan starts from the
  // oldest pair.
  highest = window.empty() ? high : window.front().first;
  lowest = window.empty() ? low : window.front().second;
  for (const auto& [h, l] : window) {
    if (h > highest) highest = h;
    if (l < lowest) lowest = l;
  }
  // The candidate is the newest value and is tested last, so on a tie the held value stays, with
  // its sign of zero.
  if (high > highest) highest = high;
  if (low < lowest) lowest = low;
}

// The comparison alone treats 0.0 and -0.0 as equal; the sign bit tells which of two tied zeros
// was kept.
bool sameBits(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// One value as both sides (the cycle's windows) and highs above lows (a candle's range).
TEST(SchaffTrendCycleScan, WindowExtremesAreThoseOfAScanWithTies) {
  std::mt19937_64 rng(5);
  // Few distinct values, zeros of both signs among them: ties all the time.
  auto draw = [&rng] {
    // k runs from -3 to 3, so the values lie between -0.75 and 0.75 in steps of 0.25.
    const int k = static_cast<int>(rng() % 7) - 3;
    return k == 0 ? (rng() % 2 == 0 ? 0.0 : -0.0) : k * 0.25;
  };
  for (bool pairs : {false, true}) {
    // A window of 0 is full from the start and holds nothing, so the extremes are those of the
    // candidate.
    for (std::size_t window : {0u, 1u, 2u, 3u, 11u}) {
      SCOPED_TRACE(std::to_string(window) + (pairs ? " pairs" : ""));
      oscillator_detail::PairExtremes extremes(window);
      std::vector<std::pair<double, double>> pushed;
      // The second round starts after clear() and would differ if anything of the first were left
      // behind.
      for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 500; ++i) {
          const double x = draw();
          const std::pair<double, double> bar{pairs ? x + draw() * 0.5 + 1.0 : x, x};
          const double v = draw();
          const double w = pairs ? v - 1.0 : v;
          const std::size_t n = std::min(pushed.size(), window);
          const std::vector<std::pair<double, double>> recent(pushed.end() - static_cast<std::ptrdiff_t>(n), pushed.end());
          ASSERT_EQ(extremes.full(), n == window);
          double highest;
          double lowest;
          double expectedHighest;
          double expectedLowest;
          // The candidate is drawn separately from the bar pushed below. If this query stored it,
          // later bars would disagree with the scan.
          extremes.with(v, w, highest, lowest);
          scanExtremes(recent, v, w, expectedHighest, expectedLowest);
          ASSERT_TRUE(sameBits(highest, expectedHighest)) << i << ": " << highest << " vs " << expectedHighest;
          ASSERT_TRUE(sameBits(lowest, expectedLowest)) << i << ": " << lowest << " vs " << expectedLowest;
          extremes.push(bar.first, bar.second);
          pushed.push_back(bar);
        }
        extremes.clear();
        pushed.clear();
      }
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
