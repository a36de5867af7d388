/*
 * Checks a trigger record that pairs an action type with a map from reasons to lists of composite
 * conditions. In JSON that map is a list of key and value objects, which keeps its order and lets
 * a reason be a whole object. Rows pass through fromMap, which reads the nested reasons,
 * composites and atomic children, so a wrong kind deep inside must fail the outer read. The tests
 * cover the round trip, lenient reading, repeated reasons and the replacement of the whole map in
 * a copy.
 */
#include "domain/models/conditions/trigger_function_string.h"

#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

// The spelling is mixed on purpose of the format: toMap writes strategy_reasons in snake case but
// actionType and reasonId in camel case, so making them uniform here would break the round trip.
// One reason has a composite with a child and the other an empty list, so both shapes are written
// back.
const char* const kTrigger =
    R"({"strategy_reasons":[)"
    R"({"key":{"id":"r-1","reason":"Drawdown","category":"trigger_function","is_enable":true,)"
    R"("inverted_type":"isNotInverted","deal_ticket_id":null,"close_percentage":null,)"
    R"("move_to_breakeven_on_partial_close":false},"value":[{"id":"c-1","expression_string":"0","name":"Losses",)"
    R"("y_time":null,"always_occurred_on_x_periods":false,"period":null,"is_opposite":false,"previous_index":null,)"
    R"("children":{"0":{"name":"MoreThanXConsecutiveLoss","params":{"count":"3"},"is_opposite":false,)"
    R"("previous_index":null,"y_time":null,"always_occurred_on_x_periods":null,"period":null,"custom_label":null}}}]},)"
    R"({"key":{"id":"r-2","reason":"Calm","category":"trigger_function","is_enable":false,"inverted_type":"isInverted",)"
    R"("deal_ticket_id":null,"close_percentage":null,"move_to_breakeven_on_partial_close":false},"value":[]}],)"
    R"("actionType":"partialCloseActiveTrades","reasonId":"r-1","id":"t-1","name":"Trim on losses",)"
    R"("params":{"percentage":"50","note":"half"}})";

TriggerFunctionString trigger(const Json& map) { return TriggerFunctionString::fromMap(map); }

TEST(TriggerFunctionString, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kTrigger, [](const Json& m) { return trigger(m).toMap(); });
  const auto t = trigger(decodeJson(kTrigger));
  EXPECT_EQ(t.actionType(), TriggerActionType::partialCloseActiveTrades);
  ASSERT_EQ(t.strategyReasons().size(), 2u);
  EXPECT_EQ(t.strategyReasons().entries()[0].first.reason(), "Drawdown");
  EXPECT_EQ(t.strategyReasons().entries()[1].first.reason(), "Calm");
  EXPECT_EQ(t.params(), (ConditionParams{{"percentage", "50"}, {"note", "half"}}));
}

