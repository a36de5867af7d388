// WaveTrend: WT1 and WT2 against the published formula computed by the generator script over
// TTR's EMAs, nothing drawn until both exist, copies on a calculator of their own built from the
// current lengths, and the levels and fill.

#include <gtest/gtest.h>

#include "domain/indicators/oscillators/wave_trend_indicator.h"
#include "oscillator_test_support.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

TEST(WaveTrend, AgreesWithThePublishedFormulaAndDrawsNothingUntilBothLinesExist) {
  auto reference = loadTtrColumns("oscillators/wavetrend_10_21");
  auto wave = computed(IndicatorName::waveTrend);
  const Series wt1 = curveValues(*wave, "WT1");
  const Series wt2 = curveValues(*wave, "WT2");
  // WT1 exists from the 39th candle, but nothing is drawn before the 42nd.
  EXPECT_EQ(firstValue(reference["wt1"]), 38u);
  EXPECT_EQ(firstValue(wt1), 41u);
  EXPECT_EQ(firstValue(wt2), 41u);
  EXPECT_TRUE(agreesFrom(reference["wt1"], wt1, 41, 1e-9, 1e-9));
  EXPECT_TRUE(agreesFrom(reference["wt2"], wt2, 41, 1e-9, 1e-9));
  const Series area = curveValues(*wave, "WT Area Line");
  for (std::size_t i = 41; i < area.size(); ++i) ASSERT_DOUBLE_EQ(*area[i], *wt1[i] - *wt2[i]) << "bar " << i;
  const auto n = static_cast<std::int64_t>(wt1.size());
  EXPECT_EQ((*wave->curvesDataByIndex())[n - 1 - 40].size(), 2u) << "two empty lines before";
  EXPECT_EQ((*wave->curvesDataByIndex())[n - 1 - 41].size(), 5u);
  EXPECT_EQ(wave->getValue(0, "OB Level 2"), 53.0);
  EXPECT_EQ(wave->getValue(0, "OS Level 2"), -53.0);
}

TEST(WaveTrend, ACopyComputesOnANewCalculatorWithTheCurrentLengths) {
  auto raw = WaveTrendIndicator::make(1);
  change(*raw, "Channel Length", std::int64_t{5});
  change(*raw, "Average Length", std::int64_t{0});
  EXPECT_EQ(raw->calculator().channelLength(), 10) << "the running calculator keeps its lengths";
  auto copy = raw->copyWith();
  const auto& kind = static_cast<WaveTrendIndicator&>(*copy);
  EXPECT_NE(&kind.calculator(), &raw->calculator());
  EXPECT_EQ(kind.calculator().channelLength(), 5);
  EXPECT_EQ(kind.calculator().averageLength(), 1) << "a stored 0 is taken as 1";

  change(*raw, "Over Bought Level 1", 70.0);
  change(*raw, "Area Color", SharedColor(0x11223344));
  ASSERT_EQ(raw->hlines().size(), 3u);
  EXPECT_EQ(raw->hlines()[1].value, 70.0);
  EXPECT_EQ(raw->hlines()[0].title, SharedText("Zero Line"));
  ASSERT_EQ(raw->fills().size(), 1u);
  EXPECT_EQ(raw->fills()[0].topColor, SharedColor(0x11223344));
  EXPECT_EQ(raw->fills()[0].bottomColor, SharedColor(0x11223344));
}

}  // namespace
}  // namespace zedevid::testing
