/*
 * Checks how an atomic condition, a composite condition and a reason are read from JSON maps and
 * written back, and how reasons work as keys of a map to lists of composites. A full example row
 * per record feeds the round trip and also serves as the base of the wrong-kind and copy tests, so
 * a change to one row reaches several tests. Small helpers decode text and hand it to fromMap; the
 * tests then compare getters, toMap, toString, equality and hash with literals. Encoded JSON is
 * compared as text, so the order of keys counts as much as the values.
 */
#include <gtest/gtest.h>

#include "../record_test_support.h"
#include "domain/core/json.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/composite_condition_string.h"
#include "domain/models/conditions/reason_composite_map.h"
#include "domain/models/conditions/reason_string.h"

namespace zedevid {
namespace {

// The keys stand in the order toMap writes them, and each optional field holds a value, so one
// lost in reading or writing would show. The threshold is the text "55.5" because params hold text
// only: a bare number would come back quoted.
const char* const kAtomic =
    R"({"name":"RsiTippingPointCompare","params":{"indicatorId":"3","operator":">","threshold":"55.5"},)"
    R"("is_opposite":true,"previous_index":1,"y_time":2,"always_occurred_on_x_periods":false,"period":5,)"
    R"("custom_label":"RSI tips up"})";

// The first piece needs the delimiter j, since the expression ends in a parenthesis followed by a
// quote, which would close a plain raw string early. The child keys 0, 1 and 2 are the operands of
// the expression. The children differ on purpose in which fields are null: is_opposite, for one,
// is false, null and true in turn.
const char* const kComposite =
    R"j({"id":"c-1","expression_string":"0 OR (1 AND 2)","name":"Momentum","y_time":1,)j"
    R"("always_occurred_on_x_periods":true,"period":4,"is_opposite":false,"previous_index":2,"children":{)"
    R"("0":{"name":"CandleIsBullish","params":{},"is_opposite":false,"previous_index":null,"y_time":null,)"
    R"("always_occurred_on_x_periods":null,"period":null,"custom_label":null},)"
    R"("1":{"name":"PinBarIsBullish","params":{"indicatorId":"7"},"is_opposite":null,"previous_index":null,)"
    R"("y_time":null,"always_occurred_on_x_periods":null,"period":null,"custom_label":null},)"
    R"("2":{"name":"NeverTrue","params":{},"is_opposite":true,"previous_index":3,"y_time":null,)"
    R"("always_occurred_on_x_periods":true,"period":null,"custom_label":"never"}}})";

// Each value differs from what an empty row would give, such as close instead of buy or false
// instead of true for is_enable. A key that reading skipped would therefore come back as its
// default and be noticed.
const char* const kReason =
    R"({"id":"r-1","reason":"Take profit early","category":"close","is_enable":false,"inverted_type":"isInverted",)"
    R"("deal_ticket_id":"t-2","close_percentage":25.0,"move_to_breakeven_on_partial_close":true})";

AtomicConditionsString atomic(const char* text) { return AtomicConditionsString::fromMap(decodeJson(text)); }

TEST(AtomicConditionsString, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kAtomic, [](const Json& m) { return AtomicConditionsString::fromMap(m).toMap(); });
  const auto a = atomic(kAtomic);
  // Equal records must also give equal hashes, or a hashed container could miss a key it already
  // holds.
  EXPECT_EQ(AtomicConditionsString::fromMap(a.toMap()), a);
  EXPECT_EQ(AtomicConditionsString::fromMap(a.toMap()).hash(), a.hash());
  EXPECT_EQ(a.toString(),
            "AtomicConditionsString{name: RsiTippingPointCompare, params: {indicatorId: 3, operator: >, "
            "threshold: 55.5}, isOpposite: true, previousIndex: 1, yTime: 2, alwaysOccurredOnXPeriods: false, "
            "period: 5, customLabel: RSI tips up}");
}

TEST(AtomicConditionsString, DefaultsAndLenientReading) {
  // A missing is_opposite or always_occurred_on_x_periods stays null here, while a composite turns
  // both into false. Missing params become an empty map, not null.
  EXPECT_EQ(encodeJson(AtomicConditionsString::fromMap(Json::object()).toMap()),
            R"({"name":"","params":{},"is_opposite":null,"previous_index":null,"y_time":null,)"
            R"("always_occurred_on_x_periods":null,"period":null,"custom_label":null})");
  // A row built without params writes null, while every read gives a map.
  AtomicConditionsString::Fields bare;
  bare.name = "NeverTrue";
  EXPECT_TRUE(AtomicConditionsString(bare).toMap()["params"].is_null());
  // Built from Fields, isOpposite starts as false, whereas a row without the key leaves it null.
  // The comparison tells the two apart, because an empty optional is not equal to false.
  EXPECT_EQ(AtomicConditionsString(bare).isOpposite(), false);
  // Params that are null, a list or plain text do not fail the read; they give a present but empty
  // map.
  for (const char* params : {"null", "[1,2]", "\"x\""}) {
    // The joined string is a temporary that lives until the end of the full expression, so the
    // pointer from c_str stays valid while atomic decodes it.
    EXPECT_EQ(atomic((std::string(R"({"params":)") + params + "}").c_str()).params(), ConditionParams()) << params;
  }

  // Besides name and params, the keys are in camel case, the second accepted spelling.
  const auto a = atomic(
      R"({"name":"CompositeConditions","params":{"length":14,"real":2.0,"flag":true,"none":null,"list":["a","b"],)"
      R"("map":{"k":1},"text":"close"},"isOpposite":true,"previousIndex":2.9,"yTime":-1.5,)"
      R"("alwaysOccurredOnXPeriods":true,"customLabel":7})");
  // Reading replaces this one name by another, so a row that holds it is not written back
  // unchanged.
  EXPECT_EQ(a.name(), "CompositeConditionIsMet");
  // A param that is not text becomes its JSON encoding: 14 gives "14", 2.0 keeps its decimal as
  // "2.0", and a list or map turns into compact JSON. Text is taken as it is, with no quotes
  // added.
  EXPECT_EQ(*a.params(), (ConditionParams{{"length", "14"},
                                          {"real", "2.0"},
                                          {"flag", "true"},
                                          {"none", "null"},
                                          {"list", R"(["a","b"])"},
                                          {"map", R"({"k":1})"},
                                          {"text", "close"}}));
  EXPECT_EQ(a.isOpposite(), true);
  // Fractions are cut toward zero: 2.9 gives 2 and, below, -1.5 gives -1, where rounding down
  // would give -2.
  EXPECT_EQ(a.previousIndex(), 2);
  EXPECT_EQ(a.yTime(), -1);
  EXPECT_EQ(a.alwaysOccurredOnXPeriods(), true);
  // A label given as a number is turned into text instead of being refused, unlike the fields in
  // the next test.
  EXPECT_EQ(a.customLabel(), "7");
  // Snake case first; a null snake-case value falls through to camel case.
  EXPECT_EQ(atomic(R"({"is_opposite":false,"isOpposite":true})").isOpposite(), false);
  EXPECT_EQ(atomic(R"({"y_time":null,"yTime":4})").yTime(), 4);
}

TEST(AtomicConditionsString, WrongKindsFail) {
  // Each pair names a place in the valid row and a value the reader must refuse there. Text such
  // as "1" is not parsed as a number, and 1 is not taken for true. The last period is a number,
  // but 1e30 fits no 64-bit integer, so it must fail rather than overflow.
  testing::expectWrongKindsFail(decodeJson(kAtomic),
                                {{"/is_opposite", "true"},
                                 {"/previous_index", "1"},
                                 {"/y_time", true},
                                 {"/always_occurred_on_x_periods", 1},
                                 {"/period", "3"},
                                 {"/period", 1e30}},
                                [](const Json& m) { (void)AtomicConditionsString::fromMap(m); });
}

TEST(AtomicConditionsString, CopyWithAndEquality) {
  const auto a = atomic(kAtomic);
  AtomicConditionsStringChanges c;
  c.period = 9;
  c.yTime = 8;
  // The clear flag wins over the value 8 set just before, so yTime ends up empty. Such flags are
  // needed because a field left unset in the changes means "keep", as previousIndex shows by
  // staying 1.
  c.clearYTime = true;
  c.clearCustomLabel = true;
  const auto b = a.copyWith(c);
  EXPECT_EQ(b.period(), 9);
  EXPECT_FALSE(b.yTime().has_value());
  EXPECT_FALSE(b.customLabel().has_value());
  EXPECT_EQ(b.previousIndex(), 1);
  EXPECT_EQ(b.name(), a.name());
  EXPECT_FALSE(a == b);

  // Params compare as maps: the order of the entries does not count.
  const auto reordered =
      atomic(R"({"name":"RsiTippingPointCompare","params":{"threshold":"55.5","operator":">","indicatorId":"3"},)"
             R"("is_opposite":true,"previous_index":1,"y_time":2,"always_occurred_on_x_periods":false,"period":5,)"
             R"("custom_label":"RSI tips up"})");
  EXPECT_EQ(reordered, a);
  // The hash must not depend on the order of the entries either, since these two records are
  // equal.
  EXPECT_EQ(reordered.hash(), a.hash());
  AtomicConditionsStringChanges other;
  other.params = ConditionParams{{"indicatorId", "4"}};
  EXPECT_FALSE(a.copyWith(other) == a);
}

CompositeConditionString composite(const char* text) { return CompositeConditionString::fromMap(decodeJson(text)); }

TEST(CompositeConditionString, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kComposite, [](const Json& m) { return CompositeConditionString::fromMap(m).toMap(); });
  const auto c = composite(kComposite);
  EXPECT_EQ(CompositeConditionString::fromMap(c.toMap()), c);
  // ASSERT ends the test here if the count is off, so the index 1 below never reaches past the
  // end.
  ASSERT_EQ(c.children().size(), 3u);
  EXPECT_EQ(c.children()[1].first, "1");
  EXPECT_EQ(c.children()[1].second.name(), "PinBarIsBullish");
}

