// The directional movement calculator and the ADX and DMI kinds: +DI, -DI and ADX against TTR,
// the movements of hand-made candles, warm-up without values, gap candles, the two kinds' curve
// titles (and the other spelling), and the length inputs.

#include <gtest/gtest.h>

#include "domain/indicators/oscillators/directional_movement.h"
#include "domain/indicators/oscillators/directional_movement_indicators.h"
#include "oscillator_test_support.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

struct KindCurves {
  IndicatorName kind;
  const char* plus;
  const char* minus;
};
constexpr KindCurves kKinds[] = {{IndicatorName::ADX, "DIPlus", "DIMinus"}, {IndicatorName::DMI, "DI Plus", "DI Minus"}};

// TTR's ADX smooths with wilderSum, seeded with 13/14 of the sum of the first 13 values plus the
// 14th; the calculator seeds each Wilder average with the mean of its first values. The fixtures
// "adx_14" and "adx_5_3" are TTR's ADX built on TTR's mean-seeded Wilder EMA instead, and the kinds
// meet TTR's own ADX ("adx_14_wilder_sum") once the seeds have decayed, (13/14)^400 being 1e-13.
TEST(DirectionalMovement, BothKindsAgreeWithTtrAndHaveNoValueDuringWarmUp) {
  auto ttr = loadTtrColumns("oscillators/adx_14");
  auto wilderSum = loadTtrColumns("oscillators/adx_14_wilder_sum");
  for (const KindCurves& k : kKinds) {
    auto indicator = computed(k.kind);
    const Series plus = curveValues(*indicator, k.plus);
    const Series minus = curveValues(*indicator, k.minus);
    const Series adx = curveValues(*indicator, "ADX");
    const auto what = ::testing::Message() << enumName(k.kind);
    EXPECT_EQ(firstValue(plus), 14u) << what << ": the 15th candle gives the first DIs";
    EXPECT_EQ(firstValue(adx), 27u) << what << ": the 28th candle gives the first ADX";
    EXPECT_EQ(firstValue(ttr["plusDi"]), 14u);
    EXPECT_EQ(firstValue(ttr["adx"]), 27u);
    EXPECT_EQ(firstValue(wilderSum["adx"]), 27u);
    EXPECT_TRUE(allAbsent(plus, 0, 14)) << what << ": warm-up has no value, never 0";
    EXPECT_TRUE(allAbsent(adx, 0, 27)) << what << ": warm-up has no value, never 0";
    EXPECT_TRUE(agreesFrom(ttr["plusDi"], plus, 14)) << what;
    EXPECT_TRUE(agreesFrom(ttr["minusDi"], minus, 14)) << what;
    EXPECT_TRUE(agreesFrom(ttr["adx"], adx, 27)) << what;
    EXPECT_TRUE(agreesFrom(wilderSum["plusDi"], plus, 400)) << what;
    EXPECT_TRUE(agreesFrom(wilderSum["minusDi"], minus, 400)) << what;
    EXPECT_TRUE(agreesFrom(wilderSum["adx"], adx, 400)) << what;
  }
  auto other = loadTtrColumns("oscillators/adx_5_3");
  auto adx = computed(IndicatorName::ADX, {saved("ADX Smoothing", std::int64_t{3}), saved("DI Length", std::int64_t{5})});
  EXPECT_EQ(firstValue(curveValues(*adx, "ADX")), 7u);
  EXPECT_TRUE(agreesFrom(other["plusDi"], curveValues(*adx, "DIPlus"), 5));
  EXPECT_TRUE(agreesFrom(other["minusDi"], curveValues(*adx, "DIMinus"), 5));
  EXPECT_TRUE(agreesFrom(other["adx"], curveValues(*adx, "ADX"), 7));
}

TEST(DirectionalMovement, MovementsOfHandMadeCandles) {
  struct Row {
    const char* what;
    Candle next;
    double plusDi;
    double minusDi;
  };
  // After a candle 10..8 closing at 9, with both lengths 1 so that the DIs are this candle's own.
  const Candle first = hlcCandle(0, 10, 8, 9);
  for (const Row& r : {Row{"up move", hlcCandle(1, 12, 9, 11), 100.0 * 2 / 3, 0.0},
                       Row{"down move", hlcCandle(1, 9.5, 6, 7), 0.0, 100.0 * 2 / 3.5},
                       Row{"inside candle", hlcCandle(1, 9.5, 8.5, 9), 0.0, 0.0},
                       Row{"equal moves", hlcCandle(1, 11, 7, 9), 0.0, 0.0},
                       Row{"flat market", hlcCandle(1, 9, 9, 9), 0.0, 0.0}}) {
    auto feed = feedOf({first, r.next});
    RollingAdx adx(1, 1);
    adx.add(HighLowCloseInput{first.close(), first.high(), true, first.low()});
    EXPECT_FALSE(adx.plusDi()) << r.what << ": the first candle only records its prices";
    adx.add(HighLowCloseInput{r.next.close(), r.next.high(), true, r.next.low()});
    ASSERT_TRUE(adx.plusDi() && adx.minusDi() && adx.adx()) << r.what;
    EXPECT_NEAR(*adx.plusDi(), r.plusDi, 1e-12) << r.what;
    EXPECT_NEAR(*adx.minusDi(), r.minusDi, 1e-12) << r.what;
    const double sum = r.plusDi + r.minusDi;
    EXPECT_NEAR(*adx.adx(), sum == 0.0 ? 0.0 : 100.0 * std::abs(r.plusDi - r.minusDi) / sum, 1e-12) << r.what;
  }
}

