#pragma once

// The state behind the emergency stop dialog of one strategy: idle, then executing with a
// progress text, then done with the stop's result. The stop itself is the failover service's
// (the runner first, then this device's direct broker path). Without the service (no sender on
// this machine) the stop ends at once as failed, saying so. Loop thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/runner_session.h"
#include "app/features/runner/domain/emergency_failover.h"

namespace zedevid {

class EmergencyFailoverService;

struct EmergencyStopState {
  bool isExecuting = false;
  std::optional<std::string> progressMessage;
  std::optional<FailoverExecutionResult> result;
};

class EmergencyStopController {
 public:
  using Run = std::function<void(const RunnerSession& session, const std::vector<std::string>& markets,
                                 std::function<void(FailoverExecutionResult)> done)>;
  // `now` is the backend's clock (judges whether the runner is live).
  EmergencyStopController(EmergencyFailoverService* service, std::function<DateTime()> now);
  // The stop as `run` does it (absent: it fails at once, saying so).
  EmergencyStopController(Run run, std::function<DateTime()> now) : run_(std::move(run)), now_(std::move(now)) {}
  ~EmergencyStopController();
  EmergencyStopController(const EmergencyStopController&) = delete;
  EmergencyStopController& operator=(const EmergencyStopController&) = delete;

  const EmergencyStopState& state() const { return state_; }
  void setListener(std::function<void(const EmergencyStopState&)> listener) { listener_ = std::move(listener); }

  // `markets`: the strategy's markets, whose open orders the direct path cancels. A second call
  // while one runs is ignored.
  void executeEmergencyStop(const RunnerSession& session, const std::vector<std::string>& markets,
                            const std::string& onlineProgress, const std::string& offlineProgress);

 private:
  void set(EmergencyStopState next);

  Run run_;
  std::function<DateTime()> now_;
  EmergencyStopState state_;
  std::function<void(const EmergencyStopState&)> listener_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
