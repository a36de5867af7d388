// The rate-of-change and REX kinds: values against TTR and against a plain computation here, warm-up
// without values, the zero lines, and how input changes reach the shared calculators.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../kind_test_support.h"
#include "domain/indicators/oscillators/rex_indicator.h"
#include "domain/indicators/oscillators/roc_indicator.h"

namespace zedevid::testing {
namespace {

// Indicators are built here either by kind through engineBuild, as this helper does, or by the
// make factories where a test reads settings() or calculator() of the concrete type.
// initCurvesData then runs the candles of a feed through the indicator. curveValues returns the
// bars oldest first, while getValue and getPlotByName count back from the newest bar at 0. The
// feed of this helper is static, so it is built once and shared by its callers. Tests that add a
// candle later subscribe replaceOrUpdateLastCandle to the feed first, since the candle reaches the
// indicator only through that subscription.
std::unique_ptr<Indicator> rocRexIndicatorsComputed(IndicatorName kind, const std::vector<InputIndicator>& inputs = {}) {
  static std::unique_ptr<CandlesFeed> feed = feedOf(dailyComposite());
  auto indicator = engineBuild(kind, inputs);
  indicator->initCurvesData(*feed);
  return indicator;
}

// Walks the inputs by reference and updates the first one with this title, the way a user edit
// would arrive. The title must match exactly.
void change(Indicator& indicator, const std::string& title, const InputValue& value) {
  for (InputIndicator& in : indicator.inputs()) {
    if (in.title() == title) {
      in.updateValue(value);
      return;
    }
  }
  // A missing title is a non-fatal failure: the test goes on with the input unchanged, so later
  // expectations may fail as a consequence of this one.
  ADD_FAILURE() << "no input " << title;
}

// The rate of change of `source` over `length` candles, computed bar by bar.
Series plainRoc(const std::vector<Candle>& candles, int length, CandleSource source) {
  // Each entry starts without a value, so the bars before `length` stay absent instead of holding
  // 0.
  Series out(candles.size());
  // The first bar with a candle `length` places back is bar `length` itself. With fewer candles
  // than that the loop never runs and the whole series stays empty.
  for (std::size_t i = static_cast<std::size_t>(length); i < candles.size(); ++i) {
    const double base = candles[i - static_cast<std::size_t>(length)].getSourceValue(source);
    const double price = candles[i].getSourceValue(source);
    // A zero base would divide by zero, so it is defined as no change. From 1 to 3 the result is
    // (3 - 1) / 1 x 100 = 200.
    out[i] = base == 0.0 ? 0.0 : (price - base) / base * 100.0;
  }
  return out;
}

TEST(ROCIndicator, AgreesWithTtrDiscreteRateOfChange) {
  auto roc = rocRexIndicatorsComputed(IndicatorName::roc, {saved("length", std::int64_t{10})});
  auto ttr = loadTtrColumns("roc_10");
  const Series values = curveValues(*roc, "ROC");
  // Bar 10 is the first with a price ten candles back, which is bar 0. The literal pins the
  // warm-up on its own, so a shift in the reference column would show too.
  EXPECT_EQ(firstValue(values), 10u);
  EXPECT_EQ(firstValue(values), firstValue(ttr["value"]));
  EXPECT_TRUE(agreesFrom(ttr["value"], values, 10, 1e-9, 1e-12));
}

TEST(ROCIndicator, AgreesWithAPlainComputationForEachLengthAndSource) {
  struct Row {
    std::int64_t length;
    CandleSource source;
  };
  // Length 1 is the shortest warm-up, a single bar. The sources differ from row to row, so a
  // calculation that ignored the input and stayed on closes would fail.
  for (const Row r : {Row{9, CandleSource::close}, Row{1, CandleSource::open}, Row{20, CandleSource::hl2},
                      Row{5, CandleSource::ohlc4}}) {
    auto roc = rocRexIndicatorsComputed(IndicatorName::roc, {saved("length", r.length), saved("source", r.source)});
    const Series values = curveValues(*roc, "ROC");
    const Series expected = plainRoc(dailyComposite(), static_cast<int>(r.length), r.source);
    const auto what = ::testing::Message() << "length " << r.length << ", source " << enumName(r.source);
    // Warm-up bars carry no value at all, never 0.
    EXPECT_EQ(firstValue(values), static_cast<std::size_t>(r.length)) << what;
    EXPECT_TRUE(std::none_of(values.begin(), values.begin() + r.length, [](const auto& v) { return v.has_value(); }))
        << what;
    EXPECT_TRUE(agreesFrom(expected, values, static_cast<std::size_t>(r.length), 1e-9, 1e-12)) << what;
  }
}

TEST(ROCIndicator, AZeroBaseGivesZeroAndTheWarmUpHasNoValue) {
  auto roc = engineBuild(IndicatorName::roc, {saved("length", std::int64_t{2})});
  std::vector<Candle> candles;
  // Open, high, low and close are all m, so the prices are 0, 1, 2, 3, 4 whichever source is read.
  for (int m = 0; m < 5; ++m) candles.push_back(minuteCandle(m, m, m, m, m));
  auto feed = feedOf(candles);
  roc->initCurvesData(*feed);
  const Series values = curveValues(*roc, "ROC");
  ASSERT_EQ(values.size(), 5u);
  // With length 2 the first two bars have nothing to compare with and must be absent, which is
  // different from the 0 that bar 2 gets for its zero base.
  EXPECT_FALSE(values[0]);
  EXPECT_FALSE(values[1]);
  EXPECT_EQ(values[2], 0.0) << "the price two candles back is 0";
  // Bar 3 compares 3 with 1: (3 - 1) / 1 x 100 = 200. Bar 4 compares 4 with 2 and gives 100.
  EXPECT_EQ(values[3], 200.0);
  EXPECT_EQ(values[4], 100.0);
}

TEST(ROCIndicator, ZeroLineFollowsTheCurrentInputs) {
  auto roc = ROCIndicator::make(1);
  ASSERT_EQ(roc->hlines().size(), 1u);
  // This is a copy of the level, so it keeps the default values while the inputs change below;
  // each later check has to ask hlines() again.
  const HLine byDefault = roc->hlines()[0];
  EXPECT_EQ(byDefault.title, SharedText("Zero Line"));
  EXPECT_EQ(byDefault.value, 0.0);
  EXPECT_EQ(byDefault.color, SharedColor(0xFF787B86));
  EXPECT_EQ(byDefault.linestyle, HLineStyle::dashed) << "the default style is scatter";
  EXPECT_EQ(byDefault.linewidth, 1);
  EXPECT_TRUE(byDefault.isVisible);
  EXPECT_TRUE(roc->fills().empty());

  struct Row {
    PlotStyle style;
    double width;
    HLineStyle expectedStyle;
    std::int64_t expectedWidth;
  };
  // Cross maps to dotted, scatter to dashed, and both line and histogram to solid. The widths pin
  // the rounding of halves: 2.5 gives 3, 1.5 gives 2 and 0.5 gives 1, where rounding to even would
  // give 2 and 0 for the first and last.
  for (const Row r : {Row{PlotStyle::cross, 2.5, HLineStyle::dotted, 3}, Row{PlotStyle::line, 1.5, HLineStyle::solid, 2},
                      Row{PlotStyle::histogram, 4.0, HLineStyle::solid, 4},
                      Row{PlotStyle::scatter, 0.5, HLineStyle::dashed, 1}}) {
    change(*roc, "zeroLineStyle", r.style);
    change(*roc, "zeroLineStrokeWidth", r.width);
    const HLine line = roc->hlines()[0];
    EXPECT_EQ(line.linestyle, r.expectedStyle) << enumName(r.style);
    EXPECT_EQ(line.linewidth, r.expectedWidth) << r.width;
  }
  // Level, visibility and colour pass through unconverted, and the level may be negative.
  change(*roc, "zeroLineLevel", -2.5);
  change(*roc, "zeroLineIsVisible", false);
  change(*roc, "zeroLineColor", SharedColor(0xFF010203));
  const HLine changed = roc->hlines()[0];
  EXPECT_EQ(changed.value, -2.5);
  EXPECT_FALSE(changed.isVisible);
  EXPECT_EQ(changed.color, SharedColor(0xFF010203));
}

TEST(ROCIndicator, ALengthChangeKeepsTheNewestPricesAndASourceChangeEmptiesTheCalculator) {
  const std::vector<Candle>& all = dailyComposite();
  // Bars 0 to 39 are the history; bar 40 is held back to arrive as a live candle after the input
  // change.
  const std::vector<Candle> first(all.begin(), all.begin() + 40);
  auto roc = ROCIndicator::make(1);
  CandlesFeed feed(64);
  feed.addAll(first);
  roc->initCurvesData(feed);
  // Subscribed after the history is loaded, so only the later candle comes through here. The
  // lambda holds references to the feed and the indicator, and both must outlive its last call.
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { roc->replaceOrUpdateLastCandle(feed, c); });

