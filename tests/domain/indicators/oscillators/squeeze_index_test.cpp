// The squeeze index: the PSI against the published formula computed by the generator script, the
// envelopes of the first candles, the colours of the line, gaps, and the rising query the
// conditions ask.

#include <gtest/gtest.h>

#include <cmath>

#include "domain/indicators/oscillators/squeeze_index_indicator.h"
#include "oscillator_test_support.h"
#include "support/live_script.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

TEST(SqueezeIndex, AgreesWithThePublishedFormula) {
  const Series expected = loadTtrColumns("oscillators/psi_50_20")["psi"];
  auto psi = computed(IndicatorName::squeezeIndex);
  const Series actual = curveValues(*psi, "PSI");
  // Bar 19 is the twentieth candle, the first at which a correlation window of 20 is full, so the
  // 19 bars before it must be absent rather than zero.
  EXPECT_EQ(firstValue(actual), 19u);
  EXPECT_TRUE(allAbsent(actual, 0, 19));
  EXPECT_TRUE(agreesFrom(expected, actual, 19, 1e-9, 1e-9));
}

TEST(SqueezeIndex, EnvelopesStartFromZeroAndConvergeOnThePrice) {
  RollingSqueezeIndex squeeze;
  squeeze.add(SqueezeIndexInput{true, 100.0});
  EXPECT_EQ(squeeze.upperEnvelope(), 100.0);
  // Both envelopes start at 0 and move a fiftieth of the way to the price: the lower one reaches 0
  // + 100 / 50 = 2, while the upper one jumps straight to a price above it.
  EXPECT_EQ(squeeze.lowerEnvelope(), 100.0 / 50);
  squeeze.add(SqueezeIndexInput{true, 100.0});
  EXPECT_DOUBLE_EQ(squeeze.lowerEnvelope(), 2.0 + (100.0 - 2.0) / 50);
  // Live updates recompute from the previous candle's envelopes.
  squeeze.add(SqueezeIndexInput{false, 150.0});
  // The tick at 150 lifts the upper envelope to 150 and the lower to 2 + 148 / 50 = 4.96. Had it
  // been kept as a base, the upper would now read 149; starting from the closed candle gives 100
  // and 3.96 again.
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
  // Index 0 is the newest candle, so stopping 19 short of the size leaves out the oldest candles,
  // which have no value yet.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(history.size()) - 19; ++i) {
    const auto line = psi->getPlotByName<PlotLine>("PSI", i);
    if (!line->value) continue;
    const double v = *line->value;
    // Both bounds are strict: exactly 80 still takes the middle colour and exactly 40 the lowest
    // one.
    const SharedColor expected = v > 80 ? SharedColor(0xFFFF1100) : v > 40 ? SharedColor(0xFFFF5D00) : SharedColor(0xFFFFEB3B);
    EXPECT_EQ(line->color, expected) << v;
    // A null dash array and an empty one both count as a solid line; only values above 80 are
    // dashed.
    EXPECT_EQ(line->dashArray == nullptr || line->dashArray->empty(), !(v > 80)) << v;
    ++checked;
  }
  // Absent values are skipped above, so this count keeps the loop from passing without having
  // checked much.
  EXPECT_GT(checked, 5000u);
  EXPECT_FALSE(psi->isColorOverridden("PSI"));

  std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 40);
  std::vector<Candle> gapped = candles;
  // A candle without prices goes in at position 30, after the first value at 19. It must not enter
  // the envelopes or the window, so each later value equals, exactly, the one a place earlier in
  // the series without the gap.
  gapped.insert(gapped.begin() + 30, hlcCandle(0, kNoNumber, kNoNumber, kNoNumber));
  const Series plain = curveValues(*computedOn(candles, IndicatorName::squeezeIndex), "PSI");
  const Series withGap = curveValues(*computedOn(gapped, IndicatorName::squeezeIndex), "PSI");
  EXPECT_FALSE(withGap[30]);
  for (std::size_t i = 31; i < withGap.size(); ++i) EXPECT_EQ(withGap[i], plain[i - 1]) << "bar " << i;
}

TEST(SqueezeIndex, IsIncreasingOnlyOverThreeStrictlyRisingValues) {
  // Six candles are too few for a computed value, so the query sees just the overrides set below.
  auto psi = computedOn(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 6),
                        IndicatorName::squeezeIndex);
  auto& kind = static_cast<SqueezeIndexIndicator&>(*psi);
  // Oldest first; absent where none.
  const std::optional<double> values[] = {std::nullopt, 10.0, 20.0, 30.0, 30.0, 40.0};
  for (std::size_t bar = 0; bar < 6; ++bar) {
    // The array runs oldest first and the index newest first: bar 0 goes to index 5, and the final
    // 40 to index 0.
    psi->overrideValueAt(static_cast<std::int64_t>(5 - bar), PlotValueOverrides{{"PSI", values[bar]}});
  }
  struct Row {
    std::int64_t index;
    bool increasing;
  };
  // Index 4 holds 10 with nothing before it, index 5 has no value and index 6 lies beyond the
  // oldest candle; all three must answer false.
  for (const Row r : {Row{0, false},   // 40 > 30, but 30 is not above 30
                      Row{1, false},   // 30 after 30
                      Row{2, true},    // 30 > 20 > 10
                      Row{3, false},   // 20 > 10, and no value before
                      Row{4, false}, Row{5, false}, Row{6, false}}) {
    EXPECT_EQ(kind.squeezeIndexIsIncreasing(r.index), r.increasing) << r.index;
  }
}

