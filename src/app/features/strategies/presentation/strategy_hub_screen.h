#pragma once

// The strategy hub's list tab in a plain form: the user's strategies with their actions, the
// create, import and backup actions, the import step (integrity, conflict mode, result), the delete
// confirmation and one message bar. Renders the controller's state and sends its intents.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/core/l10n/language.h"
#include "app/core/widgets/screen.h"
#include "app/features/strategies/application/strategy_hub_controller.h"
#include "domain/core/subscription.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zedevid {

class StrategyHubScreen : public Screen {
 public:
  // `openStrategy` opens the editor on a strategy id (a created one, or a row's).
  explicit StrategyHubScreen(std::shared_ptr<StrategyHubController> controller, QWidget* parent = nullptr,
                             std::function<void(const std::string&)> openStrategy = {});
  void applyContext(const ScreenContext& context) override;

 private:
  void render();
  void renderRows();
  void renderImport();
  QString messageText(const HubMessage& message) const;

  std::shared_ptr<StrategyHubController> controller_;
  std::function<void(const std::string&)> openStrategy_;
  Language language_ = Language::en;
  Subscription subscription_;
  QLabel* title_;
  QFrame* messageBar_;
  QLabel* message_;
  QPushButton* dismiss_;
  QLineEdit* name_;
  QPushButton* create_;
  QPushButton* import_;
  QPushButton* backup_;
  QFrame* deleteBox_;
  QLabel* deleteQuestion_;
  QPushButton* confirmDelete_;
  QPushButton* cancelDelete_;
  QFrame* importBox_;
  QLabel* importTitle_;
  QLabel* importFile_;
  QLabel* importIntegrity_;
  QLabel* importFound_;
  QLabel* importErrors_;
  QCheckBox* confirmTampered_;
  QLabel* conflictLabel_;
  QRadioButton* createAsNew_;
  QRadioButton* overwrite_;
  QPushButton* runImport_;
  QLabel* importResult_;
  QPushButton* closeImport_;
  QLabel* empty_;
  QWidget* rowsArea_;
  QVBoxLayout* rows_;
};

}  // namespace zedevid
