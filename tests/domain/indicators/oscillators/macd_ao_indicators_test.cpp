// The MACD and Awesome Oscillator kinds: the shared indicator harness (which also runs the rate of
// change and REX), MACD against TTR, the histogram colour rules, plot-name lookups and how the
// factories take their inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../kind_test_support.h"
#include "domain/indicators/oscillators/awesome_oscillator_indicator.h"
#include "domain/indicators/oscillators/macd_indicator.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

// One harness run. The name becomes the suffix of the generated test, so it must be unique and
// hold only letters, digits and underscores. Empty inputs build the kind with its defaults.
struct KindCase {
  std::string name;
  IndicatorName kind;
  std::vector<InputIndicator> inputs;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// KindCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class MomentumKindHarness : public ::testing::TestWithParam<KindCase> {};

// The factory lambda holds its own copy of the case and builds a new indicator on each call. The
// three checks are EXPECTs, so a failure in one still lets the others run and report.
TEST_P(MomentumKindHarness, PassesCausalityLiveReplacementAndRecompute) {
  const KindCase c = GetParam();
  IndicatorHarness harness([c] { return engineBuild(c.kind, c.inputs); }, dailyComposite());
  EXPECT_TRUE(harness.checkCausality());
  EXPECT_TRUE(harness.checkLiveReplacement());
  EXPECT_TRUE(harness.checkRecompute());
}

// The kinds run with their defaults and again with short lengths, another source or other
// averages. A misspelt input title can pass unnoticed, as "fastlength" does in the Awesome
// Oscillator factory test below, and the case would then merely repeat the defaults.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MomentumKindHarness,
    ::testing::Values(KindCase{"Macd", IndicatorName::macd, {}},
                      KindCase{"MacdShort",
                               IndicatorName::macd,
                               {saved("fastLength", std::int64_t{3}), saved("slowLength", std::int64_t{7}),
                                saved("signalSmoothing", std::int64_t{4})}},
                      KindCase{"AwesomeOscillator", IndicatorName::awesomeOscillator, {}},
                      KindCase{"AwesomeOscillatorShort",
                               IndicatorName::awesomeOscillator,
                               {saved("fastLength", std::int64_t{3}), saved("slowLength", std::int64_t{10})}},
                      KindCase{"Roc", IndicatorName::roc, {}},
                      KindCase{"RocShortHl2",
                               IndicatorName::roc,
                               {saved("length", std::int64_t{2}), saved("source", CandleSource::hl2)}},
                      KindCase{"Rex", IndicatorName::rex, {}},
                      KindCase{"RexEmaTema",
                               IndicatorName::rex,
                               {saved("REX MA type", SmoothType::ema), saved("Smoothing length", std::int64_t{4}),
                                saved("Signal MA type", SmoothType::tema), saved("Signal smoothing length", std::int64_t{3})}},
                      KindCase{"RexTenkan",
                               IndicatorName::rex,
                               {saved("REX MA type", SmoothType::tenkan), saved("Smoothing length", std::int64_t{5})}}),
    [](const auto& info) { return info.param.name; });

// The indicator is new on each call, but the feed is static: it is built on the first call and
// shared by the later ones. Tests that push candles must therefore make a feed of their own, or
// they would change the data of tests that run after them.
std::unique_ptr<Indicator> computed(IndicatorName kind, const std::vector<InputIndicator>& inputs = {}) {
  static std::unique_ptr<CandlesFeed> feed = feedOf(dailyComposite());
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(*feed);
  return indicator;
}

// The first values are compared separately because agreesFrom is only told where to start. The
// slow average of 26 gives its first line value at index 25, and the signal needs 9 line values,
// so it starts at 25 + 8 = 33.
TEST(MacdIndicator, AgreesWithTtrAfterWarmUp) {
  auto macd = computed(IndicatorName::macd);
  auto ttr = loadTtrColumns("indicator_macd_12_26_9");
  const Series line = curveValues(*macd, "MACD");
  const Series signal = curveValues(*macd, "Signal");
  EXPECT_EQ(firstValue(line), firstValue(ttr["macd"]));
  EXPECT_EQ(firstValue(signal), firstValue(ttr["signal"]));
  EXPECT_TRUE(agreesFrom(ttr["macd"], line, 25));
  EXPECT_TRUE(agreesFrom(ttr["signal"], signal, 33));
}

