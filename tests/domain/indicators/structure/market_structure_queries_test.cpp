#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/models/indicators/defaults/default_inputs.h"
#include "support/candle_fixtures.h"
#include "support/indicator_harness.h"

namespace zedevid {
namespace {

using Query = std::function<bool(const PivotPointHighLowIndicator&, const CandlesFeed&, std::int64_t)>;

// Every query as (indicator, feed, index) -> bool; the price and candle queries take the close and
// the candle at the index, as their conditions pass them.
const std::map<std::string, Query>& queries() {
  // clang-format off
#define ZQ(name) {#name, [](const PivotPointHighLowIndicator& p, const CandlesFeed& f, std::int64_t i) { return p.name(f, i); }}
#define ZQI(name) {#name, [](const PivotPointHighLowIndicator& p, const CandlesFeed&, std::int64_t i) { return p.name(i); }}
#define ZQC(name) {#name, [](const PivotPointHighLowIndicator& p, const CandlesFeed& f, std::int64_t i) { return p.name(f[i], i); }}
#define ZQP(name) {#name, [](const PivotPointHighLowIndicator& p, const CandlesFeed& f, std::int64_t i) { return p.name(i, f[i].close()); }}
  static const std::map<std::string, Query> all{
      ZQ(breakOfStructureBullish), ZQ(breakOfStructureBearish), ZQ(closeIsAboveLastHighAndPrevNo),
      ZQ(closeIsBelowLastLowAndPrevNo), ZQ(closeIsAboveLastLowerHighAndPrevNo), ZQ(closeIsAboveLastLowerHigh),
      ZQ(closeIsBelowLastLowerHigh), ZQ(closeIsAboveLastHigherHighAndPrevNo), ZQ(closeIsAboveLastHigherHigh),
      ZQ(closeIsBelowLastLowerLowAndPrevNo), ZQ(closeIsBelowLastLowerLow), ZQ(closeIsBelowLastHigherLowAndPrevNo),
      ZQ(closeIsBelowLastHigherLow), ZQ(closeIsAboveLastHigherLow), ZQ(changeOfCharacterBullish),
      ZQ(changeOfCharacterBearish),
      ZQP(lastPivotLowIsGreaterThanPrice), ZQP(lastPivotLowIsLessThanPrice), ZQP(lastPivotHighIsLessThanPrice),
      ZQP(lastPivotHighIsGreaterThanPrice),
      ZQC(lastPivotLowContainsPartiallyCandle), ZQC(lastPivotHighContainsPartiallyCandle),
      ZQC(lastPivotHighBelowPriceContainsPartiallyCandle), ZQC(lastPivotLowAbovePriceContainsPartiallyCandle),
      ZQI(lastPivotHighIsHigherHigh), ZQI(lastPivotHighIsLowerHigh), ZQI(lastPivotHighIsNewHigh),
      ZQI(lastPivotLowIsHigherLow), ZQI(lastPivotLowIsLowerLow), ZQI(lastPivotLowIsNewLow),
      ZQI(lastPivotPointIsHigh), ZQI(lastPivotPointIsLow),
      ZQ(priceIsAboveTrendLineFromHighToHigh), ZQ(priceIsBelowTrendLineFromHighToHigh),
      ZQ(priceIsAboveTrendLineFromLowToLow), ZQ(priceIsBelowTrendLineFromLowToLow),
      ZQI(lastTrendLineFromHighToHighIsPositive), ZQI(lastTrendLineFromHighToHighIsNegative),
      ZQI(lastTrendLineFromLowToLowIsPositive), ZQI(lastTrendLineFromLowToLowIsNegative),
      {"lastTrendLineFromHighToHighCreatedLessThan1MinutesAgo",
       [](const PivotPointHighLowIndicator& p, const CandlesFeed& f, std::int64_t i) {
         return p.lastTrendLineFromHighToHighCreatedLessThanXMinutesAgo(f, i, 1);
       }},
      {"lastTrendLineFromHighToHighCreatedLessThan0MinutesAgo",
       [](const PivotPointHighLowIndicator& p, const CandlesFeed& f, std::int64_t i) {
         return p.lastTrendLineFromHighToHighCreatedLessThanXMinutesAgo(f, i, 0);
       }},
      {"lastTrendLineFromLowToLowCreatedLessThan1MinutesAgo",
       [](const PivotPointHighLowIndicator& p, const CandlesFeed& f, std::int64_t i) {
         return p.lastTrendLineFromLowToLowCreatedLessThanXMinutesAgo(f, i, 1);
       }},
      ZQ(priceIsAboveEqualHighsTheHighestPrice), ZQ(priceIsBelowEqualHighsTheLowestPrice),
      ZQ(priceIsAboveEqualLowsTheHighestPrice), ZQ(priceIsBelowEqualLowsTheLowestPrice),
      ZQ(priceReboundUpOnAPreviousHighNotRespected), ZQ(priceReboundDownOnAPreviousLowNotRespected),
      ZQ(priceReboundUpOnAPreviousLow), ZQ(priceReboundDownOnAPreviousHigh), ZQ(priceReboundDownOnAPreviousLow),
      ZQ(priceReboundUpOnAPreviousHigh),
      ZQ(lastEqualHighPriceReboundUp), ZQ(lastEqualHighPriceReboundDown), ZQ(lastEqualLowPriceReboundUp),
      ZQ(lastEqualLowPriceReboundDown), ZQ(lastEqualHighContainCandleClose), ZQ(lastEqualLowContainCandleClose),
      ZQ(lastEqualHighContainsCandleUpperWick), ZQ(lastEqualHighContainsCandleLowerWick),
      ZQ(lastEqualLowContainsCandleLowerWick), ZQ(lastEqualLowContainsCandleUpperWick),
      ZQ(lastEqualHighCandleCloseIsBelow), ZQ(lastEqualHighCandleCloseIsAbove), ZQ(lastEqualLowCandleCloseIsAbove),
      ZQ(lastEqualLowCandleCloseIsBelow),
      {"priceReachedLastPivotLowAdxIsAbove0",
       [](const PivotPointHighLowIndicator& p, const CandlesFeed& f, std::int64_t i) {
         return p.priceReachedLastPivotLowAdxIsAboveX(f, i, 0);
       }},
      {"priceReachedLastPivotHighAdxIsAbove0",
       [](const PivotPointHighLowIndicator& p, const CandlesFeed& f, std::int64_t i) {
         return p.priceReachedLastPivotHighAdxIsAboveX(f, i, 0);
       }},
  };
#undef ZQ
#undef ZQI
#undef ZQC
#undef ZQP
  // clang-format on
  return all;
}

struct Ohlc {
  double high;
  double low;
  double close;
};

// A pivot indicator with one older and one newer bar on both sides, computed over minute candles.
class Structure {
 public:
  explicit Structure(const std::vector<Ohlc>& bars) {
    std::vector<Candle> candles;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const DateTime open = DateTime::utc(2024, 6, 3).add(minutes(static_cast<std::int64_t>(i)));
      candles.emplace_back(open, open.add(minutes(1)), bars[i].close, bars[i].high, bars[i].low, bars[i].close, 1);
    }
    feed_ = testing::makeFeed(candles);
    std::vector<InputIndicator> inputs = defaultInputsFor(IndicatorName::pivotPointHighLow);
    for (InputIndicator& in : inputs) {
      if (in.type() == InputType::integer) in.updateValue(std::int64_t{1});
    }
    indicator_ = PivotPointHighLowIndicator::make(1, inputs);
    indicator_->initCurvesData(*feed_);
  }
  const PivotPointHighLowIndicator& indicator() const { return *indicator_; }
  const CandlesFeed& feed() const { return *feed_; }
  std::int64_t at(std::int64_t position) const { return static_cast<std::int64_t>(feed_->length()) - 1 - position; }
  bool ask(const std::string& query, std::int64_t position) const {
    return queries().at(query)(*indicator_, *feed_, at(position));
  }

