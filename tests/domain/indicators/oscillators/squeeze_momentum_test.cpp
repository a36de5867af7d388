// Squeeze momentum: the momentum and the squeeze state against the published formula computed by
// the generator script, the histogram colours, the squeeze-state crosses, and the state of live
// ticks against a scan of the window for equal and unequal lengths, and the momentum of live ticks
// against the regression of a scan.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "domain/indicators/oscillators/squeeze_momentum_indicator.h"
#include "oscillator_test_support.h"
#include "support/live_script.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

constexpr std::uint32_t kOn = 0xFF000000;
constexpr std::uint32_t kOff = 0xFF787B86;
constexpr std::uint32_t kSqueezeMomentumNone = 0xFF2196F3;

TEST(SqueezeMomentum, MomentumAndStateAgreeWithThePublishedFormula) {
  auto reference = loadTtrColumns("oscillators/squeeze_momentum");
  auto squeeze = computed(IndicatorName::squeezeMomentum);
  const Series momentum = curveValues(*squeeze, "Squeeze Momentum");
  // The range and mean exist from bar 19; the regression's window is full from bar 38.
  EXPECT_EQ(firstValue(momentum), 19u);
  EXPECT_TRUE(agreesFrom(reference["momentum"], momentum, 38, 1e-9, 1e-9));
  const Series state = reference["state"];
  const auto n = static_cast<std::int64_t>(momentum.size());
  std::size_t on = 0;
  std::size_t off = 0;
  for (std::int64_t bar = 38; bar < n; ++bar) {
    const auto cross = squeeze->getPlotByName<PlotLine>("Squeeze State", n - 1 - bar);
    ASSERT_TRUE(state[static_cast<std::size_t>(bar)]);
    const double s = *state[static_cast<std::size_t>(bar)];
    const std::uint32_t expected = s > 0 ? kOn : s < 0 ? kOff : kSqueezeMomentumNone;
    EXPECT_EQ(cross->color, SharedColor(expected)) << "bar " << bar;
    EXPECT_EQ(cross->value, 0.0) << "bar " << bar;
    on += s > 0;
    off += s < 0;
  }
  EXPECT_GT(on, 100u);
  EXPECT_GT(off, 100u);
}

TEST(SqueezeMomentum, HistogramColoursCompareWithThePreviousCandle) {
  auto squeeze = computed(IndicatorName::squeezeMomentum);
  const Series m = curveValues(*squeeze, "Squeeze Momentum");
  const auto n = static_cast<std::int64_t>(m.size());
  std::map<std::uint32_t, std::size_t> seen;
  for (std::int64_t bar = 20; bar < n; ++bar) {
    const double v = *m[static_cast<std::size_t>(bar)];
    const double before = *m[static_cast<std::size_t>(bar - 1)];
    const std::uint32_t expected = v > 0 ? (v > before ? 0xFF00FF00 : 0xFF008000) : (v < before ? 0xFFFF0000 : 0xFF800000);
    EXPECT_EQ(squeeze->getPlotByName<PlotLine>("Squeeze Momentum", n - 1 - bar)->color, SharedColor(expected))
        << "bar " << bar;
    ++seen[expected];
  }
  EXPECT_EQ(seen.size(), 4u) << "all four colours occur";
  // The first momentum has no previous one; before it there is neither bar nor cross.
  const auto first = squeeze->getPlotByName<PlotLine>("Squeeze Momentum", n - 1 - 19);
  EXPECT_EQ(first->color, SharedColor(*m[19] > 0 ? 0xFF008000 : 0xFF800000));
  EXPECT_FALSE(squeeze->getPlotByName<PlotLine>("Squeeze State", n - 1 - 18)->value);
  EXPECT_EQ(squeeze->getDefaultCurveStyle("Squeeze State"), PlotStyle::cross);
  EXPECT_EQ(squeeze->getDefaultCurveStyle("Squeeze Momentum"), PlotStyle::histogram);
}

