// The Schaff trend cycle: the cycle, its raw second stage and the colour against the published
// formula computed by the generator script over TTR's EMAs and extremes, and the other smoothings.

#include <gtest/gtest.h>

#include <cmath>

#include "domain/indicators/oscillators/schaff_trend_cycle_indicator.h"
#include "oscillator_test_support.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

TEST(SchaffTrendCycle, AgreesWithThePublishedFormulaAndColoursByTheSignal) {
  auto reference = loadTtrColumns("oscillators/stc_12_26_50");
  auto stc = computed(IndicatorName::schaffTrendCycle);
  const Series values = curveValues(*stc, "STC");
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
    const bool rising = raw && signal && *raw > *signal;
    bullish += rising;
    EXPECT_EQ(stc->getPlotByName<PlotLine>("STC", n - 1 - bar)->color, SharedColor(rising ? 0xFF2ECC71 : 0xFFE74C3C))
        << "bar " << bar;
  }
  EXPECT_GT(bullish, 1000u);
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
      if (std::abs(k - 75.0) < 1e-9 || std::abs(k - 25.0) < 1e-9) break;
      e = k > 75 ? 100.0 : k < 25 ? 0.0 : last.value_or(50.0);
      last = e;
    }
    expectedDigital.push_back(e);
    actualDigital.push_back(digital[i]);
  }
  EXPECT_GT(expectedDigital.size(), 1000u);
  EXPECT_TRUE(agreesFrom(expectedDigital, actualDigital, 73));

  // A flat price: every stage without range gives 0, never a division by zero.
  RollingSchaffTrendCycle flat(SchaffTrendCycleConfig{3, true, 3, 2, 4, "sigmoid"});
  for (int i = 0; i < 30; ++i) flat.add(ValueInput{true, 10.0});
  ASSERT_TRUE(flat.currentValue().stc);
  EXPECT_EQ(flat.currentValue().stcRaw, 0.0);
  EXPECT_DOUBLE_EQ(*flat.currentValue().stc, 100.0 / (1.0 + std::exp(5.0)));
}

TEST(SchaffTrendCycle, LevelsAndTheFactory) {
  auto stc = SchaffTrendCycleIndicator::make(1, {saved("Cycle Length", 20.0), saved("Bullish Color", SharedColor(0xFF000004))});
  EXPECT_EQ(stc->calculator().config().cycleLength, 20);
  EXPECT_EQ(stc->settings().bullishColor, SharedColor(0xFF000004));
  ASSERT_EQ(stc->hlines().size(), 2u);
  EXPECT_EQ(stc->hlines()[1].value, 75.0);
  EXPECT_EQ(stc->fills().at(0).color, SharedColor(0x0C9E9E9E));
  EXPECT_THROW(SchaffTrendCycleIndicator::make(1, {saved("Smoothing", std::int64_t{2})}), TypeError);
}

}  // namespace
}  // namespace zedevid::testing
