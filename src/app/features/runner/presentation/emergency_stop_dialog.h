#pragma once

// "Emergency Stop & Liquidation" for one strategy: says what will happen (the runner is asked
// first; if it is silent for 3 s this device cancels the open orders of the strategy's markets on
// the broker, and never closes positions), runs the stop, and shows how it ended: what was
// cancelled on which market, or that manual action is needed ("Incident during position closure",
// with IG's listed positions). A press outside does not close it; while it runs nothing reacts.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/features/runner/application/emergency_stop_controller.h"
#include "app/features/runner/presentation/runner_screen_services.h"

class QLabel;
class QPushButton;

namespace zedevid {

class ModalOverlay;

class EmergencyStopDialog : public QWidget {
 public:
  EmergencyStopDialog(const RunnerScreenServices& services, const RunnerSession& session, const std::string& subtitle,
                      std::function<void(std::optional<FailoverExecutionResult>)> close, QWidget* parent = nullptr);
  const EmergencyStopState& state() const { return controller_->state(); }

 private:
  void render(const EmergencyStopState& state);
  void start();

  RunnerScreenServices services_;
  RunnerSession session_;
  std::function<void(std::optional<FailoverExecutionResult>)> close_;
  std::unique_ptr<EmergencyStopController> controller_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Between "Cut All Positions" and the start of the stop (the markets being read).
  bool starting_ = false;
  QWidget* confirmation_ = nullptr;
  QLabel* statusBox_ = nullptr;
  QWidget* progressRow_ = nullptr;
  QLabel* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* cut_ = nullptr;
  QWidget* resultBox_ = nullptr;
  QLabel* resultTitle_ = nullptr;
  QLabel* resultText_ = nullptr;
  QLabel* channel_ = nullptr;
  QPushButton* understood_ = nullptr;

 public:
  ~EmergencyStopDialog() override;
};

// Opens the dialog over `host`; `closed` gets the result of a finished stop, or none when cancelled.
ModalOverlay* showEmergencyStopDialog(QWidget* host, const RunnerScreenServices& services, const RunnerSession& session,
                                      const std::string& subtitle,
                                      std::function<void(std::optional<FailoverExecutionResult>)> closed = nullptr);

}  // namespace zedevid
