/*
 * Exercises composite conditions from text to answer: compiling an expression to postfix,
 * evaluating it over child conditions, and checking it with the editor's stricter validator. The
 * composites run over fixed children that record how often they were evaluated, so the tests can
 * see memoisation, cycle handling and the lack of short circuit as well as the result. The memo
 * belongs to the engine, while the guard against cycles travels through nested calls as a set of
 * ids. The last test covers that set by itself.
 */
#include <gtest/gtest.h>

#include "domain/conditions/composite_condition.h"
#include "domain/conditions/evaluating_ids.h"
#include "fake_condition_engine.h"
#include "fixed_condition.h"

namespace zedevid::testing {
namespace {

// The child names that operands may refer to. "5" is deliberately absent from them and serves as
// the unknown operand in the last part of the expression checks.
const std::vector<std::string> kKeys{"0", "1", "2", "3"};

// AND binds tighter than OR, and equal operators group from the left. In "0 OR 1 AND 2" the AND is
// therefore emitted first, giving "0 1 2 AND OR", while "0 OR 1 OR 2" gives "0 1 OR 2 OR".
// Compiling does not reject malformed text: an unmatched parenthesis is dropped and a dangling
// operator stays in the output.
TEST(CompiledExpression, PostfixOrderFollowsPrecedenceAndParentheses) {
  struct Case {
    const char* text;
    const char* postfix;
  } cases[] = {
      {"0 AND 1", "0 1 AND"},
      {"0 and 1", "0 1 AND"},
      {"0 OR 1 AND 2", "0 1 2 AND OR"},
      {"0 AND 1 OR 2", "0 1 AND 2 OR"},
      {"0 AND (1 OR 2)", "0 1 2 OR AND"},
      {"(0 OR 1) AND (2 OR 3)", "0 1 OR 2 3 OR AND"},
      {"0 OR 1 OR 2", "0 1 OR 2 OR"},
      {"0 AND 1 AND 2 OR 3", "0 1 AND 2 AND 3 OR"},
      {"((0))", "0"},
      {"0 and(1|2)", "0 1 2 AND"},  // "|" separates words; "(1 2)" leaves two operands
      {"0 && 1", "0 1"},
      {"(0 OR 1", "0 1 OR"},
      {"0 OR 1)", "0 1 OR"},
      {"0 AND", "0 AND"},
      {"", ""},
      {"0\tAND\r\n1", "0 1 AND"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompiledExpression::compile(c.text, kKeys).toString(), c.postfix) << c.text;
  }
}

class CompositeTest : public ::testing::Test {
 protected:
  // Twelve candles give the valid indexes 0 to 11, the limit that the shift and window tests run
  // into.
  FakeConditionEngine engine{syntheticCandles(12)};

  // A composite over fixed children with the given answers.
  std::unique_ptr<CompositeCondition> make(std::string expression, std::vector<bool> answers,
                                           CompositeCondition::Settings settings = {}) {
    CompositeCondition::Children children;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      // Indexing a vector of bool yields a proxy object, not a bool. The cast makes it a real bool
      // before make_unique forwards it to a constructor that is also given functions elsewhere in
      // these tests.
      children.emplace_back(std::to_string(i), std::make_unique<FixedCondition>(engine, static_cast<bool>(answers[i])));
    }
    // The counter gives each composite its own id, "c-1", "c-2" and so on. The id takes part in
    // equality, so two composites made from the same text in one test remain distinct.
    return std::make_unique<CompositeCondition>("c-" + std::to_string(++made_), "composite", std::move(expression),
                                                std::move(children), engine, settings);
  }

