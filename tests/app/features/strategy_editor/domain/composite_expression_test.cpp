// The composite expression: the validator's four results over the engine's reading of the words,
// and the round trip between a block row and the stored text with its children.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/domain/composite_expression.h"

namespace zedevid {
namespace composite_expression_test {

using Status = ExpressionValidationStatus;

AtomicConditionsString cond(std::string name, ConditionParams params = {}) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  return AtomicConditionsString(f);
}

// `unclosed` comes last and defaults to 0, so only the rows that expect open parentheses to be
// counted need to give it.
struct TextCase {
  const char* expression;
  Status status;
  const char* message;  // nullptr: none
  int unclosed = 0;
};

// An incomplete text can still be finished by typing more at its end, as with "0 AND" or "(0 AND
// 1". An invalid one cannot be repaired that way. Operators are quoted in upper case in the
// messages, however they were typed.
TEST(CompositeExpressionValidator, ClassifiesTextsAsTheEngineReadsThem) {
  // NOT is no operator here: in "NOT 0" it reads as a word standing next to another condition,
  // hence the missing operator. A lone "(" asks for a condition and reports 0 unclosed, while "0
  // AND (" already has a condition and so reports its 1 open parenthesis.
  const TextCase cases[] = {
      {"", Status::empty, nullptr},
      {"   ", Status::empty, nullptr},
      {"0", Status::valid, nullptr},
      {"0 AND 1", Status::valid, nullptr},
      {"0 and 1", Status::valid, nullptr},
      {"0 Or 1", Status::valid, nullptr},
      {"(0 OR 1) AND 2", Status::valid, nullptr},
      {"(0 OR 1)AND 2", Status::valid, nullptr},
      {"0\tAND\n1", Status::valid, nullptr},
      {"0 && 1", Status::invalid, "Unsupported symbol '&&': use AND, OR and parentheses"},
      {"0&1", Status::invalid, "Unsupported symbol '&': use AND, OR and parentheses"},
      {"0 & 1", Status::invalid, "Unsupported symbol '&': use AND, OR and parentheses"},
      {"0 || 1", Status::invalid, "Unsupported symbol '||': use AND, OR and parentheses"},
      {"0|1", Status::invalid, "Unsupported symbol '|': use AND, OR and parentheses"},
      {"!0", Status::invalid, "Unsupported symbol '!': use AND, OR and parentheses"},
      {"NOT 0", Status::invalid, "Missing operator between conditions (e.g. AND / OR)"},
      {"AND 0", Status::invalid, "Expression cannot start with operator 'AND'"},
      {"and 0", Status::invalid, "Expression cannot start with operator 'AND'"},
      {"0 AND", Status::incomplete, "Incomplete expression: ends with operator 'AND'"},
      {"0 or", Status::incomplete, "Incomplete expression: ends with operator 'OR'"},
      {"0 1", Status::invalid, "Missing operator between conditions (e.g. AND / OR)"},
      {"( 0 ) 1", Status::invalid, "Missing operator between conditions (e.g. AND / OR)"},
      {"0 ( 1 )", Status::invalid, "Missing operator before '('"},
      {"( 0 ) ( 1 )", Status::invalid, "Missing operator before '('"},
      {") 0", Status::invalid, "Unexpected closing parenthesis ')'"},
      {"0 )", Status::invalid, "Unexpected closing parenthesis ')'"},
      {"()", Status::invalid, "Parentheses cannot be empty '()'"},
      {"0 AND OR 1", Status::invalid, "Consecutive operators 'AND OR'"},
      {"0 and or 1", Status::invalid, "Consecutive operators 'AND OR'"},
      {"( OR 0 )", Status::invalid, "Operator 'OR' cannot follow '('"},
      {"( 0 AND )", Status::invalid, "Operator 'AND' cannot precede ')'"},
      {"( ( 0", Status::incomplete, "Unbalanced parentheses: 2 unclosed '('", 2},
      {"(0 AND 1", Status::incomplete, "Unbalanced parentheses: 1 unclosed '('", 1},
      {"0 AND (", Status::incomplete, "Unbalanced parentheses: 1 unclosed '('", 1},
      {"(", Status::incomplete, "Add at least one condition to the expression"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.expression);
    const ExpressionValidationResult r = CompositeExpressionValidator::validateExpressionString(c.expression);
    EXPECT_EQ(r.status, c.status);
    // A null message in the table means the result must hold no message at all; an empty string
    // would fail the comparison.
    EXPECT_EQ(r.message, c.message ? std::optional<std::string>(c.message) : std::nullopt);
    EXPECT_EQ(r.unclosed, c.unclosed);
  }
}

TEST(CompositeExpressionValidator, ValidatesBlockRowsWithoutQuotingPlaceholders) {
  const AtomicConditionsString a = cond("RandomCondition");
  EXPECT_EQ(CompositeExpressionValidator::validateBlocks({}), ExpressionValidationResult::emptyResult());
  EXPECT_EQ(CompositeExpressionValidator::validateBlocks({Block::operatorBlock("AND")}).message,
            "Expression cannot start with operator 'AND'");
  // The same condition twice in a row is still two operands, so it needs an operator between them
  // just as two different conditions would.
  EXPECT_EQ(CompositeExpressionValidator::validateBlocks({Block::atomicCondition(a), Block::atomicCondition(a)}).message,
            "Missing operator between conditions (e.g. AND / OR)");
  // The builder's preview over A, then AND, then B.
  std::vector<Block> row{Block::atomicCondition(a)};
  // The status is checked after each block is added, going from valid to incomplete and back to
  // valid. A trailing operator is thus reported as unfinished rather than wrong while the user is
  // still building the row.
  EXPECT_EQ(CompositeExpressionValidator::validateBlocks(row).status, Status::valid);
  row.push_back(Block::operatorBlock("AND"));
  EXPECT_EQ(CompositeExpressionValidator::validateBlocks(row).status, Status::incomplete);
  row.push_back(Block::atomicCondition(cond("CandleFullTimePassed")));
  EXPECT_EQ(CompositeExpressionValidator::validateBlocks(row).status, Status::valid);
}

// Turns a row into its labels so that rows can be compared by content. Comparing the blocks
// themselves would fail for two readings of the same text.
std::vector<std::string> labels(const std::vector<Block>& blocks) {
  std::vector<std::string> out;
  for (const Block& b : blocks) out.push_back(b.label());
  return out;
}

TEST(BlockFromExpressionString, ReadsWordsAsTheEngineDoesAndDropsUnknownTokens) {
  // The words of the expression are looked up as keys in this list, so "0" yields the condition
  // named A.
  const ConditionChildren children{{"0", cond("A")}, {"1", cond("B")}, {"2", cond("C")}};
  struct Case {
    const char* expression;
    std::vector<std::string> labels;
  };
  // Dropping a token does not repair what surrounds it. "0 AND 5" has no child "5" and ends in a
  // dangling AND, and "0 && 1" leaves A and B side by side with no operator.
  const Case cases[] = {
      {"0 AND 5", {"A", "AND"}},
      {"0 and 1", {"A", "AND", "B"}},
      {"0 && 1", {"A", "B"}},
      {"(0 OR 1)AND 2", {"(", "A", "OR", "B", ")", "AND", "C"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(labels(blockFromExpressionString(children, c.expression)), c.labels);
  }
  const auto twice = blockFromExpressionString(children, "0 AND 1");
  const auto again = blockFromExpressionString(children, "0 AND 1");
  // Each reading creates blocks with an identity of their own, so the first blocks differ even
  // though both rows show the same labels.
  EXPECT_NE(twice[0], again[0]);
  EXPECT_EQ(labels(twice), labels(again));
}

TEST(CompositeWithBlocks, RenumbersChildrenInRowOrderAndReusesEqualConditions) {
  const CompositeConditionString base = CompositeConditionString::newOne("c1");
  const AtomicConditionsString x = cond("X"), y = cond("Y"), a = cond("A"), b = cond("B"), c = cond("C");

  // The keys are not numbers and "z" is not used by the expression. In "b AND a", Y comes first
  // and becomes "0", X becomes "1", and the unused child is left out of the result.
  const ConditionChildren swapped{{"a", x}, {"b", y}, {"z", cond("Unused")}};
  const CompositeConditionString written = compositeWithBlocks(base, blockFromExpressionString(swapped, "b AND a"));
  EXPECT_EQ(written.expressionString(), "0 AND 1");
  EXPECT_EQ(written.children(), (ConditionChildren{{"0", y}, {"1", x}}));
  EXPECT_EQ(written.name(), base.name());

  // Both blocks add a child, under "0" and "1", but the text names an operand by the first child
  // equal to it. That gives "0 OR 0" with two children, and reading it back still shows A OR A.
  const CompositeConditionString twice = compositeWithBlocks(
      base, {Block::atomicCondition(a), Block::operatorBlock("OR"), Block::atomicCondition(a)});
  EXPECT_EQ(twice.expressionString(), "0 OR 0");
  EXPECT_EQ(twice.children(), (ConditionChildren{{"0", a}, {"1", a}}));
  EXPECT_EQ(labels(blockFromExpressionString(twice.children(), *twice.expressionString())),
            (std::vector<std::string>{"A", "OR", "A"}));

  // Numbers are given to conditions only, so the operators and parentheses in between do not
  // advance the count. The tokens are joined by single spaces, including around parentheses.
  const CompositeConditionString grouped = compositeWithBlocks(
      base, {Block::atomicCondition(a), Block::operatorBlock("AND"), Block::operatorBlock("("), Block::atomicCondition(b),
             Block::operatorBlock("OR"), Block::atomicCondition(c), Block::operatorBlock(")")});
  EXPECT_EQ(grouped.expressionString(), "0 AND ( 1 OR 2 )");

  // Writing does not validate: a row the validator would reject is stored as it stands, with no
  // children.
  const CompositeConditionString ops = compositeWithBlocks(base, {Block::operatorBlock("AND"), Block::operatorBlock("(")});
  EXPECT_EQ(ops.expressionString(), "AND (");
  EXPECT_TRUE(ops.children().empty());
  // The expression is optional, so this check also requires that an empty row writes an empty text
  // and does not leave the field unset.
  EXPECT_EQ(compositeWithBlocks(base, {}).expressionString(), "");
}

TEST(Block, LabelsAndIdentity) {
  // The name alone does not decide the replacement. With the "value" parameter the condition
  // becomes CandleXTimePassed; without parameters the same name is kept.
  const Block minified = Block::atomicCondition(cond("minified:7m", {{"value", "7m 30s"}}));
  EXPECT_EQ(minified.condition()->name(), "CandleXTimePassed");
  EXPECT_EQ(Block::atomicCondition(cond("minified:7m")).condition()->name(), "minified:7m");

  AtomicConditionsString::Fields f;
  f.name = "CompareValuesCondition";
  // The label is the custom label if there is one, then the "autoLabel" parameter, then the
  // condition's name. An empty string counts as absent at both of the first two steps, which the
  // last check shows by emptying both.
  f.params = ConditionParams{{"autoLabel", "Close > RSI"}};
  EXPECT_EQ(Block::atomicCondition(AtomicConditionsString(f)).label(), "Close > RSI");
  f.customLabel = "Mine";
  EXPECT_EQ(Block::atomicCondition(AtomicConditionsString(f)).label(), "Mine");
  f.customLabel = "";
  f.params = ConditionParams{{"autoLabel", ""}};
  EXPECT_EQ(Block::atomicCondition(AtomicConditionsString(f)).label(), "CompareValuesCondition");

  // Equality follows the block's identity and not its content. Two blocks built from equal
  // conditions differ, while a relabelled copy still equals the block it came from, so a block can
  // be found again after its label changes.
  const Block one = Block::atomicCondition(cond("A"));
  EXPECT_NE(one, Block::atomicCondition(cond("A")));
  EXPECT_EQ(one, one.withLabel("other"));
}

}  // namespace composite_expression_test
}  // namespace zedevid
