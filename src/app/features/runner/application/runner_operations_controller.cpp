/*
 * Carries out what the runner screens ask for by chaining calls on the command writer, the
 * repositories, the migration and the failover service. An operation that goes out takes a leave
 * function from enter() and calls it just before the caller's callback, so the busy count is
 * already down when that callback runs. Requests that can be refused on the spot answer before
 * enter() and never show as busy. A load runs through createOrGetRunnerSession and then place(),
 * which decides whether the record must first be taken from another server. Later steps that use
 * members test alive_ first. The marks per strategy and action are kept apart from the busy count,
 * and neither changes the other.
 */
#include "app/features/runner/application/runner_operations_controller.h"

#include <memory>

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kOperationsTag = "RunnerOperationsController";

std::exception_ptr operationFailure(std::string message) { return std::make_exception_ptr(GeneralException(std::move(message))); }

// Treats an empty text like a missing one, so a blank column never counts as a host id or an
// address.
std::optional<std::string> presentText(const std::optional<std::string>& text) {
  return text && !text->empty() ? text : std::nullopt;
}

// The host id wins over the address, and a record with neither counts as being on the host. For a
// host with id "h1" and address "A", a record with a blank id and address "A" matches. A record
// with id "h2" and address "A" does not, because its address is never looked at once it has an id.
bool isOnHost(const RunnerSession& session, const RunnerHostDetails& host) {
  const auto key = presentText(session.hostId) ? session.hostId : presentText(session.serverIp);
  return !key || key == host.hostId || (host.serverIp && key == host.serverIp);
}

}  // namespace

RunnerHostDetails hostDetailsOf(const VpsNode& node) {
  RunnerHostDetails host;
  host.hostId = node.key;
  host.hostName = node.name;
  host.serverIp = node.serverIp;
  host.cloudProvider = node.cloudProvider;
  host.datacenterRegion = node.datacenterRegion;
  return host;
}

// Sessions without an address are skipped even when they have a host id. The address stands in for
// a missing id, so the result always has a host id that place() can compare and write.
std::optional<RunnerHostDetails> firstServerOf(const std::vector<RunnerSession>& sessions) {
  for (const auto& s : sessions) {
    if (!presentText(s.serverIp)) continue;
    RunnerHostDetails host;
    host.hostId = presentText(s.hostId) ? s.hostId : s.serverIp;
    host.hostName = s.hostName;
    host.serverIp = s.serverIp;
    host.cloudProvider = s.cloudProvider;
    host.datacenterRegion = s.datacenterRegion;
    return host;
  }
  return std::nullopt;
}

RunnerOperationsController::RunnerOperationsController(RunnerCommandWriter& writer, RunnerRepository& sessions,
                                                       RunnerCommandsRepository& commands, BackendClock& clock,
                                                       RunnerMigration& migration, EmergencyFailoverService* failover,
                                                       std::function<std::optional<std::string>()> userId)
    : writer_(writer),
      sessions_(sessions),
      commands_(commands),
      clock_(clock),
      migration_(migration),
      failover_(failover),
      userId_(std::move(userId)) {}

RunnerOperationsController::~RunnerOperationsController() { *alive_ = false; }

std::function<void()> RunnerOperationsController::enter() {
  // Only the step from 0 to 1 is announced, and below only the step back to 0. Two overlapping
  // operations count 0, 1, 2, 1, 0 and give one true and one false.
  if (running_++ == 0) busyChanges_.emit(true);
  // Held weakly on purpose: a captured shared_ptr would keep the flag alive, and expired() would
  // never tell that the controller is gone.
  std::weak_ptr<bool> alive = alive_;
  // Shared by all copies of the returned function, which the callbacks copy freely, so a second
  // call through any copy cannot lower the count again.
  auto done = std::make_shared<bool>(false);
  return [this, alive, done] {
    if (*done || alive.expired()) return;
    *done = true;
    if (--running_ == 0) busyChanges_.emit(false);
  };
}