 private:
  int made_ = 0;
};

TEST_F(CompositeTest, AndOrTable) {
  // An empty text means that all children must be met, yet with no children the answer is false,
  // not vacuously true. "NOT 0" does not negate: NOT is read as an unknown operand, 0 follows it
  // without an operator, and the last operand decides.
  struct Case {
    const char* text;
    std::vector<bool> answers;
    bool expected;
  } cases[] = {
      {"0 AND 1", {true, true}, true},
      {"0 AND 1", {true, false}, false},
      {"0 AND 1", {false, true}, false},
      {"0 OR 1", {false, false}, false},
      {"0 OR 1", {false, true}, true},
      {"0 OR 1 AND 2", {true, false, false}, true},    // 0 OR (1 AND 2)
      {"0 OR 1 AND 2", {false, true, false}, false},
      {"0 AND 1 OR 2", {false, true, true}, true},     // (0 AND 1) OR 2
      {"0 AND 1 OR 2", {true, false, false}, false},
      {"0 AND (1 OR 2)", {true, false, true}, true},
      {"0 AND (1 OR 2)", {false, true, true}, false},
      {"(0 OR 1) AND 2", {false, true, true}, true},
      {"(0 OR 1) AND 2", {true, true, false}, false},
      {"0 && 1", {false, true}, true},  // two operands, no operator: the last one counts
      {"0 AND", {true}, false},         // an operator short of operands is never met
      {"(0 OR 1", {false, true}, true},
      {"0 OR 1)", {true, false}, true},
      {"0 AND 5", {true}, false},  // no child 5
      {"", {true, true, true}, true},
      {"", {true, false, true}, false},
      {"", {}, false},
      {"NOT 0", {true}, true},  // NOT is an operand without a child
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make(c.text, c.answers)->checkAt(0), c.expected) << c.text;
  }
}

// Child 0 alone settles the OR, but child 1 must be evaluated once too.
TEST_F(CompositeTest, EveryReferencedChildIsEvaluatedWithoutShortCircuit) {
  auto composite = make("0 OR 1", {true, true});
  EXPECT_TRUE(composite->checkAt(2));
  for (const auto& [key, child] : composite->children()) {
    // The cast is valid because the helper puts nothing but fixed conditions into its composites.
    EXPECT_EQ(static_cast<const FixedCondition&>(*child).evaluations, 1) << key;
  }
}

TEST_F(CompositeTest, InversionShiftAndWindowsApplyToTheWholeExpression) {
  CompositeCondition::Settings opposite;
  opposite.isOpposite = true;
  EXPECT_FALSE(make("0 AND 1", {true, true}, opposite)->checkAt(0));
  // A missing child counts as plain false, so inversion turns it into true. This differs from the
  // negative shift tested below, which stays false even when inverted.
  EXPECT_TRUE(make("5", {}, opposite)->checkAt(0));

  // Children answer by index; the composite's shift adds to theirs.
  CompositeCondition::Children children;
  // The raw pointer is kept to read the recorded indexes later. Ownership passes to the children
  // and then to the composite, so the pointer is valid only while the composite lives.
  auto* child = new FixedCondition(engine, [](std::int64_t i) { return i == 3; });
  children.emplace_back("0", std::unique_ptr<AtomicCondition>(child));
  CompositeCondition::Settings shifted;
  shifted.previousIndex = 2;
  CompositeCondition composite("shift", "shift", "0", std::move(children), engine, shifted);
  // With a shift of 2, candle 1 asks the child at 3, where it is met, and candle 0 asks it at 2,
  // where it is not.
  EXPECT_TRUE(composite.checkAt(1));
  EXPECT_FALSE(composite.checkAt(0));
  EXPECT_FALSE(composite.checkAt(10));  // 12 is beyond the feed
  // Only two requests are recorded: for candle 10 the shifted index is past the last candle, and
  // the child is not asked at all.
  EXPECT_EQ(child->askedIndexes, (std::vector<std::int64_t>{3, 2}));

  CompositeCondition::Children windowChildren;
  windowChildren.emplace_back("0", std::make_unique<FixedCondition>(engine, [](std::int64_t i) { return i == 4 || i == 6; }));
  CompositeCondition::Settings window;
  // The window covers the candle and the two older ones, and two of the three have to be met. At
  // candle 10 it would reach index 12, so the answer is false for lack of candles.
  window.period = 3;
  window.yTime = 2;
  CompositeCondition atLeast("window", "window", "0", std::move(windowChildren), engine, window);
  EXPECT_TRUE(atLeast.checkAt(4));   // 4 and 6 of 4..6
  EXPECT_FALSE(atLeast.checkAt(5));  // only 6 of 5..7
  EXPECT_FALSE(atLeast.checkAt(10));  // the window would need 13 candles
}

