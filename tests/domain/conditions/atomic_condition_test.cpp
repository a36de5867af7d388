#include <gtest/gtest.h>

#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/atomic_condition_factory.h"
#include "domain/conditions/evaluating_ids.h"
#include "fake_condition_engine.h"
#include "fixed_condition.h"

namespace zedevid::testing {
namespace {

AtomicConditionSettings window(std::int64_t period, std::optional<std::int64_t> yTime, bool always,
                               bool opposite = false) {
  AtomicConditionSettings s;
  s.period = period;
  s.yTime = yTime;
  s.alwaysOccurredOnXPeriods = always;
  s.isOpposite = opposite;
  return s;
}

TEST(AtomicConditionFrame, ShiftKeepsToTheFeedAndNeverReadsNewerCandles) {
  FakeConditionEngine one(syntheticCandles(1));
  AtomicConditionSettings back;
  back.previousIndex = 1;
  EXPECT_FALSE(FixedCondition(one, true, back).checkAt(0));

  FakeConditionEngine engine(syntheticCandles(10));
  AtomicConditionSettings ahead;
  ahead.previousIndex = -1;
  ahead.isOpposite = true;
  FixedCondition newer(engine, true, ahead);
  for (std::int64_t i = 0; i < 10; ++i) EXPECT_FALSE(newer.checkAt(i)) << i;
  EXPECT_EQ(newer.evaluations, 0);

  FixedCondition shifted(engine, [](std::int64_t i) { return i == 5; }, back);
  EXPECT_TRUE(shifted.checkAt(4));
  EXPECT_EQ(shifted.askedIndexes, std::vector<std::int64_t>{5});
  EXPECT_FALSE(shifted.checkAt(9));
  EXPECT_FALSE(shifted.checkAt(-1));
}

TEST(AtomicConditionFrame, OccurrenceWindows) {
  FakeConditionEngine engine(syntheticCandles(10));
  // Met at 2, 4 and 5 only.
  auto metAt = [](std::int64_t i) { return i == 2 || i == 4 || i == 5; };
  struct Case {
    std::int64_t index, period;
    std::optional<std::int64_t> yTime;
    bool always, opposite, expected;
  } cases[] = {
      {2, 3, 1, false, false, true},    // 2 of 2..4
      {2, 3, 2, false, false, true},    // 2 and 4
      {2, 3, 3, false, false, false},
      {3, 3, std::nullopt, false, false, true},  // yTime absent counts as 1
      {3, 3, 0, false, false, true},    // 0 counts as 1
      {3, 3, -2, false, false, true},
      {6, 3, 1, false, false, false},   // 6..8 all unmet
      {2, 2, 5, false, false, false},   // more than the window can hold
      {4, 2, std::nullopt, true, false, true},   // 4 and 5
      {3, 3, std::nullopt, true, false, false},  // 3 unmet
      {3, 3, std::nullopt, true, true, true},    // the window's result is inverted as a whole
      {8, 3, 1, false, false, false},   // 8..10 needs 11 candles
      {8, 3, std::nullopt, true, false, false},
      {2, -1, 1, false, false, false},  // an empty window: the at-least form is not met
      {2, -1, std::nullopt, true, false, true},  // and the every-candle form is
  };
  for (const auto& c : cases) {
    FixedCondition condition(engine, metAt, window(c.period, c.yTime, c.always, c.opposite));
    EXPECT_EQ(condition.checkAt(c.index), c.expected)
        << "index " << c.index << " period " << c.period << " always " << c.always;
  }
  // Period 0 is no window.
  FixedCondition single(engine, metAt, window(0, 3, true));
  EXPECT_TRUE(single.checkAt(2));
  EXPECT_FALSE(single.checkAt(3));
}

TEST(AtomicConditionFrame, MemoIsPerCandleAndTradeAndOwnedByTheEvaluator) {
  FakeConditionEngine engine(syntheticCandles(10));
  FixedCondition condition(engine, true);
  const Trade a = makeTrade("a", DealDirection::BUY, 1.1);
  const Trade b = makeTrade("b", DealDirection::SELL, 1.1);
  condition.checkAt(3);
  condition.checkAt(3);
  condition.checkAt(3, nullptr, &a);
  condition.checkAt(3, nullptr, &b);
  condition.checkAt(3, nullptr, &a);
  EXPECT_EQ(condition.evaluations, 3);
  EXPECT_EQ(engine.memo().atomicEntries(), 3u);

  // Another evaluator's memo is its own: the same question there is evaluated again.
  FakeConditionEngine other(syntheticCandles(10));
  FixedCondition there(other, true);
  there.checkAt(3);
  EXPECT_EQ(there.evaluations, 1);
  EXPECT_EQ(engine.memo().atomicEntries(), 3u);

  engine.memo().clear();
  condition.checkAt(3);
  EXPECT_EQ(condition.evaluations, 4);
}

TEST(AtomicConditionFrame, IdentityNumbersAreDistinctAndStable) {
  FakeConditionEngine engine(syntheticCandles(3));
  FixedCondition a(engine, true);
  FixedCondition b(engine, false);
  EXPECT_NE(a.identity(), b.identity());
  const auto id = a.identity();
  engine.memo().clear();
  EXPECT_EQ(a.identity(), id);
  EXPECT_TRUE(a.checkAt(0));
  EXPECT_FALSE(b.checkAt(0));
}

TEST(AtomicConditionFrame, ACycleReceivesFalseOrTheMemoisedValue) {
  FakeConditionEngine engine(syntheticCandles(5));
  FixedCondition condition(engine, true);
  std::vector<bool> inner;
  condition.inner = [&](EvaluatingIds& ids, std::int64_t index, const Trade* trade) {
    inner.push_back(condition.checkAt(index, &ids, trade));
    return true;
  };
  EXPECT_TRUE(condition.checkAt(1));
  EXPECT_EQ(inner, std::vector<bool>{false});
  // With a memoised result, the inner call gets it.
  EvaluatingIds ids;
  ids.insert({EvaluationKey::Kind::atomic, 0, condition.identity()});
  EXPECT_TRUE(condition.checkAt(1, &ids));
}

// Another concrete kind with the same frame.
struct OtherKind : FixedCondition {
  using FixedCondition::FixedCondition;
};

TEST(AtomicConditionFrame, EqualityAndHashFollowTheEightFields) {
  FakeConditionEngine engine(syntheticCandles(5));
  FakeConditionEngine other(syntheticCandles(5));
  AtomicConditionSettings window;
  window.period = 3;
  FixedCondition a(engine, true, window);
  FixedCondition same(engine, false, window);  // the answer is the kind's, not a field
  EXPECT_TRUE(a == same);
  EXPECT_EQ(a.hash(), same.hash());
  EXPECT_FALSE(a == FixedCondition(engine, true)) << "window";
  EXPECT_FALSE(a == FixedCondition(other, true, window)) << "engine";
  EXPECT_FALSE(a == OtherKind(engine, true, window)) << "kind";
  FixedCondition renamed(engine, true, window);
  renamed.setName("Renamed");
  EXPECT_FALSE(a == renamed);
  AtomicConditionSettings withInputs = window;
  withInputs.inputs = std::vector<InputAtomicCondition>{{"length", InputType::integer, 14.0, std::nullopt, std::nullopt}};
  FixedCondition x(engine, true, withInputs);
  EXPECT_TRUE(x == x);
  EXPECT_FALSE(x == FixedCondition(engine, true, withInputs)) << "inputs compare by identity";
}

TEST(AtomicConditionInputs, TypedLookupConvertsAsStored) {
  FakeConditionEngine engine(syntheticCandles(2));
  AtomicConditionSettings s;
  s.inputs = AtomicConditionFactory::mapParamsToInputs(ConditionParams{{"n", "14"},
                                                                       {"flagText", "true"},
                                                                       {"flagOne", "1"},
                                                                       {"word", "hello"},
                                                                       {"cat", "ReasonCategory.sell"},
                                                                       {"catBad", "Buy"},
                                                                       {"catTf", "trigger_function"},
                                                                       {"dir", "DealDirection.SELL"},
                                                                       {"real", "2.75"},
                                                                       {"neg", "-2.75"},
                                                                       {"dup", "1"},
                                                                       {"Cap", "True"}});
  s.inputs->push_back({"dup", InputType::string, std::string("2"), {}, {}});
  FixedCondition c(engine, true, s);
  EXPECT_EQ(c.getInputValue<std::int64_t>("n"), 14);
  EXPECT_EQ(c.getInputValue<double>("n"), 14.0);
  EXPECT_EQ(c.getInputValue<std::string>("n"), "14.0");
  EXPECT_EQ(c.getInputValue<bool>("flagText"), true);
  EXPECT_EQ(c.getInputValue<bool>("flagOne"), std::nullopt);  // the factory made it a number
  EXPECT_EQ(c.getInputValue<bool>("Cap"), true);             // a text: trimmed and lower-cased
  EXPECT_EQ(c.getInputValue<std::string>("word"), "hello");
  EXPECT_EQ(c.getInputValue<double>("word"), std::nullopt);
  EXPECT_EQ(c.getInputValue<ReasonCategory>("cat"), ReasonCategory::sell);
  EXPECT_EQ(c.getInputValue<ReasonCategory>("catBad"), std::nullopt);
  EXPECT_EQ(c.getInputValue<ReasonCategory>("catTf"), ReasonCategory::trigger_function);
  EXPECT_EQ(c.getInputValue<DealDirection>("dir"), DealDirection::SELL);
  EXPECT_EQ(c.getInputValue<std::int64_t>("real"), 2);
  EXPECT_EQ(c.getInputValue<std::int64_t>("neg"), -2);
  EXPECT_EQ(c.getInputValue<std::int64_t>("dup"), 2);  // the later input of a title wins
  EXPECT_EQ(c.getInputValue<std::int64_t>("missing"), std::nullopt);

  const AtomicConditionsString row = c.toAtomicConditionsString();
  ASSERT_TRUE(row.params().has_value());
  EXPECT_EQ(*row.params()->find("n"), "14.0");
  EXPECT_EQ(*row.params()->find("flagText"), "true");
  EXPECT_EQ(*row.params()->find("dup"), "2");
  EXPECT_EQ(row.name(), "FixedCondition");
  EXPECT_FALSE(FixedCondition(engine, true).toAtomicConditionsString().params().has_value());
}

TEST(AtomicConditionNames, UserFriendlyNames) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"CloseConditionsOnBuyDeal", "Close Conditions On Buy Deal"},
      {"RRRGreaterThan", "RRR Greater Than"},
      {"CandleXTimePassed", "Candle X Time Passed"},
      {"CandlesIs2Bullish1Bearish", "Candles Is2 Bullish1 Bearish"},
      {"PriceReachedLastPivotHighAdxIsAboveX", "Price Reached Last Pivot High Adx Is Above X"},
      {"NeverTrue", "Never True"},
  };
  for (const auto& c : cases) EXPECT_EQ(AtomicCondition::toUserFriendlyName(c.name), c.shown) << c.name;
}

}  // namespace
}  // namespace zedevid::testing