// A start is sent as the resume action. The busy mark is taken before the writer is called, so the
// count stays balanced even if the answer comes back during that call.
void RunnerOperationsController::startVpsSession(const RunnerSession& session, Completion<RunnerCommand> done) {
  auto leave = enter();
  writer_.control(session, RunnerControlAction::resume, [leave, done = std::move(done)](Outcome<RunnerCommand> o) {
    leave();
    done(std::move(o));
  });
}

void RunnerOperationsController::pauseVpsSession(const RunnerSession& session, Completion<RunnerCommand> done) {
  auto leave = enter();
  writer_.control(session, RunnerControlAction::pause, [leave, done = std::move(done)](Outcome<RunnerCommand> o) {
    leave();
    done(std::move(o));
  });
}

void RunnerOperationsController::stopVpsSession(const RunnerSession& session, Completion<RunnerCommand> done) {
  auto leave = enter();
  writer_.control(session, RunnerControlAction::stop, [leave, done = std::move(done)](Outcome<RunnerCommand> o) {
    leave();
    done(std::move(o));
  });
}

// The whole server counts as one operation: the mark is dropped once, when the writer reports the
// outcome for all of the node's sessions.
void RunnerOperationsController::controlNode(const VpsNode& node, RunnerControlAction action,
                                             std::function<void(NodeControlOutcome)> done) {
  auto leave = enter();
  writer_.controlNode(node.sessions, action, [leave, done = std::move(done)](NodeControlOutcome outcome) {
    leave();
    done(std::move(outcome));
  });
}

void RunnerOperationsController::startVpsNode(const VpsNode& node, std::function<void(NodeControlOutcome)> done) {
  controlNode(node, RunnerControlAction::resume, std::move(done));
}

void RunnerOperationsController::stopVpsNode(const VpsNode& node, std::function<void(NodeControlOutcome)> done) {
  controlNode(node, RunnerControlAction::stop, std::move(done));
}

// Without a host the record is answered as it stands and nothing is written. Otherwise the steps
// are stop, rekey, write, and each runs only after the one before it succeeded. A record that is
// already on the host, or on none, goes straight to the write and is not rekeyed.
void RunnerOperationsController::place(const RunnerSession& session, const std::optional<RunnerHostDetails>& host,
                                       Completion<RunnerSession> done) {
  if (!host) return done(Outcome<RunnerSession>::success(session));
  std::weak_ptr<bool> alive = alive_;
  auto write = [this, alive, host = *host, done](RunnerSession record) {
    if (alive.expired()) return;
    // The new host details are copied into the record only after the repository has accepted them,
    // so a success describes what was stored. This callback uses no member and needs no check of
    // alive_.
    sessions_.updateHostDetails(record.id, host, [record, host, done](std::exception_ptr error) mutable {
      if (error) return done(Outcome<RunnerSession>::failure(error));
      record.hostId = host.hostId;
      record.hostName = host.hostName;
      record.serverIp = host.serverIp;
      // A host without a provider leaves the record's own provider in place, while the region is
      // overwritten even when the host has none.
      if (host.cloudProvider) record.cloudProvider = *host.cloudProvider;
      record.datacenterRegion = host.datacenterRegion;
      done(Outcome<RunnerSession>::success(std::move(record)));
    });
  };
  if (isOnHost(session, *host)) return write(session);
  // Another server's runner holds this record: it stops (acknowledged) and loses its token before
  // the record moves, so two runners never trade one strategy.
  auto rekey = [this, alive, session, write, done] {
    if (alive.expired()) return;
    // The write gets the record that the rekey answers with, not the caller's copy, which still
    // carries the old token. If the rekey fails, the host details stay untouched.
    sessions_.rekeyRunnerSession(session.id, "", [write, done](Outcome<RunnerSession> moved) {
      if (!moved) return done(Outcome<RunnerSession>::failure(moved.error()));
      write(moved.value());
    });
  };
  // With no live runner there is nobody to acknowledge a stop, so waiting for one would only block
  // the move.
  if (!hasLiveRunner(session, clock_.now())) return rekey();
  writer_.control(session, RunnerControlAction::stop, [rekey, done](Outcome<RunnerCommand> stopped) {
    // Neither the rekey nor the write has run at this point, so the record still belongs to the
    // old server.
    if (!stopped) {
      return done(Outcome<RunnerSession>::failure(
          operationFailure("The runner on the old server did not confirm the stop (" + errorText(stopped.error()) + "): nothing was moved.")));
    }
    rekey();
  });
}