// At candle 0 a shift of -1 would point to index -1, ahead of the newest candle. The composite is
// inverted to show that this gives false and not the opposite of an unmet result.
TEST_F(CompositeTest, NegativeShiftNeverReadsNewerCandles) {
  CompositeCondition::Settings s;
  s.previousIndex = -1;
  s.isOpposite = true;
  auto composite = make("0", {true}, s);
  for (std::int64_t i = 0; i < 12; ++i) EXPECT_FALSE(composite->checkAt(i)) << i;
}

TEST_F(CompositeTest, AResultIsMemoisedPerCandleAndTrade) {
  auto composite = make("0 AND 1", {true, true});
  const Trade a = makeTrade("a", DealDirection::BUY, 1.1);
  const Trade b = makeTrade("b", DealDirection::BUY, 1.1);
  composite->checkAt(1);
  composite->checkAt(1);
  composite->checkAt(1, nullptr, &a);
  composite->checkAt(1, nullptr, &b);
  composite->checkAt(1, nullptr, &a);
  // Five calls leave three entries: one without a trade, one for a and one for b. The repeated
  // calls are answered from the memo.
  EXPECT_EQ(engine.memo().compositeEntries(), 3u);
  engine.memo().clear();
  composite->checkAt(1);
  // Three evaluations came from the three distinct keys, and the fourth from asking again after
  // the memo was cleared.
  EXPECT_EQ(static_cast<const FixedCondition&>(*composite->children()[0].second).evaluations, 4);
}

TEST_F(CompositeTest, ACompositeThatReachesItselfGetsFalseInside) {
  // Child 0 asks the composite again with the same keys, as a reference to its own reason would.
  CompositeCondition::Children children;
  auto* child = new FixedCondition(engine, true);
  children.emplace_back("0", std::unique_ptr<AtomicCondition>(child));
  CompositeCondition composite("loop", "loop", "0", std::move(children), engine, {});
  int innerAnswers = 0;
  // The function can be set only now because it captures the composite, which already owns the
  // child. It must hand on the ids it received, since they are what tells the composite that it is
  // already being evaluated.
  child->inner = [&](EvaluatingIds& ids, std::int64_t index, const Trade* trade) {
    const bool again = composite.checkAt(index, &ids, trade);
    innerAnswers += again ? 1 : 0;
    // Returning the opposite ties the outer result to the inner one: the composite is true only if
    // the nested call answered false.
    return !again;
  };
  EXPECT_TRUE(composite.checkAt(0));
  EXPECT_EQ(innerAnswers, 0);
  EXPECT_EQ(child->evaluations, 1);
}

TEST_F(CompositeTest, ACycleUnderAnotherTradeIsStillACycle) {
  // The guard names the composite alone: asked again for trade b inside its own evaluation for
  // trade a, it answers from the memo for b (none yet, so false) instead of evaluating again.
  CompositeCondition::Children children;
  auto* child = new FixedCondition(engine, true);
  children.emplace_back("0", std::unique_ptr<AtomicCondition>(child));
  CompositeCondition composite("loop", "loop", "0", std::move(children), engine, {});
  const Trade a = makeTrade("a", DealDirection::BUY, 1.1);
  const Trade b = makeTrade("b", DealDirection::BUY, 1.1);
  std::vector<bool> inner;
  child->inner = [&](EvaluatingIds& ids, std::int64_t index, const Trade* trade) {
    // Only the evaluation for trade a asks again, so the later call for b does not add to the
    // recorded inner answers.
    if (trade == &a) inner.push_back(composite.checkAt(index, &ids, &b));
    return true;
  };
  EXPECT_TRUE(composite.checkAt(0, nullptr, &a));
  EXPECT_EQ(inner, std::vector<bool>{false});
  EXPECT_EQ(child->evaluations, 1);
  // Asked from the outside for b, it evaluates (and memoises) for b as usual.
  EXPECT_TRUE(composite.checkAt(0, nullptr, &b));
  // A second evaluation shows that the false given inside the cycle was not stored as the answer
  // for b.
  EXPECT_EQ(child->evaluations, 2);
}

