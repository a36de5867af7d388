#pragma once

// The modal review of a picked strategy file: what the file holds (name, count, integrity, errors,
// one row per strategy), how ids already present are treated, and the import itself. A changed
// file is imported only once the user confirms a question that names both checksums. Everything it
// shows is the hub controller's import step; closing it ends that step.

#include <QDialog>
#include <QString>
#include <memory>

#include "app/core/l10n/language.h"
#include "app/features/strategies/application/strategy_hub_controller.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zedevid {

class ElidedLabel;

// "2HOUR", "1MINUTE", … as chart profiles store a resolution.
QString importRowDetail(const StrategyByMarket& strategy, Language language);
// The file chip: "1 strategy", "3 strategies" (English in every language) or "Invalid format".
QString importChipText(const StrategyImportPreview& preview, Language language);

class ImportStrategyDialog : public QDialog {
 public:
  ImportStrategyDialog(std::shared_ptr<StrategyHubController> controller, QWidget* parent);
  // Shows the controller's import step; nothing when there is none.
  void render(Language language);

 private:
  std::shared_ptr<StrategyHubController> controller_;
  QLabel* title_;
  ElidedLabel* subtitle_;
  QLabel* fileName_;
  QLabel* chip_;
  QLabel* integrity_;
  QLabel* version_;
  QLabel* errors_;
  QCheckBox* confirmTampered_;
  QLabel* listLabel_;
  QWidget* listArea_;
  QVBoxLayout* rows_;
  QLabel* conflictLabel_;
  QRadioButton* createAsNew_;
  QRadioButton* overwrite_;
  QLabel* executionError_;
  QLabel* result_;
  QPushButton* close_;
  QPushButton* run_;
  // The rows are built again only for another file or language.
  QString rowsKey_;
};

}  // namespace zedevid
