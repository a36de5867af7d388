// The squeeze index: the PSI against the published formula computed by the generator script, the
// envelopes of the first candles, the colours of the line, gaps, and the rising query the
// conditions ask.

#include <gtest/gtest.h>

#include "domain/indicators/oscillators/squeeze_index_indicator.h"
#include "oscillator_test_support.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

TEST(SqueezeIndex, AgreesWithThePublishedFormula) {
  const Series expected = loadTtrColumns("oscillators/psi_50_20")["psi"];
  auto psi = computed(IndicatorName::squeezeIndex);
  const Series actual = curveValues(*psi, "PSI");
  EXPECT_EQ(firstValue(actual), 19u);
  EXPECT_TRUE(allAbsent(actual, 0, 19));
  EXPECT_TRUE(agreesFrom(expected, actual, 19, 1e-9, 1e-9));
}

TEST(SqueezeIndex, EnvelopesStartFromZeroAndConvergeOnThePrice) {
  RollingSqueezeIndex squeeze;
  squeeze.add(SqueezeIndexInput{true, 100.0});
  EXPECT_EQ(squeeze.upperEnvelope(), 100.0);
  EXPECT_EQ(squeeze.lowerEnvelope(), 100.0 / 50);
  squeeze.add(SqueezeIndexInput{true, 100.0});
  EXPECT_DOUBLE_EQ(squeeze.lowerEnvelope(), 2.0 + (100.0 - 2.0) / 50);
  // Live updates recompute from the previous candle's envelopes.
  squeeze.add(SqueezeIndexInput{false, 150.0});
  squeeze.add(SqueezeIndexInput{false, 100.0});
  EXPECT_DOUBLE_EQ(squeeze.lowerEnvelope(), 2.0 + (100.0 - 2.0) / 50);
  EXPECT_EQ(squeeze.upperEnvelope(), 100.0);

  // A stored factor of 0 never divides by it.
  RollingSqueezeIndex zero(0, 20);
  zero.add(SqueezeIndexInput{true, 100.0});
  EXPECT_EQ(zero.convergenceFactor(), 1);
  EXPECT_TRUE(std::isfinite(zero.lowerEnvelope()));
}

TEST(SqueezeIndex, ColoursFollowTheValueAndAGapHasNone) {
  auto psi = computed(IndicatorName::squeezeIndex);
  const auto& history = dailyComposite();
  std::size_t checked = 0;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(history.size()) - 19; ++i) {
    const auto line = psi->getPlotByName<PlotLine>("PSI", i);
    if (!line->value) continue;
    const double v = *line->value;
    const SharedColor expected = v > 80 ? SharedColor(0xFFFF1100) : v > 40 ? SharedColor(0xFFFF5D00) : SharedColor(0xFFFFEB3B);
    EXPECT_EQ(line->color, expected) << v;
    EXPECT_EQ(line->dashArray == nullptr || line->dashArray->empty(), !(v > 80)) << v;
    ++checked;
  }
  EXPECT_GT(checked, 5000u);
  EXPECT_FALSE(psi->isColorOverridden("PSI"));

  std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 40);
  std::vector<Candle> gapped = candles;
  gapped.insert(gapped.begin() + 30, hlcCandle(0, kNoNumber, kNoNumber, kNoNumber));
  const Series plain = curveValues(*computedOn(candles, IndicatorName::squeezeIndex), "PSI");
  const Series withGap = curveValues(*computedOn(gapped, IndicatorName::squeezeIndex), "PSI");
  EXPECT_FALSE(withGap[30]);
  for (std::size_t i = 31; i < withGap.size(); ++i) EXPECT_EQ(withGap[i], plain[i - 1]) << "bar " << i;
}

TEST(SqueezeIndex, IsIncreasingOnlyOverThreeStrictlyRisingValues) {
  auto psi = computedOn(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 6),
                        IndicatorName::squeezeIndex);
  auto& kind = static_cast<SqueezeIndexIndicator&>(*psi);
  // Oldest first; absent where none.
  const std::optional<double> values[] = {std::nullopt, 10.0, 20.0, 30.0, 30.0, 40.0};
  for (std::size_t bar = 0; bar < 6; ++bar) {
    psi->overrideValueAt(static_cast<std::int64_t>(5 - bar), PlotValueOverrides{{"PSI", values[bar]}});
  }
  struct Row {
    std::int64_t index;
    bool increasing;
  };
  for (const Row r : {Row{0, false},   // 40 > 30, but 30 is not above 30
                      Row{1, false},   // 30 after 30
                      Row{2, true},    // 30 > 20 > 10
                      Row{3, false},   // 20 > 10, and no value before
                      Row{4, false}, Row{5, false}, Row{6, false}}) {
    EXPECT_EQ(kind.squeezeIndexIsIncreasing(r.index), r.increasing) << r.index;
  }
}

}  // namespace
}  // namespace zedevid::testing
