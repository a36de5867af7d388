/*
 * Pauses or stops the user's runners as a group, and reads or sets the switch that disables
 * execution for one broker account. The group actions take fresh sessions, send one command per
 * runner and gather the answers in a shared report, which is delivered after the last of them. The
 * switch has no stored field here: setting it sends a PAUSE or RESUME command to "all", and
 * reading it looks for the command that applies among those already sent.
 */
#include "app/features/dashboard/application/dashboard_safety_controller.h"

#include "domain/core/enum_traits.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr std::string_view kSafetyTag = "DashboardSafetyController";

std::string runnerLabel(const RunnerSession& s) { return s.strategyId.empty() ? s.id : s.strategyId; }

// Both fields must be present and have the right type, so a command without "is_demo" matches no
// account. The type tests come before get(), which throws on a mismatch.
bool namesAccount(const RunnerCommand& c, const BrokerEnvKey& key) {
  const Json& p = c.payload;
  if (!p.is_object()) return false;
  const auto broker = p.find("broker");
  const auto demo = p.find("is_demo");
  return broker != p.end() && broker->is_string() && broker->get<std::string>() == enumName(key.broker) && demo != p.end() &&
         demo->is_boolean() && demo->get<bool>() == key.isDemo;
}

}  // namespace

// Gives for example "3 of 4 paused" for the verb "paused".
std::string SafetyReport::summary(const std::string& verb) const {
  return std::to_string(succeeded) + " of " + std::to_string(total) + " " + verb;
}

DashboardSafetyController::DashboardSafetyController(AccountSnapshotService& accounts, RunnerCommandWriter& writer,
                                                     RunnerCommandsRepository& commands,
                                                     std::function<std::optional<std::string>()> userId)
    : accounts_(accounts), writer_(writer), commands_(commands), userId_(std::move(userId)) {}

// Only online runners are asked, since a paused one has nothing left to pause.
void DashboardSafetyController::haltAll(std::function<void(SafetyReport)> done) {
  everyRunner(true, RunnerControlAction::pause, std::move(done));
}

// Includes paused runners, which are still active and can be stopped.
void DashboardSafetyController::liquidateAll(std::function<void(SafetyReport)> done) {
  everyRunner(false, RunnerControlAction::emergencyStop, std::move(done));
}

void DashboardSafetyController::everyRunner(bool runningOnly, RunnerControlAction action,
                                            std::function<void(SafetyReport)> done) {
  auto alive = alive_;
  // The sessions as they are now, not as the dashboard last showed them.
  accounts_.refresh([this, alive, runningOnly, action, done = std::move(done)](const AccountSnapshot& snapshot) {
    if (!*alive) return;
    // Reported as an error, because an empty report would look as if there were no runners at all.
    if (!snapshot.sessionsRead) {
      SafetyReport unread;
      unread.error = "the runner sessions could not be read";
      return done(unread);
    }
    std::vector<RunnerSession> targets;
    for (const auto& s : snapshot.sessions) {
      const bool running = s.status == RunnerStatus::online;
      const bool active = running || s.status == RunnerStatus::paused;
      if (runningOnly ? running : active) targets.push_back(s);
    }
    struct Run {
      SafetyReport report;
      int pending = 0;
      std::function<void(SafetyReport)> done;
    };
    auto run = std::make_shared<Run>();
    run->report.total = static_cast<int>(targets.size());
    // Set to the full number before the first command goes out; counting up while sending would
    // let an immediate answer finish the report too early.
    run->pending = run->report.total;
    run->done = done;
    if (run->pending == 0) return done(run->report);
    const bool stopping = action == RunnerControlAction::emergencyStop;
    for (const auto& session : targets) {
      const std::string label = runnerLabel(session);
      // Must run exactly once for each runner, as it counts down to the final report. `lines` gets
      // an entry for each runner in the order of the answers, `failures` only those that did not
      // confirm.
      const auto settle = [run, label, stopping](const std::optional<std::string>& failure) {
        if (failure) {
          run->report.failures.push_back(label + ": " + *failure);
          run->report.lines.push_back(label + ": " + *failure);
          AppLog::w("A runner did not confirm: " + label + ": " + *failure, kSafetyTag);
        } else {
          ++run->report.succeeded;
          run->report.lines.push_back(label + (stopping ? ": stopped" : ": paused"));
        }
        if (--run->pending == 0) run->done(run->report);
      };
      if (stopping) {
        writer_.emergencyStop(session, [settle](EmergencyStopOutcome outcome) {
          // A stop counts as a success only when the runner itself carried it out.
          if (outcome.executedByRunner) return settle(std::nullopt);
          settle(outcome.runnerFailure.value_or("The runner did not stop"));
        });
      } else {
        writer_.control(session, action, [settle](Outcome<RunnerCommand> outcome) {
          if (outcome) return settle(std::nullopt);
          settle(errorText(outcome.error()));
        });
      }
    }
  });
}