TEST(SqueezeMomentum, TheCalculatorsStatesAndTheFactory) {
  // Flat prices: both bands and both channels collapse on the price, so neither state holds.
  RollingSqueezeMomentum flat(SqueezeMomentumConfig{5, 2.0, 5, 1.5, true});
  for (int i = 0; i < 10; ++i) flat.add(SqueezeMomentumInput{10, 10, true, 10, 10, 10.0});
  const SqueezeMomentumOutput r = flat.currentValue();
  EXPECT_TRUE(r.noSqz);
  EXPECT_FALSE(r.sqzOn || r.sqzOff);
  RollingSqueezeMomentum cold(SqueezeMomentumConfig{5, 2.0, 5, 1.5, true});
  cold.add(SqueezeMomentumInput{10, 11, true, 9, 10, std::nullopt});
  EXPECT_TRUE(cold.currentValue().noSqz) << "warming up reads as no squeeze";
  EXPECT_FALSE(cold.currentValue().value);

  auto kind = SqueezeMomentumIndicator::make(1, {saved("KC Length", 30.0), saved("BB MultFactor", std::int64_t{3}),
                                                 saved("Squeeze On Color", SharedColor(0xFF000003))});
  EXPECT_EQ(kind->calculator().config().kcLength, 30);
  EXPECT_EQ(kind->calculator().config().bbMult, 3.0);
  EXPECT_EQ(kind->settings().squeezeOnColor, SharedColor(0xFF000003));
  EXPECT_THROW(SqueezeMomentumIndicator::make(1, {saved("Use TrueRange (KC)", std::int64_t{1})}), TypeError);
}

// Bands and channels by scanning the window of finite closes (a bar's range is 0.4 % of its close),
// for lengths that agree, which share one average, and lengths that do not.
TEST(SqueezeMomentum, LiveStatesAgreeWithAScanOfTheWindowForEqualAndUnequalLengths) {
  struct Case {
    int bbLength;
    int kcLength;
  };
  const std::vector<ScriptBar> script = liveScript(29, 3000);
  auto input = [](double v, bool isNew) {
    return SqueezeMomentumInput{v, v * 1.002, isNew, v * 0.998, v, std::nullopt};
  };
  auto mean = [](const std::vector<double>& xs) { return std::accumulate(xs.begin(), xs.end(), 0.0) / static_cast<double>(xs.size()); };
  for (const Case c : {Case{1, 1}, Case{20, 20}, Case{20, 10}, Case{5, 30}, Case{1, 20}}) {
    SCOPED_TRACE(std::to_string(c.bbLength) + " " + std::to_string(c.kcLength));
    RollingSqueezeMomentum live(SqueezeMomentumConfig{c.bbLength, 2.0, c.kcLength, 1.5, false});
    RollingSqueezeMomentum history(live);
    auto add = [&input](RollingSqueezeMomentum& calc, double v, bool isNew) { calc.add(input(v, isNew)); };
    auto read = [](const RollingSqueezeMomentum& calc) { return calc.currentValue(); };
    const auto got = runLive(live, script, add, read);
    const auto once = runLive(history, finals(script), add, read);
    std::size_t on = 0;
    std::size_t off = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      ASSERT_EQ(got[i].sqzOn, once[i].sqzOn) << "bar " << i;
      ASSERT_EQ(got[i].sqzOff, once[i].sqzOff) << "bar " << i;
      ASSERT_TRUE(sameValue(got[i].value, once[i].value)) << "bar " << i;
      const std::vector<double> bb = finiteTail(script, i, static_cast<std::size_t>(c.bbLength));
      const std::vector<double> kc = finiteTail(script, i, static_cast<std::size_t>(c.kcLength));
      if (!std::isfinite(script[i].final()) || bb.size() < static_cast<std::size_t>(c.bbLength) ||
          kc.size() < static_cast<std::size_t>(c.kcLength)) {
        ASSERT_TRUE(got[i].noSqz) << "bar " << i;
        continue;
      }
      const double basis = mean(bb);
      double squares = 0.0;
      for (double x : bb) squares += (x - basis) * (x - basis);
      const double deviation = 2.0 * std::sqrt(squares / static_cast<double>(bb.size()));
      const double channel = mean(kc);
      const double width = 1.5 * 0.004 * channel;
      const double lowerGap = (basis - deviation) - (channel - width);
      const double upperGap = (basis + deviation) - (channel + width);
      // Edges closer than the two summation orders can tell apart are left out.
      if (std::abs(lowerGap) < 1e-9 * basis || std::abs(upperGap) < 1e-9 * basis) continue;
      const bool sqzOn = lowerGap > 0 && upperGap < 0;
      const bool sqzOff = lowerGap < 0 && upperGap > 0;
      ASSERT_EQ(got[i].sqzOn, sqzOn) << "bar " << i;
      ASSERT_EQ(got[i].sqzOff, sqzOff) << "bar " << i;
      ASSERT_EQ(got[i].noSqz, !sqzOn && !sqzOff) << "bar " << i;
      on += sqzOn;
      off += sqzOff;
    }
    EXPECT_GT(on, 100u);
    if (c.bbLength > 1) {
      EXPECT_GT(off, 50u);
    }
  }
}

