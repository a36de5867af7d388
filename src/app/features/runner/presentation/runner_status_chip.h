#pragma once

// The compact runner control of one strategy (the workspace toolbar shows it): its runner's state
// as a tinted chip with a menu of the runner actions, and, whenever a session exists, an emergency
// stop button beside it. Without a session it offers "Activate 24/7" (the deployment dialog). Start
// and stop from the menu are acknowledged: the chip reads "requested" until the runner executed
// them. Everything shown comes from the user's sessions stream.

#include <QWidget>
#include <optional>

#include "app/features/runner/presentation/runner_screen_deps.h"
#include "domain/core/subscription.h"

class QLabel;
class QPushButton;

namespace zedevid {

class RunnerOperationsController;

class RunnerStatusChip : public QWidget {
 public:
  RunnerStatusChip(RunnerScreenDeps deps, std::string strategyId, std::string strategyName, std::optional<std::string> broker,
                   QWidget* parent = nullptr);

  // The menu's entries for the session as last shown, by value: "config", "incidents",
  // "start_vps", "stop_vps", "emergency".
  std::vector<std::string> menuValues() const;
  void choose(const std::string& value);

 private:
  void render();
  void openDeployment();

  RunnerScreenDeps deps_;
  std::string strategyId_;
  std::string strategyName_;
  std::optional<std::string> broker_;
  std::shared_ptr<RunnerOperationsController> operations_;
  std::optional<RunnerSession> session_;
  bool loaded_ = false;
  bool failed_ = false;
  std::vector<Subscription> subscriptions_;
  QPushButton* activate_;
  QPushButton* chip_;
  QPushButton* emergency_;
  QLabel* spinner_;
};

}  // namespace zedevid
