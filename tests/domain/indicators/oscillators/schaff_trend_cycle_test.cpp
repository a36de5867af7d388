// The Schaff trend cycle: the cycle, its raw second stage and the colour against the published
// formula computed by the generator script over TTR's EMAs and extremes, and the other smoothings.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "domain/indicators/oscillators/schaff_trend_cycle_indicator.h"
#include "oscillator_test_support.h"
#include "support/live_script.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

// Curves of indicators built by kind are compared with reference columns, while the alerts and the
// flat price are tested on RollingSchaffTrendCycle directly, one value per call. Series and
// reference run from the oldest bar, whereas plots count back from the newest. Where a reference
// value is so close to a threshold or to another value that rounding could decide, the comparison
// is left out. Counters of the hits then make sure that enough real cases remain.
TEST(SchaffTrendCycle, AgreesWithThePublishedFormulaAndColoursByTheSignal) {
  auto reference = loadTtrColumns("oscillators/stc_12_26_50");
  auto stc = computed(IndicatorName::schaffTrendCycle);
  const Series values = curveValues(*stc, "STC");
  // The warm-ups add up: the slow average of 50 starts at bar 49, the window of 12 is full at 60,
  // the average of three at 62 and the second window of 12 at 73.
  EXPECT_EQ(firstValue(values), 73u);
  EXPECT_TRUE(allAbsent(values, 0, 73));
  EXPECT_TRUE(agreesFrom(reference["stc"], values, 73, 1e-9, 1e-9));
  const auto n = static_cast<std::int64_t>(values.size());
  std::size_t bullish = 0;
  for (std::int64_t bar = 0; bar < n; ++bar) {
    const auto raw = reference["raw"][static_cast<std::size_t>(bar)];
    const auto signal = reference["signal"][static_cast<std::size_t>(bar)];
    // Raw and signal closer than rounding could tell apart are left out.
    if (raw && signal && std::abs(*raw - *signal) < 1e-9) continue;
    // A missing signal counts as not rising, so the warm-up bars are expected in the second colour
    // as well.
    const bool rising = raw && signal && *raw > *signal;
    bullish += rising;
    // Plot index 0 is the newest bar, so the oldest-first `bar` has to be mirrored.
    EXPECT_EQ(stc->getPlotByName<PlotLine>("STC", n - 1 - bar)->color, SharedColor(rising ? 0xFF2ECC71 : 0xFFE74C3C))
        << "bar " << bar;
  }
  EXPECT_GT(bullish, 1000u);
  // The colour changes from bar to bar by calculation, and that must not be reported as an
  // override.
  EXPECT_FALSE(stc->isColorOverridden("STC"));
}

TEST(SchaffTrendCycle, SigmoidDigitalAndNoSmoothing) {
  auto reference = loadTtrColumns("oscillators/stc_12_26_50");
  const Series& raw = reference["raw"];
  const Series none = curveValues(*computed(IndicatorName::schaffTrendCycle, {saved("Smoothing", std::string("none"))}), "STC");
  const Series sigmoid =
      curveValues(*computed(IndicatorName::schaffTrendCycle, {saved("Smoothing", std::string("sigmoid"))}), "STC");
  const Series digital =
      curveValues(*computed(IndicatorName::schaffTrendCycle, {saved("Smoothing", std::string("digital"))}), "STC");
  EXPECT_TRUE(agreesFrom(raw, none, 73, 1e-9, 1e-9));
  Series expectedSigmoid(raw.size());
  // Starts at the first bar with a raw value, since the earlier entries are empty and may not be
  // dereferenced. A raw 50 maps to exactly 50.
  for (std::size_t i = 73; i < raw.size(); ++i) expectedSigmoid[i] = 100.0 / (1.0 + std::exp(-0.1 * (*raw[i] - 50.0)));
  EXPECT_TRUE(agreesFrom(expectedSigmoid, sigmoid, 73, 1e-9, 1e-9));
  // Digital, up to the first raw value within rounding of a threshold (it could fall either way).
  Series expectedDigital;
  Series actualDigital;
  std::optional<double> last;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    std::optional<double> e;
    if (raw[i]) {
      const double k = *raw[i];
      // The comparison ends here and does not just skip the bar: digital smoothing holds its last
      // output, so one doubtful bar could change those that follow.
      if (std::abs(k - 75.0) < 1e-9 || std::abs(k - 25.0) < 1e-9) break;
      e = k > 75 ? 100.0 : k < 25 ? 0.0 : last.value_or(50.0);
      last = e;
    }
    // Both series grow together, absent bars included, so they keep the same length and the same
    // indices after the early end.
    expectedDigital.push_back(e);
    actualDigital.push_back(digital[i]);
  }
  EXPECT_GT(expectedDigital.size(), 1000u);
  EXPECT_TRUE(agreesFrom(expectedDigital, actualDigital, 73));

  // A flat price: every stage without range gives 0, never a division by zero.
  RollingSchaffTrendCycle flat(SchaffTrendCycleConfig{3, true, 3, 2, 4, "sigmoid"});
  // With lengths 3/2/4 the first cycle comes on bar 3 + 2 + 2 + 2 = 9, well within these 30.
  for (int i = 0; i < 30; ++i) flat.add(ValueInput{true, 10.0});
  ASSERT_TRUE(flat.currentValue().stc);
  EXPECT_EQ(flat.currentValue().stcRaw, 0.0);
  // The raw value is 0, so the exponent is -0.1 x (0 - 50) = 5.
  EXPECT_DOUBLE_EQ(*flat.currentValue().stc, 100.0 / (1.0 + std::exp(5.0)));
}

