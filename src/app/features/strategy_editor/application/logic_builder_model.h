#pragma once

// The logic builder's state: the composite being edited, its row of blocks and the row's
// validation, with one operation per user action. Every change of the row rewrites the composite's
// expression and children from the row and reports the new composite; nothing is saved here.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/features/strategy_editor/domain/composite_expression.h"
#include "domain/models/conditions/composite_condition_string.h"

namespace zedevid {

class LogicBuilderModel {
 public:
  using Changed = std::function<void(const CompositeConditionString&)>;

  LogicBuilderModel(CompositeConditionString composite, Changed changed);

  const CompositeConditionString& composite() const { return composite_; }
  const std::vector<Block>& row() const { return row_; }
  const ExpressionValidationResult& validation() const { return validation_; }

  // The owner passes a composite: an equal one (also an echo of the last report) changes nothing,
  // so the blocks keep their ids; another one is taken over without a report.
  // Answers whether anything changed.
  bool setComposite(const CompositeConditionString& composite);

  void addOperator(const std::string& token);
  void addCondition(const AtomicConditionsString& condition);
  void removeLast();
  void clearAll();
  void deleteBlock(const std::string& blockId);
  // Moves the dragged block to the target's place.
  void reorder(const std::string& draggedId, const std::string& targetId);
  // The edited condition of a block, in its place and with its id; nothing when it is gone.
  void replaceCondition(const std::string& blockId, const AtomicConditionsString& condition);
  void rename(const std::string& name);
  // The settings dialog's result: the row stays, its validation is read again.
  void applySettings(const CompositeConditionString& result);
  // A template's composite under the edited composite's id; the row is read from it.
  void applyTemplate(const CompositeConditionString& built);

 private:
  void update(std::vector<Block> row);
  void report();

  CompositeConditionString composite_;
  std::vector<Block> row_;
  ExpressionValidationResult validation_;
  Changed changed_;
};

}  // namespace zedevid