TEST(TriggerFunctionString, DefaultsAndLenientReading) {
  // Missing params stay null here, whereas an atomic condition reads them as an empty map.
  EXPECT_EQ(encodeJson(trigger(Json::object()).toMap()),
            R"({"strategy_reasons":[],"actionType":"wakeUpAi","reasonId":null,"id":"","name":"","params":null})");

  struct Case {
    const char* text;
    TriggerActionType expected;
  };
  // Matching ignores letter case and underscores, so close_all_trades and closeAllTrades name the
  // same action. Text that matches nothing gives wakeUpAi.
  for (const Case& c : std::initializer_list<Case>{{"close_all_trades", TriggerActionType::closeAllTrades},
                                                   {"WAKE_UP_AI", TriggerActionType::wakeUpAi},
                                                   {"SetIsNotTrading", TriggerActionType::setIsNotTrading},
                                                   {"panic", TriggerActionType::wakeUpAi}}) {
    EXPECT_EQ(triggerActionTypeFromText(c.text), c.expected) << c.text;
  }

  const auto camel =
      trigger(decodeJson(R"({"action_type":"send_external_alert","reason_id":5,"id":7,"params":{"n":1,"x":null},)"
                         R"("strategyReasons":[3,{"value":[]},{"key":null},{"key":{"reason":"Solo"}},)"
                         R"({"key":{"reason":"Odd"},"value":{"not":"a list"}}]})"));
  EXPECT_EQ(camel.actionType(), TriggerActionType::sendExternalAlert);
  EXPECT_EQ(camel.reasonId(), "5");
  EXPECT_EQ(camel.id(), "7");
  // A null inside params is kept as the text "null"; the entry is not dropped.
  EXPECT_EQ(camel.params(), (ConditionParams{{"n", "1"}, {"x", "null"}}));
  // Two of the five elements survive. The number 3, the object without a key and the one with a
  // null key are skipped. Solo has no value and Odd has a map as its value, and both are kept with
  // an empty list of composites.
  ASSERT_EQ(camel.strategyReasons().size(), 2u);
  EXPECT_EQ(camel.strategyReasons().entries()[0].first.reason(), "Solo");
  EXPECT_TRUE(camel.strategyReasons().entries()[0].second.empty());
  EXPECT_TRUE(camel.strategyReasons().entries()[1].second.empty());

  // The written key wins over the other spelling; a value that is no list gives no reasons.
  const auto both = trigger(decodeJson(R"({"actionType":"setIsTrading","action_type":"setIsNotTrading",)"
                                       R"("strategy_reasons":"none","strategyReasons":[{"key":{}}]})"));
  EXPECT_EQ(both.actionType(), TriggerActionType::setIsTrading);
  // The text "none" is not null, so the search stops there and the other spelling, which does hold
  // a reason, is not consulted.
  EXPECT_TRUE(both.strategyReasons().empty());
  // Params that are a list give no value at all, not an empty map.
  EXPECT_FALSE(trigger(decodeJson(R"({"params":[1]})")).params().has_value());

  // An equal reason later in the list replaces the composites of the first, in its place.
  const auto repeated = trigger(decodeJson(R"({"strategy_reasons":[{"key":{"id":"a"},"value":[]},{"key":{"id":"b"}},)"
                                           R"({"key":{"id":"a"},"value":[{"id":"c-9"}]}]})"));
  // Three elements hold two distinct reasons, so the list of "a" goes from empty to one composite
  // while "a" stays ahead of "b".
  ASSERT_EQ(repeated.strategyReasons().size(), 2u);
  EXPECT_EQ(repeated.strategyReasons().entries()[0].first.id(), "a");
  ASSERT_EQ(repeated.strategyReasons().entries()[0].second.size(), 1u);
  EXPECT_EQ(repeated.strategyReasons().entries()[0].second[0].id(), "c-9");
}

TEST(TriggerFunctionString, WrongKindsFail) {
  // A key that is present but is text fails the read, while a missing or null key only drops its
  // element. The other paths go one level deeper each time, down to a field of an atomic child.
  testing::expectWrongKindsFail(decodeJson(kTrigger),
                                {{"/strategy_reasons/0/key", "r-1"},
                                 {"/strategy_reasons/0/key/is_enable", "yes"},
                                 {"/strategy_reasons/0/value/0/is_opposite", "false"},
                                 {"/strategy_reasons/0/value/0/children/0/period", "2"}},
                                [](const Json& m) { (void)trigger(m); });
}

TEST(TriggerFunctionString, CopyWithReplacesTheReasons) {
  const auto t = trigger(decodeJson(kTrigger));
  ReasonCompositeMap reasons;
  reasons.set(ReasonString::newOne(ReasonCategory::trigger_function, "r-9"), {});
  // The copy takes the new map as a whole and merges nothing: r-1 and r-2 are gone and only r-9 is
  // left.
  const auto u = t.copyWith(reasons);
  ASSERT_EQ(u.strategyReasons().size(), 1u);
  EXPECT_EQ(u.strategyReasons().entries()[0].first.id(), "r-9");
  EXPECT_EQ(u.id(), t.id());
  EXPECT_EQ(u.name(), t.name());
  EXPECT_EQ(u.actionType(), t.actionType());
  EXPECT_EQ(u.reasonId(), t.reasonId());
  EXPECT_EQ(u.params(), t.params());
}

}  // namespace
}  // namespace zedevid