TEST(SchaffTrendCycle, LevelsAndTheFactory) {
  auto stc = SchaffTrendCycleIndicator::make(1, {saved("Cycle Length", 20.0), saved("Bullish Color", SharedColor(0xFF000004))});
  // Saved as the floating-point number 20.0 and read back as an integer length.
  EXPECT_EQ(stc->calculator().config().cycleLength, 20);
  EXPECT_EQ(stc->settings().bullishColor, SharedColor(0xFF000004));
  ASSERT_EQ(stc->hlines().size(), 2u);
  EXPECT_EQ(stc->hlines()[1].value, 75.0);
  EXPECT_EQ(stc->fills().at(0).color, SharedColor(0x0C9E9E9E));
  // Smoothing is a text input; an integer saved for it makes the factory throw instead of falling
  // back to a default.
  EXPECT_THROW(SchaffTrendCycleIndicator::make(1, {saved("Smoothing", std::int64_t{2})}), TypeError);
}

// The alerts against the raw cycle of the generator script ("none" smoothing draws it as it is): a
// top is the candle before the newest when it is the first highest of the newest lookback + 1
// values, above 75 and above both neighbours; a bottom the mirror below 25.
TEST(SchaffTrendCycle, AlertsMarkTurnsAtTheExtremes) {
  auto reference = loadTtrColumns("oscillators/stc_12_26_50");
  const Series& raw = reference["raw"];
  for (int lookback : {3, 1, 6}) {
    SCOPED_TRACE(lookback);
    RollingSchaffTrendCycle stc(SchaffTrendCycleConfig{lookback, true, 12, 26, 50, "none"});
    // The same configuration with alerts switched off. It is fed the same closes and must stay
    // silent even where the other one reports a turn.
    RollingSchaffTrendCycle quiet(SchaffTrendCycleConfig{lookback, false, 12, 26, 50, "none"});
    const auto n = static_cast<std::size_t>(lookback);
    std::size_t tops = 0;
    std::size_t bottoms = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      stc.add(ValueInput{true, dailyComposite()[i].close()});
      quiet.add(ValueInput{true, dailyComposite()[i].close()});
      EXPECT_FALSE(quiet.currentValue().bearishAlert || quiet.currentValue().bullishAlert);
      bool top = false;
      bool bottom = false;
      bool uncertain = false;
      // With a lookback of 3 the raw value four bars back must exist, so five values are needed
      // before an alert can be expected.
      const std::size_t needed = std::max<std::size_t>(n + 1, 2);
      if (i >= needed && raw[i - needed] && raw[i]) {
        auto v = [&](std::size_t k) { return *raw[i - k]; };
        std::size_t hi = 0;
        std::size_t lo = 0;
        for (std::size_t k = 1; k <= n; ++k) {
          // Strict comparison keeps the newest of equal values, so an older equal high does not
          // prevent a top: 80, 90, 85, 90 from the newest back still gives hi = 1.
          if (v(k) > v(hi)) hi = k;
          if (v(k) < v(lo)) lo = k;
        }
        // Runs to at least 2, because the neighbour v(2) is read even when the lookback is 1.
        for (std::size_t k = 0; k <= std::max<std::size_t>(n, 2); ++k) {
          // Exactly equal values are not doubtful, since the tie rule settles them; only different
          // values closer than 1e-9 are.
          for (std::size_t j = 0; j < k; ++j) uncertain |= v(k) != v(j) && std::abs(v(k) - v(j)) < 1e-9;
          uncertain |= std::abs(v(k) - 75.0) < 1e-9 || std::abs(v(k) - 25.0) < 1e-9;
        }
        top = hi == 1 && v(1) > 75.0 && v(1) > v(0) && v(1) > v(2);
        bottom = lo == 1 && v(1) < 25.0 && v(1) < v(0) && v(1) < v(2);
      }
      // Skips just the comparison. Both calculators have already taken the bar, so their state
      // stays in step with the series.
      if (uncertain) continue;
      EXPECT_EQ(stc.currentValue().bearishAlert, top) << "bar " << i;
      EXPECT_EQ(stc.currentValue().bullishAlert, bottom) << "bar " << i;
      tops += top;
      bottoms += bottom;
    }
    EXPECT_GT(tops, 20u);
    EXPECT_GT(bottoms, 20u);
  }
}