void RunnerOperationsController::loadStrategyToVps(const std::string& broker, const std::string& strategyId,
                                                   const std::optional<RunnerHostDetails>& host, Completion<RunnerSession> done) {
  // Asked anew at each load, so a change of user is noticed. A missing function counts as signed
  // out, and the load then fails before it is marked busy.
  const auto user = userId_ ? userId_() : std::nullopt;
  if (!user) return done(Outcome<RunnerSession>::failure(std::make_exception_ptr(UnauthenticatedException())));
  auto leave = enter();
  std::weak_ptr<bool> alive = alive_;
  // Copied into both the failure path and place(), so whichever ends the load also ends the busy
  // mark.
  auto finish = [leave, done = std::move(done)](Outcome<RunnerSession> o) {
    leave();
    done(std::move(o));
  };
  sessions_.createOrGetRunnerSession(*user, strategyId, broker.empty() ? "binance" : broker, "demo",
                                     [this, alive, host, finish](Outcome<RunnerSession> record) {
                                       // The failure is passed on before alive_ is tested, because
                                       // finish needs no member here and leave() makes its own
                                       // check.
                                       if (!record) return finish(std::move(record));
                                       if (alive.expired()) return;
                                       place(record.value(), host, finish);
                                     });
}

void RunnerOperationsController::loadStrategyToVpsNode(const std::string& broker, const VpsNode& node, const std::string& strategyId,
                                                       Completion<RunnerSession> done) {
  loadStrategyToVps(broker, strategyId, hostDetailsOf(node), std::move(done));
}

void RunnerOperationsController::deployStrategyToNode(bool autoStart, const std::string& broker, const VpsNode& node,
                                                      const std::string& strategyId, Completion<RunnerSession> done) {
  std::weak_ptr<bool> alive = alive_;
  // The load has already left the busy state when this runs. With autoStart the count therefore
  // goes 1, 0, 1, and listeners see false and then true between load and start.
  loadStrategyToVpsNode(broker, node, strategyId, [this, alive, autoStart, done = std::move(done)](Outcome<RunnerSession> loaded) {
    if (loaded && autoStart && !alive.expired()) {
      // The start must come before done, which moves the loaded record away. The id is copied for
      // the same reason. The caller is not made to wait for the start, and a failed start is only
      // logged.
      startVpsSession(loaded.value(), [id = loaded.value().id](Outcome<RunnerCommand> started) {
        if (!started) AppLog::w("The runner of session " + id + " did not start after its load", kOperationsTag, errorText(started.error()));
      });
    }
    done(std::move(loaded));
  });
}

void RunnerOperationsController::unloadStrategyFromVps(const RunnerSession& session, std::function<void(std::exception_ptr)> done) {
  auto leave = enter();
  auto finish = [leave, done = std::move(done)](std::exception_ptr error) {
    leave();
    done(error);
  };
  // No heartbeat means no runner ever took the record, so there is nothing to stop and it is
  // deleted directly. With a heartbeat the writer's unload takes over.
  if (!session.lastHeartbeatAt) {
    const auto strategyId = session.strategyId.empty() ? std::nullopt : std::optional<std::string>(session.strategyId);
    return sessions_.deleteRunnerSession(session.id, strategyId, finish);
  }
  writer_.unload(session, finish);
}

