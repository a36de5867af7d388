#pragma once

// The parameters of one atomic block: its label, its advanced properties and its inputs, through the
// dedicated panel of its kind (time slot, position state, random chance, composite reference) or
// one control per input. Every edit changes a working copy only; Apply yields it, Close nothing.
// Number fields refuse what does not read (or lies outside the input's bounds) with a message,
// keep the last good value and hold Apply back until every field reads.

#include <QDialog>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "app/features/strategy_editor/domain/condition_param_editors.h"
#include "app/features/strategy_editor/presentation/condition_value_editors.h"
#include "app/features/strategy_editor/presentation/time_slot_parameters_editor.h"
#include "domain/conditions/input_atomic_condition.h"
#include "domain/models/conditions/atomic_conditions_string.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class ConditionAdvancedBadges;
class CompositeReferenceParametersEditor;
class TradeController;

// What the dialog's panels use that tests replace.
struct AtomicDialogHooks {
  TimePicker timePicker = showNonScrollableTimePicker;
  UniformDraw draw;
};

class AtomicParametersDialog : public QDialog {
 public:
  AtomicParametersDialog(const AtomicConditionsString& condition, const TradeController* engine,
                         std::string compositeName, Language language, AtomicDialogHooks hooks = {},
                         QWidget* parent = nullptr);
  ~AtomicParametersDialog() override;

  const AtomicConditionsString& current() const { return working_; }
  AtomicEditorKind editorKind() const { return kind_; }
  static std::optional<AtomicConditionsString> edit(QWidget* parent, const TradeController* engine,
                                                    const AtomicConditionsString& condition,
                                                    const std::string& compositeName, Language language);

  // The name of the condition the engine builds for the row and that condition's inputs, as the
  // editor shows them: the row's name and none without an engine.
  static std::pair<std::string, std::vector<InputAtomicCondition>> liveConditionOf(const TradeController* engine,
                                                                                  const AtomicConditionsString& row);
  // The text shown for an "indicatorId": the indicator's list label, or "Unknown Indicator (<id>)".
  static QString indicatorText(const TradeController* engine, const std::string& stored, Language language);

 private:
  void setWorking(AtomicConditionsString next);
  void refreshHeader();
  void buildGenericControls(QVBoxLayout* column, QWidget* parent);
  void refreshApply();

  AtomicConditionsString working_;
  const TradeController* engine_;
  std::string compositeName_;
  Language language_;
  AtomicDialogHooks hooks_;
  AtomicEditorKind kind_ = AtomicEditorKind::generic;
  std::string liveKind_;
  std::vector<InputAtomicCondition> inputs_;
  QLabel* type_;
  ConditionAdvancedBadges* badges_;
  QPushButton* apply_;
  // Number fields whose text does not read, by input name.
  std::map<std::string, bool> refused_;
  TimeSlotParametersEditor* timeSlot_ = nullptr;
  RandomParametersEditor* random_ = nullptr;
  DealDirectionParametersEditor* dealDirection_ = nullptr;
  CompositeReferenceParametersEditor* reference_ = nullptr;
  CandleTimeRatioEditor* candleTime_ = nullptr;
};

}  // namespace zedevid
