// Stiffness against its published formula by a plain loop over the closes (two-pass mean and
// population deviation of each window, the count of closes above their own bound, a seeded EMA),
// a flat price, the factory's load warnings, the level, the shading and reconfiguration.

#include <gtest/gtest.h>

#include <cmath>

#include "domain/indicators/oscillators/stiffness_indicator.h"
#include "oscillator_test_support.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

Series referenceStiffness(const std::vector<Candle>& candles, int maLength, int length, int smoothing) {
  const std::size_t n = candles.size();
  const auto m = static_cast<std::size_t>(maLength);
  std::vector<double> bounds(n, 0.0);
  // A bound of 0.0 could be a real one, so a separate flag tells which candles have a bound.
  std::vector<bool> hasBound(n, false);
  Series out(n);
  std::size_t boundsSeen = 0;
  std::vector<double> fed;
  double ema = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 1 < m) continue;
    double sum = 0.0;
    for (std::size_t j = i + 1 - m; j <= i; ++j) sum += candles[j].close();
    const double mean = sum / static_cast<double>(m);
    double squares = 0.0;
    for (std::size_t j = i + 1 - m; j <= i; ++j) squares += (candles[j].close() - mean) * (candles[j].close() - mean);
    // The deviation divides by m, not m - 1. With a length of 1 it is 0 and the bound equals the
    // close, so the strict comparison below never counts that candle.
    bounds[i] = mean - 0.2 * std::sqrt(squares / static_cast<double>(m));
    hasBound[i] = true;
    ++boundsSeen;
    int above = 0;
    // Each close is held against the bound of its own candle, not the newest bound. The test
    // against i keeps the unsigned index from wrapping below zero.
    for (std::size_t back = 0; back < static_cast<std::size_t>(length) && back <= i; ++back) {
      const std::size_t j = i - back;
      if (hasBound[j] && candles[j].close() > bounds[j]) ++above;
    }
    // The count is used only once `length` candles have bounds; until then it would cover a partly
    // filled window and read too low.
    if (boundsSeen < static_cast<std::size_t>(length)) continue;
    // The share of the window in percent: 30 closes above out of 60 give 50.
    const double x = above * 100.0 / length;
    fed.push_back(x);
    if (fed.size() < static_cast<std::size_t>(smoothing)) continue;
    // The first average is the plain mean of the first `smoothing` shares, and at this point `fed`
    // holds exactly those.
    if (fed.size() == static_cast<std::size_t>(smoothing)) {
      ema = 0.0;
      for (double v : fed) ema += v;
      ema /= smoothing;
    } else {
      // A smoothing of 3 gives an alpha of 0.5, so the newest share weighs as much as everything
      // before it.
      const double alpha = 2.0 / (smoothing + 1);
      ema = alpha * x + (1 - alpha) * ema;
    }
    out[i] = ema;
  }
  return out;
}

TEST(Stiffness, AgreesWithThePublishedFormula) {
  struct Case {
    int maLength, length, smoothing;
    std::size_t first;
  };
  // The first value comes after three warm-ups, each one less than its length: 99 + 59 + 2 = 160
  // and 19 + 9 + 1 = 29. The last case has none and reads 0 throughout, its bound being the close
  // itself.
  for (const Case& c : {Case{100, 60, 3, 160}, Case{20, 10, 2, 29}, Case{1, 1, 1, 0}}) {
    SCOPED_TRACE(c.maLength);
    const Series expected = referenceStiffness(dailyComposite(), c.maLength, c.length, c.smoothing);
    // Checks the reference against the hand-worked bar first, so that a shift shared by both sides
    // cannot pass.
    ASSERT_EQ(firstValue(expected), c.first);
    auto stiffness = computed(IndicatorName::stiffness, {saved("movingAverageLength", std::int64_t{c.maLength}),
                                                         saved("stiffnessLength", std::int64_t{c.length}),
                                                         saved("stiffnessSmoothingLength", std::int64_t{c.smoothing})});
    const Series values = curveValues(*stiffness, "Stiffness");
    EXPECT_TRUE(allAbsent(values, 0, c.first));
    EXPECT_TRUE(agreesFrom(expected, values, c.first, 1e-9, 1e-12));
    const auto line = stiffness->getPlotByName<PlotLine>("Stiffness", 0);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->style, PlotStyle::histogram);
    EXPECT_EQ(line->color, SharedColor(0xFFF5C75E));
    EXPECT_EQ(line->barWidthRatio, 0.2);
  }
}

