// The simple and exponential moving-average overlays: the shared indicator harness in each mode,
// the main lines and the Bollinger envelope against TTR, the smoothing modes, the plot-name aliases,
// the offset and the fill.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../kind_test_support.h"
#include "domain/indicators/trend/moving_average_indicators.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

// One row of the harness suite. `inputs` overrides the kind's stored settings, so an empty list
// runs the kind with its defaults. `name` becomes the suffix of the generated test name, which
// googletest requires to be unique within the suite and made of letters and digits.
struct MovingAverageIndicatorsKindCase {
  std::string name;
  IndicatorName kind;
  std::vector<InputIndicator> inputs;
};

// googletest finds this through the namespace of its argument, so it must stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const MovingAverageIndicatorsKindCase& c, std::ostream* os) { *os << c.name; }

// The default of 14 matches the smoothing window of the TTR Bollinger reference, so callers that
// compare with that table can leave it out.
std::vector<InputIndicator> mode(const std::string& maType, std::int64_t maLength = 14) {
  return {saved("maType", maType), saved("maLength", maLength)};
}

class MovingAverageHarness : public ::testing::TestWithParam<MovingAverageIndicatorsKindCase> {};

TEST_P(MovingAverageHarness, PassesCausalityLiveReplacementAndRecompute) {
  const MovingAverageIndicatorsKindCase c = GetParam();
  // The lambda captures the case by value and builds a new indicator on each call, so no state
  // computed by one instance can reach the next.
  IndicatorHarness harness([c] { return engineBuild(c.kind, c.inputs); }, dailyComposite());
  EXPECT_TRUE(harness.checkCausality());
  EXPECT_TRUE(harness.checkLiveReplacement());
  EXPECT_TRUE(harness.checkRecompute());
}

// The rows cover each kind with defaults, with the bands and with a smoothing of another length.
// The last row also changes the source and the band multiplier, so those inputs go through the
// same three checks.
INSTANTIATE_TEST_SUITE_P(
    Modes, MovingAverageHarness,
    ::testing::Values(MovingAverageIndicatorsKindCase{"Sma", IndicatorName::simpleMovingAverage, {}},
                      MovingAverageIndicatorsKindCase{"SmaBollinger", IndicatorName::simpleMovingAverage, mode("SMA + Bollinger Bands")},
                      MovingAverageIndicatorsKindCase{"SmaVwma", IndicatorName::simpleMovingAverage, mode("VWMA", 5)},
                      MovingAverageIndicatorsKindCase{"Ema", IndicatorName::exponentialMovingAverage, {}},
                      MovingAverageIndicatorsKindCase{"EmaWilder", IndicatorName::exponentialMovingAverage, mode("SMMA (RMA)", 7)},
                      MovingAverageIndicatorsKindCase{"EmaBollingerOfHl2",
                               IndicatorName::exponentialMovingAverage,
                               {saved("maType", std::string("SMA + Bollinger Bands")),
                                saved("source", CandleSource::hl2), saved("bbMult", 1.5)}}),
    [](const auto& info) { return info.param.name; });

// Runs a history pass over a feed that is local to this function. Callers therefore read only what
// the indicator stored during the pass: its curves, plots and fills.
std::unique_ptr<Indicator> movingAverageIndicatorsComputed(IndicatorName kind, const std::vector<InputIndicator>& inputs,
                                    const std::vector<Candle>& candles) {
  auto feed = feedOf(candles);
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(*feed);
  return indicator;
}

// The default length is 9, so both lines start at index 8, the ninth candle counted from the
// oldest. The start is asserted separately from the values because the comparison itself only
// begins there.
TEST(MovingAverageIndicators, MainLinesAgreeWithTtr) {
  auto sma = movingAverageIndicatorsComputed(IndicatorName::simpleMovingAverage, {}, dailyComposite());
  auto ema = movingAverageIndicatorsComputed(IndicatorName::exponentialMovingAverage, {}, dailyComposite());
  const Series smaValues = curveValues(*sma, "SMA");
  const Series emaValues = curveValues(*ema, "EMA");
  EXPECT_EQ(firstValue(smaValues), 8u);
  EXPECT_EQ(firstValue(emaValues), 8u);
  EXPECT_TRUE(agreesFrom(loadTtrColumns("indicator_sma_9")["sma"], smaValues, 8));
  EXPECT_TRUE(agreesFrom(loadTtrColumns("indicator_ema_9")["ema"], emaValues, 8));
}

