#pragma once

// The workspace toolbar's start/stop control for one of the user's strategies: a launch button for a
// strategy that is not running, a stop button for a running one. A launch marks the strategy running
// and then resumes it on its runner; a stop asks first. Until the service answers, the button says
// the action was requested and takes no second press. Each outcome shows a message for a few seconds,
// and every finished attempt runs `onStatusChanged` (the toolbar then reloads the strategy).

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/core/event_loop.h"

class QLabel;
class QPushButton;

namespace zedevid {

// "Are you sure you want to stop "name"? …" with Cancel and Stop Strategy; the dialog is modal.
class StrategyStopConfirmDialog : public QDialog {
 public:
  StrategyStopConfirmDialog(const std::string& strategyName, Language language, QWidget* parent);
};

class StrategyControlButtons : public QWidget {
 public:
  StrategyControlButtons(ProviderContainer& container, StrategyByMarket strategy, Language language,
                         std::function<void()> onStatusChanged, QWidget* parent = nullptr);
  ~StrategyControlButtons() override;

 private:
  void launch();
  void askStop();
  void stop();
  void setRequested(bool requested);
  void say(const QString& text, bool isError);

  ProviderContainer& container_;
  StrategyByMarket strategy_;
  Language language_;
  std::function<void()> onStatusChanged_;
  QPushButton* button_;
  QLabel* message_;
  EventLoop* loop_ = nullptr;
  TimerId hideMessage_ = 0;
  bool hideScheduled_ = false;
  // Answers that arrive after the control is gone do nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
