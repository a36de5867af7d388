#pragma once

// Commands to runners as rows of runner_commands: insert a pending command, then wait for the
// runner's outcome by reading the row every 300 ms on the loop's clock. A wait ends with the row in
// a final status (executed, failed or timeout as the runner wrote it) or fails when its limit runs
// out; then the row is marked "timeout" (the backend refuses a later outcome), unless the caller
// asks to leave it pending for a runner that comes back (the emergency stop). Failed reads are only
// logged. Several waits may run at once; each owns its timer. Loop thread only.

#include <optional>
#include <string>

#include "app/features/runner/domain/runner_command.h"
#include "app/features/runner/domain/runner_incident.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

inline constexpr std::string_view kRunnerCommandsTag = "RunnerCommandsRepository";

class RunnerCommandsRepository {
 public:
  static constexpr Duration kPollPeriod = milliseconds(300);

  enum class AtLimit { markTimeout, leavePending };

  explicit RunnerCommandsRepository(SupabaseService& gateway) : gateway_(gateway) {}

  // SYNC_CONFIG {"intent": "PING"} for the intent "PING"; any other intent is the command itself
  // with an empty payload. Signed out: `UnauthenticatedException`, nothing written.
  void sendEmergencyCommand(const std::string& intent, const std::string& runnerToken, const std::string& strategyId,
                            Completion<RunnerCommand> done);
  // One pending command for `runnerToken` ("all" for every runner of the user); the inserted row
  // as read back.
  void sendCommand(const RunnerCommandRequest& request, const std::string& runnerToken,
                   const std::optional<std::string>& strategyId, Completion<RunnerCommand> done);
  // The failure's message is "VPS did not acknowledge the command within <whole seconds>s".
  void waitForCommandExecution(const std::string& commandId, Duration limit, Completion<RunnerCommand> done,
                               AtLimit atLimit = AtLimit::markTimeout);

  // One runner_incidents row of the signed-in user (incidents are append-only). Signed out the
  // row cannot be written: `UnauthenticatedException`.
  void logIncident(const std::string& strategyId, const std::string& runnerToken, const std::string& eventType,
                   const std::string& triggerReason, const std::string& executedVia, const std::string& broker,
                   const Json& brokerResponse, std::function<void(std::exception_ptr)> done);
  // The strategy's 20 newest incidents, newest first, again after every change; the backend
  // filters by strategy, so other strategies' rows never crowd them out.
  [[nodiscard]] StreamSubscription watchIncidents(const std::string& strategyId,
                                                  std::function<void(std::vector<RunnerIncident>)> onData);

  SupabaseService& gateway() const { return gateway_; }

 private:
  SupabaseService& gateway_;
};

}  // namespace zedevid
