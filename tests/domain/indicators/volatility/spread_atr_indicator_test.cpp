// The Spread ATR kind (its shared harness runs are in indicator_factory_test.cpp): the classes at
// their bounds, the stored classes against the rule, the warm-up without classes, the queries and
// reconfiguration.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../kind_test_support.h"
#include "domain/indicators/volatility/spread_atr_indicator.h"
#include "support/indicator_harness.h"
#include "support/rolling_harness.h"

namespace zedevid::testing {
namespace {

using B = SpreadBody;
using T = SpreadTotal;

// Rows come in pairs around a bound: the product itself and the next double above it. A bound
// belongs to the class beneath it, so a change from a strict to a non-strict comparison in
// classify fails here.
TEST(SpreadAtrIndicator, ClassesAtTheirBounds) {
  const SpreadAtrConfig c = SpreadAtrIndicator::kDefaults;
  // Three ATRs show that the class depends on the spread measured in ATRs, not on the spread
  // itself. Both sides are scaled by the same factor, so the expected classes stay put.
  for (double atr : {1.0, 0.5, 3.0}) {
    struct Row {
      double spread;
      B expected;
    };
    const Row rows[] = {
        {std::nextafter(c.ratioUltraHighSpread * atr, 1e9), B::ultraHigh},
        {c.ratioUltraHighSpread * atr, B::veryHigh},  // on a boundary: the lower class
        {std::nextafter(c.ratioVeryHighSpread * atr, 1e9), B::veryHigh},
        {c.ratioVeryHighSpread * atr, B::high},
        {std::nextafter(c.ratioHighSpread * atr, 1e9), B::high},
        {c.ratioHighSpread * atr, B::normal},
        {std::nextafter(c.ratioNormalSpread * atr, 1e9), B::normal},
        {c.ratioNormalSpread * atr, B::low},
        {std::nextafter(c.ratioLowSpread * atr, 1e9), B::low},
        {c.ratioLowSpread * atr, B::veryLow},
        {c.ratioVeryLowSpread * atr * 0.5, B::veryLow},
        {0.0, B::veryLow},
    };
    for (const Row& r : rows) {
      EXPECT_EQ(RollingSpreadAtr::classify<B>(r.spread, atr, c), r.expected) << r.spread << " against " << atr;
      // SpreadBody and SpreadTotal are separate types compared by number. The test therefore also
      // requires that both list the six classes in the same order.
      EXPECT_EQ(static_cast<int>(RollingSpreadAtr::classify<T>(r.spread, atr, c)), static_cast<int>(r.expected));
    }
  }
  // The very-low ratio takes part in no comparison.
  SpreadAtrConfig other = c;
  // Raised to 10, this ratio is above both spreads below, yet 5.0 at an ATR of 1.0 is still ultra
  // high. The lowest class is what remains when no other ratio is exceeded.
  other.ratioVeryLowSpread = 10.0;
  EXPECT_EQ(RollingSpreadAtr::classify<B>(0.3, 1.0, other), B::veryLow);
  EXPECT_EQ(RollingSpreadAtr::classify<B>(5.0, 1.0, other), B::ultraHigh);
}

// Ratios out of order: the class is the first ratio met from ultra high down, not the number of
// ratios met; an ATR that is no number meets none.
TEST(SpreadAtrIndicator, TheFirstRatioMetGivesTheClass) {
  // The values are positional and the ratios are all plain doubles, so reordering the fields of
  // SpreadAtrConfig would still compile here and silently give the inline names the wrong numbers.
  const SpreadAtrConfig shuffled{14, /*high*/ 0.2, /*low*/ 2.5, /*normal*/ 3.0, /*ultraHigh*/ 1.0,
                                 /*veryHigh*/ 3.5, /*veryLow*/ 0.0};
  struct Row {
    double spread;
    double atr;
    B expected;
  };
  // At an ATR of 1, a spread of 0.5 exceeds one ratio, the 0.2 of high. A classifier that counted
  // exceeded ratios would call that low, while walking down from ultra high stops at high. In the
  // last row comparisons with NaN are false, so the walk falls through to very low.
  const Row rows[] = {
      {2.0, 1.0, B::ultraHigh},  // meets ultra high and low only
      {4.0, 1.0, B::ultraHigh},  // meets every ratio
      {0.5, 1.0, B::high},       // meets high only
      {0.1, 1.0, B::veryLow},
      {2.0, std::nan(""), B::veryLow},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RollingSpreadAtr::classify<B>(r.spread, r.atr, shuffled), r.expected) << r.spread;
    EXPECT_EQ(static_cast<int>(RollingSpreadAtr::classify<T>(r.spread, r.atr, shuffled)), static_cast<int>(r.expected));
  }
}

// Builds the kind through the engine, with saved inputs if given, and runs the history pass, so a
// test gets an indicator whose plots are filled.
std::unique_ptr<SpreadAtrIndicator> spreadAtrIndicatorComputed(const CandlesFeed& feed, const std::vector<InputIndicator>& inputs = {}) {
  std::unique_ptr<Indicator> k = engineBuild(IndicatorName::spreadAtrIndicator, inputs);
  k->initCurvesData(feed);
  // Ownership moves from the base pointer to the derived one. The unchecked cast holds because the
  // name passed to engineBuild selects this class; with another name it would be undefined
  // behaviour.
  return std::unique_ptr<SpreadAtrIndicator>(static_cast<SpreadAtrIndicator*>(k.release()));
}

// Index 0 is the newest candle. Neither the plot nor its map is checked before it is dereferenced,
// so ask only for an index inside the computed history.
const PlotDataMap& dataOf(const Indicator& k, std::int64_t index) {
  return *k.findPlot("Spread", index)->data()->asMap();
}

// Recomputes both spreads from the candle and classifies them with the ATR stored beside them. A
// class taken from a neighbouring candle's ATR, or a body class stored as the total class, would
// not match.
TEST(SpreadAtrIndicator, StoredClassesFollowTheRuleWithTheAtrOfTheirCandle) {
  auto feed = feedOf(dailyComposite());
  auto k = spreadAtrIndicatorComputed(*feed);
  const auto n = static_cast<std::int64_t>(dailyComposite().size());
  // Bodies and ranges share one tally, indexed by the class number, because bodies alone leave the
  // ultra high slot empty in this series.
  int perClass[6] = {};
  // The default length gives its first ATR on the twentieth candle, which is index n - 20 when
  // counting from the newest. Starting one index older would dereference an empty ATR.
  for (std::int64_t i = n - 20; i >= 0; --i) {
    const Candle& candle = (*feed)[i];
    const PlotDataMap& data = dataOf(*k, i);
    const double atr = *data.find("atr")->asNumber();
    const double body = std::abs(candle.open() - candle.close());
    const double total = candle.high() - candle.low();
    const B bodyClass = RollingSpreadAtr::classify<B>(body, atr, SpreadAtrIndicator::kDefaults);
    ASSERT_EQ(data.find("spreadBodyType")->asEnum<B>(), bodyClass) << i;
    const T totalClass = RollingSpreadAtr::classify<T>(total, atr, SpreadAtrIndicator::kDefaults);
    ASSERT_EQ(data.find("spreadTotalType")->asEnum<T>(), totalClass);
    ++perClass[static_cast<int>(totalClass)];
    // Above average means more than one ATR, whatever the class ratios are, so it is checked apart
    // from the class.
    ASSERT_EQ(data.find("spreadBodyIsAboveAverage")->asBool(), body > atr);
    ASSERT_EQ(data.find("spreadTotalIsAboveAverage")->asBool(), total > atr);
    // Equality is exact because the indicator is expected to store the same subtraction of the
    // same prices, with nothing rounded on the way.
    ASSERT_EQ(data.find("spreadBody")->asNumber(), body);
    ASSERT_EQ(data.find("spreadTotal")->asNumber(), total);
    // The drawn value is the body spread; the total spread is found in the data map only.
    const auto plot = k->getPlotByName<PlotLine>("Spread", i);
    ASSERT_EQ(plot->value, body);
    ASSERT_EQ(plot->color, SpreadAtrIndicator::classColor(bodyClass)) << "the colour follows the body class";
    ++perClass[static_cast<int>(bodyClass)];
  }
  // Bodies above four ATRs do not occur in this series, ranges do.
  for (int c = 0; c < 6; ++c) EXPECT_GT(perClass[c], 0) << "class " << enumName(static_cast<B>(c)) << " occurs";
  // Keys in the order readers list them.
  std::vector<std::string> keys;
  for (const auto& [key, value] : dataOf(*k, 0).entries()) keys.push_back(key.str());
  EXPECT_EQ(keys, (std::vector<std::string>{"spreadTotal", "spreadBody", "spreadTotalType", "spreadBodyType",
                                            "spreadTotalIsAboveAverage", "spreadBodyIsAboveAverage", "atr"}));
}

// While the ATR is missing, the map holds none for the classes and the comparisons, and the
// boolean queries turn that into false. A caller cannot tell a warm-up candle from a candle of
// another class by one false answer.
TEST(SpreadAtrIndicator, NoClassBeforeTheAtrHasAValue) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 25));
  auto k = spreadAtrIndicatorComputed(*feed);
  // Of 25 candles the oldest has index 24, so bars 0 to 18 are indexes 24 to 6, the nineteen
  // candles without an ATR.
  for (std::int64_t bar = 0; bar < 19; ++bar) {
    const std::int64_t i = 24 - bar;
    const PlotDataMap& data = dataOf(*k, i);
    EXPECT_TRUE(data.find("spreadBodyType")->isNone());
    EXPECT_TRUE(data.find("spreadTotalType")->isNone());
    EXPECT_TRUE(data.find("atr")->isNone());
    EXPECT_TRUE(data.find("spreadTotalIsAboveAverage")->isNone());
    EXPECT_FALSE(k->spreadBodyIsUltraHigh(i)) << "a zero ATR would make every candle ultra high";
    EXPECT_FALSE(k->spreadTotalIsUltraHigh(i));
    // Very low is asked as well as ultra high, since a missing ATR must not fall through to the
    // lowest class either.
    EXPECT_FALSE(k->spreadBodyIsVeryLow(i));
    EXPECT_FALSE(k->spreadTotalIsAboveAverage(i));
    EXPECT_FALSE(k->spreadBodyIsAboveAverage(i));
    EXPECT_TRUE(k->getValue(i, "Spread")) << "the spread itself is measured from the first candle";
  }
  // Index 5 is the twentieth candle, the first with an ATR. This ties the end of the warm-up to
  // one exact candle.
  EXPECT_FALSE(dataOf(*k, 5).find("spreadBodyType")->isNone());
}

