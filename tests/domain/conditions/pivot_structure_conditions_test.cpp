// Pivot structure, equal highs and lows and trend-line conditions through the factory, on the
// hand-made swing series of the structure queries' own tests (one bar each side of a pivot).

#include "domain/conditions/pivot_structure_conditions.h"

#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// The number under which the indicator is registered; the condition parameters carry it as text.
constexpr std::int64_t kPivotId = 3;

// One candle of a hand-made series, without an open. The order is high, low, close, so the
// literals must not be read as open, high, low.
struct Bar {
  double high, low, close;
};

// Holds an engine with one pivot indicator over the given bars and answers single conditions by
// name. The series and the indicator stay fixed, and each question builds its condition anew
// through the factory.
class PivotConditions {
 public:
  explicit PivotConditions(const std::vector<Bar>& bars) {
    std::vector<Ohlc> ohlc;
    // The close doubles as the open, so the bodies are flat and the rest of each candle is wick.
    for (const Bar& b : bars) ohlc.push_back({b.close, b.high, b.low, b.close});
    engine.setCandles(hourlyCandles(ohlc));
    std::vector<InputIndicator> inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::pivotPointHighLow);
    for (InputIndicator& in : inputs) {
      // Sets every whole-number input to 1, the left and right bar counts among them. A pivot is
      // thus confirmed by the one candle after it: the high at candle 1 is known from candle 2 on.
      if (in.type() == InputType::integer) in.updateValue(std::int64_t{1});
    }
    engine.setIndicators({IndicatorSettings::createDefault(kPivotId, IndicatorName::pivotPointHighLow, inputs)});
  }
  // `position` counts from the oldest candle, as the series is written.
  bool met(const char* name, int position, ConditionParams params = {}, bool inverted = false) {
    // Replaces any indicator id the caller passed, so a test of an absent id has to call the
    // factory directly.
    params.set("indicatorId", std::to_string(kPivotId));
    std::vector<ConditionLoadWarning> warnings;
    const auto c = AtomicConditionFactory::getAtomicCondition(atomicRow(name, params, inverted), engine, &warnings);
    // A condition that loaded with a warning might still answer false and so match a row by
    // accident.
    EXPECT_TRUE(warnings.empty()) << name;
    // Forgets earlier answers, so that this one is worked out anew and cannot come from a previous
    // row.
    engine.memo().clear();
    // The engine counts candles from the newest, which is 0. With the 11 bars of kSwings, position
    // 8 becomes 11 - 1 - 8 = 2.
    return c->checkAt(static_cast<std::int64_t>(engine.feed().length()) - 1 - position);
  }
  // Public, so that a test can build conditions of its own on the same candles and indicator.
  FakeConditionEngine engine;
};

// One expected answer; `candle` counts from the oldest, like the series, and is converted in
// `met`.
struct Row {
  int candle;
  const char* name;
  bool met;
};

// Highs NH 12 (1), HH 14 (3), LH 13 (6), HH 15 (8); lows NL 7 (2), HL 8.5 (5).
const std::vector<Bar> kSwings{{10, 8, 9},     {12, 9, 11},  {11, 7, 8},    {14, 9, 13},
                               {13, 10, 11},   {12, 8.5, 9}, {13, 9, 12.5}, {12.8, 10, 12},
                               {15, 11, 14.5}, {14, 10.5, 13.5}, {11.5, 7.5, 8}};