  // The length goes from its default of 9 down to 4, so the prices already held are more than the
  // new length needs.
  change(*roc, "length", std::int64_t{4});
  EXPECT_TRUE(roc->calculator().isInitialized()) << "shrinking keeps the newest prices";
  feed.onNewCandle(all[40], Resolution::DAY);
  // The new candle is bar 40, and four candles back from it is bar 36, a price that came in before
  // the length changed. The value is therefore right only if the held prices survived.
  const double base = all[36].close();
  ASSERT_TRUE(roc->getValue(0, "ROC"));
  EXPECT_NEAR(*roc->getValue(0, "ROC"), (all[40].close() - base) / base * 100.0, 1e-9);

  // The held prices are closes and say nothing about hl2, so mixing them with new prices would
  // give a wrong rate. The calculator is emptied and has no current value until it is fed again.
  change(*roc, "source", CandleSource::hl2);
  EXPECT_FALSE(roc->calculator().isInitialized());
  EXPECT_FALSE(roc->calculator().currentValue());
}

TEST(ROCIndicator, TheFactoryReadsNoInputsAndTheCopyDrawsWithThem) {
  const std::vector<InputIndicator> inputs{saved("source", CandleSource::hl2), saved("rocColor", SharedColor(0xFF123456)),
                                           saved("rocIsVisible", false), saved("rocStrokeWidth", std::int64_t{3})};
  // No length is saved, so the default of 9 applies in all the expected series below.
  auto raw = ROCIndicator::make(1, inputs);
  EXPECT_EQ(raw->settings().source, CandleSource::hl2) << "the callbacks store the saved values";
  EXPECT_EQ(raw->settings().rocStrokeWidth, 3.0);
  auto feed = feedOf(dailyComposite());
  raw->initCurvesData(*feed);
  // The calculation draws with the values of construction, and the style pass then lays the saved
  // colour, visibility and width over its line; the source is no style, so the values stay on closes.
  const auto drawn = raw->getPlotByName<PlotLine>("ROC", 0);
  EXPECT_EQ(drawn->color, SharedColor(0xFF123456));
  EXPECT_FALSE(drawn->isVisible);
  EXPECT_EQ(drawn->strokeWidth, 3.0);
  const Series closes = plainRoc(dailyComposite(), 9, CandleSource::close);
  EXPECT_NEAR(*raw->getValue(0, "ROC"), *closes.back(), 1e-9);

  auto copy = raw->copyWith();
  // copyWith hands over the same calculator object, while deepClone makes a separate one.
  // Comparing addresses shows this; the temporary clone lives until the end of its statement, long
  // enough for the comparison.
  EXPECT_EQ(&static_cast<ROCIndicator&>(*copy).calculator(), &raw->calculator());
  EXPECT_NE(&static_cast<ROCIndicator&>(*raw->deepClone()).calculator(), &raw->calculator());
  // The copy is built with the stored settings, so this run feeds hl2 prices to the calculator
  // that read closes for `raw` a moment ago.
  copy->initCurvesData(*feed);
  const auto plot = copy->getPlotByName<PlotLine>("ROC", 0);
  EXPECT_EQ(plot->color, SharedColor(0xFF123456));
  EXPECT_FALSE(plot->isVisible);
  EXPECT_EQ(plot->strokeWidth, 3.0);
  const Series hl2 = plainRoc(dailyComposite(), 9, CandleSource::hl2);
  EXPECT_NEAR(*copy->getValue(0, "ROC"), *hl2.back(), 1e-9);
}

// The bar value 3 x close - open - high - low.
double barValue(const Candle& c) { return 3 * c.close() - c.open() - c.high() - c.low(); }

// A simple average (or, for tenkan, the midpoint of the extremes) of the last `n` values, absent
// until `n` values with a value are held.
Series plainAverage(const Series& in, std::size_t n, SmoothType kind) {
  Series out(in.size());
  // The first full window ends at index n - 1. `n` must be at least 1: with 0 the unsigned start
  // wraps round and no bar gets a value.
  for (std::size_t i = n - 1; i < in.size(); ++i) {
    double sum = 0.0;
    // Starting at plus and minus infinity lets the first value of the window set both extremes,
    // whatever its sign.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    bool complete = true;
    // The window includes both ends: for n = 3 and i = 5 it covers the indices 3, 4 and 5.
    for (std::size_t k = i + 1 - n; k <= i; ++k) {
      // One absent value makes the whole bar absent. This lets the function run over its own
      // output: the second average starts only when its window no longer touches the warm-up of
      // the first.
      if (!in[k]) {
        complete = false;
        break;
      }
      sum += *in[k];
      lo = std::min(lo, *in[k]);
      hi = std::max(hi, *in[k]);
    }
    // Only tenkan is treated apart; any other kind is computed as a simple average, so rows with
    // further kinds would need their own branch here.
    if (complete) out[i] = kind == SmoothType::tenkan ? (hi + lo) / 2 : sum / static_cast<double>(n);
  }
  return out;
}

TEST(RexIndicator, AgreesWithAPlainComputationAndShowsNothingUntilTheSignalIsWarm) {
  struct Row {
    SmoothType rexKind;
    std::int64_t smoothing;
    std::int64_t smoothingSig;
  };
  Series bars;
  for (const Candle& c : dailyComposite()) bars.push_back(barValue(c));
  for (const Row r : {Row{SmoothType::sma, 14, 14}, Row{SmoothType::sma, 3, 5}, Row{SmoothType::tenkan, 9, 4}}) {
    auto rex = rocRexIndicatorsComputed(IndicatorName::rex, {saved("REX MA type", r.rexKind), saved("Smoothing length", r.smoothing),
                                             saved("Signal smoothing length", r.smoothingSig)});
    const Series expectedRex = plainAverage(bars, static_cast<std::size_t>(r.smoothing), r.rexKind);
    // The rows leave the signal kind at its default, which is why the signal is expected to be a
    // simple average even where the REX kind is tenkan.
    const Series expectedSig = plainAverage(expectedRex, static_cast<std::size_t>(r.smoothingSig), SmoothType::sma);
    // Each average loses its length minus one bars: 14/14 gives 13 + 13 = 26, 3/5 gives 2 + 4 = 6,
    // and 9/4 gives 8 + 3 = 11.
    const std::size_t warm = static_cast<std::size_t>(r.smoothing + r.smoothingSig - 2);
    const auto what = ::testing::Message() << enumName(r.rexKind) << " " << r.smoothing << "/" << r.smoothingSig;
    const Series line = curveValues(*rex, "REX");
    const Series signal = curveValues(*rex, "Signal");
    // The REX average has values from an earlier bar, but neither line is drawn before the signal.
    EXPECT_EQ(firstValue(expectedSig), warm) << what;
    EXPECT_EQ(firstValue(line), warm) << what;
    EXPECT_EQ(firstValue(signal), warm) << what;
    // Compared only from `warm`, because the expected REX series already has values on earlier
    // bars where the drawn line has none.
    EXPECT_TRUE(agreesFrom(expectedRex, line, warm, 1e-9, 1e-9)) << what;
    EXPECT_TRUE(agreesFrom(expectedSig, signal, warm, 1e-9, 1e-9)) << what;
  }
}

TEST(RexIndicator, ACloseAtTheMeanOfOpenHighAndLowAddsZero) {
  // With both lengths at 1 each average equals its newest input, so the bar values show up
  // unsmoothed and without warm-up.
  auto rex = engineBuild(IndicatorName::rex,
                         {saved("Smoothing length", std::int64_t{1}), saved("Signal smoothing length", std::int64_t{1})});
  // 3 x 2 - 1 - 4 - 1 = 0; then 3 x 3 - 1 - 4 - 1 = 3.
  auto feed = feedOf({minuteCandle(0, 1, 4, 1, 2), minuteCandle(1, 1, 4, 1, 3)});
  rex->initCurvesData(*feed);
  // Index 1 is the older of the two candles. Its 0 is a real value and must not be taken for an
  // absent one.
  EXPECT_EQ(rex->getValue(1, "REX"), 0.0);
  EXPECT_EQ(rex->getValue(1, "Signal"), 0.0);
  EXPECT_EQ(rex->getValue(0, "REX"), 3.0);
}

TEST(RexIndicator, AKindChangeReplaysTheHistoryOfTheAverage) {
  const std::vector<Candle>& all = dailyComposite();
  auto rex = RexIndicator::make(1);
  CandlesFeed feed(64);
  feed.addAll(std::span(all).first(40));
  rex->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { rex->replaceOrUpdateLastCandle(feed, c); });