TEST_F(CompositeTest, EqualityAndHashFollowTheTenFields) {
  // Children without inputs compare by their settings; children with inputs only by identity.
  const auto build = [&](std::string id, CompositeCondition::Settings s, ConditionEngine& on, bool withInputs = false) {
    CompositeCondition::Children children;
    AtomicConditionSettings cs;
    // A single input is enough to switch the child from comparison by settings to comparison by
    // identity.
    if (withInputs) cs.inputs = std::vector<InputAtomicCondition>{{"length", InputType::integer, 14.0, std::nullopt, std::nullopt}};
    children.emplace_back("0", std::make_unique<FixedCondition>(on, true, cs));
    children.emplace_back("1", std::make_unique<FixedCondition>(on, false));
    return std::make_unique<CompositeCondition>(std::move(id), "name", "0 AND 1", std::move(children), on, s);
  };
  CompositeCondition::Settings shifted;
  shifted.previousIndex = 2;
  const auto a = build("x", {}, engine);
  const auto same = build("x", {}, engine);
  EXPECT_TRUE(*a == *a);
  // The two composites have separate child objects, so this equality depends on the children being
  // compared by content. Equal composites must also have equal hashes.
  EXPECT_TRUE(*a == *same);
  EXPECT_EQ(a->hash(), same->hash());

  // This engine has the same candles as the fixture's, so only the identity of the engine can make
  // the composites unequal.
  FakeConditionEngine otherEngine{syntheticCandles(12)};
  CompositeCondition::Settings opposite;
  opposite.isOpposite = true;
  EXPECT_FALSE(*a == *build("y", {}, engine)) << "id";
  EXPECT_FALSE(*a == *build("x", shifted, engine)) << "shift";
  EXPECT_FALSE(*a == *build("x", opposite, engine)) << "inversion";
  EXPECT_FALSE(*a == *build("x", {}, otherEngine)) << "another engine";
  const auto withInputs = build("x", {}, engine, true);
  EXPECT_TRUE(*withInputs == *withInputs);
  EXPECT_FALSE(*withInputs == *build("x", {}, engine, true)) << "inputs compare by identity";
  EXPECT_NE(a->hash(), build("x", shifted, engine)->hash());

  // Children compare as a map: the same keys in another order are equal.
  CompositeCondition::Children reordered;
  // The children are inserted in reverse but keep their keys, so "0" still names the met child.
  // The hash has to ignore the order as well, or equal composites would hash differently.
  reordered.emplace_back("1", std::make_unique<FixedCondition>(engine, false));
  reordered.emplace_back("0", std::make_unique<FixedCondition>(engine, true));
  const CompositeCondition swapped("x", "name", "0 AND 1", std::move(reordered), engine, {});
  EXPECT_TRUE(*a == swapped);
  EXPECT_EQ(a->hash(), swapped.hash());
}