TEST(CompositeConditionString, ChildrenAndExpressionDefaults) {
  // With no children there is nothing to build an expression from, so it stays null. The two flags
  // become false, not null.
  const auto empty = composite("{}");
  EXPECT_EQ(encodeJson(empty.toMap()),
            R"({"id":"","expression_string":null,"name":"","y_time":null,"always_occurred_on_x_periods":false,)"
            R"("period":null,"is_opposite":false,"previous_index":null,"children":{}})");

  // An empty expression counts as missing and is built from the child keys joined with AND: keys 0
  // and 1 give "0 AND 1".
  const auto fromMap = composite(R"({"children":{"0":{"name":"A"},"1":{"name":"B"}},"expression_string":""})");
  EXPECT_EQ(fromMap.expressionString(), "0 AND 1");

  // List children keep their positions, skipped elements included.
  const auto fromList = composite(R"({"children":[{"name":"A"},5,{"name":"C"}]})");
  ASSERT_EQ(fromList.children().size(), 2u);
  EXPECT_EQ(fromList.children()[0].first, "0");
  EXPECT_EQ(fromList.children()[1].first, "2");
  // The default expression uses the kept keys, not a fresh count. The 5 at position 1 is dropped,
  // so the third element is still "2" and the result is "0 AND 2", which names no absent child.
  EXPECT_EQ(fromList.expressionString(), "0 AND 2");

  // Text in place of children gives no children, and so no keys to join; the empty expression then
  // reads as no value rather than as "".
  EXPECT_FALSE(composite(R"({"children":"none","expressionString":""})").expressionString().has_value());
  EXPECT_TRUE(composite(R"({"children":7})").children().empty());

  // The id and name accept other kinds and turn them into text, so 12 gives "12" and true gives
  // "true". The expression is stricter: the next test has a number refused there.
  const auto camel = composite(
      R"({"id":12,"name":true,"expressionString":"0","yTime":2.7,"alwaysOccurredOnXPeriods":true,"isOpposite":true,)"
      R"("previousIndex":1,"children":{"0":{"name":"A"}}})");
  EXPECT_EQ(camel.id(), "12");
  EXPECT_EQ(camel.name(), "true");
  EXPECT_EQ(camel.expressionString(), "0");
  EXPECT_EQ(camel.yTime(), 2);
  EXPECT_TRUE(camel.alwaysOccurredOnXPeriods());
  EXPECT_TRUE(camel.isOpposite());
  EXPECT_EQ(camel.previousIndex(), 1);
}