  // The switch happens between two candles, with 40 bar values already seen by the previous
  // average.
  change(*rex, "REX MA type", SmoothType::tenkan);
  EXPECT_EQ(rex->settings().rexMaType, SmoothType::tenkan);
  feed.onNewCandle(all[40], Resolution::DAY);
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  // Bars 27 to 40 are the 14 newest, the default smoothing length. Thirteen of them came before
  // the switch, so an average that started empty would have no value yet.
  for (std::size_t i = 27; i <= 40; ++i) {
    lo = std::min(lo, barValue(all[i]));
    hi = std::max(hi, barValue(all[i]));
  }
  ASSERT_TRUE(rex->calculator().rex()) << "the new average starts from the held bar values";
  EXPECT_NEAR(*rex->calculator().rex(), (hi + lo) / 2, 1e-9);
  // The signal must be there on the same bar too, so a change of the REX kind does not send it
  // back to its warm-up.
  EXPECT_TRUE(rex->calculator().sig());
}

TEST(RexIndicator, LevelsColoursAndTheSharedCalculator) {
  auto rex = RexIndicator::make(1, {saved("Signal MA type", SmoothType::ema), saved("Signal smoothing length", 5.0)});
  EXPECT_EQ(rex->position(), IndicatorPosition::notOnTheChart);
  EXPECT_EQ(rex->settings().sigMaType, SmoothType::ema);
  // The length was saved as the floating-point number 5.0 and must arrive as the integer 5.
  EXPECT_EQ(rex->settings().smoothingSig, 5);
  EXPECT_EQ(rex->availableCurveNames(), (std::vector<std::string>{"REX", "Signal"}));
  EXPECT_EQ(rex->getDefaultCurveColor("REX"), SharedColor(0xFF3342C1));
  EXPECT_EQ(rex->getDefaultCurveColor("Signal"), SharedColor(0xFFD2A344));
  ASSERT_EQ(rex->hlines().size(), 1u);
  const HLine zero = rex->hlines()[0];
  EXPECT_EQ(zero.title, SharedText("Zero line"));
  EXPECT_EQ(zero.value, 0.0);
  EXPECT_EQ(zero.color, SharedColor(0x80FFFFFF));
  EXPECT_EQ(zero.linestyle, HLineStyle::solid);
  EXPECT_EQ(zero.linewidth, 1);
  EXPECT_TRUE(rex->fills().empty());

  auto feed = feedOf(dailyComposite());
  auto copy = rex->copyWith();
  EXPECT_EQ(&static_cast<RexIndicator&>(*copy).calculator(), &rex->calculator());
  copy->initCurvesData(*feed);
  const auto line = copy->getPlotByName<PlotLine>("REX", 0);
  const auto signal = copy->getPlotByName<PlotLine>("Signal", 0);
  EXPECT_EQ(line->strokeWidth, 2.0);
  EXPECT_EQ(signal->strokeWidth, 1.0);
  EXPECT_EQ(line->color, SharedColor(0xFF3342C1));
  EXPECT_EQ(signal->color, SharedColor(0xFFD2A344));
  // A clone keeps its own calculator: emptying the original leaves it as it was.
  auto clone = copy->deepClone();
  // `copy` and `rex` share one calculator, so this empties it for both of them.
  copy->resetState();
  EXPECT_FALSE(static_cast<RexIndicator&>(*copy).calculator().rex());
  // The clone was taken after the run and still has a signal, so deepClone carries over the
  // calculated state and not just the settings.
  EXPECT_TRUE(static_cast<RexIndicator&>(*clone).calculator().sig());
}