// The sign of the histogram picks the pair of colours, and a strict comparison with the previous
// value picks growing or falling within it. Absent and NaN values are the edge cases: a missing
// previous value counts as falling, and NaN fails both comparisons, which leaves the negative
// falling colour.
TEST(MacdIndicator, HistogramColourRule) {
  const MACDIndicator::Settings s;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* what;
    std::optional<double> histogram;
    std::optional<double> previous;
    SharedColor expected;
  };
  // The columns are histogram, then previous. In the second row 0.0 is not below zero and lies
  // above -0.5, so it is positive and growing; -0.3 after -0.5 is growing too, but on the negative
  // side.
  const Row rows[] = {
      {"no histogram yet", std::nullopt, 1.0, SharedColor(0xFF26A69A)},
      {"crossing zero upwards: 0 counts as positive", 0.0, -0.5, s.histGrowingPositiveColor},
      {"negative and rising", -0.3, -0.5, s.histGrowingNegativeColor},
      {"negative and falling", -0.5, -0.3, s.histFallingNegativeColor},
      {"positive and rising", 0.6, 0.5, s.histGrowingPositiveColor},
      {"an equal bar counts as falling", 0.5, 0.5, s.histFallingPositiveColor},
      {"the first bar after warm-up falls", 0.4, std::nullopt, s.histFallingPositiveColor},
      {"the first negative bar falls", -0.4, std::nullopt, s.histFallingNegativeColor},
      {"NaN takes the negative side", nan, 0.1, s.histFallingNegativeColor},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(MACDIndicator::histogramColor(s, r.histogram, r.previous).value, r.expected.value) << r.what;
  }
}

// Recomputes the colour of each stored plot from the values themselves, warm-up candles included,
// where the plot exists although the histogram has no value yet.
TEST(MacdIndicator, StoredHistogramColoursCompareWithThePreviousCandle) {
  auto macd = computed(IndicatorName::macd);
  const MACDIndicator::Settings s;
  const auto n = static_cast<std::int64_t>(macd->curvesDataByIndex()->length());
  // Index 0 is the newest candle, so the previous one in time is i + 1. The loop starts at n - 2
  // because the oldest candle, n - 1, has no predecessor to read.
  for (std::int64_t i = n - 2; i >= 0; --i) {
    const auto plot = macd->getPlotByName<PlotLine>("Histogram", i);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->style, PlotStyle::histogram);
    EXPECT_EQ(plot->color, MACDIndicator::histogramColor(s, plot->value, macd->getValue(i + 1, "Histogram")))
        << "candle " << i;
  }
  // Found by title although it is not one of the listed curves.
  EXPECT_EQ(macd->availableCurveNames(), (std::vector<std::string>{"MACD", "Signal"}));
  EXPECT_TRUE(macd->getValue(0, "Histogram"));
}

// Separates storing a colour from drawing with it: after make the settings already hold the saved
// colours, yet the plots of that object do not use them until copyWith has built a new one.
TEST(MacdIndicator, TheFactoryReadsNoInputsAndTheCopyDrawsWithThem) {
  const SharedColor mine(0xFF123456);
  // The four histogram colours are set to the same value, so the check on the newest candle holds
  // whichever sign and direction that candle has.
  const std::vector<InputIndicator> inputs{saved("Hist Falling Positive", mine), saved("Hist Growing Positive", mine),
                                           saved("Hist Falling Negative", mine), saved("Hist Growing Negative", mine)};
  auto raw = MACDIndicator::make(1, inputs);
  EXPECT_EQ(raw->settings().histFallingPositiveColor, mine) << "the callbacks store the saved values";
  auto feed = feedOf(dailyComposite());
  raw->initCurvesData(*feed);
  EXPECT_NE(raw->getPlotByName<PlotLine>("Histogram", 0)->color, mine) << "the product draws as it was built";
  auto copy = raw->copyWith();
  copy->initCurvesData(*feed);
  EXPECT_EQ(copy->getPlotByName<PlotLine>("Histogram", 0)->color, mine);
}

// The slow length is not among the inputs and so keeps its default of 26, which shows that setting
// one length leaves the others alone.
TEST(MacdIndicator, LengthInputsReconfigureTheSharedCalculator) {
  auto macd = MACDIndicator::make(1, {saved("fastLength", std::int64_t{5}), saved("signalSmoothing", std::int64_t{3})});
  EXPECT_EQ(macd->calculator().fastLength(), 5);
  EXPECT_EQ(macd->calculator().slowLength(), 26);
  EXPECT_EQ(macd->calculator().signalSmoothing(), 3);
  auto copy = macd->copyWith();
  // copyWith hands on the same calculator object, so a reconfiguration through the copy also
  // reaches the original. deepClone gives a separate one and is the way to get independent state.
  EXPECT_EQ(&static_cast<MACDIndicator&>(*copy).calculator(), &macd->calculator());
  EXPECT_NE(&static_cast<MACDIndicator&>(*macd->deepClone()).calculator(), &macd->calculator());
}

