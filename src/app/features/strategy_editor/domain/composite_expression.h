#pragma once

// The text form of a composite's rule as the editor writes and reads it, the builder's row of
// tokens, and the check that tells an empty, valid, unfinished or broken expression apart. Words
// are read as the engine reads them: AND and OR in any letter case; "&&", "&", "||", "|", "!" and
// NOT are no operators.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/composite_condition_string.h"

namespace zedevid {

enum class BlockType { operatorToken, atomicCondition };

// One token of the builder's row; lives only in the editor. Blocks are equal when their ids are.
class Block {
 public:
  // "AND", "OR", "(" or ")"; label and value are the text.
  static Block operatorBlock(std::string token, std::optional<std::string> id = std::nullopt);
  // A "minified:" condition with a "value" param becomes "CandleXTimePassed"; label is the custom
  // label, else params "autoLabel", else the name.
  static Block atomicCondition(const AtomicConditionsString& condition, std::optional<std::string> id = std::nullopt);

  const std::string& id() const { return id_; }
  BlockType type() const { return type_; }
  const std::string& label() const { return label_; }
  // The token of an operator block (empty for an atomic block).
  const std::string& operatorValue() const;
  // The condition of an atomic block (nullptr for an operator block).
  const AtomicConditionsString* condition() const;
  Block withLabel(std::string label) const;

  bool operator==(const Block& other) const { return id_ == other.id_; }

 private:
  Block(std::string id, BlockType type, std::variant<std::string, AtomicConditionsString> value, std::string label)
      : id_(std::move(id)), type_(type), value_(std::move(value)), label_(std::move(label)) {}

  std::string id_;
  BlockType type_;
  std::variant<std::string, AtomicConditionsString> value_;
  std::string label_;
};

// A text never handed out before in this run.
std::string freshBlockId();

// Reads an expression into a row: AND/OR (any case) and parentheses become operator blocks, keys of
// `children` atomic blocks; any other token is dropped. Every block gets a fresh id.
std::vector<Block> blockFromExpressionString(const ConditionChildren& children, std::string_view expressionString);

// Writes a row into `composite`: children renumbered "0", "1", ... in row order, each atomic block
// written as the first key whose condition equals its own. Other fields stay.
CompositeConditionString compositeWithBlocks(const CompositeConditionString& composite, const std::vector<Block>& blocks);

enum class ExpressionValidationStatus { empty, valid, incomplete, invalid };

struct ExpressionValidationResult {
  ExpressionValidationStatus status = ExpressionValidationStatus::empty;
  // English sentence naming the first fault; none for empty and valid.
  std::optional<std::string> message;
  // Open "(" left, set only by the unbalanced-parentheses results.
  int unclosed = 0;

  static ExpressionValidationResult emptyResult() { return {}; }
  static ExpressionValidationResult validResult() { return {ExpressionValidationStatus::valid, std::nullopt, 0}; }
  static ExpressionValidationResult incomplete(std::string message, int unclosed = 0) {
    return {ExpressionValidationStatus::incomplete, std::move(message), unclosed};
  }
  static ExpressionValidationResult invalid(std::string message) {
    return {ExpressionValidationStatus::invalid, std::move(message), 0};
  }
  bool operator==(const ExpressionValidationResult&) const = default;
};

class CompositeExpressionValidator {
 public:
  static ExpressionValidationResult validateBlocks(const std::vector<Block>& blocks);
  static ExpressionValidationResult validateExpressionString(std::string_view expression);
  static ExpressionValidationResult validateTokens(const std::vector<std::string>& tokens);
};

// The engine's cut of an expression: runs of letters, digits and "_", single parentheses, and runs
// of any other visible characters; blanks separate.
std::vector<std::string> expressionTokens(std::string_view expression);

}  // namespace zedevid