// A strategy without a live runner fails at once, before enter(), instead of waiting out the limit
// for an answer that cannot come.
void RunnerOperationsController::pingRunner(const RunnerSession& session, Completion<std::int64_t> done) {
  if (!hasLiveRunner(session, clock_.now())) {
    return done(Outcome<std::int64_t>::failure(operationFailure("No live runner runs this strategy")));
  }
  auto leave = enter();
  std::weak_ptr<bool> alive = alive_;
  auto finish = [leave, done = std::move(done)](Outcome<std::int64_t> o) {
    leave();
    done(std::move(o));
  };
  commands_.sendEmergencyCommand(
      "PING", session.runnerToken, session.strategyId, [this, alive, finish](Outcome<RunnerCommand> sent) {
        if (!sent) return finish(Outcome<std::int64_t>::failure(sent.error()));
        if (alive.expired()) return;
        // The limit covers only the wait for this command's row and starts after the send was
        // confirmed.
        commands_.waitForCommandExecution(sent.value().id, kPingLimit, [finish](Outcome<RunnerCommand> waited) {
          if (!waited) return finish(Outcome<std::int64_t>::failure(waited.error()));
          const RunnerCommand& c = waited.value();
          // The wait can succeed with a command that ended in another status. That is a failed
          // ping, told with the runner's own message or, without one, the name of the status.
          if (c.status != CommandStatus::executed) {
            return finish(Outcome<std::int64_t>::failure(
                operationFailure(c.errorMessage.value_or("The runner reported " + std::string(commandStatusName(c.status))))));
          }
          // The runner's own answer time, not the 300 ms rhythm of the wait.
          const DateTime at = c.executedAt.value_or(c.createdAt);
          // The division drops the fraction: a count of 187900 gives 187. An execution time
          // earlier than the creation time gives 0, and so does a missing one, since the creation
          // time then stands in for it.
          const std::int64_t ms = std::max<std::int64_t>(0, at.toUtc().difference(c.createdAt.toUtc()).count() / 1000);
          finish(Outcome<std::int64_t>::success(ms));
        });
      });
}

void RunnerOperationsController::executeFullSessionMigration(bool destroyOldServer, const std::string& oldToken,
                                                             const RunnerSession& session,
                                                             std::function<void(RunnerMigrationResult)> done) {
  auto leave = enter();
  RunnerSession target = session;
  // Without the destroy (or its token) the old server is left alone.
  std::string token = oldToken;
  // Trims white space at both ends. For two spaces, "ab" and a line break, first is 2 and the last
  // kept position is 3, so substr takes 3 - 2 + 1 = 2 characters. A text of white space only finds
  // no first position and becomes empty.
  const auto first = token.find_first_not_of(" \t\r\n");
  token = first == std::string::npos ? std::string() : token.substr(first, token.find_last_not_of(" \t\r\n") - first + 1);
  // Cleared on the copy only, so the caller's session keeps its instance id.
  if (!destroyOldServer || token.empty()) target.cloudInstanceId.reset();
  migration_.migrate(target, "", token, [leave, done = std::move(done)](RunnerMigrationResult result) {
    leave();
    done(std::move(result));
  });
}

void RunnerOperationsController::executeEmergencyStop(const RunnerSession& session, const std::vector<std::string>& markets,
                                                      std::function<void(FailoverExecutionResult)> done) {
  // Answered at once with the same text as message and error. The other fields keep their
  // defaults, and the busy state does not change.
  if (!failover_) {
    FailoverExecutionResult result;
    result.message = "The emergency stop is not available in this window";
    result.error = result.message;
    return done(result);
  }
  auto leave = enter();
  failover_->executeEmergencyStop(session, markets, [leave, done = std::move(done)](FailoverExecutionResult result) {
    leave();
    done(std::move(result));
  });
}

// The marks form a set, not a count: starting the same action twice announces it once, and a
// single stopAction clears it.
void RunnerOperationsController::startAction(const std::string& strategyId, std::string_view action) {
  if (actions_[strategyId].emplace(action).second) actionChanges_.emit(strategyId);
}

void RunnerOperationsController::stopAction(const std::string& strategyId, std::string_view action) {
  const auto found = actions_.find(strategyId);
  if (found == actions_.end()) return;
  const auto item = found->second.find(action);
  if (item == found->second.end()) return;
  found->second.erase(item);
  // A strategy whose last action ended leaves the map, so the map holds only strategies with
  // something in flight. Stopping an action that was not marked returns earlier and announces
  // nothing.
  if (found->second.empty()) actions_.erase(found);
  actionChanges_.emit(strategyId);
}

// Looks up with find, so asking about an unknown strategy does not add an empty entry for it.
bool RunnerOperationsController::isActionLoading(std::string_view action, const std::string& strategyId) const {
  const auto found = actions_.find(strategyId);
  return found != actions_.end() && found->second.find(action) != found->second.end();
}

}  // namespace zedevid
