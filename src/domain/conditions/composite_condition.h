#pragma once

// Numbered atomic conditions combined with AND, OR and parentheses ("0 AND (1 OR 2)"), with the
// shift, occurrence window and inversion of the whole expression. The text is compiled once, when
// the composite is built, into a postfix program that evaluates per candle without allocating.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/models/conditions/composite_condition_string.h"

namespace zedevid {

class AtomicCondition;
class ConditionEngine;
class EvaluatingIds;
class Trade;

// A compiled expression: operands (positions into the composite's children, or "no such child") and
// operators in postfix order.
class CompiledExpression {
 public:
  enum class Op : std::uint8_t { operand, missingOperand, andOp, orOp };
  struct Step {
    Op op = Op::missingOperand;
    std::uint32_t child = 0;
  };

  // Lenient reading: words are upper-cased, characters other than letters, digits, "_" and
  // parentheses separate words, unbalanced parentheses are ignored and any word that is not AND or
  // OR is an operand (resolved against `childKeys`, upper-cased). The strategy loader refuses what
  // `checkExpression` finds malformed before anything is compiled.
  static CompiledExpression compile(std::string_view expression, const std::vector<std::string>& childKeys);

  const std::vector<Step>& steps() const { return steps_; }
  // The postfix form for logs and tests: operands by key, "AND", "OR", separated by spaces.
  std::string toString() const;
  // Evaluates with `operand(i)` the result of child i; false for an empty program and for an
  // operator short of operands. Every operand is asked, without short-circuit.
  template <typename F>
  bool evaluate(F&& operand) const;

 private:
  std::vector<Step> steps_;
  std::vector<std::string> words_;  // operand words, for `toString`
  std::size_t maxDepth_ = 0;
};

// A malformed expression, as the strict check reports it: where and what.
struct ExpressionError {
  std::size_t position = 0;
  std::string message;
};

// The strict check of an expression text for the strategy loader, by the rules of the editor's
// validator and with its messages: AND and OR between conditions, balanced parentheses, and nothing
// else ("&&", "|" or "!" are no operators). None when the text is well formed; whether the operands
// name children is `findUnknownOperand`'s question.
std::optional<ExpressionError> checkExpression(std::string_view expression);
std::optional<ExpressionError> findUnknownOperand(std::string_view expression, const std::vector<std::string>& childKeys);

class CompositeCondition {
 public:
  using Children = std::vector<std::pair<std::string, std::unique_ptr<AtomicCondition>>>;

  struct Settings {
    std::optional<std::int64_t> previousIndex;
    bool isOpposite = false;
    std::optional<std::int64_t> period;
    std::optional<std::int64_t> yTime;
    bool alwaysOccurredOnXPeriods = false;
  };

  CompositeCondition(std::string id, std::string name, std::optional<std::string> expressionString, Children children,
                     ConditionEngine& engine, Settings settings);
  ~CompositeCondition();
  CompositeCondition(const CompositeCondition&) = delete;
  CompositeCondition& operator=(const CompositeCondition&) = delete;

  bool checkAt(std::int64_t index, EvaluatingIds* ids = nullptr, const Trade* tradeContext = nullptr) const;

  CompositeConditionString toCompositeConditionString() const;

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::optional<std::string>& expressionString() const { return expressionString_; }
  const Children& children() const { return children_; }
  const AtomicCondition* child(std::string_view key) const;
  const Settings& settings() const { return s_; }
  const CompiledExpression& compiled() const { return compiled_; }
  ConditionEngine& engine() const { return *engine_; }

  std::string toString() const;

  // Equal ids, names and expression texts, children equal as maps (same keys, equal conditions per
  // key), the very same engine and equal frame settings. The hash combines the same ten values.
  bool operator==(const CompositeCondition& other) const;
  std::size_t hash() const;

 private:
  bool performCompositeEval(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const;

  std::string id_;
  std::string name_;
  std::optional<std::string> expressionString_;
  Children children_;
  ConditionEngine* engine_;
  Settings s_;
  CompiledExpression compiled_;
  std::uint64_t memoKey_;
};

template <typename F>
bool CompiledExpression::evaluate(F&& operand) const {
  if (steps_.empty()) return false;
  // Depth is known from compiling; small programs use the stack only.
  constexpr std::size_t kInline = 32;
  bool inlineStack[kInline];
  std::unique_ptr<bool[]> heap;
  bool* stack = inlineStack;
  if (maxDepth_ > kInline) {
    heap.reset(new bool[maxDepth_]);
    stack = heap.get();
  }
  std::size_t top = 0;
  bool shortOfOperands = false;
  for (const Step& s : steps_) {
    switch (s.op) {
      case Op::operand:
        stack[top++] = operand(s.child);
        break;
      case Op::missingOperand:
        stack[top++] = false;
        break;
      case Op::andOp:
      case Op::orOp: {
        if (top < 2) {
          shortOfOperands = true;
          break;
        }
        const bool right = stack[--top];
        const bool left = stack[--top];
        stack[top++] = s.op == Op::andOp ? (left && right) : (left || right);
        break;
      }
    }
    if (shortOfOperands) return false;
  }
  return top == 0 ? false : stack[top - 1];
}

}  // namespace zedevid
