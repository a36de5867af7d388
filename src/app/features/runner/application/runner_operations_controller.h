#pragma once

// The one place through which the runner screens act on runners. Start, pause and stop are the
// acknowledged commands of the writer ("requested" until the runner executed them); a server's
// start or stop goes session by session and tells "n of m"; loading puts a strategy's record on a
// server (a record on another server is moved there: its live runner stops first, acknowledged,
// and the record gets a new token); unloading follows an acknowledged stop. Every operation ends
// in its callback with a value or the failure, never by throwing.
//
// Also what is in flight, per strategy and action ("runStop", "loadUnload"), which the cards show
// as busy, and whether any operation runs (the server header's busy state). Loop thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/features/runner/application/emergency_failover_service.h"
#include "app/features/runner/application/runner_command_writer.h"
#include "app/features/runner/application/runner_migration.h"
#include "app/features/runner/domain/vps_node.h"

namespace zedevid {

inline constexpr std::string_view kRunStopAction = "runStop";
inline constexpr std::string_view kLoadUnloadAction = "loadUnload";

// Where a loaded record goes: the node's key as host id, its name, address, host and region.
RunnerHostDetails hostDetailsOf(const VpsNode& node);
// The server of the first session with an address (a record loaded without a node goes there).
std::optional<RunnerHostDetails> firstServerOf(const std::vector<RunnerSession>& sessions);

class RunnerOperationsController {
 public:
  static constexpr Duration kPingLimit = seconds(4);

  // `failover` may be absent (no outside sender): the emergency stop then fails. `userId` is read
  // by each load.
  RunnerOperationsController(RunnerCommandWriter& writer, RunnerRepository& sessions, RunnerCommandsRepository& commands,
                             BackendClock& clock, RunnerMigration& migration, EmergencyFailoverService* failover,
                             std::function<std::optional<std::string>()> userId);
  ~RunnerOperationsController();
  RunnerOperationsController(const RunnerOperationsController&) = delete;
  RunnerOperationsController& operator=(const RunnerOperationsController&) = delete;

  void startVpsSession(const RunnerSession& session, Completion<RunnerCommand> done);
  void pauseVpsSession(const RunnerSession& session, Completion<RunnerCommand> done);
  void stopVpsSession(const RunnerSession& session, Completion<RunnerCommand> done);
  void startVpsNode(const VpsNode& node, std::function<void(NodeControlOutcome)> done);
  void stopVpsNode(const VpsNode& node, std::function<void(NodeControlOutcome)> done);

  // The strategy's record, created offline when it has none, then placed on `host` when given.
  void loadStrategyToVps(const std::string& broker, const std::string& strategyId, const std::optional<RunnerHostDetails>& host,
                         Completion<RunnerSession> done);
  void loadStrategyToVpsNode(const std::string& broker, const VpsNode& node, const std::string& strategyId,
                             Completion<RunnerSession> done);
  // The load, then with `autoStart` the start, whose outcome only the record's status tells.
  void deployStrategyToNode(bool autoStart, const std::string& broker, const VpsNode& node, const std::string& strategyId,
                            Completion<RunnerSession> done);
  // An acknowledged stop, then the deletion. A record whose runner never beat is deleted at once
  // (no runner holds it); a silent or refusing runner leaves it, and the failure says why.
  void unloadStrategyFromVps(const RunnerSession& session, std::function<void(std::exception_ptr)> done);

  // The runner's own round trip of a PING: executed_at minus created_at of the row, in whole
  // milliseconds. A runner that does not finish it within 4 s, or marks it failed, fails.
  void pingRunner(const RunnerSession& session, Completion<std::int64_t> done);
  void executeFullSessionMigration(bool destroyOldServer, const std::string& oldToken, const RunnerSession& session,
                                   std::function<void(RunnerMigrationResult)> done);
  void executeEmergencyStop(const RunnerSession& session, const std::vector<std::string>& markets,
                            std::function<void(FailoverExecutionResult)> done);

  // Any operation under way.
  bool isBusy() const { return running_ > 0; }
  Broadcast<bool>& onBusyChanged() { return busyChanges_; }

  void startAction(const std::string& strategyId, std::string_view action);
  void stopAction(const std::string& strategyId, std::string_view action);
  bool isActionLoading(std::string_view action, const std::string& strategyId) const;
  // The strategy whose actions in flight changed.
  Broadcast<std::string>& onActionsChanged() { return actionChanges_; }

  RunnerCommandWriter& writer() { return writer_; }
  BackendClock& clock() { return clock_; }

 private:
  // Marks an operation under way; the returned function ends it (once, whatever calls it).
  std::function<void()> enter();
  void controlNode(const VpsNode& node, RunnerControlAction action, std::function<void(NodeControlOutcome)> done);
  void place(const RunnerSession& session, const std::optional<RunnerHostDetails>& host, Completion<RunnerSession> done);

  RunnerCommandWriter& writer_;
  RunnerRepository& sessions_;
  RunnerCommandsRepository& commands_;
  BackendClock& clock_;
  RunnerMigration& migration_;
  EmergencyFailoverService* failover_;
  std::function<std::optional<std::string>()> userId_;
  int running_ = 0;
  Broadcast<bool> busyChanges_;
  std::map<std::string, std::set<std::string, std::less<>>> actions_;
  Broadcast<std::string> actionChanges_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
