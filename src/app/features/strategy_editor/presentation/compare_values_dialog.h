#pragma once

// The editor of one compare-values condition: the measured value, the operator and the target,
// with a live preview of the rule, the condition's name and Save / Cancel. Its state lives in the
// compare-values controller entry of the condition and the engine; each side shows the field editor
// of its source's kind. Save yields the controller's row, anything else nothing.

#include <QDialog>
#include <optional>

#include "app/core/state/provider_container.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategy_editor/application/compare_values_controller.h"
#include "domain/core/subscription.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zedevid {

class ConditionAdvancedBadges;

class CompareValuesDialog : public QDialog {
 public:
  CompareValuesDialog(ProviderContainer& container, const TradeController* engine, const AtomicConditionsString& condition,
                      Language language, QWidget* parent = nullptr);
  static std::optional<AtomicConditionsString> edit(QWidget* parent, ProviderContainer& container,
                                                    const TradeController* engine,
                                                    const AtomicConditionsString& condition, Language language);
  const CompareValuesState& state() const;
  CompareValuesController& controller();
  // The fresh source of a source-type key ("Static", "Candle", "Trade", "ValueWhen", "Indicator").
  static std::unique_ptr<ValueSource> defaultSourceOf(const std::string& key, const TradeController* engine);

 private:
  void renderPreview();
  void renderSides();
  QWidget* sourceEditor(int side, const ValueSource& source);
  void report(int side, const ValueSource& source, bool redraw);

  ProviderContainer& container_;
  const TradeController* engine_;
  Language language_;
  NotifierProvider<CompareValuesController> provider_;
  Subscription watching_;
  QWidget* tags_;
  QLabel* sentence_;
  QLineEdit* name_;
  QWidget* sides_;
  QVBoxLayout* sidesColumn_;
  QPushButton* save_;
  ConditionAdvancedBadges* badges_ = nullptr;
  std::string shownKinds_;
};

}  // namespace zedevid
