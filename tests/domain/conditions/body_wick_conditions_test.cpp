// Body and wick shares at their bounds, pips, older-candle comparisons and last-X windows, on small
// hand-made candles.

#include "domain/conditions/body_wick_conditions.h"

#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

struct Case {
  const char* label;
  const char* name;
  ConditionParams params;
  std::vector<Ohlc> bars;  // oldest first; the newest is index 0
  std::int64_t index;
  bool met;
};

TEST(BodyWickConditions, TableOfHandMadeCandles) {
  const ConditionParams gt03{{"operator", "greaterThan"}, {"value", "0.3"}};
  const ConditionParams ge03{{"operator", "greaterThanOrEqual"}, {"value", "0.3"}};
  const Ohlc up{10, 14, 9, 12};       // upper wick 2, lower 1, body 2, range 5
  const Ohlc flat{10, 10, 10, 10};    // no range
  const Ohlc down{12, 13, 8, 10};     // bearish: upper 1, lower 2
  const Ohlc noWicks{10, 12, 10, 12}; // marubozu
  const Case cases[] = {
      {"upper range share 2/5 > 0.3", "CandleUpperWickRatioCompare", gt03, {up}, 0, true},
      {"upper range share, operator >= never compares", "CandleUpperWickRatioCompare", ge03, {up}, 0, false},
      {"upper range share < 0.4 exactly at the bound", "CandleUpperWickRatioCompare",
       {{"operator", "lessThan"}, {"value", "0.4"}}, {up}, 0, false},
      {"lower range share 1/5 > 0.3", "CandleLowerWickRatioCompare", gt03, {up}, 0, false},
      {"lower range share 1/5 < 0.3", "CandleLowerWickRatioCompare", {{"operator", "lessThan"}, {"value", "0.3"}},
       {up}, 0, true},
      {"no range: upper share compares false", "CandleUpperWickRatioCompare",
       {{"operator", "lessThan"}, {"value", "1"}}, {flat}, 0, false},
      {"no range: body ratio compares false", "CandleBodySizeRatioCompare",
       {{"operator", "lessThan"}, {"value", "1"}}, {flat}, 0, false},
      {"body ratio 2/5 > 0.3", "CandleBodyRatioCompare", gt03, {up}, 0, true},
      {"body ratio 2/5 > 0.4 at the bound", "CandleBodySizeRatioCompare",
       {{"operator", "greaterThan"}, {"value", "0.4"}}, {up}, 0, false},
      {"no operator", "CandleBodyRatioCompare", {{"value", "0.1"}}, {up}, 0, false},
      {"upper wick share of the wicks 2/3 > 0.6", "UpperWickSizeRatioIsGreaterThanX", {{"value", "0.6"}}, {up}, 0, true},
      {"upper wick share of the wicks 2/3 > 0.7", "UpperWickSizeRatioIsGreaterThanX", {{"value", "0.7"}}, {up}, 0,
       false},
      {"lower wick share 1/3 < 0.34", "LowerWickSizeRatioIsLessThanX", {{"value", "0.34"}}, {up}, 0, true},
      {"no wicks: no share", "UpperWickSizeRatioIsLessThanX", {{"value", "1"}}, {noWicks}, 0, false},
      {"upper wick in pips of a bearish candle: H - O = 1 = 10000 pips", "UpperWickInPipsCompare",
       {{"operator", "greaterThan"}, {"value", "9999"}}, {down}, 0, true},
      {"lower wick in pips of a bearish candle: C - L = 2", "LowerWickInPipsCompare",
       {{"operator", "lessThan"}, {"value", "20000"}}, {down}, 0, false},
      {"body 2 against body 2 two candles back", "CandleBodySizeGreaterThanPrevX", {{"value", "2"}},
       {up, down, up}, 0, false},
      {"body 2 against flat two candles back", "CandleBodySizeGreaterThanPrevX", {{"value", "2"}},
       {flat, down, up}, 0, true},
      {"index + X is the oldest candle", "CandleBodySizeGreaterThanPrevX", {{"value", "2"}}, {flat, down, up, up}, 1,
       true},
      {"index + X past the oldest candle", "CandleBodySizeGreaterThanPrevX", {{"value", "2"}}, {flat, down, up, up}, 2,
       false},
      {"X 0 compares the candle with itself", "CandleBodySizeLessThanPrevX", {{"value", "0"}}, {up}, 0, false},
      {"a negative X would read a newer candle", "CandleBodySizeLessThanPrevX", {{"value", "-1"}}, {flat, up}, 1,
       false},
      {"any of 3: only the oldest qualifies", "AnyOfTheLastXCandlesHaveLowerWickRatioGreaterThanY",
       {{"value", "3"}, {"value2", "0.3"}}, {down, up, up}, 0, true},
      {"any of 3 reaching past the oldest", "AnyOfTheLastXCandlesHaveLowerWickRatioGreaterThanY",
       {{"value", "3"}, {"value2", "0.3"}}, {down, up, up}, 1, false},
      {"upper twin reads candles and ratio", "AnyOfTheLastXCandlesHaveUpperWickRatioGreaterThanY",
       {{"candles", "2"}, {"ratio", "0.3"}}, {up, down}, 0, true},
      {"upper twin with value and value2 is false", "AnyOfTheLastXCandlesHaveUpperWickRatioGreaterThanY",
       {{"value", "2"}, {"value2", "0.3"}}, {up, down}, 0, false},
      {"consecutive with the defaults (X 0)", "ConsecutiveXLowerWickRatioGreaterThanY",
       {{"value", "0"}, {"value2", "0"}}, {up}, 0, false},
      {"consecutive: both candles over 0.15", "ConsecutiveXUpperWickRatioGreaterThanY",
       {{"value", "2"}, {"value2", "0.15"}}, {up, down}, 0, true},
      {"consecutive: one candle misses", "ConsecutiveXUpperWickRatioGreaterThanY",
       {{"value", "2"}, {"value2", "0.3"}}, {up, down}, 0, false},
      {"wick direction: longer upper wick is bearish", "CandleWickIsIndicateBearish", {}, {up}, 0, true},
      {"wick direction: longer lower wick is bullish", "CandleWickIsIndicateBullish", {}, {down}, 0, true},
      {"wick direction: equal wicks are neutral", "CandleWickIsIndicateNeutral", {}, {noWicks}, 0, true},
  };
  for (const Case& c : cases) {
    FakeConditionEngine engine(hourlyCandles(c.bars));
    std::vector<ConditionLoadWarning> warnings;
    const auto condition = AtomicConditionFactory::getAtomicCondition(atomicRow(c.name, c.params), engine, &warnings);
    EXPECT_TRUE(warnings.empty()) << c.label;
    EXPECT_EQ(condition->checkAt(c.index), c.met) << c.label;
  }
}

}  // namespace
}  // namespace zedevid::testing