TEST(SchaffTrendCycle, AlertsOfLiveTicksMatchAScanOfTheLookbackWithTies) {
  LiveScriptShape shape;
  shape.step = 0.03;
  const std::vector<ScriptBar> script = liveScript(21, 8000, shape);
  for (const char* smoothing : {"none", "ema"}) {
    // A lookback of 0 must never alert, and 50 makes the scan reach far back.
    for (int lookback : {0, 1, 2, 3, 10, 50}) {
      SCOPED_TRACE(std::string(smoothing) + " " + std::to_string(lookback));
      const SchaffTrendCycleConfig config{lookback, true, 5, 12, 10, smoothing};
      RollingSchaffTrendCycle live(config);
      RollingSchaffTrendCycle history(config);
      auto add = [](RollingSchaffTrendCycle& c, double v, bool isNew) { c.add(ValueInput{isNew, v}); };
      auto read = [](const RollingSchaffTrendCycle& c) { return c.currentValue(); };
      const auto got = runLive(live, script, add, read);
      // The second calculator sees only the final value of each bar, so equal results show that
      // the ticks in between do not disturb the alert state.
      const auto once = runLive(history, finals(script), add, read);
      // The cycle values of the bars that have one, oldest first; at(0) = the bar, at(1) = the
      // newest bar before it with a value, ...
      std::vector<double> values;
      // Holds `values` by reference, so at(0) follows each value pushed later.
      auto at = [&values](std::size_t k) { return values[values.size() - 1 - k]; };
      const auto n = static_cast<std::size_t>(std::max(lookback, 0));
      std::size_t tops = 0;
      std::size_t bottoms = 0;
      std::size_t ties = 0;
      for (std::size_t i = 0; i < script.size(); ++i) {
        ASSERT_EQ(got[i].bearishAlert, once[i].bearishAlert) << "bar " << i;
        ASSERT_EQ(got[i].bullishAlert, once[i].bullishAlert) << "bar " << i;
        ASSERT_TRUE(sameValue(got[i].stc, once[i].stc)) << "bar " << i;
        // A bar without a cycle is not pushed. The neighbours of a turn are therefore the nearest
        // bars with a value, even across a gap.
        if (!got[i].stc) {
          EXPECT_FALSE(got[i].bearishAlert || got[i].bullishAlert) << "bar " << i;
          continue;
        }
        values.push_back(*got[i].stc);
        bool top = false;
        bool bottom = false;
        // At least n + 2 values are required, 3 for a lookback of 1 and 5 for a lookback of 3, the
        // same condition as in the daily test.
        if (n > 0 && values.size() >= std::max<std::size_t>(n + 1, 2) + 1) {
          std::size_t hi = 0;
          std::size_t lo = 0;
          for (std::size_t k = 1; k <= n; ++k) {
            if (at(k) > at(hi)) hi = k;
            if (at(k) < at(lo)) lo = k;
            // Counts older values equal to the candidate of the turn, which are the cases where
            // the order of a tie matters.
            ties += k >= 2 && at(k) == at(1) ? 1 : 0;
          }
          top = hi == 1 && at(1) > 75.0 && at(1) > at(0) && at(1) > at(2);
          bottom = lo == 1 && at(1) < 25.0 && at(1) < at(0) && at(1) < at(2);
        }
        ASSERT_EQ(got[i].bearishAlert, top) << "bar " << i;
        ASSERT_EQ(got[i].bullishAlert, bottom) << "bar " << i;
        tops += top;
        bottoms += bottom;
      }
      if (n > 0) {
        EXPECT_GT(tops, 20u);
        EXPECT_GT(bottoms, 20u);
      }
      // The raw cycle is exactly 100 whenever the newest value is the highest of a window with
      // range, so equal values recur. The averaged cycle is not held to this count.
      if (n > 2 && std::string(smoothing) == "none") {
        EXPECT_GT(ties, 20u) << "the lookback meets equal values";
      }
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