// The width inputs the style layer adds for the two lines start at the widths the kind draws, so the
// style pass keeps "REX" at 2; a saved width still restyles either line.
TEST(RexIndicator, TheAddedWidthInputsStartAtTheDrawnWidths) {
  struct Row {
    std::vector<InputIndicator> inputs;
    double rexWidth;
    double signalWidth;
  };
  // The last row saves the REX width as 1, below the drawn 2, to show that a saved width wins even
  // when it is the smaller one.
  const std::vector<Row> rows{
      {{}, 2.0, 1.0},
      {{saved("rEXStrokeWidth", 3.5), saved("signalStrokeWidth", 2.5)}, 3.5, 2.5},
      {{saved("rEXStrokeWidth", 1.0)}, 1.0, 1.0},
  };
  auto feed = feedOf(dailyComposite());
  for (const Row& r : rows) {
    auto rex = engineBuild(IndicatorName::rex, r.inputs);
    // An input that is missing or not of type double gives nullopt, which compares unequal to the
    // expected width and fails the check without a dereference.
    auto widthInput = [&](const std::string& title) -> std::optional<double> {
      for (const InputIndicator& in : rex->inputs()) {
        if (in.title() == title && in.type() == InputType::double_) return in.numberValue();
      }
      return std::nullopt;
    };
    EXPECT_EQ(widthInput("rEXStrokeWidth"), r.rexWidth);
    EXPECT_EQ(widthInput("signalStrokeWidth"), r.signalWidth);
    rex->initCurvesData(*feed);
    // Checks the newest bar and the oldest one. The oldest lies in the warm-up and has no value,
    // yet its plot must carry the same width.
    for (std::int64_t index : {std::int64_t{0}, static_cast<std::int64_t>(feed->length()) - 1}) {
      EXPECT_EQ(rex->getPlotByName<PlotLine>("REX", index)->strokeWidth, r.rexWidth) << index;
      EXPECT_EQ(rex->getPlotByName<PlotLine>("Signal", index)->strokeWidth, r.signalWidth) << index;
    }
  }
}

}  // namespace
}  // namespace zedevid::testing