TEST(CompositeConditionString, WrongKindsFail) {
  // Inside a map of children, an entry that is not a map is an error, while the same thing inside
  // a list is only skipped. A wrong kind in a child's own field, such as its period, fails the
  // whole composite. The number 0 is not accepted for false.
  testing::expectWrongKindsFail(decodeJson(kComposite),
                                {{"/expression_string", 3},
                                 {"/y_time", "1"},
                                 {"/always_occurred_on_x_periods", "true"},
                                 {"/period", Json::array()},
                                 {"/is_opposite", 0},
                                 {"/previous_index", false},
                                 {"/children/1", "PinBarIsBullish"},
                                 {"/children/2/period", "3"}},
                                [](const Json& m) { (void)CompositeConditionString::fromMap(m); });
}

TEST(CompositeConditionString, NewOneCopyWithAndText) {
  const auto fresh = CompositeConditionString::newOne("id-9");
  // Only the id comes from the caller. The name is a fixed text that is stored in the row, so
  // changing it changes written data.
  EXPECT_EQ(encodeJson(fresh.toMap()),
            R"({"id":"id-9","expression_string":null,"name":"Nouvelle condition composite","y_time":null,)"
            R"("always_occurred_on_x_periods":false,"period":null,"is_opposite":false,"previous_index":null,)"
            R"("children":{}})");
  const auto c = composite(kComposite);
  CompositeConditionStringChanges changes;
  changes.name = "Renamed";
  // Period 4 and previous index 2 are set in the example, so the two flags have something to
  // remove; yTime has no flag set and keeps its 1.
  changes.clearPeriod = true;
  changes.clearPreviousIndex = true;
  const auto d = c.copyWith(changes);
  EXPECT_EQ(d.name(), "Renamed");
  EXPECT_FALSE(d.period().has_value());
  EXPECT_FALSE(d.previousIndex().has_value());
  EXPECT_EQ(d.yTime(), 1);
  EXPECT_EQ(d.children(), c.children());
  // The row gives no expression, so the text shows the derived 0. It also shows the two defaults
  // side by side: isOpposite is null in the child but false in the composite.
  EXPECT_EQ(composite(R"({"id":"x","children":{"0":{"name":"A"}}})").toString(),
            "CompositeConditionString(id: x, expressionString: 0, children: {0: AtomicConditionsString{name: A, "
            "params: {}, isOpposite: null, previousIndex: null, yTime: null, alwaysOccurredOnXPeriods: null, "
            "period: null, customLabel: null}}, name: , yTime: null, alwaysOccurredOnXPeriods: false, period: null, "
            "isOpposite: false, previousIndex: null)");
}