// The index over a script by the formula: the envelopes of the finite final prices, the log of
// their distance, and Pearson's correlation of the newest `length` of those with 0, 1, 2, ... by
// two passes.
std::vector<std::optional<double>> scannedSqueezeIndex(const std::vector<ScriptBar>& script, int factor, int length) {
  std::vector<std::optional<double>> out;
  std::vector<double> logs;
  double upper = 0.0;
  double lower = 0.0;
  for (const ScriptBar& bar : script) {
    const double src = bar.final();
    // A bar without a finite price adds no log, so the window spans the newest finite bars and not
    // the newest bars.
    if (!std::isfinite(src)) {
      out.push_back(std::nullopt);
      continue;
    }
    // A price beyond an envelope moves it there at once; otherwise the envelope closes 1 / factor
    // of the gap. With factor 50, an upper envelope of 100 and a price of 50 give 99.
    upper = std::max(src, upper - (upper - src) / factor);
    lower = std::min(src, lower + (src - lower) / factor);
    // Envelopes that meet have no finite log of their distance. The marker stays in the window for
    // `length` finite bars and makes their results NaN, which differs from an absent value.
    logs.push_back(upper - lower > 0 ? std::log(upper - lower) : kNoNumber);
    const auto n = static_cast<std::size_t>(length);
    if (logs.size() < n) {
      out.push_back(std::nullopt);
      continue;
    }
    const std::vector<double> x(logs.end() - static_cast<std::ptrdiff_t>(n), logs.end());
    double mx = 0.0;
    for (double v : x) mx += v;
    mx /= length;
    // The mean of 0 to length - 1, such as 9.5 for a length of 20.
    const double my = (length - 1) / 2.0;
    double sxx = 0.0;
    double syy = 0.0;
    double sxy = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
      sxx += (x[j] - mx) * (x[j] - mx);
      syy += (j - my) * (j - my);
      sxy += (x[j] - mx) * (j - my);
    }
    // Without spread on either side there is no correlation. A length of 1 always ends here, since
    // its single position equals its own mean.
    const double r = sxx * syy == 0.0 ? kNoNumber : sxy / std::sqrt(sxx * syy);
    // Maps the correlation onto 0 to 100 with the sign turned: steadily widening envelopes (r near
    // 1) read near 0, narrowing ones (r near -1) near 100.
    out.push_back(-50.0 * r + 50.0);
  }
  return out;
}

TEST(SqueezeIndex, LiveTicksGiveTheTwoPassCorrelationOfTheWindow) {
  LiveScriptShape shape;
  shape.repeatShare = 0.2;  // envelopes that close in on a flat price
  shape.spikeShare = 0.002;
  const std::vector<ScriptBar> script = liveScript(9, 30000, shape);
  for (int length : {1, 2, 5, 20, 100}) {
    RollingSqueezeIndex live(50, length);
    RollingSqueezeIndex history(50, length);
    auto add = [](RollingSqueezeIndex& c, double v, bool isNew) { c.add(SqueezeIndexInput{isNew, v}); };
    auto read = [](const RollingSqueezeIndex& c) { return c.currentValue(); };
    const auto got = runLive(live, script, add, read);
    // The second calculator gets one add per bar with its final price, so any trace that
    // superseded ticks leave in the first shows up as a difference.
    const auto once = runLive(history, finals(script), add, read);
    const auto expected = scannedSqueezeIndex(script, 50, length);
    std::size_t compared = 0;
    for (std::size_t i = 0; i < script.size(); ++i) {
      ASSERT_TRUE(sameValue(got[i], once[i])) << length << " bar " << i << ": live ticks and one add differ";
      ASSERT_EQ(got[i].has_value(), expected[i].has_value()) << length << " bar " << i;
      if (!expected[i]) continue;
      // From 0 to 100: within 1e-12 of the value, or 1e-12 where it is below 1.
      ASSERT_TRUE(closeTo(*got[i], *expected[i], 1e-12, 1.0)) << length << " bar " << i << ": " << *got[i] << " vs "
                                                            << *expected[i];
      // NaN results are compared but not counted, so the check below proves that enough real
      // numbers were met. Length 1 yields none and is exempt.
      compared += std::isnan(*expected[i]) ? 0 : 1;
    }
    if (length > 1) {
      EXPECT_GT(compared, script.size() / 2) << length;
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
