/*
 * Turns a composite's expression text into a row of blocks and back, and judges whether a row or a
 * text is a complete expression. Reading and checking a text share one tokenizer, and both kinds
 * of check end in the same left-to-right pass over tokens. Blocks hold their own copy of a
 * condition, so the children are renumbered and the text rebuilt when a row is written back. The
 * only state kept between calls is the counter behind fresh block ids.
 */
#include "app/features/strategy_editor/domain/composite_expression.h"

#include <atomic>
#include <cstdint>

#include "domain/core/text.h"

namespace zedevid {

namespace {

bool isWordChar(char c) {
  // Plain ASCII ranges, independent of the locale: the bytes of an accented letter are not word
  // characters and form a symbol token.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool isParen(char c) { return c == '(' || c == ')'; }

bool isWord(std::string_view token) {
  if (token.empty()) return false;
  for (char c : token) {
    if (!isWordChar(c)) return false;
  }
  return true;
}

// AND / OR in upper case, else empty.
std::string operatorWord(std::string_view token) {
  if (!isWord(token)) return {};
  std::string upper = toUpperAscii(token);
  // The whole token must match, so "And" is an operator while "ANDROID" stays a condition key.
  return upper == "AND" || upper == "OR" ? upper : std::string();
}

// operatorValue() returns a reference, so the empty answer needs an object that outlives the call.
const std::string kNoOperator;

}  // namespace

std::string freshBlockId() {
  // Atomic, so concurrent callers get different numbers. Ids passed in by a caller are not checked
  // against this counter.
  static std::atomic<std::uint64_t> next{1};
  return "block-" + std::to_string(next.fetch_add(1));
}

Block Block::operatorBlock(std::string token, std::optional<std::string> id) {
  // Copied before `token` is moved from in the next statement.
  std::string label = token;
  return Block(id ? std::move(*id) : freshBlockId(), BlockType::operatorToken, std::move(token), std::move(label));
}

Block Block::atomicCondition(const AtomicConditionsString& condition, std::optional<std::string> id) {
  AtomicConditionsString used = condition;
  const auto& params = condition.params();
  if (condition.name().starts_with("minified:") && params && params->contains("value")) {
    AtomicConditionsStringChanges changes;
    changes.name = "CandleXTimePassed";
    used = condition.copyWith(changes);
  }
  // Read after the possible rename, so the fallback label is the new name. An empty custom label
  // or "autoLabel" counts as none.
  std::string label = used.name();
  if (used.customLabel() && !used.customLabel()->empty()) {
    label = *used.customLabel();
  } else if (const std::string* autoLabel = used.params() ? used.params()->find("autoLabel") : nullptr;
             autoLabel != nullptr && !autoLabel->empty()) {
    label = *autoLabel;
  }
  return Block(id ? std::move(*id) : freshBlockId(), BlockType::atomicCondition, std::move(used), std::move(label));
}

const std::string& Block::operatorValue() const {
  const auto* token = std::get_if<std::string>(&value_);
  return token != nullptr ? *token : kNoOperator;
}

const AtomicConditionsString* Block::condition() const { return std::get_if<AtomicConditionsString>(&value_); }

Block Block::withLabel(std::string label) const {
  // The copy keeps its id and therefore compares equal to the original, so == does not reveal a
  // changed label.
  Block copy = *this;
  copy.label_ = std::move(label);
  return copy;
}

std::vector<std::string> expressionTokens(std::string_view expression) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < expression.size()) {
    const char c = expression[i];
    if (isBlank(c)) {
      ++i;
    } else if (isParen(c)) {
      tokens.emplace_back(1, c);
      ++i;
    } else {
      // The first character fixes the kind of the run, which ends at a blank, a parenthesis or the
      // other kind: "a&&(b)" gives "a", "&&", "(", "b", ")". That character passes the loop's test
      // itself, so at least one character is consumed each time.
      const bool word = isWordChar(c);
      const std::size_t start = i;
      while (i < expression.size() && !isBlank(expression[i]) && !isParen(expression[i]) &&
             isWordChar(expression[i]) == word) {
        ++i;
      }
      tokens.emplace_back(expression.substr(start, i - start));
    }
  }
  return tokens;
}

std::vector<Block> blockFromExpressionString(const ConditionChildren& children, std::string_view expressionString) {
  std::vector<Block> blocks;
  for (const std::string& token : expressionTokens(expressionString)) {
    if (token == "(" || token == ")") {
      blocks.push_back(Block::operatorBlock(token));
      continue;
    }
    // Operators are tested before the children, so a child whose key is "or" cannot be reached
    // from the text.
    if (std::string op = operatorWord(token); !op.empty()) {
      blocks.push_back(Block::operatorBlock(std::move(op)));
      continue;
    }
    // Keys match exactly, letter case included, and the first match wins. With "0" as the only
    // key, "0 AND 7" gives just the blocks for "0" and AND.
    for (const auto& [key, child] : children) {
      if (key == token) {
        blocks.push_back(Block::atomicCondition(child));
        break;
      }
    }
  }
  return blocks;
}

