// The ATR and ATR Bands kinds: the shared indicator harness, values against TTR, the skip of the
// oldest candles of the bands, and which settings take effect at once and which with the next copy.

#include <gtest/gtest.h>

#include <cmath>

#include "../kind_test_support.h"
#include "domain/indicators/volatility/atr_indicators.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

struct AtrIndicatorsKindCase {
  std::string name;
  IndicatorName kind;
  std::vector<InputIndicator> inputs;
};

void PrintTo(const AtrIndicatorsKindCase& c, std::ostream* os) { *os << c.name; }

class AtrHarness : public ::testing::TestWithParam<AtrIndicatorsKindCase> {};

TEST_P(AtrHarness, PassesCausalityLiveReplacementAndRecompute) {
  const AtrIndicatorsKindCase c = GetParam();
  // The lambda holds its own copy of the case, so each indicator it builds starts from the same
  // kind and inputs.
  IndicatorHarness harness([c] { return engineBuild(c.kind, c.inputs); }, dailyComposite());
  EXPECT_TRUE(harness.checkCausality());
  EXPECT_TRUE(harness.checkLiveReplacement());
  EXPECT_TRUE(harness.checkRecompute());
}

// Each kind runs once on its defaults (no inputs) and once with a short length plus another
// smoothing or candle source, so the checks don't depend on the default settings.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AtrHarness,
    ::testing::Values(AtrIndicatorsKindCase{"Atr", IndicatorName::atr, {}},
                      AtrIndicatorsKindCase{"AtrEma5", IndicatorName::atr,
                               {saved("length", std::int64_t{5}), saved("smoothType", SmoothType::ema)}},
                      AtrIndicatorsKindCase{"AtrBands", IndicatorName::atrBands, {}},
                      AtrIndicatorsKindCase{"AtrBandsHl2",
                               IndicatorName::atrBands,
                               {saved("period", std::int64_t{5}), saved("candleSource", CandleSource::hl2),
                                saved("multiplier", 1.5)}}),
    [](const auto& info) { return info.param.name; });

// Curves exist only after initCurvesData(), so the tests that want values on a fixed feed go
// through this helper.
std::unique_ptr<Indicator> atrIndicatorsComputed(IndicatorName kind, const std::vector<InputIndicator>& inputs,
                                    const CandlesFeed& feed) {
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(feed);
  return indicator;
}

// Series run from the oldest candle, so position 13 is the 14th candle, the first with 14 true
// ranges behind it. The reference files fit only the defaults: length 14 for both kinds and
// multiplier 3.2 for the bands.
TEST(AtrIndicators, AgreeWithTtr) {
  auto feed = feedOf(dailyComposite());
  auto atr = atrIndicatorsComputed(IndicatorName::atr, {}, *feed);
  const Series values = curveValues(*atr, "ATR");
  EXPECT_EQ(firstValue(values), 13u) << "the 14th candle";
  EXPECT_TRUE(agreesFrom(loadTtrColumns("indicator_atr_14")["atr"], values, 13));

  auto bands = atrIndicatorsComputed(IndicatorName::atrBands, {}, *feed);
  auto ttr = loadTtrColumns("indicator_atr_bands_14_3.2");
  const Series upper = curveValues(*bands, "ATR Upper Band");
  const Series lower = curveValues(*bands, "ATR Lower Band");
  // The oldest 13 candles are skipped: the calculator starts at the 14th and has its first value
  // at the 27th.
  EXPECT_EQ(firstValue(upper), 26u);
  // Skipping 13 candles and then warming up over 13 more gives position 26 for both bands.
  EXPECT_EQ(firstValue(lower), 26u);
  EXPECT_TRUE(agreesFrom(ttr["upper"], upper, 26));
  EXPECT_TRUE(agreesFrom(ttr["lower"], lower, 26));
}

TEST(AtrIndicators, ShortFeedsGiveOnlyEmptyBandsAndLeaveTheCalculatorEmpty) {
  // The counts sit on both sides of the two limits: 13 and 14 around the skip, 26 and 27 around
  // the first value.
  for (std::size_t count : {1u, 5u, 13u, 14u, 26u, 27u}) {
    auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + count));
    auto bands = atrIndicatorsComputed(IndicatorName::atrBands, {}, *feed);
    // The cap at count keeps the unsigned subtraction from wrapping when no candle has a value.
    // With 27 candles the first value is at 26, which leaves 27 - 26 = 1.
    const std::size_t withValues = count - std::min<std::size_t>(count, firstValue(curveValues(*bands, "ATR Upper Band")));
    EXPECT_EQ(withValues, count >= 27 ? count - 26 : 0) << count << " candles";
    // The calculator itself is checked as well as the curve: on a feed too short for a value it
    // must hold none either.
    auto& calc = static_cast<ATRBandsIndicator&>(*bands).calculator();
    EXPECT_EQ(calc.currentValue().has_value(), count >= 27) << count << " candles";
  }
  // The oldest candle's true range is its own range.
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 1));
  // At length 1 the average is the latest true range alone, and with no previous close that is
  // high - low.
  auto atr = atrIndicatorsComputed(IndicatorName::atr, {saved("length", std::int64_t{1})}, *feed);
  EXPECT_EQ(atr->getValue(0, "ATR"), dailyComposite()[0].high() - dailyComposite()[0].low());
}