// Candle 8 closes at 14.5, above the last high 13 and the higher high 14, while candle 7 closed at
// 12, so the variants that need the previous candle to fail are met too. Its own high of 15 is
// known from candle 9 on, and then the last high is no longer a lower high. Candle 10 closes at 8,
// under the higher low 8.5, after a close of 13.5.
TEST(PivotStructureConditions, HigherHighsLowerLowsBreaksAndChangesOfCharacter) {
  PivotConditions s(kSwings);
  const Row rows[] = {
      {0, "LastPivotPointIsHigh", false},  // no pivot yet
      {0, "LastPivotPointIsLow", false},
      {1, "LastPivotHighIsNewHigh", false},  // its own candle does not know it yet
      {2, "LastPivotHighIsNewHigh", true},
      {2, "LastPivotPointIsHigh", true},
      {8, "CloseIsAboveLastHigh", true},
      {8, "PivotPointBreakOfStructureBullish", true},
      {8, "PivotPointChangeOfCharacterBullish", true},
      {8, "CloseIsAboveLastHighAndPrevNo", true},
      {8, "CloseIsAboveLastLowerHigh", true},
      {8, "CloseIsAboveLastLowerHighAndPrevNo", true},
      {8, "CloseIsBelowLastLowerHigh", false},
      {8, "CloseIsAboveLastHigherHigh", true},
      {8, "CloseIsAboveLastHigherHighAndPrevNo", true},
      {8, "CloseIsAboveLastHigherLow", true},
      {8, "CloseIsBelowLastLowerLow", false},
      {8, "LastPivotHighIsLowerHigh", true},
      {8, "LastPivotHighIsHigherHigh", false},
      {8, "LastPivotLowIsHigherLow", true},
      {8, "LastPivotLowIsNewLow", false},
      {8, "LastPivotLowIsLowerLow", false},
      {8, "LastPivotPointIsHigh", true},
      {8, "LastPivotPointIsLow", false},
      {8, "LastPivotHighIsLessThanPrice", true},  // 13 < 14.5
      {8, "LastPivotHighIsGreaterThanPrice", false},
      {8, "LastPivotLowIsLessThanPrice", true},
      {8, "LastPivotLowIsGreaterThanPrice", false},
      {9, "PivotPointChangeOfCharacterBullish", false},  // the last high is a higher high now
      {9, "CloseIsAboveLastLowerHigh", true},            // through the older lower high
      {9, "LastPivotHighIsHigherHigh", true},
      {10, "CloseIsBelowLastLow", true},
      {10, "PivotPointBreakOfStructureBearish", true},
      {10, "PivotPointChangeOfCharacterBearish", true},
      {10, "CloseIsBelowLastLowAndPrevNo", true},
      {10, "CloseIsBelowLastHigherLow", true},
      {10, "CloseIsBelowLastHigherLowAndPrevNo", true},
      {10, "CloseIsBelowLastLowerLowAndPrevNo", false},
  };
  // The check goes on after a mismatch, so one run lists all the rows that differ.
  for (const Row& r : rows) EXPECT_EQ(s.met(r.name, r.candle), r.met) << r.name << " at candle " << r.candle;
}

// Highs NH 12 (1), HH 16 (4), HH 19 (7), LH 18.8 (10); lows NL 10 (2), HL 13 (5), HL 16 (8),
// LL 15 (11), LL 14 (13); equal high 18.8, equal lows 15 and 14.
const std::vector<Bar> kTrend{{10, 9, 9.5},       {12, 11, 11.5},     {11.8, 10, 10.5}, {14, 12.5, 13.5},
                              {16, 15, 15.5},     {15.5, 13, 13.2},   {17, 14, 16.5},   {19, 17.5, 18.5},
                              {18, 16, 16.5},     {18.5, 17, 18},     {18.8, 17.2, 17.5}, {18.7, 15, 15.2},
                              {17, 16, 16.2},     {16.5, 14, 14.5},   {16, 14.2, 15.5}, {19, 15, 18.5},
                              {19.5, 18, 19.2}};