namespace zedevid::testing {
namespace {

// The pin-bar family reads the type the indicator recorded at the candle.
TEST(PinBarConditions, ReadTheRecordedTypeOfTheirIndicator) {
  // Rise, bearish pin, fall, bullish pin, flat.
  FakeConditionEngine engine(hourlyCandles({{10, 16, 9, 15}, {10, 14, 9.5, 11}, {15, 16, 9, 10}, {11, 11.5, 7, 10},
                                            {10, 10, 10, 10}}));
  engine.setIndicators({IndicatorSettings::createDefault(8, IndicatorName::pinBarIndicator, {})});
  struct Case {
    const char* name;
    std::int64_t index;
    bool met;
  } cases[] = {
      {"PinBarIsBearish", 3, true},   {"PinBarIsBullish", 3, false}, {"PinBarIsBullish", 1, true},
      {"PinBarIsInverseBullish", 1, false}, {"PinBarIsBearish", 4, false}, {"PinBarIsInverseBearish", 0, false},
  };
  for (const auto& c : cases) {
    const auto cond = AtomicConditionFactory::getAtomicCondition(atomicRow(c.name, {{"indicatorId", "8"}}), engine);
    EXPECT_EQ(cond->checkAt(c.index), c.met) << c.name << " at " << c.index;
    EXPECT_EQ(cond->relatedIndicators(), std::vector<IndicatorName>{IndicatorName::pinBarIndicator});
  }
  const auto wrongKind = AtomicConditionFactory::getAtomicCondition(atomicRow("PinBarIsBullish", {{"indicatorId", "1"}}), engine);
  EXPECT_FALSE(wrongKind->checkAt(1));
}

}  // namespace
}  // namespace zedevid::testing
