// Stochastic, Stochastic RSI and Williams %R: values against TTR, warm-up, flat windows (also under
// live updates), gaps, the factories that read their inputs, levels and reconfiguration.

#include <gtest/gtest.h>

#include "domain/indicators/oscillators/range_oscillator_indicators.h"
#include "oscillator_test_support.h"
#include "support/indicator_harness.h"

namespace zedevid::testing {
namespace {

using namespace oscillators;

// The first value of each line follows from its windows. A %K window of 14 first fills at index
// 13, and %D averages the %K of 13, 14 and 15, so it starts at 15. With kSmoothing 3 the %K itself
// needs that average and starts at 15, which moves %D on to 17.
TEST(Stochastic, AgreesWithTtrForFastAndSlowLines) {
  auto ttr = loadTtrColumns("oscillators/stoch_14_3_3");
  // TTR's fastK is %K with kSmoothing 1 and its fastD the %D of that; with kSmoothing 3 the %K is
  // fastD and the %D slowD.
  auto fast = computed(IndicatorName::stochastic);
  const Series k = curveValues(*fast, "%K");
  const Series d = curveValues(*fast, "%D");
  EXPECT_EQ(firstValue(k), 13u) << "the 14th candle gives the first %K";
  EXPECT_EQ(firstValue(d), 15u) << "and the 16th the first %D";
  EXPECT_TRUE(agreesFrom(ttr["fastK"], k, 13, 1e-9, 1e-12));
  EXPECT_TRUE(agreesFrom(ttr["fastD"], d, 15, 1e-9, 1e-12));
  // The smoothed %K is held to the same fastD column as the fast run's %D, so both averages must
  // agree with one reference.
  auto slow = computed(IndicatorName::stochastic, {saved("kSmoothing", std::int64_t{3})});
  EXPECT_TRUE(agreesFrom(ttr["fastD"], curveValues(*slow, "%K"), 15, 1e-9, 1e-12));
  EXPECT_TRUE(agreesFrom(ttr["slowD"], curveValues(*slow, "%D"), 17, 1e-9, 1e-12));
}

TEST(StochasticRSI, AgreesWithTtrsStochasticOfTheRsi) {
  auto ttr = loadTtrColumns("oscillators/stochrsi_14_14_3_3");
  auto s = computed(IndicatorName::stochasticRsi);
  const Series k = curveValues(*s, "K");
  const Series d = curveValues(*s, "D");
  EXPECT_EQ(firstValue(k), 29u) << "the RSI on the 15th candle, the raw value on the 28th, K on the 30th";
  // D averages three K values, at 29, 30 and 31, so it starts two candles after K.
  EXPECT_EQ(firstValue(d), 31u);
  EXPECT_TRUE(agreesFrom(ttr["k"], k, 29, 1e-9, 1e-9));
  EXPECT_TRUE(agreesFrom(ttr["d"], d, 31, 1e-9, 1e-9));
}

TEST(WilliamsR, IsTtrsShareOnANegativeScale) {
  const Series ttr = loadTtrColumns("oscillators/wpr_14")["wpr"];
  // Entries start empty and stay so where TTR has no value, which keeps warm-up rows absent
  // instead of turning them into 0.
  Series expected(ttr.size());
  for (std::size_t i = 0; i < ttr.size(); ++i) {
    // TTR gives the distance from the highest high as a share of the range: 0.25 becomes -25.
    if (ttr[i]) expected[i] = -100.0 * *ttr[i];
  }
  const Series r = curveValues(*computed(IndicatorName::williamsR), "%R");
  EXPECT_EQ(firstValue(r), 13u);
  EXPECT_TRUE(agreesFrom(expected, r, 13, 1e-9, 1e-12));
}

// A window of bars whose highs and lows are all 10 after a moving start.
std::vector<Candle> flatEnding() {
  std::vector<Candle> candles;
  // Highs cycle through 10, 11 and 12 and lows alternate between 8 and 7, so no window of four
  // among these candles is flat.
  for (int m = 0; m < 10; ++m) candles.push_back(hlcCandle(m, 10 + m % 3, 8 - m % 2, 9));
  // With a length of 4, candle 12 is the last whose window (9 to 12) still reaches a moving
  // candle; from candle 13 on the window holds equal prices only.
  for (int m = 10; m < 20; ++m) candles.push_back(hlcCandle(m, 10, 10, 10));
  return candles;
}

TEST(RangeOscillators, FlatWindowsAndEdgesOfTheRange) {
  // Stochastic: a flat window shows the previous candle's values again.
  auto stochastic = computedOn(flatEnding(), IndicatorName::stochastic, {saved("kLength", std::int64_t{4})});
  const Series k = curveValues(*stochastic, "%K");
  const Series d = curveValues(*stochastic, "%D");
  ASSERT_TRUE(k[12] && d[12]);
  // %K is 60, 60 and 100 at candles 10 to 12, so %D is about 73.3 at candle 12. It has to stay
  // there: averaging the repeated %K would give about 86.7 at candle 13.
  for (std::size_t i = 13; i < k.size(); ++i) {
    EXPECT_EQ(k[i], k[12]) << "bar " << i;
    EXPECT_EQ(d[i], d[12]) << "bar " << i;
  }
  // Williams %R: 0 on a flat window, 0 at the highest high, -100 at the lowest low.
  auto wr = computedOn(flatEnding(), IndicatorName::williamsR, {saved("length", std::int64_t{4})});
  // Index 0 is the newest candle here, while the series from curveValues run oldest first.
  EXPECT_EQ(wr->getValue(0, "%R"), 0.0);
  // With a length of 2, candle 1 sees a high of 12 and a low of 8 and closes at 12, giving 0.
  // Candle 2 sees 11 and 9 and closes at 8, giving -100 * 3 / 2 = -150, so the result is not
  // clamped.
  std::vector<Candle> edges{hlcCandle(0, 12, 8, 10), hlcCandle(1, 11, 9, 12), hlcCandle(2, 11, 9, 8)};
  const Series edge = curveValues(*computedOn(edges, IndicatorName::williamsR, {saved("length", std::int64_t{2})}), "%R");
  EXPECT_FALSE(edge[0]);
  EXPECT_EQ(edge[1], 0.0) << "a close at the highest high";
  EXPECT_EQ(edge[2], -150.0) << "a close below the range goes below -100";
  // Stochastic RSI: equal RSI values (a steady rise keeps the RSI at 100) give a raw value of 0.
  std::vector<Candle> rising;
  for (int m = 0; m < 40; ++m) rising.push_back(hlcCandle(m, 11 + m, 9 + m, 10 + m));
  // A kSmoothing of 1 makes K the raw value, so the zero is read without averaging.
  auto srsi = computedOn(rising, IndicatorName::stochasticRsi, {saved("kSmoothing", std::int64_t{1})});
  EXPECT_EQ(srsi->getValue(0, "K"), 0.0);
}

TEST(RangeOscillators, AFlatWindowReachedByALiveUpdateEqualsARecompute) {
  // The newest candle first widens the range, then falls back to a flat window.
  const std::vector<Candle> candles = flatEnding();
  auto live = engineBuild(IndicatorName::stochastic, {saved("kLength", std::int64_t{4})});
  CandlesFeed feed(64);
  // The last candle is held back so that it can arrive live, after the history pass has already
  // ended on flat windows.
  feed.addAll(std::span(candles).first(candles.size() - 1));
  live->initCurvesData(feed);
  feed.onInfoChanged().subscribe([&](const FeedChangeType& c) { live->replaceOrUpdateLastCandle(feed, c); });
  const Candle last = candles.back();
  // This tick gives a %K of 75 (close 13 in a range of 10 to 14). The next one has the same open
  // time and replaces it, so the flat window must repeat the preceding candle's values, not this
  // tick's.
  feed.onNewCandle(Candle(last.openTime(), last.closeTime(), 10, 14, 10, 13, 1), Resolution::MINUTE);
  feed.onNewCandle(last, Resolution::MINUTE);
  auto recomputed = computedOn(candles, IndicatorName::stochastic, {saved("kLength", std::int64_t{4})});
  EXPECT_TRUE(sameHistories(snapshotHistory(*recomputed), snapshotHistory(*live), 0));
}

TEST(RangeOscillators, AGapCandleHasNoValueAndLeavesTheWindows) {
  std::vector<Candle> candles(dailyComposite().begin(), dailyComposite().begin() + 60);
  std::vector<Candle> gapped = candles;
  // Index 40 lies beyond every warm-up tested here, the longest being K of the Stochastic RSI at
  // 29, so an absent value there can only come from the gap.
  gapped.insert(gapped.begin() + 40, hlcCandle(0, kNoNumber, kNoNumber, kNoNumber));
  struct Row {
    IndicatorName kind;
    const char* curve;
  };
  for (const Row r : {Row{IndicatorName::stochastic, "%K"}, Row{IndicatorName::stochastic, "%D"},
                      Row{IndicatorName::stochasticRsi, "K"}, Row{IndicatorName::williamsR, "%R"}}) {
    const Series plain = curveValues(*computedOn(candles, r.kind), r.curve);
    const Series withGap = curveValues(*computedOn(gapped, r.kind), r.curve);
    EXPECT_FALSE(withGap[40]) << r.curve;
    // Bar 41 with the gap is bar 40 without it. The equality is exact, so the gap may neither take
    // a place in a window nor disturb the running RSI averages.
    for (std::size_t i = 41; i < withGap.size(); ++i) EXPECT_EQ(withGap[i], plain[i - 1]) << r.curve << " bar " << i;
  }
}

TEST(RangeOscillators, FactoriesReadTheirInputsAndChangesClearOnlyWhenTheyDiffer) {
  auto srsi = StochasticRSIIndicator::make(1, {saved("stochLength", std::int64_t{20}), saved("source", CandleSource::hl2),
                                               saved("kColor", SharedColor(0xFF000001))});
  EXPECT_EQ(srsi->calculator().stochLength(), 20) << "built with the saved window before the callbacks run";
  EXPECT_EQ(srsi->settings().source, CandleSource::hl2);
  EXPECT_EQ(srsi->settings().kColor, SharedColor(0xFF000001));
  // A bool is refused for a length, whereas the next case shows that 21.0 serves as a length and
  // an integer as a stroke width.
  EXPECT_THROW(StochasticRSIIndicator::make(1, {saved("rsiLength", true)}), TypeError);
  auto wr = WilliamsRIndicator::make(1, {saved("length", 21.0), saved("rStrokeWidth", std::int64_t{2})});
  EXPECT_EQ(wr->calculator().length(), 21);
  EXPECT_EQ(wr->settings().rStrokeWidth, 2.0);

  auto stochastic = computed(IndicatorName::stochastic);
  // The reference looks into the live calculator, so the checks below see each change without
  // fetching it again.
  const RollingStochastic& calc = static_cast<StochasticIndicator&>(*stochastic).calculator();
  change(*stochastic, "kLength", std::int64_t{14});
  EXPECT_TRUE(calc.isInitialized()) << "an unchanged length keeps the state";
  // Changing only the %D smoothing also drops the current %K: the calculator restarts as a whole.
  change(*stochastic, "dSmoothing", std::int64_t{5});
  EXPECT_FALSE(calc.isInitialized());
  EXPECT_FALSE(calc.k());
  change(*stochastic, "kLength", std::int64_t{0});
  EXPECT_EQ(calc.kLength(), 1) << "the unbounded input never sizes an empty window";

  // Stops the test before the indexing below if a level is missing.
  ASSERT_EQ(wr->hlines().size(), 3u);
  EXPECT_EQ(wr->hlines()[2].value, -80.0);
  EXPECT_EQ(wr->hlines()[1].color, SharedColor(0x80787B86));
  EXPECT_EQ(wr->hlines()[0].linestyle, HLineStyle::dashed);
  EXPECT_EQ(srsi->hlines()[0].value, 80.0);
  EXPECT_EQ(srsi->fills()[0].color, SharedColor(0x192196F3));
  EXPECT_EQ(wr->fills()[0].color, SharedColor(0x197E57C2));
}

}  // namespace
}  // namespace zedevid::testing