// The first row that names the account and has neither failed nor timed out decides. If the first
// match is a failed RESUME and the next a PAUSE, the answer is true; a command still waiting for
// its runner counts too. With no such row, execution is not disabled.
void DashboardSafetyController::readExecutionDisabled(const BrokerEnvKey& key, std::function<void(Outcome<bool>)> done) {
  const auto user = userId_ ? userId_() : std::nullopt;
  if (!user) return done(Outcome<bool>::failure(std::make_exception_ptr(UnauthenticatedException())));
  SupabaseService& gateway = commands_.gateway();
  const DateTime now = gateway.eventLoop().now();
  // The account is inside the payload, so the query narrows by user, token and command, and
  // namesAccount() does the rest. The order by id settles rows with the same created_at.
  gateway.select<RunnerCommand>(
      [now](const Json& row) { return RunnerCommand::fromMap(row, now); }, "runner_commands",
      SupabaseQuery()
          .withFilter({"user_id", FilterType::equals, *user})
          .withFilter({"runner_token", FilterType::equals, "all"})
          .withFilter({"command", FilterType::inList, Json::array({"PAUSE", "RESUME"})})
          .withOrder({"created_at", false})
          .withOrder({"id", false})
          .withLimit(200),
      [key, done = std::move(done)](Outcome<std::vector<RunnerCommand>> rows) {
        if (!rows) return done(Outcome<bool>::failure(rows.error()));
        for (const auto& c : rows.value()) {
          if (!namesAccount(c, key) || c.status == CommandStatus::failed || c.status == CommandStatus::timeout) continue;
          return done(Outcome<bool>::success(c.command == "PAUSE"));
        }
        done(Outcome<bool>::success(false));
      });
}

// The "all" token, the two command names and the payload keys are what readExecutionDisabled()
// looks for, so both methods have to change together. `done` gets null only once the command is
// reported as executed, not when it has merely been sent.
void DashboardSafetyController::setExecutionDisabled(const BrokerEnvKey& key, bool disabled,
                                                     std::function<void(std::exception_ptr)> done) {
  const std::string command = disabled ? "PAUSE" : "RESUME";
  const Json payload{{"broker", std::string(enumName(key.broker))}, {"is_demo", key.isDemo}};
  // A plain pointer, so that the callback needs no `this`; the flag tested before its use tells
  // whether the controller still exists.
  RunnerCommandsRepository* commands = &commands_;
  auto alive = alive_;
  commands_.sendCommand(
      RunnerCommandRequest{command, payload}, "all", std::nullopt,
      [commands, alive, done = std::move(done)](Outcome<RunnerCommand> sent) {
        if (!sent) return done(sent.error());
        if (!*alive) return;
        commands->waitForCommandExecution(sent.value().id, RunnerCommandWriter::kCommandLimit,
                                          [done](Outcome<RunnerCommand> waited) {
                                            if (!waited) return done(waited.error());
                                            const RunnerCommand& c = waited.value();
                                            // Any other final status becomes an error, with the
                                            // runner's own message if there is one.
                                            if (c.status == CommandStatus::executed) return done(nullptr);
                                            done(std::make_exception_ptr(GeneralException(
                                                c.errorMessage.value_or("The runners did not " + std::string(c.command == "PAUSE" ? "pause" : "resume")))));
                                          });
      });
}

}  // namespace zedevid
