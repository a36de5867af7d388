// Squeeze momentum: the momentum and the squeeze state against the published formula computed by
// the generator script, the histogram colours, and the squeeze-state crosses.

#include <gtest/gtest.h>

#include "domain/indicators/oscillators/squeeze_momentum_indicator.h"
#include "oscillator_test_support.h"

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

}  // namespace
}  // namespace zedevid::testing
