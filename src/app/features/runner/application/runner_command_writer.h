#pragma once

// Acknowledged control of a strategy's runner. Start, pause and stop send their command, say
// "requested" while the runner has not executed it, and only once the row reads "executed" write the
// session's status and the strategy's (a paused runner's strategy stays "paused"). A runner that is
// not live, a command it marks failed, or one it does not finish within 10 seconds fails the action
// and writes no status. Unloading a strategy follows an executed stop; otherwise nothing is deleted.
//
// The emergency stop acts before it asks: the strategy is marked stopped and the session paused,
// then EMERGENCY_STOP {} is sent and waited for 3 seconds. Its row stays pending when the runner
// is silent, so a runner that comes back stops too; the caller decides on the direct broker path.
//
// A node (all sessions of one server) is started or stopped session by session; the outcome tells
// how many of them executed. Loop thread only; the writer must outlive the actions it runs.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/features/runner/data/backend_clock.h"
#include "app/features/runner/data/runner_commands_repository.h"
#include "app/features/runner/data/runner_repository.h"
#include "domain/core/broadcast.h"

namespace zedevid {

struct EmergencyStopOutcome {
  // The runner executed the stop within the limit.
  bool executedByRunner = false;
  // The command row, as inserted or as the runner finished it; absent when the insert failed.
  std::optional<RunnerCommand> command;
  // Why the runner did not execute it (failed, silent, not live, the insert refused).
  std::optional<std::string> runnerFailure;
};

struct NodeControlOutcome {
  int succeeded = 0;
  int total = 0;
  // "<session id>: <reason>" for each session that did not execute, in the node's order.
  std::vector<std::string> failures;
  bool allSucceeded() const { return succeeded == total; }
  std::string summary() const { return std::to_string(succeeded) + " of " + std::to_string(total); }
};

// A runner that can take a command: the record has a token and a heartbeat younger than 90 s,
// whatever status the runner reported with it.
bool hasLiveRunner(const RunnerSession& session, DateTime now);

class RunnerCommandWriter {
 public:
  static constexpr Duration kCommandLimit = seconds(10);
  static constexpr Duration kEmergencyLimit = seconds(3);

  RunnerCommandWriter(RunnerCommandsRepository& commands, RunnerRepository& sessions, BackendClock& clock);
  ~RunnerCommandWriter();
  RunnerCommandWriter(const RunnerCommandWriter&) = delete;
  RunnerCommandWriter& operator=(const RunnerCommandWriter&) = delete;

  // Start (resume), pause or stop of the session's strategy; the emergency stop has its own call.
  // Succeeds with the executed command once the statuses are written.
  void control(const RunnerSession& session, RunnerControlAction action, Completion<RunnerCommand> done);
  void emergencyStop(const RunnerSession& session, std::function<void(EmergencyStopOutcome)> done);
  // An executed stop, then the record's deletion.
  void unload(const RunnerSession& session, std::function<void(std::exception_ptr)> done);
  void controlNode(const std::vector<RunnerSession>& sessions, RunnerControlAction action,
                   std::function<void(NodeControlOutcome)> done);

  // Whether a command to the session waits for its runner ("requested").
  bool isRequested(const std::string& sessionId) const { return requested_.count(sessionId) > 0; }
  // The session id whose requested state changed.
  Broadcast<std::string>& onRequestedChanged() { return requestedChanges_; }

 private:
  void markRequested(const std::string& sessionId, bool on);

  RunnerCommandsRepository& commands_;
  RunnerRepository& sessions_;
  BackendClock& clock_;
  std::map<std::string, int> requested_;
  Broadcast<std::string> requestedChanges_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