// The two warm-ups add up. The main line has its first value at index 8, and a window of 14 such
// values is full 13 candles later, at 8 + 13 = 21.
TEST(MovingAverageIndicators, BollingerEnvelopeAgreesWithTtrFromThe22ndCandle) {
  auto sma = movingAverageIndicatorsComputed(IndicatorName::simpleMovingAverage, mode("SMA + Bollinger Bands"), dailyComposite());
  auto ttr = loadTtrColumns("indicator_sma_9_bbands_14_2");
  const Series smoothing = curveValues(*sma, "SMA-based MA");
  const Series upper = curveValues(*sma, "Upper Bollinger Band");
  const Series lower = curveValues(*sma, "Lower Bollinger Band");
  EXPECT_EQ(firstValue(curveValues(*sma, "SMA")), 8u);
  EXPECT_EQ(firstValue(smoothing), 21u);
  EXPECT_EQ(firstValue(upper), 21u);
  EXPECT_EQ(firstValue(lower), 21u);
  EXPECT_TRUE(agreesFrom(ttr["mavg"], smoothing, 21));
  // The deviation is taken around the smoothing value, which a running sum gives.
  EXPECT_TRUE(agreesFrom(ttr["up"], upper, 21, 1e-8));
  EXPECT_TRUE(agreesFrom(ttr["dn"], lower, 21, 1e-8));
}

// Both rows have a deviation of zero: equal prices do not spread, and neither does a window
// holding one value. The smoothing and both bands must then collapse onto the main line, whatever
// the multiplier is.
TEST(MovingAverageIndicators, EnvelopeEdgeCases) {
  struct Row {
    const char* what;
    std::vector<InputIndicator> inputs;
    std::vector<Candle> candles;
  };
  const Row rows[] = {
      {"constant prices", mode("SMA + Bollinger Bands"), flatCandles(40, 7.25)},
      {"a window of one", mode("SMA + Bollinger Bands", 1), dailyComposite()},
  };
  for (const Row& r : rows) {
    auto sma = movingAverageIndicatorsComputed(IndicatorName::simpleMovingAverage, r.inputs, r.candles);
    const Series main = curveValues(*sma, "SMA");
    const Series smoothing = curveValues(*sma, "SMA-based MA");
    const Series upper = curveValues(*sma, "Upper Bollinger Band");
    const Series lower = curveValues(*sma, "Lower Bollinger Band");
    const std::size_t first = firstValue(upper);
    // An envelope without values would put `first` at the end, and the loop below would pass
    // without checking a single bar.
    ASSERT_LT(first, main.size()) << r.what;
    for (std::size_t i = first; i < main.size(); ++i) {
      ASSERT_TRUE(main[i] && smoothing[i] && upper[i] && lower[i]) << r.what << " bar " << i;
      // The tolerance is relative to the price, since a running sum may leave rounding residue on
      // prices that are all equal. At 7.25 it allows about 7e-9. A NaN from the root of a slightly
      // negative variance would fail here too.
      EXPECT_NEAR(*smoothing[i], *main[i], 1e-9 * std::abs(*main[i])) << r.what << " bar " << i;
      EXPECT_NEAR(*upper[i], *main[i], 1e-9 * std::abs(*main[i])) << r.what << " bar " << i;
      EXPECT_NEAR(*lower[i], *main[i], 1e-9 * std::abs(*main[i])) << r.what << " bar " << i;
    }
  }
}

