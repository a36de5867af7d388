#pragma once

// The compare-values dialog's state: the two value sources and the operator of one
// "CompareValuesCondition" row, read from the current JSON params or from the older layouts, with a
// short label per side, the rule's automatic label and an English sentence kept in step. Save
// writes the sources back as JSON. Reads the engine for defaults and indicator names only.

#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/features/strategy_editor/domain/base_condition_parameters.h"
#include "domain/conditions/value_source.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/condition_enums.h"

namespace zedevid {

class TradeController;

// Family key: the condition by value, the engine by identity.
struct CompareValuesParams {
  std::shared_ptr<const AtomicConditionsString> condition;
  const TradeController* tradeController = nullptr;
  bool operator==(const CompareValuesParams& other) const {
    return tradeController == other.tradeController && *condition == *other.condition;
  }
};

struct CompareValuesState {
  std::shared_ptr<const AtomicConditionsString> currentCondition;
  std::shared_ptr<const ValueSource> source1;
  std::shared_ptr<const ValueSource> source2;
  CompareOperator op = CompareOperator::greaterThan;
  std::string autoLabel;
  std::string source1Label;
  std::string source2Label;
  std::string humanSentence;
  bool operator==(const CompareValuesState& other) const {
    return *currentCondition == *other.currentCondition && *source1 == *other.source1 && *source2 == *other.source2 &&
           op == other.op && autoLabel == other.autoLabel && source1Label == other.source1Label &&
           source2Label == other.source2Label && humanSentence == other.humanSentence;
  }
};

// The texts the controller keeps in step; `engine` names indicator timeframes (may be null).
std::string compareSourceShortLabel(const ValueSource& source, const TradeController* engine);
std::string compareAutomaticLabel(const std::string& left, CompareOperator op, const std::string& right);
std::string compareHumanSentence(const ValueSource& left, CompareOperator op, const ValueSource& right);
// The loose "{key: value, ...}" form of older rows; none for an empty text.
std::optional<ConditionParams> parseLooseMapText(const std::string& text);

class CompareValuesController : public Notifier<CompareValuesState> {
 public:
  explicit CompareValuesController(CompareValuesParams params) : params_(std::move(params)) {}
  CompareValuesState build(Ref& ref) override;

  void updateSource1(const ValueSource& source);
  void updateSource2(const ValueSource& source);
  void updateOperator(CompareOperator op);
  // Trimmed; empty clears the custom label.
  void updateCustomLabel(const std::optional<std::string>& label);
  void updateAdvancedParameters(const BaseConditionParameters& parameters);
  // The row to store: the sources as JSON, the operator's stored text and the automatic label.
  AtomicConditionsString buildResult() const;

 private:
  void recompute(CompareValuesState next, bool sideLabels);
  CompareValuesParams params_;
};

extern const Family<NotifierProvider<CompareValuesController>, CompareValuesParams> compareValuesControllerProvider;

}  // namespace zedevid
