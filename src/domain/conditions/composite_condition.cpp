#include "domain/conditions/composite_condition.h"

#include <algorithm>
#include <functional>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/condition_memo.h"
#include "domain/conditions/evaluating_ids.h"
#include "domain/models/record_codec.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

bool isWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct Token {
  std::string text;  // upper-cased word, "(" or ")"
  std::size_t position = 0;
};

// Words and parentheses in order, as the engine reads them.
std::vector<Token> tokenize(std::string_view expression) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < expression.size()) {
    const char c = expression[i];
    if (isBlank(c)) {
      ++i;
    } else if (c == '(' || c == ')') {
      tokens.push_back({std::string(1, c), i});
      ++i;
    } else if (isWordChar(c)) {
      const std::size_t start = i;
      while (i < expression.size() && isWordChar(expression[i])) ++i;
      tokens.push_back({toUpperAscii(expression.substr(start, i - start)), start});
    } else {
      ++i;
    }
  }
  return tokens;
}

int precedence(std::string_view text) {
  if (text == "AND") return 2;
  if (text == "OR") return 1;
  return 0;
}

std::string expressionToCompile(const std::optional<std::string>& expression,
                                const std::vector<std::string>& childKeys) {
  if (expression && !expression->empty()) return *expression;
  return join(childKeys, " AND ");
}

}  // namespace

CompiledExpression CompiledExpression::compile(std::string_view expression, const std::vector<std::string>& childKeys) {
  CompiledExpression out;
  std::vector<std::string> stack;
  auto emitOperator = [&](const std::string& text) {
    out.steps_.push_back({text == "AND" ? Op::andOp : Op::orOp, 0});
  };
  for (Token& token : tokenize(expression)) {
    const std::string& t = token.text;
    if (t == "AND" || t == "OR") {
      while (!stack.empty() && stack.back() != "(" && precedence(stack.back()) >= precedence(t)) {
        emitOperator(stack.back());
        stack.pop_back();
      }
      stack.push_back(t);
    } else if (t == "(") {
      stack.push_back(t);
    } else if (t == ")") {
      while (!stack.empty() && stack.back() != "(") {
        emitOperator(stack.back());
        stack.pop_back();
      }
      if (!stack.empty()) stack.pop_back();
    } else {
      const auto it = std::find(childKeys.begin(), childKeys.end(), t);
      Step step;
      if (it == childKeys.end()) {
        step.op = Op::missingOperand;
      } else {
        step.op = Op::operand;
        step.child = static_cast<std::uint32_t>(it - childKeys.begin());
      }
      out.steps_.push_back(step);
      out.words_.push_back(std::move(token.text));
    }
  }
  while (!stack.empty()) {
    if (stack.back() != "(") emitOperator(stack.back());
    stack.pop_back();
  }
  std::size_t depth = 0;
  for (const Step& s : out.steps_) {
    if (s.op == Op::operand || s.op == Op::missingOperand) {
      out.maxDepth_ = std::max(out.maxDepth_, ++depth);
    } else if (depth >= 2) {
      --depth;
    }
  }
  return out;
}

std::string CompiledExpression::toString() const {
  std::string out;
  std::size_t word = 0;
  for (const Step& s : steps_) {
    if (!out.empty()) out += ' ';
    switch (s.op) {
      case Op::operand:
      case Op::missingOperand:
        out += words_[word++];
        break;
      case Op::andOp:
        out += "AND";
        break;
      case Op::orOp:
        out += "OR";
        break;
    }
  }
  return out;
}

namespace {

// The strict reading's tokens: words (upper-cased), parentheses, and each run of other characters,
// which is no operator (so "0 && 1" reads as three operands, the middle one "&&").
std::vector<Token> strictTokens(std::string_view expression) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < expression.size()) {
    const char c = expression[i];
    const std::size_t start = i;
    if (isBlank(c)) {
      ++i;
      continue;
    }
    if (c == '(' || c == ')') {
      ++i;
      tokens.push_back({std::string(1, c), start});
      continue;
    }
    const bool word = isWordChar(c);
    while (i < expression.size() && !isBlank(expression[i]) && expression[i] != '(' && expression[i] != ')' &&
           isWordChar(expression[i]) == word) {
      ++i;
    }
    std::string text(expression.substr(start, i - start));
    tokens.push_back({word ? toUpperAscii(text) : std::move(text), start});
  }
  return tokens;
}

bool isOperatorText(std::string_view t) { return t == "AND" || t == "OR"; }

}  // namespace