// Each mode runs on both kinds. An unknown name such as "Hull" behaves like "None": the main line
// is still computed, and neither smoothing nor bands get values.
TEST(MovingAverageIndicators, SmoothingModes) {
  const std::vector<Candle>& candles = dailyComposite();
  struct Row {
    std::string maType;
    bool smoothingValues;
    bool bands;
  };
  const Row rows[] = {{"None", false, false},      {"SMA", true, false},  {"EMA", true, false},
                      {"SMMA (RMA)", true, false}, {"WMA", true, false},  {"VWMA", true, false},
                      {"SMA + Bollinger Bands", true, true},              {"Hull", false, false}};
  for (const Row& r : rows) {
    for (IndicatorName kind : {IndicatorName::simpleMovingAverage, IndicatorName::exponentialMovingAverage}) {
      auto ma = movingAverageIndicatorsComputed(kind, mode(r.maType), std::vector<Candle>(candles.begin(), candles.begin() + 200));
      const bool simple = kind == IndicatorName::simpleMovingAverage;
      const Series smoothing = curveValues(*ma, simple ? "SMA-based MA" : "EMA-based MA");
      const Series upper = curveValues(*ma, "Upper Bollinger Band");
      // Comparing two booleans also checks absence: a mode that should be off fails as soon as one
      // value appears.
      EXPECT_EQ(firstValue(smoothing) < smoothing.size(), r.smoothingValues) << r.maType;
      EXPECT_EQ(firstValue(upper) < upper.size(), r.bands) << r.maType;
      if (simple) {
        // The simple kind keeps its single fill in every mode and only switches the visibility
        // with the bands. The exponential kind has no fill, even when its bands have values.
        ASSERT_EQ(ma->styledFills().size(), 1u);
        EXPECT_EQ(ma->styledFills()[0].isVisible, r.bands) << r.maType;
        EXPECT_EQ(ma->styledFills()[0].title, "Bollinger Bands Background Fill");
      } else {
        EXPECT_TRUE(ma->fills().empty());
      }
    }
  }
}

// Recomputes the smoothing by hand as the sum of main line times volume, divided by the sum of
// volumes, over the last four candles.
TEST(MovingAverageIndicators, VwmaSmoothingWeighsTheMainLineByVolume) {
  std::vector<Candle> candles;
  for (int i = 0; i < 30; ++i) {
    const double price = 100 + std::sin(i * 0.7) * 5 + i * 0.3;
    // The volumes run 10, 47, 84, 31 and so on. They are never zero, so the division is defined,
    // and they are uneven enough to tell a weighted average from a plain one.
    candles.push_back(minuteCandle(i, price, price + 1, price - 1, price, 10 + (i * 37) % 90));
  }
  auto sma = movingAverageIndicatorsComputed(IndicatorName::simpleMovingAverage,
                      {saved("length", std::int64_t{3}), saved("maType", std::string("VWMA")),
                       saved("maLength", std::int64_t{4})},
                      candles);
  const Series main = curveValues(*sma, "SMA");
  const Series smoothing = curveValues(*sma, "SMA-based MA");
  // A length of 3 gives the main line from index 2, and four of its values are available from 2 +
  // 3 = 5. That is also why `main[k]` can be read below without a check: `k` never falls under 2.
  EXPECT_EQ(firstValue(smoothing), 5u);
  for (std::size_t i = 5; i < candles.size(); ++i) {
    double weighted = 0;
    double volume = 0;
    for (std::size_t k = i - 3; k <= i; ++k) {
      weighted += *main[k] * candles[k].volume();
      volume += candles[k].volume();
    }
    ASSERT_TRUE(smoothing[i]);
    EXPECT_NEAR(*smoothing[i], weighted / volume, 1e-9) << "bar " << i;
  }
}

// Eight candles are one short of the default length of 9. Each candle still gets its four plots,
// the main line, the smoothing and two bands, so the shape of the history does not depend on the
// warm-up.
TEST(MovingAverageIndicators, WarmUpGivesPlotsWithoutValues) {
  auto sma = movingAverageIndicatorsComputed(IndicatorName::simpleMovingAverage, mode("SMA + Bollinger Bands"),
                      std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 8));
  ASSERT_EQ(sma->curvesDataByIndex()->length(), 8u);
  for (std::int64_t i = 0; i < 8; ++i) {
    const PlotList& plots = (*sma->curvesDataByIndex())[i];
    ASSERT_EQ(plots.size(), 4u);
    for (const Plot& p : plots) EXPECT_FALSE(p.value()) << p.title().view();
  }
}

