/*
 * Runs an emergency stop on behalf of a dialog and hands each state change to one listener. A
 * start publishes an executing state with its progress text, the stop itself goes through one
 * stored callable, and its completion publishes a new state that holds the result. The isExecuting
 * flag in the shared state admits one stop at a time.
 */
#include "app/features/runner/application/emergency_stop_controller.h"

#include "app/features/runner/application/emergency_failover_service.h"

namespace zedevid {

EmergencyStopController::EmergencyStopController(EmergencyFailoverService* service, std::function<DateTime()> now)
    : now_(std::move(now)) {
  if (service != nullptr) {
    // The callable keeps a plain pointer, so the service must outlive this controller. A null
    // service leaves run_ empty.
    run_ = [service](const RunnerSession& session, const std::vector<std::string>& markets,
                     std::function<void(FailoverExecutionResult)> done) { service->executeEmergencyStop(session, markets, std::move(done)); };
  }
}

EmergencyStopController::~EmergencyStopController() { *alive_ = false; }

void EmergencyStopController::set(EmergencyStopState next) {
  state_ = std::move(next);
  if (listener_) listener_(state_);
}

void EmergencyStopController::executeEmergencyStop(const RunnerSession& session, const std::vector<std::string>& markets,
                                                   const std::string& onlineProgress, const std::string& offlineProgress) {
  if (state_.isExecuting) return;
  EmergencyStopState running = state_;
  running.isExecuting = true;
  running.progressMessage = session.isActuallyOnline(now_()) ? onlineProgress : offlineProgress;
  set(std::move(running));
  // Starting from a blank state drops the progress text and isExecuting, so the next stop is
  // accepted.
  const auto finish = [this](FailoverExecutionResult result) {
    EmergencyStopState done;
    done.result = std::move(result);
    set(std::move(done));
  };
  if (!run_) {
    FailoverExecutionResult failed;
    failed.error = failed.message = "The emergency stop cannot reach the broker from this device.";
    return finish(std::move(failed));
  }
  std::weak_ptr<bool> alive = alive_;
  run_(session, markets, [alive, finish](FailoverExecutionResult result) {
    if (alive.expired()) return;
    finish(std::move(result));
  });
}

}  // namespace zedevid