CompositeConditionString compositeWithBlocks(const CompositeConditionString& composite, const std::vector<Block>& blocks) {
  ConditionChildren children;
  // All children are numbered before any text is written, because the second pass looks keys up by
  // condition. Two equal conditions are both stored, as "0" and "1", yet the text names "0" twice.
  for (const Block& block : blocks) {
    if (const AtomicConditionsString* condition = block.condition()) {
      children.emplace_back(std::to_string(children.size()), *condition);
    }
  }
  std::string expression;
  for (const Block& block : blocks) {
    std::string token = block.operatorValue();
    if (const AtomicConditionsString* condition = block.condition()) {
      for (const auto& [key, child] : children) {
        if (child == *condition) {
          token = key;
          break;
        }
      }
    }
    // Single spaces keep neighbouring words apart, so the tokenizer can cut the text into the same
    // tokens again.
    if (!expression.empty()) expression += ' ';
    expression += token;
  }
  CompositeConditionStringChanges changes;
  changes.expressionString = std::move(expression);
  changes.children = std::move(children);
  return composite.copyWith(changes);
}

ExpressionValidationResult CompositeExpressionValidator::validateBlocks(const std::vector<Block>& blocks) {
  if (blocks.empty()) return ExpressionValidationResult::emptyResult();
  std::vector<std::string> tokens;
  int conditions = 0;
  for (const Block& block : blocks) {
    if (block.type() == BlockType::operatorToken) {
      tokens.push_back(block.operatorValue());
    } else {
      // The made-up names only have to be words that are not operators; the check looks at token
      // kinds and never at the children.
      tokens.push_back("cond_" + std::to_string(conditions++));
    }
  }
  return validateTokens(tokens);
}

ExpressionValidationResult CompositeExpressionValidator::validateExpressionString(std::string_view expression) {
  return validateTokens(expressionTokens(expression));
}

// Scans once and stops at the first fault. A result of invalid marks a fault that appending
// further tokens cannot mend, such as "0 1"; incomplete marks a text that may still be finished,
// such as "0 AND".
ExpressionValidationResult CompositeExpressionValidator::validateTokens(const std::vector<std::string>& rawTokens) {
  std::vector<std::string> tokens;
  for (const std::string& token : rawTokens) {
    // Callers may pass tokens directly, so surrounding blanks are removed here and blank tokens do
    // not count.
    std::string_view trimmed = trim(token);
    if (!trimmed.empty()) tokens.emplace_back(trimmed);
  }
  if (tokens.empty()) return ExpressionValidationResult::emptyResult();

  // Upper-cased operator or parenthesis, else empty (a condition).
  auto kind = [](const std::string& token) -> std::string {
    if (token == "(" || token == ")") return token;
    return operatorWord(token);
  };
  auto isOperator = [](const std::string& k) { return k == "AND" || k == "OR"; };

  const std::string first = kind(tokens.front());
  if (isOperator(first)) return ExpressionValidationResult::invalid("Expression cannot start with operator '" + first + "'");

  std::optional<std::string> previous;  // kind of the previous token; empty text for a condition
  int open = 0;
  int conditions = 0;
  for (const std::string& token : tokens) {
    const std::string k = kind(token);
    if (k == "(") {
      // Only the start, an operator or another "(" may come before "("; after a condition or ")"
      // an operator is missing.
      if (previous && !isOperator(*previous) && *previous != "(") {
        return ExpressionValidationResult::invalid("Missing operator before '('");
      }
      ++open;
    } else if (k == ")") {
      // Tested before the previous token is looked at, so `open` cannot drop below zero.
      if (open == 0) return ExpressionValidationResult::invalid("Unexpected closing parenthesis ')'");
      if (previous && *previous == "(") return ExpressionValidationResult::invalid("Parentheses cannot be empty '()'");
      if (previous && isOperator(*previous)) {
        return ExpressionValidationResult::invalid("Operator '" + *previous + "' cannot precede ')'");
      }
      --open;
    } else if (isOperator(k)) {
      if (previous && isOperator(*previous)) {
        return ExpressionValidationResult::invalid("Consecutive operators '" + *previous + " " + k + "'");
      }
      if (previous && *previous == "(") {
        return ExpressionValidationResult::invalid("Operator '" + k + "' cannot follow '('");
      }
    } else {
      // Symbols such as "&&", "|" or "!" are not operators: the engine refuses them.
      if (!isWord(token)) {
        // NOT passes this test as an ordinary word and counts as a condition, so "NOT 0" fails
        // below for a missing operator.
        return ExpressionValidationResult::invalid("Unsupported symbol '" + token + "': use AND, OR and parentheses");
      }
      if (previous && !isOperator(*previous) && *previous != "(") {
        return ExpressionValidationResult::invalid("Missing operator between conditions (e.g. AND / OR)");
      }
      ++conditions;
    }
    previous = k;
  }

  // Only a run of "(" gets here without a condition, since the loop has refused the other cases.
  if (conditions == 0) return ExpressionValidationResult::incomplete("Add at least one condition to the expression");
  // `previous` is set because the token list is not empty. This test precedes the parenthesis
  // count, so "( 0 AND" is reported for its operator, with `unclosed` left at 0.
  if (isOperator(*previous)) {
    return ExpressionValidationResult::incomplete("Incomplete expression: ends with operator '" + *previous + "'");
  }
  if (*previous == "(" || open > 0) {
    return ExpressionValidationResult::incomplete(
        "Unbalanced parentheses: " + std::to_string(open) + " unclosed '('", open);
  }
  return ExpressionValidationResult::validResult();
}

}  // namespace zedevid