TEST(Stiffness, AFlatPriceNeverClosesAboveItsBound) {
  // 10.1 has no exact binary form: sums of it drift, the window's own mean must not.
  RollingStiffness flat(StiffnessConfig{20, 10, 3});
  // With no deviation the bound is the mean itself. A mean that drifted even slightly below 10.1
  // would count flat closes as above it, hence the exact comparison with 0.
  for (int i = 0; i < 200; ++i) flat.add(ValueInput{true, 10.1});
  ASSERT_TRUE(flat.currentValue());
  EXPECT_EQ(*flat.currentValue(), 0.0);
  // One close above the flat window counts, the next flat close again does not.
  flat.add(ValueInput{true, 10.2});
  // The bound is about 10.1006 here, so one close in ten counts: a share of 10, which the
  // smoothing of 3 halves to 5.
  EXPECT_GT(*flat.currentValue(), 0.0);
}

TEST(Stiffness, LoadWarningsLevelsShadingAndReconfiguration) {
  auto stiffness = StiffnessIndicator::make(2, {saved("movingAverageLength", std::int64_t{0}),
                                                saved("stiffnessLength", std::int64_t{-5}), saved("threshold", 75.0)});
  // Lengths of 0 and -5 are both raised to 1, in the settings and in the calculator alike, while
  // the smoothing that was not saved stays at 3.
  EXPECT_EQ(stiffness->settings().movingAverageLength, 1);
  EXPECT_EQ(stiffness->settings().stiffnessLength, 1);
  EXPECT_EQ(stiffness->calculator().config(), (StiffnessConfig{1, 1, 3}));
  ASSERT_EQ(stiffness->hlines().size(), 1u);
  EXPECT_EQ(stiffness->hlines()[0].value, 75.0);
  EXPECT_EQ(stiffness->hlines()[0].color, SharedColor(0xFFFF0000));
  ASSERT_EQ(stiffness->fills().size(), 1u);
  // The shading is listed even while switched off; the input changes its visibility, not the
  // number of fills.
  EXPECT_FALSE(stiffness->fills()[0].isVisible);
  EXPECT_EQ(stiffness->fills()[0].title, "Background Color");
  change(*stiffness, "highlightThresholdCrossovers", true);
  EXPECT_TRUE(stiffness->fills()[0].isVisible);
  EXPECT_EQ(stiffness->getDefaultCurveStyle("Stiffness"), PlotStyle::histogram);
  EXPECT_EQ(stiffness->getDefaultCurveStyle("Other"), PlotStyle::line);

  // A new length keeps the windows: the next candle has a value again, without a new warm-up.
  RollingStiffness calc;
  for (std::size_t i = 0; i < 300; ++i) calc.add(ValueInput{true, dailyComposite()[i].close()});
  ASSERT_TRUE(calc.currentValue());
  // The same configuration leaves the current value in place, whereas a different one drops it
  // until the next candle arrives.
  calc.reconfigure(calc.config());
  EXPECT_TRUE(calc.currentValue());
  calc.reconfigure(StiffnessConfig{50, 60, 3});
  EXPECT_FALSE(calc.currentValue());
  calc.add(ValueInput{true, dailyComposite()[300].close()});
  EXPECT_TRUE(calc.currentValue());
  // Unlike a new length, clearing empties the windows, so a single candle afterwards is not enough
  // for a value.
  calc.clear();
  calc.add(ValueInput{true, dailyComposite()[301].close()});
  EXPECT_FALSE(calc.currentValue());
}

}  // namespace
}  // namespace zedevid::testing