// Values run oldest first while plots are indexed newest first, hence index = n - 1 - bar. Warm-up
// bars have the falling colour, and so does bar 33, the first with a value, because nothing
// precedes it to be compared with.
TEST(AwesomeOscillatorIndicator, ColourGrowsOnlyStrictlyAboveThePreviousCandle) {
  auto ao = computed(IndicatorName::awesomeOscillator);
  const AwesomeOscillatorIndicator::Settings s;
  const Series values = curveValues(*ao, "AO");
  EXPECT_EQ(firstValue(values), 33u);
  const auto n = static_cast<std::int64_t>(values.size());
  for (std::int64_t bar = 0; bar < n; ++bar) {
    const std::int64_t index = n - 1 - bar;
    const auto plot = ao->getPlotByName<PlotLine>("AO", index);
    ASSERT_TRUE(plot);
    // The order of the tests matters: bar > 0 guards the read of bar - 1, and both optionals are
    // checked before they are dereferenced.
    const bool growing = bar > 0 && values[bar] && values[bar - 1] && *values[bar] > *values[bar - 1];
    EXPECT_EQ(plot->color, growing ? s.aoGrowingColor : s.aoFallingColor) << "bar " << bar;
    EXPECT_EQ(plot->style, PlotStyle::histogram);
  }
}

// With lengths 1 and 2 the oscillator is the newest median less the mean of the last two, which
// makes the expected values easy to work out by hand.
TEST(AwesomeOscillatorIndicator, EqualBarsFallAndLiveUpdatesCompareWithThePreviousCandle) {
  auto ao = engineBuild(IndicatorName::awesomeOscillator,
                        {saved("fastLength", std::int64_t{1}), saved("slowLength", std::int64_t{2})});
  const AwesomeOscillatorIndicator::Settings s;
  CandlesFeed feed(64);
  ao->initCurvesData(feed);
  // The indicator is initialised on the empty feed first and then follows it through this
  // subscription, so the candles pushed below reach it as live changes, not as history.
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { ao->replaceOrUpdateLastCandle(feed, c); });
  // Medians 10, 10, 10: AO 0 then 0 (equal: falling).
  for (int m = 0; m < 3; ++m) feed.onNewCandle(minuteCandle(m, 10, 11, 9, 10), Resolution::MINUTE);
  // The first candle has no value, as the slow average needs two medians. The second gives 0 and
  // the third gives 0 again, which is the equal pair under test.
  EXPECT_EQ(ao->getValue(0, "AO"), 0.0);
  EXPECT_EQ(ao->getPlotByName<PlotLine>("AO", 0)->color, s.aoFallingColor);
  // A new candle with median 12: AO = 12 - 11 = 1 > 0, growing.
  feed.onNewCandle(minuteCandle(3, 10, 13, 11, 12), Resolution::MINUTE);
  EXPECT_EQ(ao->getValue(0, "AO"), 1.0);
  EXPECT_EQ(ao->getPlotByName<PlotLine>("AO", 0)->color, s.aoGrowingColor);
  // A live update lowers the median to 11.5: AO 0.75, still above the previous candle's 0 although
  // below the previous live value.
  feed.onNewCandle(minuteCandle(3, 10, 13, 10, 12), Resolution::MINUTE);
  // The same minute came in again, so the candle was replaced and not appended. Its median is (13
  // + 10) / 2 = 11.5 and the slow average (10 + 11.5) / 2 = 10.75, hence 0.75.
  ASSERT_EQ(feed.length(), 4u);
  EXPECT_DOUBLE_EQ(*ao->getValue(0, "AO"), 0.75);
  EXPECT_EQ(ao->getPlotByName<PlotLine>("AO", 0)->color, s.aoGrowingColor);
}

// The inputs include a title in the wrong case, a repeated title and numbers of another type than
// the setting. "fastlength" is ignored, the later "fastLength" of 4.0 replaces 3, and the integer
// stroke width 2 is stored as 2.0.
TEST(AwesomeOscillatorIndicator, ResolvesItsLongNameAndReadsItsInputsByExactTitle) {
  auto ao = AwesomeOscillatorIndicator::make(
      1, {saved("fastLength", std::int64_t{3}), saved("AO Growing", SharedColor(0xFF010203)),
          saved("fastlength", std::int64_t{9}), saved("AO Stroke Width", std::int64_t{2}),
          saved("fastLength", 4.0)});
  EXPECT_EQ(ao->resolvePlotName("Awesome Oscillator"), "AO");
  EXPECT_EQ(ao->resolvePlotName("AO"), "AO");
  // A name that is neither the long name nor a curve of this kind comes back unchanged.
  EXPECT_EQ(ao->resolvePlotName("Histogram"), "Histogram");
  // A later entry wins (the base then applies the saved inputs once more, in order).
  EXPECT_EQ(ao->calculator().fastLength(), 4);
  EXPECT_EQ(ao->settings().aoGrowingColor, SharedColor(0xFF010203));
  EXPECT_EQ(ao->settings().aoStrokeWidth, 2.0);
  // A saved growing colour changes the settings only; it does not mark the curve's colour as
  // overridden.
  EXPECT_FALSE(ao->isColorOverridden("AO"));
  EXPECT_EQ(ao->getDefaultCurveStyle("AO"), PlotStyle::histogram);
  // Text for a length is refused with an exception while the indicator is being made, not replaced
  // by the default.
  EXPECT_THROW(AwesomeOscillatorIndicator::make(1, {saved("slowLength", std::string("long"))}), TypeError);
}

}  // namespace
}  // namespace zedevid::testing
