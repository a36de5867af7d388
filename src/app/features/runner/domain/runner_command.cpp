/*
 * Turns a runner_commands row into a checked RunnerCommand and a control action into the command
 * name and payload to insert. fromMap reads each column through small helpers that share one
 * lookup and differ in strictness: identifying columns must be texts, objects may be absent, and
 * times never make a row fail. Status texts are mapped both ways, and unknown ones count as
 * pending.
 */
#include "app/features/runner/domain/runner_command.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

// A missing column and a JSON null both give nullptr, so the helpers below treat them alike. The
// pointer refers into row and must not outlive it.
const Json* commandColumn(const Json& row, const char* name) {
  const auto found = row.find(name);
  if (found == row.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string commandRequiredText(const Json& row, const char* name) {
  const Json* value = commandColumn(row, name);
  if (value == nullptr) throw FormatException(std::string("runner_commands row without ") + name);
  if (!value->is_string()) throw FormatException(std::string("runner_commands.") + name + " is not a text");
  return value->get<std::string>();
}

// Absence is accepted but a wrong type is not: a strategy_id of 5 throws, while null gives none.
std::optional<std::string> commandOptionalText(const Json& row, const char* name) {
  const Json* value = commandColumn(row, name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) throw FormatException(std::string("runner_commands.") + name + " is not a text");
  return value->get<std::string>();
}

Json commandObjectOrEmpty(const Json& row, const char* name) {
  const Json* value = commandColumn(row, name);
  if (value == nullptr) return Json::object();
  if (!value->is_object()) throw FormatException(std::string("runner_commands.") + name + " is not a map");
  return *value;
}

// Unlike the other helpers this one does not throw on a wrong type; a number or an unreadable text
// gives none, so a bad time does not cost the whole row.
std::optional<DateTime> commandTimeOf(const Json& row, const char* name) {
  const Json* value = commandColumn(row, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return DateTime::tryParse(value->get<std::string>());
}

}  // namespace

// Only letter case is evened out: "Executed" is executed, but "executed " with a blank is pending
// and therefore not final.
CommandStatus commandStatusFromString(const std::optional<std::string>& text) {
  if (!text) return CommandStatus::pending;
  const std::string l = toLowerAscii(*text);
  if (l == "acknowledged") return CommandStatus::acknowledged;
  if (l == "executed") return CommandStatus::executed;
  if (l == "failed") return CommandStatus::failed;
  if (l == "timeout") return CommandStatus::timeout;
  return CommandStatus::pending;
}

std::string_view commandStatusName(CommandStatus status) {
  switch (status) {
    case CommandStatus::pending: return "pending";
    case CommandStatus::acknowledged: return "acknowledged";
    case CommandStatus::executed: return "executed";
    case CommandStatus::failed: return "failed";
    case CommandStatus::timeout: return "timeout";
  }
  return "pending";
}

bool isFinalCommandStatus(CommandStatus status) {
  return status == CommandStatus::executed || status == CommandStatus::failed || status == CommandStatus::timeout;
}

// The first unusable column throws and no partly filled command is returned. Row must be an object
// before the helpers run, since they look columns up by name.
RunnerCommand RunnerCommand::fromMap(const Json& row, DateTime now) {
  if (!row.is_object()) throw FormatException("runner_commands row is not a map");
  RunnerCommand c;
  c.id = commandRequiredText(row, "id");
  c.userId = commandRequiredText(row, "user_id");
  c.strategyId = commandOptionalText(row, "strategy_id");
  c.runnerToken = commandRequiredText(row, "runner_token");
  c.command = commandRequiredText(row, "command");
  c.payload = commandObjectOrEmpty(row, "payload");
  c.status = commandStatusFromString(commandOptionalText(row, "status"));
  c.executionReport = commandObjectOrEmpty(row, "execution_report");
  c.errorMessage = commandOptionalText(row, "error_message");
  // Because now fills the gap, the same row without a readable created_at, parsed at two different
  // times, gives two commands that compare unequal.
  c.createdAt = commandTimeOf(row, "created_at").value_or(now);
  c.acknowledgedAt = commandTimeOf(row, "acknowledged_at");
  c.executedAt = commandTimeOf(row, "executed_at");
  return c;
}

// The fields are listed by hand, so a field added to RunnerCommand must be added here too, or
// changes to it go unnoticed.
bool RunnerCommand::operator==(const RunnerCommand& other) const {
  return id == other.id && userId == other.userId && strategyId == other.strategyId && runnerToken == other.runnerToken &&
         command == other.command && payload == other.payload && status == other.status &&
         executionReport == other.executionReport && errorMessage == other.errorMessage && createdAt == other.createdAt &&
         acknowledgedAt == other.acknowledgedAt && executedAt == other.executedAt;
}

// Stop and emergency stop share the command name EMERGENCY_STOP; only the payload,
// {"action":"STOP"} against an empty object, tells them apart. Dropping the payload on the way
// would turn an orderly stop into an emergency stop.
RunnerCommandRequest runnerCommandFor(RunnerControlAction action) {
  switch (action) {
    case RunnerControlAction::resume: return {"RESUME", Json{{"action", "RESUME"}}};
    case RunnerControlAction::pause: return {"PAUSE", Json{{"action", "PAUSE"}}};
    case RunnerControlAction::stop: return {"EMERGENCY_STOP", Json{{"action", "STOP"}}};
    case RunnerControlAction::emergencyStop: return {"EMERGENCY_STOP", Json::object()};
  }
  return {"EMERGENCY_STOP", Json::object()};
}

// These are wordings for people, not command names: resume reads "start", while the command sent
// is RESUME.
std::string_view runnerControlActionName(RunnerControlAction action) {
  switch (action) {
    case RunnerControlAction::resume: return "start";
    case RunnerControlAction::pause: return "pause";
    case RunnerControlAction::stop: return "stop";
    case RunnerControlAction::emergencyStop: return "emergency stop";
  }
  return "stop";
}

}  // namespace zedevid