// Forty quiet candles (range 1 around 100, so an ATR of 1 with a length of 10) and then candles
// of chosen total and body spreads centred on 100.
struct Probe {
  // Both are sizes in price units: total runs from low to high, body from open to close. probeFeed
  // places half of each on either side of 100.
  double total;
  double body;
};

std::unique_ptr<CandlesFeed> probeFeed(const std::vector<Probe>& probes) {
  std::vector<Candle> candles;
  // Forty candles are four times the length of 10 used with this feed, and each closes at 100, so
  // the ATR stands at 1 when the first probe arrives.
  for (int i = 0; i < 40; ++i) candles.push_back(minuteCandle(i, 100, 100.5, 99.5, 100));
  int minute = 40;
  for (const Probe& p : probes) {
    // The probe {10, 9} becomes open 95.5, high 105, low 95, close 104.5. With non-negative bodies
    // the close is never under the open, and the minutes run on from the quiet candles so that
    // each probe is a new candle.
    candles.push_back(
        minuteCandle(minute++, 100 - p.body / 2, 100 + p.total / 2, 100 - p.total / 2, 100 + p.body / 2));
  }
  return feedOf(candles);
}

TEST(SpreadAtrIndicator, ClassQueries) {
  // One probe after the quiet candles: its true range is its total, so the ATR is 0.9 + total / 10.
  const Probe probes[] = {
      {10.0, 9.0},  // ATR 1.9: ultraHigh, ultraHigh
      {0.9, 0.0},   // ATR 0.99: normal, veryLow
      {1.5, 1.0},   // ATR 1.05: high, normal
      {0.2, 0.1},   // ATR 0.92: veryLow, veryLow
      {2.5, 2.0},   // ATR 1.15: veryHigh, high
      {0.9, 0.6},   // ATR 0.99: normal, low
  };
  // Holds one query as a member pointer with its answers, where expected[p] belongs to probes[p].
  // Adding a probe means adding a column to all rows.
  struct Row {
    const char* query;
    bool (SpreadAtrIndicator::*fn)(std::int64_t) const;
    bool expected[6];
  };
  // The upper queries do not share one rule. The very high and high ones stop short of ultra high,
  // so probe 0 answers false there, while spreadBodyIsNormalOrAbove includes it. Probe 4 shows the
  // split of total and body: 2.5 / 1.15 is about 2.17, very high, and 2.0 / 1.15 about 1.74, high.
  const Row rows[] = {
      {"spreadTotalIsUltraHigh", &SpreadAtrIndicator::spreadTotalIsUltraHigh, {1, 0, 0, 0, 0, 0}},
      {"spreadTotalIsVeryHighOrAbove (veryHigh only)", &SpreadAtrIndicator::spreadTotalIsVeryHighOrAbove,
       {0, 0, 0, 0, 1, 0}},
      {"spreadTotalIsHighOrAbove (high, veryHigh)", &SpreadAtrIndicator::spreadTotalIsHighOrAbove, {0, 0, 1, 0, 1, 0}},
      {"spreadTotalIsHigh", &SpreadAtrIndicator::spreadTotalIsHigh, {0, 0, 1, 0, 0, 0}},
      {"spreadTotalIsNormal", &SpreadAtrIndicator::spreadTotalIsNormal, {0, 1, 0, 0, 0, 1}},
      {"spreadTotalIsNormalOrBelow", &SpreadAtrIndicator::spreadTotalIsNormalOrBelow, {0, 1, 0, 1, 0, 1}},
      {"spreadTotalIsLowOrBelow", &SpreadAtrIndicator::spreadTotalIsLowOrBelow, {0, 0, 0, 1, 0, 0}},
      {"spreadTotalIsLow", &SpreadAtrIndicator::spreadTotalIsLow, {0, 0, 0, 0, 0, 0}},
      {"spreadTotalIsVeryLow", &SpreadAtrIndicator::spreadTotalIsVeryLow, {0, 0, 0, 1, 0, 0}},
      {"spreadBodyIsUltraHigh", &SpreadAtrIndicator::spreadBodyIsUltraHigh, {1, 0, 0, 0, 0, 0}},
      {"spreadBodyIsVeryHighOrAbove", &SpreadAtrIndicator::spreadBodyIsVeryHighOrAbove, {0, 0, 0, 0, 0, 0}},
      {"spreadBodyIsHighOrAbove", &SpreadAtrIndicator::spreadBodyIsHighOrAbove, {0, 0, 0, 0, 1, 0}},
      {"spreadBodyIsHigh", &SpreadAtrIndicator::spreadBodyIsHigh, {0, 0, 0, 0, 1, 0}},
      {"spreadBodyIsNormalOrAbove", &SpreadAtrIndicator::spreadBodyIsNormalOrAbove, {1, 0, 1, 0, 1, 0}},
      {"spreadBodyIsNormal", &SpreadAtrIndicator::spreadBodyIsNormal, {0, 0, 1, 0, 0, 0}},
      {"spreadBodyIsNormalOrBelow", &SpreadAtrIndicator::spreadBodyIsNormalOrBelow, {0, 1, 1, 1, 0, 1}},
      {"spreadBodyIsLowOrBelow", &SpreadAtrIndicator::spreadBodyIsLowOrBelow, {0, 1, 0, 1, 0, 1}},
      {"spreadBodyIsLow", &SpreadAtrIndicator::spreadBodyIsLow, {0, 0, 0, 0, 0, 1}},
      {"spreadBodyIsVeryLow", &SpreadAtrIndicator::spreadBodyIsVeryLow, {0, 1, 0, 1, 0, 0}},
      {"spreadTotalIsAboveAverage", &SpreadAtrIndicator::spreadTotalIsAboveAverage, {1, 0, 1, 0, 1, 0}},
      {"spreadBodyIsAboveAverage", &SpreadAtrIndicator::spreadBodyIsAboveAverage, {1, 0, 0, 0, 1, 0}},
  };
  for (std::size_t p = 0; p < std::size(probes); ++p) {
    // A fresh feed per probe keeps an earlier probe's wide range out of the ATR, which the figures
    // beside the probes rely on.
    auto feed = probeFeed({probes[p]});
    auto k = spreadAtrIndicatorComputed(*feed, {saved("lengthSpreadMA", std::int64_t{10})});
    // The expected classes mean nothing unless the ATR is the one they were worked out with, so a
    // wrong ATR stops the test before the table is read. For a total of 10 it is 0.9 + 1 = 1.9.
    ASSERT_NEAR(*dataOf(*k, 0).find("atr")->asNumber(), 0.9 + probes[p].total / 10, 1e-12);
    for (const Row& r : rows) {
      EXPECT_EQ((k.get()->*r.fn)(0), r.expected[p]) << r.query << ", probe " << p;
      // An index past the oldest candle answers false for the "or below" queries too, so a missing
      // candle is not taken for a quiet one.
      EXPECT_FALSE((k.get()->*r.fn)(100000)) << r.query << " outside the history";
    }
  }
}