std::optional<ExpressionError> checkExpression(std::string_view expression) {
  const std::vector<Token> tokens = strictTokens(expression);
  // The rules and messages of the editor's validator, so that what it accepts loads and the reverse.
  if (tokens.empty()) return ExpressionError{0, "Incomplete Expression"};
  const auto fail = [](const Token& t, std::string message) { return ExpressionError{t.position, std::move(message)}; };
  if (isOperatorText(tokens.front().text)) {
    return fail(tokens.front(), "Expression cannot start with operator '" + tokens.front().text + "'");
  }
  std::size_t open = 0;
  std::size_t conditions = 0;
  const Token* previous = nullptr;
  for (const Token& t : tokens) {
    const bool afterOperand = previous != nullptr && !isOperatorText(previous->text) && previous->text != "(";
    if (t.text == "(") {
      if (afterOperand) return fail(t, "Missing operator before '('");
      ++open;
    } else if (t.text == ")") {
      if (open == 0) return fail(t, "Unexpected closing parenthesis ')'");
      if (previous->text == "(") return fail(t, "Parentheses cannot be empty '()'");
      if (isOperatorText(previous->text)) return fail(t, "Operator '" + previous->text + "' cannot precede ')'");
      --open;
    } else if (isOperatorText(t.text)) {
      if (isOperatorText(previous->text)) return fail(t, "Consecutive operators '" + previous->text + " " + t.text + "'");
      if (previous->text == "(") return fail(t, "Operator '" + t.text + "' cannot follow '('");
    } else {
      if (afterOperand) return fail(t, "Missing operator between conditions (e.g. AND / OR)");
      ++conditions;
    }
    previous = &t;
  }
  const std::size_t end = expression.size();
  if (conditions == 0) return ExpressionError{end, "Add at least one condition to the expression"};
  if (isOperatorText(previous->text)) {
    return ExpressionError{end, "Incomplete expression: ends with operator '" + previous->text + "'"};
  }
  if (open > 0) {
    return ExpressionError{end, "Unbalanced parentheses: " + std::to_string(open) + " unclosed '('"};
  }
  // Well formed; what the engine reads must also be what is written.
  for (const Token& t : tokens) {
    if (t.text == "(" || t.text == ")" || isOperatorText(t.text)) continue;
    if (!isWordChar(t.text.front())) {
      return fail(t, "Unexpected character \"" + t.text.substr(0, 1) + "\" (use AND, OR and parentheses)");
    }
  }
  return std::nullopt;
}

std::optional<ExpressionError> findUnknownOperand(std::string_view expression, const std::vector<std::string>& childKeys) {
  for (const Token& t : tokenize(expression)) {
    if (t.text == "(" || t.text == ")" || isOperatorText(t.text)) continue;
    if (std::find(childKeys.begin(), childKeys.end(), t.text) == childKeys.end()) {
      return ExpressionError{t.position, "\"" + t.text + "\" names no condition of this composite"};
    }
  }
  return std::nullopt;
}

CompositeCondition::CompositeCondition(std::string id, std::string name, std::optional<std::string> expressionString,
                                       Children children, ConditionEngine& engine, Settings settings)
    : id_(std::move(id)),
      name_(std::move(name)),
      expressionString_(std::move(expressionString)),
      children_(std::move(children)),
      engine_(&engine),
      s_(settings),
      memoKey_(engine.conditionMemo().compositeKey(id_)) {
  std::vector<std::string> keys;
  keys.reserve(children_.size());
  for (const auto& [key, child] : children_) keys.push_back(key);
  compiled_ = CompiledExpression::compile(expressionToCompile(expressionString_, keys), keys);
}

CompositeCondition::~CompositeCondition() = default;

const AtomicCondition* CompositeCondition::child(std::string_view key) const {
  for (const auto& [k, c] : children_) {
    if (k == key) return c.get();
  }
  return nullptr;
}

bool CompositeCondition::performCompositeEval(EvaluatingIds& ids, std::int64_t index, const Trade* trade) const {
  return compiled_.evaluate([&](std::uint32_t c) { return children_[c].second->checkAt(index, &ids, trade); });
}

