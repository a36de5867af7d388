#include "app/features/runner/application/runner_command_writer.h"

#include <memory>

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kWriterTag = "RunnerCommandWriter";

std::exception_ptr failure(std::string message) { return std::make_exception_ptr(GeneralException(std::move(message))); }

RunnerStatus statusAfter(RunnerControlAction action) {
  switch (action) {
    case RunnerControlAction::resume: return RunnerStatus::online;
    case RunnerControlAction::pause: return RunnerStatus::paused;
    default: return RunnerStatus::offline;
  }
}

std::optional<std::string> strategyOf(const RunnerSession& session) {
  return session.strategyId.empty() ? std::nullopt : std::optional<std::string>(session.strategyId);
}

// The runner's own reason for a command that ended other than executed.
std::string reasonOf(const RunnerCommand& command) {
  if (command.errorMessage && !command.errorMessage->empty()) return *command.errorMessage;
  return "The runner reported " + std::string(commandStatusName(command.status));
}

}  // namespace

bool hasLiveRunner(const RunnerSession& session, DateTime now) {
  if (session.runnerToken.empty() || !session.lastHeartbeatAt) return false;
  // A stopped runner still beats (with status offline) and takes its start; what counts is the beat.
  return now.difference(*session.lastHeartbeatAt).count() / 1'000'000 < 90;
}

RunnerCommandWriter::RunnerCommandWriter(RunnerCommandsRepository& commands, RunnerRepository& sessions, BackendClock& clock)
    : commands_(commands), sessions_(sessions), clock_(clock) {}

RunnerCommandWriter::~RunnerCommandWriter() { *alive_ = false; }

void RunnerCommandWriter::markRequested(const std::string& sessionId, bool on) {
  const bool before = isRequested(sessionId);
  if (on) {
    ++requested_[sessionId];
  } else if (auto found = requested_.find(sessionId); found != requested_.end() && --found->second <= 0) {
    requested_.erase(found);
  }
  if (before != isRequested(sessionId)) requestedChanges_.emit(sessionId);
}

void RunnerCommandWriter::control(const RunnerSession& session, RunnerControlAction action, Completion<RunnerCommand> done) {
  if (action == RunnerControlAction::emergencyStop) {
    return emergencyStop(session, [done = std::move(done)](EmergencyStopOutcome outcome) {
      if (outcome.executedByRunner && outcome.command) return done(Outcome<RunnerCommand>::success(*outcome.command));
      done(Outcome<RunnerCommand>::failure(failure(outcome.runnerFailure.value_or("The runner did not stop"))));
    });
  }
  if (!hasLiveRunner(session, clock_.now())) {
    AppLog::w("No live runner for session " + session.id, kWriterTag);
    return done(Outcome<RunnerCommand>::failure(failure("No live runner runs this strategy")));
  }
  const std::string sessionId = session.id;
  const auto strategyId = strategyOf(session);
  std::weak_ptr<bool> alive = alive_;
  markRequested(sessionId, true);
  auto finish = [this, alive, sessionId, done = std::move(done)](Outcome<RunnerCommand> outcome) {
    if (!alive.expired()) markRequested(sessionId, false);
    done(std::move(outcome));
  };
  commands_.sendCommand(
      runnerCommandFor(action), session.runnerToken, strategyId,
      [this, alive, action, sessionId, strategyId, finish](Outcome<RunnerCommand> sent) {
        if (!sent) return finish(Outcome<RunnerCommand>::failure(sent.error()));
        if (alive.expired()) return;
        commands_.waitForCommandExecution(
            sent.value().id, kCommandLimit,
            [this, alive, action, sessionId, strategyId, finish](Outcome<RunnerCommand> waited) {
              if (!waited) return finish(Outcome<RunnerCommand>::failure(waited.error()));
              const RunnerCommand command = waited.value();
              if (command.status != CommandStatus::executed) {
                return finish(Outcome<RunnerCommand>::failure(failure(reasonOf(command))));
              }
              if (alive.expired()) return;
              sessions_.updateRunnerSessionStatus(sessionId, statusAfter(action), strategyId,
                                                  [command, finish](std::exception_ptr error) {
                                                    if (error) return finish(Outcome<RunnerCommand>::failure(error));
                                                    finish(Outcome<RunnerCommand>::success(command));
                                                  });
            });
      });
}