// Two families of comparison take their second argument differently: for the spread comparisons it
// is a distance back from the first index, for the category comparisons it is an index of its own.
TEST(SpreadAtrIndicator, ComparisonsWithEarlierCandles) {
  auto feed = probeFeed({{10.0, 9.0}, {0.9, 0.0}, {1.5, 1.0}, {0.2, 0.1}});
  auto k = spreadAtrIndicatorComputed(*feed, {saved("lengthSpreadMA", std::int64_t{10})});
  // Body spreads at indexes 3..0: 9, 0, 1, 0.1.
  EXPECT_TRUE(k->spreadBodyIsGreaterThanXIndexPrevious(1, 1));
  // Compares index 2 with index 2 + 1 = 3, which is 0 against 9. In the same way the arguments (0,
  // 3) further down compare 0.1 with 9.
  EXPECT_FALSE(k->spreadBodyIsGreaterThanXIndexPrevious(2, 1));
  EXPECT_TRUE(k->spreadBodyIsLessThanXIndexPrevious(0, 1));
  EXPECT_TRUE(k->spreadBodyIsLessThanXIndexPrevious(0, 3));
  EXPECT_FALSE(k->spreadBodyIsGreaterThanXIndexPrevious(1, 0)) << "a candle against itself";
  EXPECT_FALSE(k->spreadBodyIsLessThanXIndexPrevious(1, 0));
  // Read as an index, 1 - 1 = 0 has a body of 0.1, and 1 > 0.1 would be true. The false answer
  // therefore comes from the refusal of a negative distance, not from the numbers.
  EXPECT_FALSE(k->spreadBodyIsGreaterThanXIndexPrevious(1, -1)) << "a newer candle is never read";
  EXPECT_FALSE(k->spreadBodyIsLessThanXIndexPrevious(3, -2));
  EXPECT_FALSE(k->spreadBodyIsGreaterThanXIndexPrevious(0, 100000)) << "outside the history";

  // Body classes at indexes 3..0 (the gaps raise the ATR to about 2): ultraHigh, veryLow, low,
  // veryLow; the quiet candle before them is veryLow.
  EXPECT_TRUE(k->spreadBodyIsLowerCategoryThanPreviousIndex(2, 3));
  // The first probe closes at 104.5 and the next has its low at 99.55, so that candle's true range
  // is 4.95 and not 0.9. This is why a body of 1, normal in ClassQueries, is only low here, still
  // one class above the very low candle at index 2.
  EXPECT_TRUE(k->spreadBodyIsGreaterCategoryThanPreviousIndex(1, 2));
  EXPECT_FALSE(k->spreadBodyIsGreaterCategoryThanPreviousIndex(0, 2)) << "equal classes";
  EXPECT_FALSE(k->spreadBodyIsLowerCategoryThanPreviousIndex(0, 2));
  EXPECT_FALSE(k->spreadBodyIsLowerCategoryThanPreviousIndex(3, 4)) << "ultra high is never lower";
  EXPECT_FALSE(k->spreadBodyIsGreaterCategoryThanPreviousIndex(2, 4)) << "very low is never greater";
  EXPECT_FALSE(k->spreadBodyIsLowerCategoryThanPreviousIndex(3, 2)) << "a newer candle is never read";
}

