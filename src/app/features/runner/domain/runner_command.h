#pragma once

// One row of the backend table runner_commands, its status vocabulary, and the commands the
// program sends to control a runner. A runner takes up the rows addressed to its token (or "all"
// of its user), acknowledges them and writes the outcome into the same row; the program inserts
// pending rows and, when a wait runs out, marks an unfinished one "timeout". Pure values.

#include <optional>
#include <string>
#include <string_view>

#include "domain/core/date_time.h"
#include "domain/core/json.h"

namespace zedevid {

enum class CommandStatus { pending, acknowledged, executed, failed, timeout };

// Lower-cased "acknowledged", "executed", "failed" or "timeout"; anything else, and no text, is pending.
CommandStatus commandStatusFromString(const std::optional<std::string>& text);
std::string_view commandStatusName(CommandStatus status);
// Executed, failed and timeout end a command; a final status never changes on the backend.
bool isFinalCommandStatus(CommandStatus status);

struct RunnerCommand {
  std::string id;
  std::string userId;
  // Absent in rows addressed to every runner of the user.
  std::optional<std::string> strategyId;
  std::string runnerToken;
  std::string command;
  Json payload = Json::object();
  CommandStatus status = CommandStatus::pending;
  Json executionReport = Json::object();
  std::optional<std::string> errorMessage;
  DateTime createdAt;
  std::optional<DateTime> acknowledgedAt;
  std::optional<DateTime> executedAt;

  // Fails with a `FormatException` on a row without id, user_id, runner_token or command as texts,
  // or with a payload or report that is neither an object nor null. `now` stands in for a missing
  // or unreadable creation time.
  static RunnerCommand fromMap(const Json& row, DateTime now);

  bool operator==(const RunnerCommand& other) const;
};

// What the program asks of a strategy's runner. Start, pause and stop are the orderly commands;
// the emergency stop asks the runner to cancel the strategy's orders at once.
enum class RunnerControlAction { resume, pause, stop, emergencyStop };

struct RunnerCommandRequest {
  std::string command;
  Json payload;
};

// RESUME {"action":"RESUME"}, PAUSE {"action":"PAUSE"}, EMERGENCY_STOP {"action":"STOP"} and
// EMERGENCY_STOP {} for the emergency stop.
RunnerCommandRequest runnerCommandFor(RunnerControlAction action);
std::string_view runnerControlActionName(RunnerControlAction action);

}  // namespace zedevid