// The rules and messages of the editor's validator; symbols are no operators.
TEST(ExpressionCheck, MalformedTextsGiveAClearErrorWithItsPosition) {
  // Positions count characters from 0. An error about a missing end points just past the text, so
  // "0 AND" gives 5, while a misplaced token gives its own start, as with the second OR of "0 OR
  // OR 1" at 5. Blank text is reported at 0. A symbol directly after an operand counts as a
  // missing operator, but where an operand is due it is an unexpected character.
  struct Case {
    const char* text;
    std::size_t position;
    const char* message;
  } cases[] = {
      {"", 0, "Incomplete Expression"},
      {"  ", 0, "Incomplete Expression"},
      {"0 AND", 5, "Incomplete expression: ends with operator 'AND'"},
      {"0 or", 4, "Incomplete expression: ends with operator 'OR'"},
      {"AND 1", 0, "Expression cannot start with operator 'AND'"},
      {"and 1", 0, "Expression cannot start with operator 'AND'"},
      {"0 OR OR 1", 5, "Consecutive operators 'OR OR'"},
      {"(0 OR 1", 7, "Unbalanced parentheses: 1 unclosed '('"},
      {"( ( 0", 5, "Unbalanced parentheses: 2 unclosed '('"},
      {"0 AND (", 7, "Unbalanced parentheses: 1 unclosed '('"},
      {"(", 1, "Add at least one condition to the expression"},
      {"0 OR 1)", 6, "Unexpected closing parenthesis ')'"},
      {") 0", 0, "Unexpected closing parenthesis ')'"},
      {"0 1", 2, "Missing operator between conditions (e.g. AND / OR)"},
      {"( 0 ) 1", 6, "Missing operator between conditions (e.g. AND / OR)"},
      {"0 && 1", 2, "Missing operator between conditions (e.g. AND / OR)"},
      {"0&&1", 1, "Missing operator between conditions (e.g. AND / OR)"},
      {"0 & 1", 2, "Missing operator between conditions (e.g. AND / OR)"},
      {"0 || 1", 2, "Missing operator between conditions (e.g. AND / OR)"},
      {"0|1", 1, "Missing operator between conditions (e.g. AND / OR)"},
      {"NOT 0", 4, "Missing operator between conditions (e.g. AND / OR)"},
      {"0 ( 1 )", 2, "Missing operator before '('"},
      {"( OR 0 )", 2, "Operator 'OR' cannot follow '('"},
      {"( 0 AND )", 8, "Operator 'AND' cannot precede ')'"},
      {"()", 1, "Parentheses cannot be empty '()'"},
      {"&&", 0, "Unexpected character \"&\" (use AND, OR and parentheses)"},
      {"0 AND !", 6, "Unexpected character \"!\" (use AND, OR and parentheses)"},
  };
  for (const auto& c : cases) {
    const auto error = checkExpression(c.text);
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_EQ(error->position, c.position) << c.text;
    EXPECT_EQ(error->message, c.message) << c.text;
  }
  // "0 AND 5" passes because this check sees only the text and not the child names; unknown
  // operands are left to findUnknownOperand.
  for (const char* good : {"0", "0 AND 1", "0 and 1", "(0 OR 1) AND (2 OR 3)", "((0))", " 0 OR 1 AND 2 ", "0\tAND\n1",
                           "0 AND 5"}) {
    EXPECT_FALSE(checkExpression(good).has_value()) << good;
  }
}

TEST(ExpressionCheck, UnknownOperandsAreNamed) {
  const auto unknown = findUnknownOperand("0 AND (1 OR 5)", kKeys);
  ASSERT_TRUE(unknown.has_value());
  // The position is that of the operand itself: in "0 AND (1 OR 5)" the 5 is character 12, counted
  // from 0.
  EXPECT_EQ(unknown->position, 12u);
  EXPECT_EQ(unknown->message, "\"5\" names no condition of this composite");
  EXPECT_FALSE(findUnknownOperand("0 and (1 OR 3)", kKeys).has_value());
}

TEST(EvaluatingIdsTest, KeysSpillPastTheInlineStoreAndComeBackInOrder) {
  EvaluatingIds ids;
  std::vector<EvaluationKey> keys;
  // The keys differ only in their last number, so a comparison that skipped that field would take
  // all 40 for one key.
  for (std::uint64_t i = 0; i < 40; ++i) keys.push_back({EvaluationKey::Kind::atomic, 0, i});
  for (const auto& k : keys) ids.insert(k);
  EXPECT_EQ(ids.size(), 40u);
  // Remove from the middle of the inline part and from the spill.
  ids.erase(keys[3]);
  ids.erase(keys[30]);
  EXPECT_FALSE(ids.contains(keys[3]));
  EXPECT_FALSE(ids.contains(keys[30]));
  // Removing two keys must leave the other 38 findable, wherever the set keeps them.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i != 3 && i != 30) {
      EXPECT_TRUE(ids.contains(keys[i])) << i;
    }
  }
  // Key 5 is still present as an atomic key, so this lookup fails only if the kind is part of the
  // comparison.
  EXPECT_FALSE(ids.contains({EvaluationKey::Kind::composite, 0, 5}));
  // The index is unsigned, so it is tested before it is decremented; a condition of i >= 0 would
  // never end the loop. Keys leave in the reverse of their insertion order, as nested evaluations
  // do when they finish.
  for (std::size_t i = keys.size(); i-- > 0;) {
    if (i != 3 && i != 30) ids.erase(keys[i]);
  }
  EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace zedevid::testing
