#pragma once

// The advanced properties of a condition: inversion, candle shift and the occurrence window. Save
// yields the record built from the fields (defaults for what does not read); the caller applies it.
// The composite's own settings dialog hosts it, and the badges summarise the five fields.

#include <QDialog>
#include <QWidget>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/features/strategy_editor/domain/base_condition_parameters.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zedevid {

class BaseParametersDialog : public QDialog {
 public:
  BaseParametersDialog(const BaseConditionParameters& given, Language language, QWidget* parent = nullptr);
  BaseConditionParameters record() const;

 private:
  void setWindow(bool on);
  void renderWindow();
  Language language_;
  bool allCandles_;
  QCheckBox* invert_;
  QLineEdit* shift_;
  QCheckBox* window_;
  QWidget* windowFields_;
  QLineEdit* period_;
  QPushButton* atLeast_;
  QPushButton* all_;
  QLabel* allNote_;
  QWidget* minFields_;
  QLineEdit* yTime_;
};

// Runs the dialog: the record on Save, nothing otherwise.
std::optional<BaseConditionParameters> showBaseParametersDialog(QWidget* parent, const BaseConditionParameters& given,
                                                                Language language);

// A wrapping row of chips for the five fields; hidden when none is set.
class ConditionAdvancedBadges : public QWidget {
 public:
  explicit ConditionAdvancedBadges(QWidget* parent = nullptr);
  void showFor(const BaseConditionParameters& parameters, Language language);
};

// The composite's settings: its five advanced fields through the dialog above; Apply yields the
// working copy, everything else of it unchanged.
class CompositeParametersDialog : public QDialog {
 public:
  CompositeParametersDialog(const CompositeConditionString& composite, Language language, QWidget* parent = nullptr);
  const CompositeConditionString& current() const { return current_; }
  static std::optional<CompositeConditionString> edit(QWidget* parent, const CompositeConditionString& composite,
                                                      Language language);

 private:
  CompositeConditionString current_;
  ConditionAdvancedBadges* badges_;
};

}  // namespace zedevid
