#pragma once

// The user's runner sessions on the backend: the realtime read, the status the program writes
// once a runner has executed a command (mirrored onto the strategy), and the deletion of a record.
// The runner's own columns (heartbeat, figures) are never written here.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/runner_session.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

class RunnerRepository {
 public:
  explicit RunnerRepository(SupabaseService& gateway) : gateway_(gateway) {}

  // Every change of the user's runner_sessions rows delivers the whole list. Without a user, one
  // empty list (and nothing to cancel). A row that cannot be read is left out and logged.
  [[nodiscard]] StreamSubscription watchAllUserRunnerSessions(const std::optional<std::string>& userId,
                                                              std::function<void(std::vector<RunnerSession>)> onData,
                                                              std::function<void(std::exception_ptr)> onError = nullptr);

  // Writes the session's status; with a strategy id, then the strategy's status: "running" for
  // online, "paused" for paused, "stopped" for the rest. A failed strategy write is logged and
  // ignored; a failed session write fails the call.
  void updateRunnerSessionStatus(const std::string& sessionId, RunnerStatus status, const std::optional<std::string>& strategyId,
                                 std::function<void(std::exception_ptr)> done);
  // Writes only the strategy's run state (the emergency stop marks it stopped before it asks).
  void updateStrategyStatus(const std::string& strategyId, const std::string& status, std::function<void(std::exception_ptr)> done);
  // Deletes the record (the backend revokes its runner's credential with it); with a strategy id,
  // then marks the strategy "stopped" (a failure of that is logged and ignored).
  void deleteRunnerSession(const std::string& sessionId, const std::optional<std::string>& strategyId,
                           std::function<void(std::exception_ptr)> done);

 private:
  SupabaseService& gateway_;
};

}  // namespace zedevid