// Changing an input alters the calculator in place. A real change empties its ATR, which stays
// empty until candles are passed again; setting the value it already has must not cost that pass.
TEST(SpreadAtrIndicator, ReconfigurationClearsOnlyOnChange) {
  auto feed = feedOf(std::vector<Candle>(dailyComposite().begin(), dailyComposite().begin() + 60));
  auto k = SpreadAtrIndicator::make(1);
  k->initCurvesData(*feed);
  // Without an ATR at this point, the later check that it is gone would pass without showing
  // anything.
  ASSERT_TRUE(k->calculator().currentValue().atr);
  k->findInput("ratioHighSpread")->updateValue(1.2);
  EXPECT_TRUE(k->calculator().currentValue().atr) << "the same value keeps the state";
  k->findInput("ratioVeryLowSpread")->updateValue(0.2);
  EXPECT_FALSE(k->calculator().currentValue().atr) << "even the unused ratio restarts the ATR";
  EXPECT_EQ(k->calculator().config().ratioVeryLowSpread, 0.2);
  EXPECT_FALSE(k->isColorOverridden("Spread"));
  // Saved values are converted on reading where they are numbers, in both directions: 30.0 becomes
  // the whole length 30 and the integer 5 the ratio 5.0. Text in place of a number throws while
  // the indicator is being made.
  EXPECT_THROW(SpreadAtrIndicator::make(1, {saved("ratioLowSpread", std::string("low"))}), TypeError);
  auto read = SpreadAtrIndicator::make(1, {saved("lengthSpreadMA", 30.0), saved("ratioUltraHighSpread", std::int64_t{5})});
  EXPECT_EQ(read->settings().lengthSpreadMA, 30);
  EXPECT_EQ(read->settings().ratioUltraHighSpread, 5.0);
}