TEST(DirectionalMovement, AGapCandleLeavesTheStateAsItWas) {
  std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 80);
  for (const std::size_t at : {std::size_t{0}, std::size_t{10}, std::size_t{50}}) {
    std::vector<Candle> gapped = candles;
    // A high that is no number, not a high of 0.
    gapped.insert(gapped.begin() + static_cast<std::ptrdiff_t>(at), hlcCandle(0, kNoNumber, 1.0, 1.0));
    for (const KindCurves& k : kKinds) {
      auto plain = computedOn(candles, k.kind);
      auto withGap = computedOn(gapped, k.kind);
      for (const char* curve : {"ADX", k.plus, k.minus}) {
        const Series a = curveValues(*plain, curve);
        const Series b = curveValues(*withGap, curve);
        ASSERT_EQ(b.size(), a.size() + 1);
        EXPECT_FALSE(b[at]) << enumName(k.kind) << " " << curve << " gap at " << at;
        for (std::size_t i = 0; i < a.size(); ++i) {
          EXPECT_EQ(b[i < at ? i : i + 1], a[i]) << enumName(k.kind) << " " << curve << " gap at " << at << ", bar " << i;
        }
      }
    }
  }
}

TEST(DirectionalMovement, CurveTitlesColoursAndTheOtherSpelling) {
  auto adx = computed(IndicatorName::ADX);
  auto dmi = computed(IndicatorName::DMI);
  EXPECT_EQ(adx->availableCurveNames(), (std::vector<std::string>{"ADX", "DIPlus", "DIMinus"}));
  EXPECT_EQ(dmi->availableCurveNames(), (std::vector<std::string>{"ADX", "DI Plus", "DI Minus"}));
  // Each kind reads the other's spelling of its directional curves.
  EXPECT_EQ(adx->getValue(0, "DI Plus"), adx->getValue(0, "DIPlus"));
  EXPECT_EQ(adx->getValue(0, "DI Minus"), adx->getValue(0, "DIMinus"));
  EXPECT_EQ(dmi->getValue(0, "DIPlus"), dmi->getValue(0, "DI Plus"));
  EXPECT_EQ(dmi->getValue(0, "DIMinus"), dmi->getValue(0, "DI Minus"));
  ASSERT_TRUE(adx->getValue(0, "DI Plus"));
  EXPECT_EQ(adx->getValue(0, "DI Plus"), dmi->getValue(0, "DI Plus"));

  struct Row {
    const Indicator* kind;
    const char* curve;
    std::uint32_t color;
  };
  for (const Row& r : {Row{adx.get(), "ADX", 0xFFFF0000}, Row{adx.get(), "DIPlus", 0xFF2196F3},
                       Row{adx.get(), "DIMinus", 0xFFFF9800}, Row{dmi.get(), "ADX", 0xFFF50057},
                       Row{dmi.get(), "DI Plus", 0xFF2962FF}, Row{dmi.get(), "DI Minus", 0xFFFF6D00}}) {
    EXPECT_EQ(r.kind->getDefaultCurveColor(r.curve), SharedColor(r.color)) << r.curve;
    EXPECT_EQ(r.kind->getPlotByName<PlotLine>(r.curve, 0)->color, SharedColor(r.color)) << r.curve;
  }
  EXPECT_EQ(indicatorNameFromCurveName("DIPlus"), IndicatorName::ADX);
  EXPECT_EQ(indicatorNameFromCurveName("DI Minus"), IndicatorName::DMI);
  EXPECT_TRUE(adx->hlines().empty());
}

TEST(DirectionalMovement, LengthInputsAreBoundedAndAnUnchangedOneKeepsTheCalculator) {
  auto adx = computed(IndicatorName::ADX);
  const RollingAdx& calculator = static_cast<AverageDirectionalIndex&>(*adx).calculator();
  ASSERT_TRUE(calculator.isInitialized());
  change(*adx, "ADX Smoothing", std::int64_t{14});
  EXPECT_TRUE(calculator.isInitialized());
  struct Row {
    std::int64_t stored;
    int expected;
  };
  for (const Row r : {Row{0, 1}, Row{150, 100}, Row{7, 7}}) {
    change(*adx, "ADX Smoothing", r.stored);
    EXPECT_EQ(calculator.adxSmoothing(), r.expected) << r.stored;
    EXPECT_EQ(static_cast<AverageDirectionalIndex&>(*adx).settings().adxSmoothing, r.expected) << r.stored;
  }
  EXPECT_FALSE(calculator.isInitialized());

  // The DMI inputs have no bounds: a stored 0 or -5 is taken as 1 rather than a period without seed.
  auto dmi = engineBuild(IndicatorName::DMI, {saved("diLength", std::int64_t{-5}), saved("adxSmoothing", 0.0)});
  const auto& d = static_cast<DirectionalMovementIndex&>(*dmi);
  EXPECT_EQ(d.calculator().diLength(), 1);
  EXPECT_EQ(d.calculator().adxSmoothing(), 1);
  EXPECT_EQ(d.settings().diLength, 1);
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 5));
  dmi->initCurvesData(*feed);
  EXPECT_TRUE(dmi->getValue(0, "ADX"));
}

}  // namespace
}  // namespace zedevid::testing
