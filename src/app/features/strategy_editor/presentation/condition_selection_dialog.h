#pragma once

// "Add Condition" of the logic builder, in two steps: the target (the strategy-wide conditions or
// one indicator of the strategy), then a search over the conditions of that target. A pick closes
// the dialog with the catalogue's starting row for that name (with "indicatorId" for an
// indicator); Cancel yields nothing.

#include <QDialog>
#include <optional>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "app/features/strategy_editor/domain/ready_conditions.h"
#include "domain/models/conditions/atomic_conditions_string.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace zedevid {

class TradeController;

// One entry of the first step: an indicator of the strategy, by the name its inputs give it, with
// the ready comparisons offered above its catalogue conditions.
struct ConditionTargetChoice {
  ConditionTarget target;
  std::string label;
  std::vector<ReadyCondition> ready = {};
};

class ConditionSelectionDialog : public QDialog {
 public:
  ConditionSelectionDialog(std::vector<ConditionTargetChoice> indicators, Language language, QWidget* parent = nullptr);

  // The indicators of the engine, in its order, named by their inputs ("EMA 9"; a second one of the
  // same name gets " (2)"); none without an engine.
  static std::vector<ConditionTargetChoice> targetsOf(const TradeController* engine, Language language = Language::en);
  static std::optional<AtomicConditionsString> pick(QWidget* parent, const TradeController* engine, Language language);

  // The candidates of the chosen target matching `query` (lower-cased, not trimmed) by name,
  // readable name or localised name, in catalogue order.
  static std::vector<std::string> matching(const std::vector<std::string>& candidates, const QString& query,
                                           Language language);

  const std::optional<AtomicConditionsString>& picked() const { return picked_; }

 private:
  void chooseTarget(std::optional<ConditionTarget> target);
  void back();
  void refreshList();

  std::vector<ConditionTargetChoice> indicators_;
  Language language_;
  std::optional<ConditionTarget> target_;
  std::vector<std::string> candidates_;
  std::vector<std::string> shown_;
  std::vector<ReadyCondition> ready_;
  std::vector<std::size_t> readyShown_;
  std::optional<AtomicConditionsString> picked_;
  QStackedWidget* steps_;
  QLabel* title_;
  QLineEdit* search_;
  QListWidget* conditions_;
};

}  // namespace zedevid