TEST(AtrIndicators, WarmUpValuesAreEmptyNeverNaN) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 20));
  auto atr = atrIndicatorsComputed(IndicatorName::atr, {}, *feed);
  // Live indices run the other way: of 20 candles, 19 is the oldest and 7 the 13th, so index 6 is
  // the 14th and has the first value. The plot must exist during warm-up with an empty value; a
  // NaN would count as a value and fail.
  for (std::int64_t i = 19; i > 6; --i) {
    const auto plot = atr->getPlotByName<PlotLine>("ATR", i);
    ASSERT_TRUE(plot);
    EXPECT_FALSE(plot->value) << "candle " << 19 - i;
  }
  EXPECT_TRUE(atr->getValue(6, "ATR"));
}

// Two kinds of setting are told apart by recomputing after each change. The 200 candles put index
// 0 well past the warm-up, so the comparisons are between real values.
TEST(AtrIndicators, SettingsThatWaitForTheNextCopy) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 200));
  auto bands = ATRBandsIndicator::make(1);
  bands->initCurvesData(*feed);
  const std::optional<double> before = bands->getValue(0, "ATR Upper Band");
  bands->findInput("multiplier")->updateValue(1.0);
  bands->findInput("candleSource")->updateValue(CandleSource::high);
  // A full recompute on the same indicator still gives the old band, so the new inputs are stored
  // but not yet used.
  bands->initCurvesData(*feed);
  EXPECT_EQ(bands->getValue(0, "ATR Upper Band"), before) << "multiplier and source wait for the copy";
  // copyWith() builds from the current inputs, which is where multiplier 1.0 and the high source
  // take effect.
  auto copy = bands->copyWith();
  copy->initCurvesData(*feed);
  EXPECT_NE(copy->getValue(0, "ATR Upper Band"), before);

  // The period reconfigures the calculator at once.
  bands->findInput("period")->updateValue(std::int64_t{20});
  EXPECT_EQ(bands->calculator().length(), 20);
  // The addresses are equal: a bands copy shares its calculator with the original, so
  // reconfiguring or refilling it through one is seen by the other.
  EXPECT_EQ(&static_cast<ATRBandsIndicator&>(*bands->copyWith()).calculator(), &bands->calculator());

  // The ATR kind gives its copy a clone of its calculator.
  auto atr = ATRIndicator::make(1, {saved("atrColor", SharedColor(0xFF00FF00)), saved("atrStrokeWidth", 3.0)});
  auto atrCopy = atr->copyWith();
  // Here the addresses differ, so computing the copy leaves the original's calculator alone.
  EXPECT_NE(&static_cast<ATRIndicator&>(*atrCopy).calculator(), &atr->calculator());
  // The copy has to be computed before it has a plot to inspect.
  atrCopy->initCurvesData(*feed);
  const auto plot = atrCopy->getPlotByName<PlotLine>("ATR", 0);
  EXPECT_EQ(plot->color, SharedColor(0xFF00FF00));
  EXPECT_EQ(plot->strokeWidth, 3.0);
  // The default colour belongs to the kind and ignores the saved green, which shows only in the
  // plot.
  EXPECT_EQ(atr->getDefaultCurveColor("ATR"), SharedColor(0xFFB71C1C));
  EXPECT_EQ(bands->getDefaultCurveColor("ATR Upper Band"), colors::green);
  EXPECT_EQ(bands->getDefaultCurveColor("ATR Lower Band"), colors::red);
}

TEST(AtrIndicators, FactoriesReadTheirInputsByExactTitle) {
  // Stored values may come in a looser form: 7.0 is read as length 7 and the text "ema" as the
  // enum value.
  auto atr = ATRIndicator::make(1, {saved("length", 7.0), saved("smoothType", std::string("ema")),
                                    saved("atrIsVisible", false)});
  EXPECT_EQ(atr->settings().length, 7);
  EXPECT_EQ(atr->calculator().smoothType(), SmoothType::ema);
  EXPECT_FALSE(atr->settings().curveIsVisible);
  // Text that is no number, or that names no candle source, throws instead of falling back to a
  // default.
  EXPECT_THROW(ATRIndicator::make(1, {saved("length", std::string("long"))}), TypeError);
  EXPECT_THROW(ATRBandsIndicator::make(1, {saved("candleSource", std::string("closing"))}), TypeError);
  // The reverse conversion holds too: an integer 2 is accepted as multiplier 2.0.
  auto bands = ATRBandsIndicator::make(1, {saved("period", std::int64_t{9}), saved("multiplier", std::int64_t{2})});
  EXPECT_EQ(bands->settings().period, 9);
  EXPECT_EQ(bands->settings().multiplier, 2.0);
}

}  // namespace
}  // namespace zedevid::testing