ReasonString reason(const char* text) { return ReasonString::fromMap(decodeJson(text)); }

TEST(ReasonString, WritesAFullExampleBackInOrder) {
  testing::expectWritesBack(kReason, [](const Json& m) { return ReasonString::fromMap(m).toMap(); });
  const auto r = reason(kReason);
  EXPECT_EQ(r.closePercentage(), 25.0);
  EXPECT_TRUE(r.moveToBreakevenOnPartialClose());
  // The text form puts the type name before an enumerator, as in ReasonCategory.close, while toMap
  // writes the bare name.
  EXPECT_EQ(r.toString(),
            "ReasonString(id: r-1, reason: Take profit early, category: ReasonCategory.close, isEnable: false, "
            "invertedType: InvertedType.isInverted, dealTicketId: t-2, closePercentage: 25.0, "
            "moveToBreakevenOnPartialClose: true)");
}

TEST(ReasonString, DefaultsAndLenientReading) {
  EXPECT_EQ(encodeJson(reason("{}").toMap()),
            R"({"id":"","reason":"","category":"buy","is_enable":true,"inverted_type":"isNotInverted",)"
            R"("deal_ticket_id":null,"close_percentage":null,"move_to_breakeven_on_partial_close":false})");
  struct Case {
    const char* category;
    ReasonCategory expected;
  };
  // Letter case does not matter for the category, and text that matches nothing, empty text
  // included, gives buy instead of an error.
  for (const Case& c : std::initializer_list<Case>{{"SELL", ReasonCategory::sell},
                                                   {"Close", ReasonCategory::close},
                                                   {"TRIGGER_FUNCTION", ReasonCategory::trigger_function},
                                                   {"exit", ReasonCategory::buy},
                                                   {"", ReasonCategory::buy}}) {
    Json m = Json::object();
    m["category"] = c.category;
    EXPECT_EQ(ReasonString::fromMap(m).category(), c.expected) << c.category;
  }
  EXPECT_FALSE(reason(R"({"isEnable":false})").isEnable());
  EXPECT_FALSE(reason(R"({"is_enable":null,"isEnable":false})").isEnable());
  // Unlike the category, inverted_type must match exactly: the capital spelling is not recognised
  // and falls back to isNotInverted.
  EXPECT_EQ(reason(R"({"inverted_type":"ISINVERTED"})").invertedType(), InvertedType::isNotInverted);
  const auto camel = reason(R"({"dealTicketId":"t","closePercentage":40,"moveToBreakevenOnPartialClose":true})");
  EXPECT_EQ(camel.dealTicketId(), "t");
  // A whole number is accepted for the percentage and widened, so 40 reads as 40.0.
  EXPECT_EQ(camel.closePercentage(), 40.0);
  EXPECT_TRUE(camel.moveToBreakevenOnPartialClose());
  EXPECT_EQ(reason(R"({"category":"trigger_function"})").toMap()["category"], "trigger_function");
}