// The update arrives through the feed's change event. Of the stored history only the newest entry
// may differ afterwards.
TEST(SpreadAtrIndicator, ALiveUpdateReclassifiesOnlyTheNewestCandle) {
  auto feed = probeFeed({{1.0, 0.0}});
  auto k = spreadAtrIndicatorComputed(*feed, {saved("lengthSpreadMA", std::int64_t{10})});
  // The lambda holds references to the feed and the indicator, so both must live as long as the
  // feed can send an event. It is connected after the history pass, so that pass is not answered
  // by updates.
  feed->onInfoChanged().subscribe([&](const FeedChangeType& c) { k->replaceOrUpdateLastCandle(*feed, c); });
  const HistorySnapshot before = snapshotHistory(*k);
  ASSERT_TRUE(k->spreadBodyIsVeryLow(0));
  // Minute 40 is already the newest candle, so the feed replaces it and the length stays 41. The
  // body is now 9 and the ATR 1.9, a ratio of about 4.7, which is ultra high.
  feed->onNewCandle(minuteCandle(40, 95.5, 105, 95, 104.5), Resolution::MINUTE);
  ASSERT_EQ(feed->length(), 41u);
  EXPECT_TRUE(k->spreadBodyIsUltraHigh(0));
  const HistorySnapshot after = snapshotHistory(*k);
  // Snapshots run from oldest to newest, so leaving out the last entry leaves out just the candle
  // that was updated.
  EXPECT_TRUE(sameHistories(HistorySnapshot(before.begin(), before.end() - 1),
                            HistorySnapshot(after.begin(), after.end() - 1), 0));
}