 private:
  std::unique_ptr<CandlesFeed> feed_;
  std::unique_ptr<PivotPointHighLowIndicator> indicator_;
};

struct Row {
  int candle;  // oldest first
  const char* query;
  bool expected;
};

void expectRows(const Structure& s, std::initializer_list<Row> rows) {
  for (const Row& r : rows) EXPECT_EQ(s.ask(r.query, r.candle), r.expected) << r.query << " at candle " << r.candle;
}

// Highs NH 12 (1), HH 14 (3), LH 13 (6), HH 15 (8); lows NL 7 (2), HL 8.5 (5). Each is known one
// candle after its own.
const std::vector<Ohlc> kSwings{{10, 8, 9},      {12, 9, 11},   {11, 7, 8},    {14, 9, 13},
                                {13, 10, 11},    {12, 8.5, 9},  {13, 9, 12.5}, {12.8, 10, 12},
                                {15, 11, 14.5},  {14, 10.5, 13.5}, {11.5, 7.5, 8}};

TEST(MarketStructure, BreaksOfStructureAndChangesOfCharacter) {
  const Structure s(kSwings);
  expectRows(s, {
                    // Candle 1 is the first pivot, not yet known there.
                    {1, "breakOfStructureBullish", false},
                    {1, "lastPivotHighIsNewHigh", false},
                    {2, "lastPivotHighIsNewHigh", true},
                    // Candle 8 closes above the lower high of candle 6 (13) and the higher high of 3.
                    {8, "breakOfStructureBullish", true},
                    {8, "changeOfCharacterBullish", true},
                    {8, "closeIsAboveLastHighAndPrevNo", true},
                    {8, "closeIsAboveLastLowerHighAndPrevNo", true},
                    {8, "closeIsAboveLastLowerHigh", true},
                    {8, "closeIsBelowLastLowerHigh", false},
                    {8, "closeIsAboveLastHigherHigh", true},
                    {8, "closeIsAboveLastHigherHighAndPrevNo", true},
                    {8, "breakOfStructureBearish", false},
                    {8, "closeIsAboveLastHigherLow", true},
                    {8, "closeIsBelowLastLowerLow", false},
                    {8, "lastPivotHighIsLowerHigh", true},
                    {8, "lastPivotHighIsHigherHigh", false},
                    {8, "lastPivotLowIsHigherLow", true},
                    {8, "lastPivotLowIsNewLow", false},
                    {8, "lastPivotPointIsHigh", true},
                    {8, "lastPivotPointIsLow", false},
                    // Candle 9: the last high is now the higher high of 8, so no change of
                    // character, while the older lower high still counts for its own query.
                    {9, "changeOfCharacterBullish", false},
                    {9, "closeIsAboveLastLowerHigh", true},
                    {9, "closeIsAboveLastLowerHighAndPrevNo", false},
                    {9, "lastPivotHighIsHigherHigh", true},
                    {9, "breakOfStructureBullish", false},
                    // Candle 10 closes below the higher low of candle 5 (8.5).
                    {10, "breakOfStructureBearish", true},
                    {10, "changeOfCharacterBearish", true},
                    {10, "closeIsBelowLastLowAndPrevNo", true},
                    {10, "closeIsBelowLastHigherLow", true},
                    {10, "closeIsBelowLastHigherLowAndPrevNo", true},
                    {10, "closeIsAboveLastHigherLow", false},
                    {10, "closeIsBelowLastLowerHigh", true},
                    {10, "closeIsBelowLastLowerLowAndPrevNo", false},
                });
  const auto& p = s.indicator();
  EXPECT_TRUE(p.lastPivotLowIsGreaterThanPrice(s.at(8), 8.0));
  EXPECT_FALSE(p.lastPivotLowIsLessThanPrice(s.at(8), 8.5));
  EXPECT_TRUE(p.lastPivotHighIsLessThanPrice(s.at(8), 13.5));
  EXPECT_FALSE(p.lastPivotHighIsGreaterThanPrice(s.at(8), 13.0));
}

TEST(MarketStructure, CrossesNeedTheCloseBeyondAndThePreviousCloseShort) {
  struct Case {
    double prevClose;
    double close;
    bool crossed;
    bool broken;
  };
  // A pivot high of 20 at candle 1, known from candle 2; candles 2 and 3 close as given.
  const Case cases[] = {{19, 21, true, true}, {20, 21, false, true}, {19, 20, false, false}, {21, 22, false, true}};
  for (const Case& c : cases) {
    const Structure s({{10, 8, 9}, {20, 9, 15}, {20, 9, c.prevClose}, {25, 9, c.close}});
    EXPECT_EQ(s.ask("closeIsAboveLastHighAndPrevNo", 3), c.crossed) << c.prevClose << " " << c.close;
    EXPECT_EQ(s.ask("breakOfStructureBullish", 3), c.broken) << c.prevClose << " " << c.close;
  }
}

// Highs NH 12 (1), HH 16 (4), HH 19 (7), LH 18.8 (10); lows NL 10 (2), HL 13 (5), HL 16 (8),
// LL 15 (11), LL 14 (13). Lines join 1-4, 4-7, 2-5 and 5-8 (the later pairs overlap); the equal
// high is 10, the equal lows 11 and 13.
const std::vector<Ohlc> kTrend{{10, 9, 9.5},      {12, 11, 11.5},   {11.8, 10, 10.5}, {14, 12.5, 13.5},
                               {16, 15, 15.5},    {15.5, 13, 13.2}, {17, 14, 16.5},   {19, 17.5, 18.5},
                               {18, 16, 16.5},    {18.5, 17, 18},   {18.8, 17.2, 17.5}, {18.7, 15, 15.2},
                               {17, 16, 16.2},    {16.5, 14, 14.5}, {16, 14.2, 15.5}, {19, 15, 18.5},
                               {19.5, 18, 19.2}};

TEST(MarketStructure, TrendLinesAndEqualHighsAndLows) {
  const Structure s(kTrend);
  const TrendLineList& lines = *s.indicator().trendLinesAt(s.at(12));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_DOUBLE_EQ(lines.last(TrendLineType::fromHighToHigh)->slope, 3.0 / 180'000.0);
  EXPECT_EQ(s.indicator().equalHighsLowsAt(s.at(12))->size(), 2u);
  EXPECT_EQ(s.indicator().equalHighsLowsAt(s.at(14))->size(), 3u);
  expectRows(s, {
                    // At candle 12 both last lines rise to 24 and 20 there, above the close.
                    {12, "priceIsBelowTrendLineFromHighToHigh", true},
                    {12, "priceIsAboveTrendLineFromHighToHigh", false},
                    {12, "priceIsBelowTrendLineFromLowToLow", true},
                    {12, "priceIsAboveTrendLineFromLowToLow", false},
                    {12, "lastTrendLineFromHighToHighIsPositive", true},
                    {12, "lastTrendLineFromHighToHighIsNegative", false},
                    {12, "lastTrendLineFromLowToLowIsPositive", true},
                    {12, "lastTrendLineFromLowToLowIsNegative", false},
                    {12, "lastTrendLineFromHighToHighCreatedLessThan1MinutesAgo", true},
                    {12, "lastTrendLineFromHighToHighCreatedLessThan0MinutesAgo", false},
                    {12, "lastTrendLineFromLowToLowCreatedLessThan1MinutesAgo", true},
                    {4, "lastTrendLineFromHighToHighCreatedLessThan1MinutesAgo", false},
                    {12, "lastPivotHighIsLowerHigh", true},
                    {12, "lastPivotLowIsLowerLow", true},
                    {12, "lastPivotPointIsLow", true},
                    // Equal high 18.8, equal low 15 at candle 12 (close 16.2).
                    {12, "priceIsAboveEqualHighsTheHighestPrice", false},
                    {12, "priceIsBelowEqualHighsTheLowestPrice", true},
                    {12, "priceIsAboveEqualLowsTheHighestPrice", true},
                    {12, "priceIsBelowEqualLowsTheLowestPrice", false},
                    {12, "lastEqualHighCandleCloseIsBelow", true},
                    {12, "lastEqualHighCandleCloseIsAbove", false},
                    {12, "lastEqualHighContainCandleClose", false},
                    {12, "lastEqualHighContainsCandleUpperWick", false},
                    {12, "lastEqualLowCandleCloseIsAbove", true},
                    {12, "lastEqualLowContainCandleClose", true},
                    {12, "lastEqualLowContainsCandleLowerWick", true},
                    {12, "lastEqualLowContainsCandleUpperWick", true},
                    // Candle 13 crosses down through the equal low of 15.
                    {13, "priceReboundDownOnAPreviousLow", true},
                    {13, "priceReboundDownOnAPreviousLowNotRespected", true},
                    {13, "lastEqualLowPriceReboundDown", true},
                    {13, "priceReboundUpOnAPreviousLow", false},
                    {13, "lastEqualLowCandleCloseIsBelow", true},
                    {13, "lastEqualLowContainsCandleLowerWick", false},
                    {13, "lastEqualLowContainsCandleUpperWick", true},
                    {13, "priceReboundDownOnAPreviousHigh", false},
                    {13, "breakOfStructureBearish", true},
                    {13, "changeOfCharacterBearish", false},
                    {13, "closeIsBelowLastLowerLow", true},
                    {13, "closeIsBelowLastLowerLowAndPrevNo", true},
                    // Candle 14 crosses back up through 15; the last equal low is now 14.
                    {14, "priceReboundUpOnAPreviousLow", true},
                    {14, "lastEqualLowPriceReboundUp", false},
                    {14, "priceIsAboveEqualLowsTheHighestPrice", true},
                    {14, "priceIsBelowEqualLowsTheLowestPrice", false},
                    // Candle 16 crosses up through the equal high of 18.8.
                    {16, "priceReboundUpOnAPreviousHighNotRespected", true},
                    {16, "priceReboundUpOnAPreviousHigh", true},
                    {16, "priceReboundDownOnAPreviousHigh", false},
                    {16, "lastEqualHighPriceReboundUp", true},
                    {16, "lastEqualHighPriceReboundDown", false},
                    {16, "priceIsAboveEqualHighsTheHighestPrice", true},
                    {16, "lastEqualHighContainsCandleLowerWick", true},
                    {16, "lastEqualHighCandleCloseIsAbove", true},
                    {16, "breakOfStructureBullish", true},
                    {16, "changeOfCharacterBullish", true},
                    {16, "closeIsAboveLastHighAndPrevNo", true},
                    {16, "lastPivotHighBelowPriceContainsPartiallyCandle", true},
                    {16, "lastPivotHighContainsPartiallyCandle", true},
                    {16, "lastPivotLowContainsPartiallyCandle", false},
                    {16, "lastPivotLowAbovePriceContainsPartiallyCandle", false},
                    {16, "priceReachedLastPivotLowAdxIsAbove0", false},
                    {16, "priceReachedLastPivotHighAdxIsAbove0", false},
                });

  const auto& p = s.indicator();
  const std::int64_t t4 = openTimeKey(s.feed()[s.at(4)]);
  EXPECT_EQ(p.getOpenTimeOfPivotHighs(s.at(12)).size(), 4u);
  EXPECT_TRUE(p.getOpenTimeOfPivotHighs(s.at(12)).contains(t4));
  EXPECT_FALSE(p.getOpenTimeOfPivotLows(s.at(12)).contains(t4));
  EXPECT_EQ(p.getPivotPointAtOpenTime(s.at(12), t4)->subType, PivotPointSubType::higherHigh);
  EXPECT_FALSE(p.getPivotPointAtOpenTime(s.at(12), openTimeKey(s.feed()[s.at(3)])).has_value());
  // Pivot 10 is not known at candle 10 itself.
  EXPECT_FALSE(p.getPivotPointAtOpenTime(s.at(10), openTimeKey(s.feed()[s.at(10)])).has_value());
  EXPECT_TRUE(p.getPivotPointAtOpenTime(s.at(11), openTimeKey(s.feed()[s.at(10)])).has_value());
  EXPECT_TRUE(p.getPivotPointAtOpenTime(s.at(12), t4)->reachedMiddleOfCandle(s.feed()[s.at(4)]));
}

TEST(MarketStructure, FallingLinesInTheMirroredSeries) {
  std::vector<Ohlc> mirrored;
  for (const Ohlc& b : kTrend) mirrored.push_back({40 - b.low, 40 - b.high, 40 - b.close});
  const Structure s(mirrored);
  expectRows(s, {
                    {12, "lastTrendLineFromHighToHighIsNegative", true},
                    {12, "lastTrendLineFromHighToHighIsPositive", false},
                    {12, "lastTrendLineFromLowToLowIsNegative", true},
                    {12, "priceIsAboveTrendLineFromLowToLow", true},
                    {12, "priceIsAboveTrendLineFromHighToHigh", true},
                    {12, "lastPivotLowIsHigherLow", true},
                    {12, "lastPivotPointIsHigh", true},
                });
}

TEST(MarketStructure, MissingStructureAnswersFalseOrNothing) {
  // Two candles: no pivot can be known.
  const Structure s({{10, 8, 9}, {11, 9, 10}});
  for (const auto& [name, query] : queries()) EXPECT_FALSE(query(s.indicator(), s.feed(), 0)) << name;
  EXPECT_TRUE(s.indicator().getOpenTimeOfPivotHighs(0).empty());
  EXPECT_FALSE(s.indicator().getPivotPointAtOpenTime(0, 0).has_value());
  // Outside the history the history's read fails.
  EXPECT_THROW(s.indicator().breakOfStructureBullish(s.feed(), 5), IndexError);
  // Without a history nothing is known.
  auto fresh = PivotPointHighLowIndicator::make(1, {});
  EXPECT_FALSE(fresh->breakOfStructureBullish(s.feed(), 0));
  EXPECT_TRUE(fresh->getOpenTimeOfPivotLows(0).empty());
}

// Every query at candle i reads only candle i and older ones: it answers as on a feed cut there.
TEST(MarketStructure, QueriesAnswerAtACandleAsOnAFeedCutThere) {
  const std::vector<Candle> candles = [] {
    const std::vector<Candle> all = testing::loadDailyComposite();
    return std::vector<Candle>(all.begin(), all.begin() + 1200);
  }();
  std::vector<InputIndicator> inputs = defaultInputsFor(IndicatorName::pivotPointHighLow);
  for (InputIndicator& in : inputs) {
    if (in.type() == InputType::integer) in.updateValue(std::int64_t{3});
  }
  auto feed = testing::makeFeed(candles);
  auto full = PivotPointHighLowIndicator::make(1, inputs);
  full->initCurvesData(*feed);
  std::map<std::string, int> trues;
  for (std::size_t cut = 30; cut < candles.size(); cut += 11) {
    auto cutFeed = testing::makeFeed(std::vector<Candle>(candles.begin(), candles.begin() + cut + 1));
    auto partial = PivotPointHighLowIndicator::make(1, inputs);
    partial->initCurvesData(*cutFeed);
    const auto index = static_cast<std::int64_t>(candles.size() - 1 - cut);
    for (const auto& [name, query] : queries()) {
      const bool expected = query(*partial, *cutFeed, 0);
      ASSERT_EQ(query(*full, *feed, index), expected) << name << " at candle " << cut;
      trues[name] += expected ? 1 : 0;
    }
  }
  // Most queries answer true somewhere in the sample, so the comparison covers both answers.
  int neverTrue = 0;
  for (const auto& [name, count] : trues) neverTrue += count == 0 ? 1 : 0;
  EXPECT_LE(neverTrue, 6);
}

}  // namespace
}  // namespace zedevid
