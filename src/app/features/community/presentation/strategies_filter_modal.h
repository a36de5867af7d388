#pragma once

// The advanced filter dialog: originals only, protected only, a minimum win rate and a maximum
// drawdown. Every choice changes the shared filter at once; closing keeps what was chosen.

#include <QDialog>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zedevid {

class StrategiesFilterModal : public QDialog {
 public:
  StrategiesFilterModal(ProviderContainer& container, Language language, QWidget* parent = nullptr);
  static StrategiesFilterModal* showFor(ProviderContainer& container, Language language, QWidget* parent);

 private:
  void render();

  ProviderContainer& container_;
  Language language_;
  QLabel* count_;
  QCheckBox* originals_;
  QCheckBox* immutable_;
  std::vector<QPushButton*> winChips_;
  std::vector<QPushButton*> drawdownChips_;
  QPushButton* reset_;
  Subscription filter_;
};

}  // namespace zedevid