// What the queries answer at a candle, and what its data map says.
struct CandleAnswers {
  // An empty class stands for a candle without an ATR. The two flags have no such state: they are
  // false there, as the queries are.
  std::optional<T> total;
  std::optional<B> body;
  bool totalAbove = false;
  bool bodyAbove = false;
  bool operator==(const CandleAnswers&) const = default;
};

CandleAnswers queriesAt(const SpreadAtrIndicator& k, std::int64_t i) {
  return {k.spreadTotalType(i), k.spreadBodyType(i), k.spreadTotalIsAboveAverage(i), k.spreadBodyIsAboveAverage(i)};
}

// Reads the same four answers from the data map. A none flag becomes false through value_or,
// otherwise warm-up candles would differ from the queries, which return plain booleans.
CandleAnswers mapAt(const SpreadAtrIndicator& k, std::int64_t i) {
  const PlotDataMap& data = dataOf(k, i);
  return {data.find("spreadTotalType")->asEnum<T>(), data.find("spreadBodyType")->asEnum<B>(),
          data.find("spreadTotalIsAboveAverage")->asBool().value_or(false),
          data.find("spreadBodyIsAboveAverage")->asBool().value_or(false)};
}

// Every candle's queries answer what its own map says, asked before any map is read (the candles
// keep only their records then) and again after: following a history pass, live ticks that change
// the newest class, new candles, a deep clone and a pass over the candles again.
TEST(SpreadAtrIndicator, QueriesAnswerEachCandlesOwnMapThroughPassTicksAndNewCandles) {
  std::vector<Probe> probes;
  // The steps through 13 totals and 11 bodies do not share a period, so no pair repeats within 60
  // probes. For p = 1 the total is 0.3 + 7 * 0.4 = 3.1 and the body 5 * 0.25 = 1.25.
  for (int p = 0; p < 60; ++p) probes.push_back({0.3 + (p * 7 % 13) * 0.4, (p * 5 % 11) * 0.25});
  auto feed = probeFeed(probes);
  auto k = spreadAtrIndicatorComputed(*feed, {saved("lengthSpreadMA", std::int64_t{10})});
  feed->onInfoChanged().subscribe([&](const FeedChangeType& c) { k->replaceOrUpdateLastCandle(*feed, c); });
  // A failed ASSERT leaves this lambda only, so the later stages of the test still run; the text
  // in when tells which stage failed.
  const auto check = [](const SpreadAtrIndicator& kind, const std::string& when) {
    const auto n = static_cast<std::int64_t>(kind.curvesDataByIndex()->length());
    std::vector<CandleAnswers> asked;
    // All queries are asked in a loop of their own before the first mapAt. Merging the two loops
    // would lose the state in which no map has been read yet.
    for (std::int64_t i = 0; i < n; ++i) asked.push_back(queriesAt(kind, i));
    std::set<int> bodies;
    for (std::int64_t i = 0; i < n; ++i) {
      const CandleAnswers want = mapAt(kind, i);
      ASSERT_EQ(asked[static_cast<std::size_t>(i)], want) << when << ", candle " << i;
      ASSERT_EQ(queriesAt(kind, i), want) << when << ", candle " << i << " once its map is read";
      if (want.body) bodies.insert(static_cast<int>(*want.body));
    }
    // If the candles shared one class, a query that read the wrong candle could still agree with
    // the map.
    EXPECT_GE(bodies.size(), 4u) << when << ": the candles have several classes";
  };
  check(*k, "after the pass");
  // The 40 quiet candles and 60 probes fill minutes 0 to 99, so minute 100 opens a new candle.
  int minute = 100;
  for (int bar = 0; bar < 12; ++bar, ++minute) {
    // A new candle, then ticks that widen its body and its range.
    for (int t = 0; t < 3; ++t) {
      // Bar 3 goes from a body of 0.2 to 2.9 and 5.6 over its ticks. When the bar number divides
      // by four the body stays at 0.2 and only the range widens. All three ticks carry the same
      // minute, so the second and third replace the first.
      const double body = 0.2 + t * (bar % 4) * 0.9;
      const double total = body + 0.5 + t * 0.3;
      feed->onNewCandle(minuteCandle(minute, 100 - body / 2, 100 + total / 2, 100 - total / 2, 100 + body / 2),
                        Resolution::MINUTE);
      // Comparing after each tick catches a map or a record left over from the tick before.
      ASSERT_EQ(queriesAt(*k, 0), mapAt(*k, 0)) << "bar " << bar << ", tick " << t;
    }
  }
  check(*k, "after the live candles");
  const std::unique_ptr<Indicator> clone = k->deepClone();
  check(static_cast<const SpreadAtrIndicator&>(*clone), "a deep clone");
  // The indicator already holds plots and live state here, and this pass must replace them with
  // those of the feed as it now stands.
  k->initCurvesData(*feed);
  check(*k, "after a second pass");
}