TEST(ReasonString, WrongKindsFail) {
  // The ticket id takes text only, so 2 is refused here, although a composite id of 12 is turned
  // into text.
  testing::expectWrongKindsFail(decodeJson(kReason),
                                {{"/is_enable", "false"},
                                 {"/deal_ticket_id", 2},
                                 {"/close_percentage", "25"},
                                 {"/move_to_breakeven_on_partial_close", 1}},
                                [](const Json& m) { (void)ReasonString::fromMap(m); });
}

TEST(ReasonString, EqualityLeavesOutTheCloseSettings) {
  const auto r = reason(kReason);
  // This row differs from the example in both close settings: 80.0 instead of 25.0, and a missing
  // breakeven key that reads as false instead of true.
  const auto other = reason(
      R"({"id":"r-1","reason":"Take profit early","category":"close","is_enable":false,"inverted_type":"isInverted",)"
      R"("deal_ticket_id":"t-2","close_percentage":80.0})");
  EXPECT_EQ(r, other);
  EXPECT_EQ(r.hash(), other.hash());
  ReasonStringChanges rename;
  rename.reason = "Other";
  EXPECT_FALSE(r == r.copyWith(rename));
  // The ticket id does take part in equality: the same row with a null ticket is a different
  // reason.
  Json noTicket = decodeJson(kReason);
  noTicket["deal_ticket_id"] = nullptr;
  EXPECT_FALSE(r == ReasonString::fromMap(noTicket));

  // Two rows that differ only in their close settings are one key; the first key stays.
  ReasonCompositeMap map;
  map.set(r, {CompositeConditionString::newOne("a")});
  map.set(reason(R"({"id":"r-2","reason":"Another"})"), {});
  // The key other equals r, so this replaces the list stored under r instead of adding an entry:
  // "a" gives way to "b" and "c", and the size stays 2. The stored key is still r, so its
  // percentage remains 25.0, not the 80.0 passed here.
  map.set(other, {CompositeConditionString::newOne("b"), CompositeConditionString::newOne("c")});
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.entries()[0].first.closePercentage(), 25.0);
  ASSERT_EQ(map.entries()[0].second.size(), 2u);
  EXPECT_EQ(map.entries()[0].second[0].id(), "b");
  ASSERT_NE(map.find(other), nullptr);
  // A key that is not in the map gives a null pointer, so callers must test the result before they
  // use it.
  EXPECT_EQ(map.find(ReasonString::newOne(ReasonCategory::buy, "zz")), nullptr);
}

TEST(ReasonString, NewOneAndCopyWith) {
  EXPECT_EQ(encodeJson(ReasonString::newOne(ReasonCategory::sell, "n-1").toMap()),
            R"({"id":"n-1","reason":"Nouvelle raison","category":"sell","is_enable":true,)"
            R"("inverted_type":"isNotInverted","deal_ticket_id":null,"close_percentage":null,)"
            R"("move_to_breakeven_on_partial_close":false})");
  const auto r = reason(kReason);
  ReasonStringChanges c;
  c.id = "r-9";
  c.isEnable = true;
  c.invertedType = InvertedType::isNotInverted;
  const auto s = r.copyWith(c);
  EXPECT_EQ(s.id(), "r-9");
  EXPECT_TRUE(s.isEnable());
  EXPECT_EQ(s.invertedType(), InvertedType::isNotInverted);
  EXPECT_EQ(s.reason(), r.reason());
  EXPECT_EQ(s.category(), ReasonCategory::close);
  EXPECT_EQ(s.dealTicketId(), "t-2");
  // The close settings need checks of their own: equality ignores them, so comparing whole records
  // would not notice if copyWith lost them.
  EXPECT_EQ(s.closePercentage(), 25.0);
  EXPECT_TRUE(s.moveToBreakevenOnPartialClose());
}

}  // namespace
}  // namespace zedevid