void RunnerCommandWriter::emergencyStop(const RunnerSession& session, std::function<void(EmergencyStopOutcome)> done) {
  const std::string sessionId = session.id;
  const std::string token = session.runnerToken;
  const auto strategyId = strategyOf(session);
  std::weak_ptr<bool> alive = alive_;
  markRequested(sessionId, true);
  auto finish = [this, alive, sessionId, done = std::move(done)](EmergencyStopOutcome outcome) {
    if (!alive.expired()) markRequested(sessionId, false);
    done(std::move(outcome));
  };
  // The command goes out whatever the status writes did: a stop must not wait on bookkeeping.
  auto ask = [this, alive, token, strategyId, finish] {
    if (alive.expired()) return;
    if (token.empty()) return finish({false, std::nullopt, "The session has no runner token"});
    commands_.sendCommand(
        runnerCommandFor(RunnerControlAction::emergencyStop), token, strategyId,
        [this, alive, finish](Outcome<RunnerCommand> sent) {
          if (!sent) return finish({false, std::nullopt, errorText(sent.error())});
          if (alive.expired()) return;
          const RunnerCommand inserted = sent.value();
          commands_.waitForCommandExecution(
              inserted.id, kEmergencyLimit,
              [inserted, finish](Outcome<RunnerCommand> waited) {
                if (!waited) return finish({false, inserted, errorText(waited.error())});
                const RunnerCommand& command = waited.value();
                if (command.status == CommandStatus::executed) return finish({true, command, std::nullopt});
                finish({false, command, reasonOf(command)});
              },
              RunnerCommandsRepository::AtLimit::leavePending);
        });
  };
  auto pauseSession = [this, alive, sessionId, ask] {
    if (alive.expired()) return;
    sessions_.updateRunnerSessionStatus(sessionId, RunnerStatus::paused, std::nullopt, [sessionId, ask](std::exception_ptr e) {
      if (e) AppLog::w("Failed to pause runner session " + sessionId + " before the emergency stop", kWriterTag, errorText(e));
      ask();
    });
  };
  if (!strategyId) return pauseSession();
  sessions_.updateStrategyStatus(*strategyId, "stopped", [strategyId, pauseSession](std::exception_ptr e) {
    if (e) AppLog::w("Failed to mark strategy " + *strategyId + " stopped before the emergency stop", kWriterTag, errorText(e));
    pauseSession();
  });
}

void RunnerCommandWriter::unload(const RunnerSession& session, std::function<void(std::exception_ptr)> done) {
  std::weak_ptr<bool> alive = alive_;
  const std::string sessionId = session.id;
  const auto strategyId = strategyOf(session);
  control(session, RunnerControlAction::stop,
          [this, alive, sessionId, strategyId, done = std::move(done)](Outcome<RunnerCommand> stopped) {
            if (!stopped) return done(stopped.error());
            if (alive.expired()) return;
            sessions_.deleteRunnerSession(sessionId, strategyId, done);
          });
}

void RunnerCommandWriter::controlNode(const std::vector<RunnerSession>& sessions, RunnerControlAction action,
                                      std::function<void(NodeControlOutcome)> done) {
  struct NodeRun {
    std::vector<RunnerSession> sessions;
    std::size_t next = 0;
    NodeControlOutcome outcome;
    std::function<void(NodeControlOutcome)> done;
  };
  auto run = std::make_shared<NodeRun>();
  run->sessions = sessions;
  run->outcome.total = static_cast<int>(sessions.size());
  run->done = std::move(done);
  std::weak_ptr<bool> alive = alive_;
  // One session after the other, as a node's runners share one server. Each pending control
  // keeps the step alive; the step only refers to itself weakly.
  auto step = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = step;
  *step = [this, alive, run, action, self] {
    if (run->next >= run->sessions.size()) return run->done(run->outcome);
    if (alive.expired()) return;
    const RunnerSession& session = run->sessions[run->next++];
    control(session, action, [run, next = self.lock(), id = session.id](Outcome<RunnerCommand> outcome) {
      if (outcome) {
        ++run->outcome.succeeded;
      } else {
        run->outcome.failures.push_back(id + ": " + errorText(outcome.error()));
      }
      (*next)();
    });
  };
  (*step)();
}

}  // namespace zedevid