// Aliases match exactly and are case-sensitive. A name that is no alias comes back unchanged,
// which is why "EMA" stays "EMA" on the simple kind instead of turning into its main line.
TEST(MovingAverageIndicators, PlotNameAliasesAndOffset) {
  auto sma = SimpleMovingAverageIndicator::make(1, {saved("offset", std::int64_t{-3})});
  auto ema = ExponentialMovingAverageIndicator::make(1);
  struct Row {
    const char* name;
    const char* sma;
    const char* ema;
  };
  const Row rows[] = {{"Moving average", "SMA", "EMA"},      {"Moving average (9)", "SMA", "EMA"},
                      {"MA", "SMA", "EMA"},                  {"EMA", "EMA", "EMA"},
                      {"moving average", "moving average", "moving average"},
                      {"ma", "ma", "ma"},                    {"SMA-based MA", "SMA-based MA", "SMA-based MA"}};
  for (const Row& r : rows) {
    EXPECT_EQ(sma->resolvePlotName(r.name), r.sma) << r.name;
    EXPECT_EQ(ema->resolvePlotName(r.name), r.ema) << r.name;
  }
  // The offset input shifts the main line, while the bands keep 0.
  EXPECT_EQ(sma->getOffsetForCurve("SMA"), -3);
  EXPECT_EQ(sma->getOffsetForCurve("Upper Bollinger Band"), 0);
  EXPECT_EQ(sma->getOffsetForCurve("Lower Bollinger Band"), 0);
  EXPECT_EQ(sma->getDefaultCurveColor("SMA-based MA"), SharedColor(0xFFFF9800));
  EXPECT_EQ(ema->getDefaultCurveColor("EMA-based MA"), SharedColor(0xFFFFEB3B));
  EXPECT_EQ(ema->getDefaultCurveColor("EMA"), SharedColor(0xFF2196F3));
  EXPECT_EQ(ema->getDefaultCurveColor("Lower Bollinger Band"), SharedColor(0xFF4CAF50));
}

TEST(MovingAverageIndicators, ANaNPriceIsAGapNotAPoison) {
  std::vector<Candle> candles;
  for (int i = 0; i < 30; ++i) candles.push_back(minuteCandle(i, 10 + i, 11 + i, 9 + i, 10 + i));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  candles[15] = minuteCandle(15, nan, nan, nan, nan);
  for (IndicatorName kind : {IndicatorName::simpleMovingAverage, IndicatorName::exponentialMovingAverage}) {
    auto ma = movingAverageIndicatorsComputed(kind, {saved("length", std::int64_t{3})}, candles);
    const Series main = curveValues(*ma, kind == IndicatorName::simpleMovingAverage ? "SMA" : "EMA");
    EXPECT_FALSE(main[15]);
    // Once a NaN enters a running sum or a recursive average, it stays there. Finite values right
    // after the gap and at the end show that it was kept out of the state.
    ASSERT_TRUE(main[16] && main[29]);
    EXPECT_TRUE(std::isfinite(*main[29]));
    // The window spans the last finite prices; never an average that took the gap as 0.
    EXPECT_GT(*main[16], 20.0);
  }
}

// Follows stored inputs into the settings. An integer multiplier is accepted and read as 3.0, but
// a number stored for the text input `maType` throws.
TEST(MovingAverageIndicators, InputsReachTheSharedCalculators) {
  auto sma = SimpleMovingAverageIndicator::make(
      1, {saved("length", std::int64_t{20}), saved("maType", std::string("EMA")), saved("bbMult", std::int64_t{3})});
  EXPECT_EQ(sma->settings().length, 20);
  EXPECT_EQ(sma->settings().maType, "EMA");
  EXPECT_EQ(sma->settings().bbMult, 3.0);
  EXPECT_EQ(MovingAverageOverlay::mapStringToSmoothType("SMMA (RMA)"), SmoothType::rma);
  // Labels are matched with their exact case, and an unmatched one gives no smoothing type instead
  // of an error.
  EXPECT_EQ(MovingAverageOverlay::mapStringToSmoothType("sma"), std::nullopt);
  EXPECT_THROW(SimpleMovingAverageIndicator::make(1, {saved("maType", std::int64_t{2})}), TypeError);
  // Out of bounds: the input clamps it to its minimum.
  auto clamped = ExponentialMovingAverageIndicator::make(1, {saved("maLength", std::int64_t{-4})});
  EXPECT_EQ(clamped->settings().maLength, 1);
}

}  // namespace
}  // namespace zedevid::testing