bool CompositeCondition::checkAt(std::int64_t index, EvaluatingIds* ids, const Trade* tradeContext) const {
  if (ids == nullptr) {
    EvaluatingIds fresh;
    return checkAt(index, &fresh, tradeContext);
  }
  const std::int64_t shift = s_.previousIndex.value_or(0);
  if (shift < 0) return false;
  const std::int64_t actual = index + shift;
  const auto length = static_cast<std::int64_t>(engine_->candlesFeed().length());
  if (actual < 0 || actual >= length) return false;

  ConditionMemo& memo = engine_->conditionMemo();
  const std::uint32_t slot = memo.tradeSlot(tradeContext);
  // The guard names the composite alone: reached again under another trade it is still the same
  // cycle. The memo keeps the trade apart.
  const EvaluationKey key{EvaluationKey::Kind::composite, 0, memoKey_};
  EvaluatingIds& set = *ids;
  if (set.contains(key)) return memo.findComposite(actual, memoKey_, slot).value_or(false);
  if (auto cached = memo.findComposite(actual, memoKey_, slot)) return *cached;

  set.insert(key);
  bool result = false;
  try {
    const std::int64_t p = s_.period.value_or(0);
    if (p != 0) {
      if (length >= actual + p) {
        if (s_.alwaysOccurredOnXPeriods) {
          result = true;
          for (std::int64_t i = actual; i < actual + p && result; ++i) result = performCompositeEval(set, i, tradeContext);
        } else {
          const std::int64_t needed = std::max<std::int64_t>(1, s_.yTime.value_or(1));
          std::int64_t met = 0;
          for (std::int64_t i = actual; i < actual + p && !result; ++i) {
            if (performCompositeEval(set, i, tradeContext) && ++met >= needed) result = true;
          }
        }
      }
    } else {
      result = performCompositeEval(set, actual, tradeContext);
    }
  } catch (...) {
    set.erase(key);
    throw;
  }
  set.erase(key);
  if (s_.isOpposite) result = !result;
  memo.storeComposite(actual, memoKey_, slot, result);
  return result;
}

CompositeConditionString CompositeCondition::toCompositeConditionString() const {
  CompositeConditionString::Fields f;
  f.id = id_;
  f.expressionString = expressionString_;
  f.name = name_;
  f.yTime = s_.yTime;
  f.alwaysOccurredOnXPeriods = s_.alwaysOccurredOnXPeriods;
  f.period = s_.period;
  f.isOpposite = s_.isOpposite;
  f.previousIndex = s_.previousIndex;
  for (const auto& [key, child] : children_) f.children.emplace_back(key, child->toAtomicConditionsString());
  return CompositeConditionString(std::move(f));
}

std::string CompositeCondition::toString() const {
  auto opt = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("null"); };
  std::string out = "CompositeCondition{id: ";
  out += id_;
  out += ", name: ";
  out += name_;
  out += ", expressionString: ";
  out += expressionString_ ? *expressionString_ : std::string("null");
  out += ", children: {";
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (i > 0) out += ", ";
    out += children_[i].first;
    out += ": ";
    out += children_[i].second->toString();
  }
  out += "}, previousIndex: ";
  out += opt(s_.previousIndex);
  out += ", isOpposite: ";
  out += s_.isOpposite ? "true" : "false";
  out += ", period: ";
  out += opt(s_.period);
  out += ", yTime: ";
  out += opt(s_.yTime);
  out += ", alwaysOccurredOnXPeriods: ";
  out += s_.alwaysOccurredOnXPeriods ? "true" : "false";
  out += '}';
  return out;
}

bool CompositeCondition::operator==(const CompositeCondition& other) const {
  if (id_ != other.id_ || name_ != other.name_ || expressionString_ != other.expressionString_) return false;
  if (children_.size() != other.children_.size()) return false;
  for (const auto& [key, child] : children_) {
    const AtomicCondition* theirs = other.child(key);
    if (theirs == nullptr || !(*child == *theirs)) return false;
  }
  return engine_ == other.engine_ && s_.previousIndex == other.s_.previousIndex && s_.isOpposite == other.s_.isOpposite &&
         s_.period == other.s_.period && s_.yTime == other.s_.yTime &&
         s_.alwaysOccurredOnXPeriods == other.s_.alwaysOccurredOnXPeriods;
}

std::size_t CompositeCondition::hash() const {
  std::size_t seed = std::hash<std::string>{}(id_);
  hashCombine(seed, std::hash<std::string>{}(name_));
  hashCombine(seed, hashOptional(expressionString_));
  // Order-free, as the children compare as a map.
  std::size_t children = 0;
  for (const auto& [key, child] : children_) {
    std::size_t entry = std::hash<std::string>{}(key);
    hashCombine(entry, child->hash());
    children += entry;
  }
  hashCombine(seed, children);
  hashCombine(seed, std::hash<const ConditionEngine*>{}(engine_));
  hashCombine(seed, hashOptional(s_.previousIndex));
  hashCombine(seed, std::hash<bool>{}(s_.isOpposite));
  hashCombine(seed, hashOptional(s_.period));
  hashCombine(seed, hashOptional(s_.yTime));
  hashCombine(seed, std::hash<bool>{}(s_.alwaysOccurredOnXPeriods));
  return seed;
}

}  // namespace zedevid
