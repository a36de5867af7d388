// The candle-time condition against the moment of the decision.

#include "domain/conditions/time_conditions.h"

#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition_factory.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// Three hourly candles from 2024-01-01 00:00 UTC: index 0 runs 02:00 to 03:00, index 1 01:00 to 02:00.
TEST(CandleXTimePassed, MetOnceTheFractionOfTheCandleHasPassedAtTheDecision) {
  struct Case {
    const char* label;
    ConditionParams params;
    std::int64_t index;
    DateTime decision;
    bool expected;
  };
  const auto at = [](int hour, int minute, int second = 0, int ms = 0) {
    return DateTime::utc(2024, 1, 1, hour, minute, second).add(milliseconds(ms));
  };
  const Case cases[] = {
      {"full candle, a millisecond before the close", {{"value", "1"}}, 0, at(2, 59, 59, 999), false},
      {"full candle, at the close", {{"value", "1"}}, 0, at(3, 0), true},
      {"full candle, long after", {{"value", "1"}}, 0, at(9, 0), true},
      {"nothing, at the open", {{"value", "0"}}, 0, at(2, 0), true},
      {"nothing, before the open", {{"value", "0"}}, 0, at(1, 59, 59, 999), false},
      {"half, just before", {{"value", "0.5"}}, 0, at(2, 29, 59, 999), false},
      {"half, at the middle", {{"value", "0.5"}}, 0, at(2, 30), true},
      {"a quarter of an older candle", {{"value", "0.25"}}, 1, at(1, 15), true},
      {"a quarter of an older candle, just before", {{"value", "0.25"}}, 1, at(1, 14, 59, 999), false},
      {"no value", {}, 0, at(9, 0), false},
      {"a value that is no number", {{"value", "soon"}}, 0, at(9, 0), false},
      {"outside the feed", {{"value", "0"}}, 3, at(9, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeConditionEngine engine(hourlyCandles({{1, 2, 0.5, 1.5}, {1.5, 2, 1, 1.8}, {1.8, 2.2, 1.6, 2}}));
    engine.decisionClock = c.decision;
    std::vector<ConditionLoadWarning> warnings;
    const auto condition = AtomicConditionFactory::getAtomicCondition(atomicRow("CandleXTimePassed", c.params),
                                                                      engine, &warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(condition->checkAt(c.index), c.expected);
  }
}

TEST(CandleXTimePassed, ListsItsFractionForTheEditor) {
  FakeConditionEngine engine;
  const CandleXTimePassed condition(engine, {});
  const auto inputs = condition.createDefaultInputs();
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].title, "value");
  EXPECT_EQ(inputs[0].type, InputType::double_);
  EXPECT_EQ(std::get<double>(inputs[0].value), 1.0);
  EXPECT_EQ(inputs[0].minValue, 0.0);
  EXPECT_EQ(inputs[0].maxValue, 1.0);
}

}  // namespace
}  // namespace zedevid::testing
