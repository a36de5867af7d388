#pragma once

// The modal editor of one composite condition: the logic builder over a working copy, "Close"
// without a result and "Apply", enabled only for a valid expression (or an empty composite),
// returning the copy. The template pickers of the builder and the reason cards live here too.

#include <QDialog>
#include <optional>

#include "app/core/widgets/screen.h"
#include "app/features/strategy_editor/presentation/logic_builder_widget.h"

class QPushButton;

namespace zedevid {

class CompositeConditionSettingsDialog : public QDialog {
 public:
  CompositeConditionSettingsDialog(const TradeController* engine, const CompositeConditionString& composite,
                                   const ScreenContext& context, LogicBuilderDialogs dialogs, QWidget* parent = nullptr);
  const CompositeConditionString& current() const { return current_; }
  // The Apply rule: a valid expression, or no expression and no children.
  static std::optional<std::string> applyRefusal(const CompositeConditionString& composite, Language language);
  // Runs the dialog; the applied composite or nothing.
  static std::optional<CompositeConditionString> edit(QWidget* parent, const TradeController* engine,
                                                      const CompositeConditionString& composite,
                                                      const ScreenContext& context, LogicBuilderDialogs dialogs);

 private:
  void refreshApply();
  CompositeConditionString current_;
  Language language_;
  LogicBuilderWidget* builder_;
  QPushButton* apply_;
};

// The preset pickers: the picked entry, or nothing on Cancel.
std::optional<CompositeConditionTemplateItem> pickCompositeTemplate(QWidget* parent, Language language);
std::optional<ReasonTemplateItem> pickReasonTemplate(QWidget* parent, Language language);

}  // namespace zedevid