// The momentum of live ticks against the formula over a scan of the finite bars: the close less
// the middle of the highest high, the lowest low and the channel's mean of closes, and the
// least-squares line of the newest kcLength of those (fewer at first) read at the newest one,
// drawn once the Bollinger window is full as well.
TEST(SqueezeMomentum, TheMomentumOfLiveTicksIsTheRegressionOfAScanOfTheWindow) {
  struct Case {
    int bbLength;
    int kcLength;
  };
  const std::vector<ScriptBar> script = liveScript(31, 4000);
  auto input = [](double v, bool isNew) {
    return SqueezeMomentumInput{v, v * 1.002, isNew, v * 0.998, v, std::nullopt};
  };
  for (const Case c : {Case{1, 1}, Case{20, 20}, Case{20, 10}, Case{5, 30}, Case{1, 2}}) {
    SCOPED_TRACE(std::to_string(c.bbLength) + " " + std::to_string(c.kcLength));
    RollingSqueezeMomentum live(SqueezeMomentumConfig{c.bbLength, 2.0, c.kcLength, 1.5, false});
    const auto got = runLive(
        live, script, [&input](RollingSqueezeMomentum& calc, double v, bool isNew) { calc.add(input(v, isNew)); },
        [](const RollingSqueezeMomentum& calc) { return calc.currentValue().value; });
    const auto kc = static_cast<std::size_t>(c.kcLength);
    std::vector<double> closes;
    std::vector<double> deviations;  // the regression's inputs, one per finite bar with a full channel
    std::size_t compared = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      const double v = script[i].final();
      if (!std::isfinite(v)) {
        ASSERT_FALSE(got[i]) << "bar " << i;
        continue;
      }
      closes.push_back(v);
      if (closes.size() < kc) {
        ASSERT_FALSE(got[i]) << "bar " << i;
        continue;
      }
      double highest = -std::numeric_limits<double>::infinity();
      double lowest = std::numeric_limits<double>::infinity();
      double sum = 0.0;
      for (std::size_t j = closes.size() - kc; j < closes.size(); ++j) {
        highest = std::max(highest, closes[j] * 1.002);
        lowest = std::min(lowest, closes[j] * 0.998);
        sum += closes[j];
      }
      deviations.push_back(v - ((highest + lowest) / 2 + sum / static_cast<double>(kc)) / 2);
      // The momentum is drawn once the bands exist too.
      if (closes.size() < static_cast<std::size_t>(c.bbLength)) {
        ASSERT_FALSE(got[i]) << "bar " << i;
        continue;
      }
      const std::size_t e = std::min(deviations.size(), kc);
      const std::vector<double> y(deviations.end() - static_cast<std::ptrdiff_t>(e), deviations.end());
      const double mx = static_cast<double>(e - 1) / 2;
      const double my = std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(e);
      double sxy = 0.0;
      double sxx = 0.0;
      for (std::size_t j = 0; j < e; ++j) {
        sxy += (static_cast<double>(j) - mx) * (y[j] - my);
        sxx += (static_cast<double>(j) - mx) * (static_cast<double>(j) - mx);
      }
      const double expected = e == 1 ? y[0] : my + sxy / sxx * (static_cast<double>(e - 1) - mx);
      ASSERT_TRUE(got[i]) << "bar " << i;
      // Relative to the price: the line's inputs are differences of prices, as exact as those.
      ASSERT_TRUE(closeTo(*got[i], expected, 1e-12, v)) << "bar " << i << ": " << *got[i] << " vs " << expected;
      ++compared;
    }
    EXPECT_GT(compared, script.size() * 9 / 10);
  }
}

}  // namespace
}  // namespace zedevid::testing