// At candle 12 both trend lines still count as rising, although the newest known pivots, the high
// 18.8 and the low 15, stand below the ones before them. The rows for the equal low there show
// that "close is above" and "contains the close" can hold together. Candle 13 closes at 14.5,
// through the low of 15, and candle 16 at 19.2, over the highs 18.8 and 19; the role reversals are
// asked there.
TEST(PivotStructureConditions, EqualHighsAndLowsAndTrendLineTouches) {
  PivotConditions s(kTrend);
  const Row rows[] = {
      {12, "PriceIsBelowTrendLineFromHighToHigh", true},
      {12, "PriceIsAboveTrendLineFromHighToHigh", false},
      {12, "PriceIsBelowTrendLineFromLowToLow", true},
      {12, "PriceIsAboveTrendLineFromLowToLow", false},
      {12, "LastTrendLineFromHighToHighIsPositive", true},
      {12, "LastTrendLineFromHighToHighIsNegative", false},
      {12, "LastTrendLineFromLowToLowIsPositive", true},
      {12, "LastTrendLineFromLowToLowIsNegative", false},
      {12, "PriceIsAboveEqualHighsTheHighestPrice", false},
      {12, "PriceIsBelowEqualHighsTheLowestPrice", true},
      {12, "PriceIsAboveEqualLowsTheHighestPrice", true},
      {12, "PriceIsBelowEqualLowsTheLowestPrice", false},
      {12, "LastEqualHighCandleCloseIsBelow", true},
      {12, "LastEqualHighCandleCloseIsAbove", false},
      {12, "LastEqualHighContainCandleClose", false},
      {12, "LastEqualHighContainsCandleUpperWick", false},
      {12, "LastEqualLowCandleCloseIsAbove", true},
      {12, "LastEqualLowContainCandleClose", true},
      {12, "LastEqualLowContainsCandleLowerWick", true},
      {12, "LastEqualLowContainsCandleUpperWick", true},
      {13, "PriceReboundDownOnAPreviousLow", true},
      {13, "PriceReboundDownOnAPreviousLowNotRespected", true},
      {13, "BearishRoleReversal", true},
      {13, "LastEqualLowPriceReboundDown", true},
      {13, "PriceReboundUpOnAPreviousLow", false},
      {13, "LastEqualLowCandleCloseIsBelow", true},
      {13, "PriceReboundDownOnAPreviousHigh", false},
      {14, "PriceReboundUpOnAPreviousLow", true},
      {14, "LastEqualLowPriceReboundUp", false},
      {16, "PriceReboundUpOnAPreviousHighNotRespected", true},
      {16, "PriceReboundUpOnAPreviousHigh", true},  // up, as its name says
      {16, "BullishRoleReversal", true},
      {16, "LastEqualHighPriceReboundUp", true},
      {16, "LastEqualHighPriceReboundDown", false},
      {16, "PriceIsAboveEqualHighsTheHighestPrice", true},
      {16, "LastEqualHighContainsCandleLowerWick", true},
      {16, "LastEqualHighCandleCloseIsAbove", true},
      {16, "LastPivotHighBelowPriceContainsPartiallyCandle", true},
      {16, "LastPivotHighContainsPartiallyCandle", true},
      {16, "LastPivotLowContainsPartiallyCandle", false},
      {16, "LastPivotLowAbovePriceContainsPartiallyCandle", false},
      {16, "PriceReachedLastPivotHighAdxIsAboveX", false},
  };
  for (const Row& r : rows) EXPECT_EQ(s.met(r.name, r.candle), r.met) << r.name << " at candle " << r.candle;
  // Lines are stamped at the candle they are read at: any positive age meets, zero does not.
  EXPECT_TRUE(s.met("LastTrendLineFromHighToHighCreatedLessThanXMinutesAgo", 12, {{"value", "1"}}));
  EXPECT_FALSE(s.met("LastTrendLineFromHighToHighCreatedLessThanXMinutesAgo", 12, {{"value", "0"}}));
  // Without a `value` parameter the condition is not met; a limit left out is not read as no
  // limit.
  EXPECT_FALSE(s.met("LastTrendLineFromLowToLowCreatedLessThanXMinutesAgo", 12));
}

// A condition whose indicator cannot be found must answer instead of failing, and at the oldest
// candle there is no earlier one to compare with.
TEST(PivotStructureConditions, MissingIndicatorsAndTheOldestCandle) {
  PivotConditions s(kSwings);
  FakeConditionEngine& engine = s.engine;
  const auto n = static_cast<std::int64_t>(engine.feed().length());
  // One id is a number no indicator has, the other is not a number at all; both have to behave
  // alike.
  for (const char* id : {"99", "x"}) {
    const auto missing = AtomicConditionFactory::getAtomicCondition(
        atomicRow("CloseIsAboveLastHigh", {{"indicatorId", id}}), engine);
    const auto inverted = AtomicConditionFactory::getAtomicCondition(
        atomicRow("CloseIsAboveLastHigh", {{"indicatorId", id}}, true), engine);
    // All candles are asked, those where the condition is met with the real indicator included.
    for (std::int64_t i = 0; i < n; ++i) {
      EXPECT_FALSE(missing->checkAt(i)) << id;
      EXPECT_TRUE(inverted->checkAt(i)) << id;  // inversion applies to the negative answer too
    }
  }
  const auto noId = AtomicConditionFactory::getAtomicCondition(atomicRow("CloseIsAboveLastHigh"), engine);
  // Index 2 from the newest is candle 8 of the series, where this condition is met in the first
  // test. The answer is false here because the row names no indicator.
  EXPECT_FALSE(noId->checkAt(2));
  // Candle 0 has neither a pivot behind it nor a previous candle.
  EXPECT_FALSE(s.met("CloseIsAboveLastHighAndPrevNo", 0));
}

}  // namespace
}  // namespace zedevid::testing
