/*
 * Keeps a composite condition and its row of blocks in step while the user edits. Edits of the row
 * work on a copy and hand it to update(), which derives the composite, stores the row, validates
 * it and reports last, so the listener meets a finished state. Traffic the other way, from a
 * composite to blocks, happens in the constructor, setComposite() and applyTemplate(), where a
 * missing expression is read as empty text.
 */
#include "app/features/strategy_editor/application/logic_builder_model.h"

#include <algorithm>

namespace zedevid {

LogicBuilderModel::LogicBuilderModel(CompositeConditionString composite, Changed changed)
    : composite_(std::move(composite)), changed_(std::move(changed)) {
  row_ = blockFromExpressionString(composite_.children(), composite_.expressionString().value_or(""));
  validation_ = CompositeExpressionValidator::validateBlocks(row_);
}

bool LogicBuilderModel::setComposite(const CompositeConditionString& composite) {
  if (composite == composite_) return false;
  composite_ = composite;
  row_ = blockFromExpressionString(composite_.children(), composite_.expressionString().value_or(""));
  validation_ = CompositeExpressionValidator::validateBlocks(row_);
  return true;
}

void LogicBuilderModel::report() {
  if (changed_) changed_(composite_);
}

void LogicBuilderModel::update(std::vector<Block> row) {
  // Must come before the move on the next line, which empties the parameter.
  composite_ = compositeWithBlocks(composite_, row);
  row_ = std::move(row);
  validation_ = CompositeExpressionValidator::validateBlocks(row_);
  report();
}

void LogicBuilderModel::addOperator(const std::string& token) {
  auto row = row_;
  row.push_back(Block::operatorBlock(token));
  update(std::move(row));
}

void LogicBuilderModel::addCondition(const AtomicConditionsString& condition) {
  auto row = row_;
  row.push_back(Block::atomicCondition(condition));
  update(std::move(row));
}

void LogicBuilderModel::removeLast() {
  // An empty row returns early, so the listener gets no report for an edit without effect.
  if (row_.empty()) return;
  auto row = row_;
  row.pop_back();
  update(std::move(row));
}

void LogicBuilderModel::clearAll() {
  if (row_.empty()) return;
  update({});
}

void LogicBuilderModel::deleteBlock(const std::string& blockId) {
  auto row = row_;
  row.erase(std::remove_if(row.begin(), row.end(), [&](const Block& b) { return b.id() == blockId; }), row.end());
  update(std::move(row));
}

// Both places are taken before the removal, so a block dragged right lands behind its target and
// one dragged left lands before it. In A B C D, A onto C goes from 0 to 2 and gives B C A D; D
// onto B goes from 3 to 1 and gives A D B C. An unknown id yields the row's size and ends the
// call.
void LogicBuilderModel::reorder(const std::string& draggedId, const std::string& targetId) {
  auto find = [&](const std::string& id) {
    return std::find_if(row_.begin(), row_.end(), [&](const Block& b) { return b.id() == id; }) - row_.begin();
  };
  const auto from = find(draggedId), to = find(targetId);
  const auto size = static_cast<std::ptrdiff_t>(row_.size());
  if (from >= size || to >= size || from == to) return;
  auto row = row_;
  Block moved = row[from];
  row.erase(row.begin() + from);
  row.insert(row.begin() + to, std::move(moved));
  update(std::move(row));
}

void LogicBuilderModel::replaceCondition(const std::string& blockId, const AtomicConditionsString& condition) {
  auto row = row_;
  for (auto& block : row) {
    if (block.id() == blockId && block.type() == BlockType::atomicCondition) {
      block = Block::atomicCondition(condition, blockId);
      update(std::move(row));
      return;
    }
  }
}

// Bypasses update(), since a name alters neither the blocks nor their validation.
void LogicBuilderModel::rename(const std::string& name) {
  CompositeConditionStringChanges changes;
  changes.name = name;
  composite_ = composite_.copyWith(changes);
  report();
}

void LogicBuilderModel::applySettings(const CompositeConditionString& result) {
  composite_ = result;
  validation_ = CompositeExpressionValidator::validateBlocks(row_);
  report();
}

void LogicBuilderModel::applyTemplate(const CompositeConditionString& built) {
  CompositeConditionStringChanges changes;
  // Read before composite_ is overwritten, or the edited composite's id would be lost.
  changes.id = composite_.id();
  composite_ = built.copyWith(changes);
  row_ = blockFromExpressionString(composite_.children(), composite_.expressionString().value_or(""));
  validation_ = CompositeExpressionValidator::validateBlocks(row_);
  report();
}

}  // namespace zedevid
