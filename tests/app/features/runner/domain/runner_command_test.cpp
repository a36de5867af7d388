// Reading runner_commands rows, their statuses, and the commands the program sends.

#include "app/features/runner/domain/runner_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"

namespace zedevid {
namespace {

// Checks how a database row becomes a RunnerCommand and how a control action becomes a command to
// send. The fixed time is handed to fromMap as the current moment, so a creation time that falls
// back to it can be compared exactly. commandRow gives a readable row, and the tests override or
// erase keys to reach one rule at a time: wrong shapes are refused, while odd statuses and dates
// are tolerated.
const DateTime kCommandNow = DateTime::utc(2024, 6, 1, 12, 0, 0);

// Keys in extra replace the defaults or are added to them. A null value is stored as null and does
// not remove the key, so a test for a missing key has to erase it.
Json commandRow(Json extra = Json::object()) {
  Json r{{"id", "c1"}, {"user_id", "u1"}, {"strategy_id", "s1"}, {"runner_token", "tok"}, {"command", "PAUSE"}};
  for (auto& [k, v] : extra.items()) r[k] = v;
  return r;
}

// Unknown text such as "done" counts as pending and so does not pass for a finished command.
TEST(CommandStatus, ParsesAnyCaseAndReadsEverythingElseAsPending) {
  const std::vector<std::pair<std::optional<std::string>, CommandStatus>> cases{
      {"executed", CommandStatus::executed}, {"EXECUTED", CommandStatus::executed}, {"Failed", CommandStatus::failed},
      {"timeout", CommandStatus::timeout},   {"acknowledged", CommandStatus::acknowledged},
      {"pending", CommandStatus::pending},   {"done", CommandStatus::pending}, {"", CommandStatus::pending},
      {std::nullopt, CommandStatus::pending}};
  for (const auto& [text, status] : cases) EXPECT_EQ(commandStatusFromString(text), status) << text.value_or("<none>");
  // Round trip: each status's own name has to parse back to it, which ties the two functions
  // together when a status is added.
  for (const CommandStatus s : {CommandStatus::pending, CommandStatus::acknowledged, CommandStatus::executed,
                                CommandStatus::failed, CommandStatus::timeout}) {
    EXPECT_EQ(commandStatusFromString(std::string(commandStatusName(s))), s);
  }
  EXPECT_FALSE(isFinalCommandStatus(CommandStatus::acknowledged));
  EXPECT_TRUE(isFinalCommandStatus(CommandStatus::timeout));
}

TEST(RunnerCommand, ReadsRowsAndRefusesUnreadableOnes) {
  // A null payload reads the same as an absent one, an empty object. The row has no created_at, so
  // the passed time is used.
  const RunnerCommand bare = RunnerCommand::fromMap(commandRow({{"payload", nullptr}, {"strategy_id", nullptr}}), kCommandNow);
  EXPECT_EQ(bare.payload, Json::object());
  EXPECT_EQ(bare.executionReport, Json::object());
  EXPECT_EQ(bare.strategyId, std::nullopt) << "rows addressed to all runners have no strategy";
  EXPECT_EQ(bare.createdAt, kCommandNow);
  EXPECT_EQ(bare.executedAt, std::nullopt);

  // An unreadable created_at falls back to the passed time without refusing the row. The ".5" in
  // executed_at is a fraction of a second, hence 500 milliseconds below.
  const RunnerCommand done = RunnerCommand::fromMap(
      commandRow({{"status", "EXECUTED"}, {"executed_at", "2024-06-01T12:00:01.5Z"}, {"created_at", "garbage"},
                  {"execution_report", {{"ok", true}}}, {"error_message", "none"}}),
      kCommandNow);
  EXPECT_EQ(done.status, CommandStatus::executed);
  EXPECT_EQ(done.executedAt, DateTime::utc(2024, 6, 1, 12, 0, 1, 500));
  EXPECT_EQ(done.createdAt, kCommandNow);
  EXPECT_EQ(done.executionReport, (Json{{"ok", true}}));

  for (const char* missing : {"id", "user_id", "runner_token", "command"}) {
    Json r = commandRow();
    r.erase(missing);
    EXPECT_THROW(RunnerCommand::fromMap(r, kCommandNow), FormatException) << missing;
  }
  // Null is accepted for these fields but another type is not: "[]" is a string, and the next line
  // passes a real array.
  EXPECT_THROW(RunnerCommand::fromMap(commandRow({{"payload", "[]"}}), kCommandNow), FormatException);
  EXPECT_THROW(RunnerCommand::fromMap(commandRow({{"execution_report", Json::array()}}), kCommandNow), FormatException);
  EXPECT_FALSE(RunnerCommand::fromMap(commandRow({{"status", "failed"}}), kCommandNow) ==
               RunnerCommand::fromMap(commandRow(), kCommandNow));
}

TEST(RunnerControlAction, EachActionIsItsCommandAndPayload) {
  // stop and emergencyStop send the same command name and differ in the payload alone: {"action":
  // "STOP"} against an empty object.
  const std::vector<std::tuple<RunnerControlAction, const char*, Json>> cases{
      {RunnerControlAction::resume, "RESUME", {{"action", "RESUME"}}},
      {RunnerControlAction::pause, "PAUSE", {{"action", "PAUSE"}}},
      {RunnerControlAction::stop, "EMERGENCY_STOP", {{"action", "STOP"}}},
      {RunnerControlAction::emergencyStop, "EMERGENCY_STOP", Json::object()},
  };
  for (const auto& [action, command, payload] : cases) {
    EXPECT_EQ(runnerCommandFor(action).command, command);
    EXPECT_EQ(runnerCommandFor(action).payload, payload);
  }
}

}  // namespace
}  // namespace zedevid