// The calculator alone through the rolling harness: its ATR, both spreads and both classes.
class SpreadAtrSubject final : public RollingSubject {
 public:
  // The calculator is taken by value, so its state belongs to this subject. It reads candles from
  // a feed, which is why the subject brings one along.
  explicit SpreadAtrSubject(RollingSpreadAtr calc) : feed_(std::make_unique<CandlesFeed>(64)), calc_(calc) {}
  // The feed takes the candle first because the calculator reads it back at index 0. The feed goes
  // by the candle's time to append or replace, the calculator by the flag, so the two must agree.
  void add(const Candle& candle, bool isNewCandle) override {
    feed_->onNewCandle(candle, Resolution::MINUTE);
    calc_.add(FeedIndexInput{*feed_, 0, isNewCandle});
  }
  Values values() const override {
    const SpreadAtrReading r = calc_.currentValue();
    // Classes become numbers so that the harness can compare them like the other values; an empty
    // class stays empty and is not turned into class 0.
    auto cls = [](const auto& c) { return c ? std::optional<double>(static_cast<double>(*c)) : std::nullopt; };
    return {r.atr, r.spreadBody, r.spreadTotal, cls(r.spreadBodyType), cls(r.spreadTotalType)};
  }
  // Both parts are emptied, since a cleared calculator over a feed with old candles would not
  // start like a fresh subject.
  void clear() override {
    calc_.clear();
    feed_->clear();
  }
  // Copies the calculator with its state and gives the copy a feed of its own holding the same
  // candles. With a shared feed, a tick sent to one subject would show up in the other.
  std::unique_ptr<RollingSubject> clone() const override {
    auto copy = std::make_unique<SpreadAtrSubject>(calc_);
    const auto candles = feed_->candles();
    copy->feed_->addAll(candles);
    return copy;
  }

 private:
  std::unique_ptr<CandlesFeed> feed_;
  RollingSpreadAtr calc_;
};

TEST(RollingSpreadAtr, HoldsTheRollingPropertiesWithLiveTicks) {
  HarnessOptions options;
  // Lets the harness mix in ticks that are not finite numbers, on top of the ordinary live ticks.
  options.ticks.nonFiniteTicks = true;
  const HarnessReport report = checkRollingProperties(
      [] { return std::make_unique<SpreadAtrSubject>(RollingSpreadAtr(SpreadAtrIndicator::kDefaults)); },
      dailyComposite(), options);
  EXPECT_TRUE(report.ok()) << report.describe();
}

}  // namespace
}  // namespace zedevid::testing
