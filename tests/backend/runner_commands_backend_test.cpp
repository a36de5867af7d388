// Commands to a runner on the development backend, with the fake runner acting only when the test
// says so and the program's clock moved by the test: the wait ends at the first 300 ms read after
// the runner executed, a command only acknowledged times out and is never executed later, a failed
// one ends the wait with the runner's reason; the writer says "requested" until the runner executed
// and only then writes the session's and the strategy's status; the emergency stop acts first and
// leaves its row pending for a runner that comes back; a node reports how many of its runners did it.

#include "runner_backend_fixture.h"

namespace zedevid::runner_backend {
namespace {

using RunnerCommandsBackend = RunnerBackendFixture;

TEST_F(RunnerCommandsBackend, SendingWritesPendingRowsAndThePingIsSyncConfig) {
  const Runner r = runner();
  struct Case {
    const char* intent;
    const char* command;
    Json payload;
  };
  for (const Case& c : std::vector<Case>{{"PING", "SYNC_CONFIG", {{"intent", "PING"}}},
                                         {"SYNC_CONFIG", "SYNC_CONFIG", Json::object()},
                                         {"EMERGENCY_STOP", "EMERGENCY_STOP", Json::object()}}) {
    SCOPED_TRACE(c.intent);
    std::optional<Outcome<RunnerCommand>> sent;
    commands->sendEmergencyCommand(c.intent, r.token, r.strategyId, [&](Outcome<RunnerCommand> o) { sent.emplace(std::move(o)); });
    manual.runUntil([&] { return sent.has_value(); });
    ASSERT_TRUE(sent && *sent) << (sent ? textOf(sent->error()) : "no answer");
    const RunnerCommand& command = sent->value();
    EXPECT_EQ(command.command, c.command);
    EXPECT_EQ(command.payload, c.payload);
    EXPECT_EQ(command.status, CommandStatus::pending);
    EXPECT_EQ(command.runnerToken, r.token);
    EXPECT_EQ(command.strategyId, r.strategyId);
    EXPECT_EQ(command.userId, userId);
  }
  // Signed out: refused before anything is written.
  client->clearSession();
  std::optional<Outcome<RunnerCommand>> refused;
  commands->sendEmergencyCommand("PING", r.token, r.strategyId, [&](Outcome<RunnerCommand> o) { refused.emplace(std::move(o)); });
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(textOf(refused->error()), "UnauthenticatedException");
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.runner_commands where user_id = $1", {userId}), "3");
}

TEST_F(RunnerCommandsBackend, TheWaitEndsAtTheFirstReadAfterTheRunnerExecutedOrFailedAndTimesOutOtherwise) {
  const Runner r = runner();
  struct Case {
    const char* what;
    // When the runner acts (program time since the wait began) and how.
    Duration actAfter;
    std::string report;  // "executed", "failed", "acknowledge" (take only), "" (silent)
    bool ends;
    Duration endsAt;
    const char* finalStatus;
  };
  const std::vector<Case> cases{
      {"executed after 1 s", milliseconds(1000), "executed", true, milliseconds(1200), "executed"},
      {"failed after 0.4 s", milliseconds(400), "failed", true, milliseconds(600), "failed"},
      // The limit is checked at each 300 ms read: the first check at or past 4 s fails the wait.
      {"acknowledged only", milliseconds(500), "acknowledge", false, milliseconds(4200), "timeout"},
      {"silent", seconds(0), "", false, milliseconds(4200), "timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Outcome<RunnerCommand>> sent;
    commands->sendCommand(runnerCommandFor(RunnerControlAction::pause), r.token, r.strategyId,
                          [&](Outcome<RunnerCommand> o) { sent.emplace(std::move(o)); });
    manual.runUntil([&] { return sent.has_value(); });
    ASSERT_TRUE(sent && *sent);
    const std::string id = sent->value().id;
    const DateTime start = manual.now();
    std::optional<Outcome<RunnerCommand>> waited;
    DateTime endedAt;
    commands->waitForCommandExecution(id, seconds(4), [&](Outcome<RunnerCommand> o) {
      endedAt = manual.now();
      waited.emplace(std::move(o));
    });
    bool acted = c.report.empty();
    drive([&] { return waited.has_value(); },
          [&] {
            // The runner's turn comes at the last step before its time, so it acts between reads.
            const auto next = manual.nextTimerDelay();
            if (acted || !next || manual.now().add(*next).difference(start) <= c.actAfter) return;
            acted = true;
            ASSERT_EQ(r.runner->takeCommands().size(), 1u);
            if (c.report == "executed") EXPECT_EQ(r.runner->report(id, "executed", Json{{"paused", true}}), 200);
            if (c.report == "failed") EXPECT_EQ(r.runner->report(id, "failed", Json(), std::string("broker refused")), 200);
          });
    ASSERT_TRUE(waited.has_value());
    EXPECT_EQ(endedAt.difference(start), c.endsAt);
    if (c.ends) {
      ASSERT_TRUE(*waited) << textOf(waited->error());
      EXPECT_EQ(commandStatusName(waited->value().status), c.finalStatus);
      if (c.report == "failed") EXPECT_EQ(waited->value().errorMessage, "broker refused");
      if (c.report == "executed") EXPECT_EQ(waited->value().executionReport, (Json{{"paused", true}}));
    } else {
      ASSERT_FALSE(*waited);
      EXPECT_EQ(textOf(waited->error()), "VPS did not acknowledge the command within 4s");
      manual.runUntil([&] { return commandColumn(id, "status") == "timeout"; }, std::chrono::milliseconds(10000));
      EXPECT_EQ(commandColumn(id, "status"), "timeout");
      // A runner that answers late is refused: the row never reads executed.
      EXPECT_EQ(r.runner->report(id, "executed"), 400);
      EXPECT_EQ(commandColumn(id, "executed_at"), "<null>");
    }
    EXPECT_EQ(r.runner->takeCommands().size(), 0u);
  }
}

TEST_F(RunnerCommandsBackend, TheWriterSaysRequestedUntilExecutedAndOnlyThenWritesTheStatuses) {
  struct Case {
    RunnerControlAction action;
    std::string runner;  // "execute", "fail", "silent"
    const char* sessionAfter;
    const char* strategyAfter;
    const char* error;
  };
  const std::vector<Case> cases{
      {RunnerControlAction::resume, "execute", "online", "running", ""},
      {RunnerControlAction::pause, "execute", "paused", "paused", ""},
      {RunnerControlAction::stop, "execute", "offline", "stopped", ""},
      {RunnerControlAction::resume, "fail", "online", "stopped", "broker refused"},
      {RunnerControlAction::pause, "silent", "online", "stopped", "VPS did not acknowledge the command within 10s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(runnerControlActionName(c.action)) + " / " + c.runner);
    Runner r = runner();
    std::optional<Outcome<RunnerCommand>> result;
    writer->control(sessionOf(r), c.action, [&](Outcome<RunnerCommand> o) { result.emplace(std::move(o)); });
    EXPECT_TRUE(writer->isRequested(r.sessionId));
    bool acted = false;
    drive([&] { return result.has_value(); },
          [&] {
            if (acted || c.runner == "silent") return;
            const auto taken = r.runner->takeCommands();
            if (taken.empty()) return;
            acted = true;
            // Acknowledged is not executed: nothing is written yet.
            EXPECT_TRUE(writer->isRequested(r.sessionId));
            EXPECT_EQ(sessionStatus(r), "online");
            const Json expected = runnerCommandFor(c.action).payload;
            EXPECT_EQ(taken[0]["payload"], expected);
            const std::string id = taken[0]["id"].get<std::string>();
            EXPECT_EQ(c.runner == "execute" ? r.runner->report(id, "executed") : r.runner->report(id, "failed", Json(), std::string("broker refused")),
                      200);
          });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(writer->isRequested(r.sessionId));
    if (*c.error) {
      ASSERT_FALSE(*result);
      EXPECT_EQ(textOf(result->error()), c.error);
    } else {
      EXPECT_TRUE(*result) << textOf(result->error());
    }
    EXPECT_EQ(sessionStatus(r), c.sessionAfter);
    EXPECT_EQ(strategyStatus(r), c.strategyAfter);
  }

  // A runner whose last heartbeat is 91 s old is not live: refused, no command written.
  Runner stale = runner();
  pgExec(backend.db, "update public.runner_sessions set last_heartbeat_at = now() - interval '91 seconds' where id = $1",
         {stale.sessionId});
  std::optional<Outcome<RunnerCommand>> refused;
  writer->control(sessionOf(stale), RunnerControlAction::resume, [&](Outcome<RunnerCommand> o) { refused.emplace(std::move(o)); });
  ASSERT_TRUE(refused && !*refused);
  EXPECT_EQ(textOf(refused->error()), "No live runner runs this strategy");
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.runner_commands where runner_token = $1", {stale.token}), "0");
}

TEST_F(RunnerCommandsBackend, TheEmergencyStopActsFirstAndLeavesItsRowForARunnerThatComesBack) {
  Runner r = runner();
  pgExec(backend.db, "update public.strategies set status = 'running' where id = $1", {r.strategyId});
  std::optional<EmergencyStopOutcome> outcome;
  writer->emergencyStop(sessionOf(r), [&](EmergencyStopOutcome o) { outcome = std::move(o); });
  drive([&] { return outcome.has_value(); });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->executedByRunner);
  EXPECT_EQ(outcome->runnerFailure, "VPS did not acknowledge the command within 3s");
  ASSERT_TRUE(outcome->command.has_value());
  EXPECT_EQ(outcome->command->command, "EMERGENCY_STOP");
  EXPECT_EQ(outcome->command->payload, Json::object());
  EXPECT_EQ(strategyStatus(r), "stopped");
  EXPECT_EQ(sessionStatus(r), "paused");
  const std::string id = outcome->command->id;
  EXPECT_EQ(commandColumn(id, "status"), "pending");

  // The runner comes back, finds the stop and executes it.
  const auto taken = r.runner->takeCommands();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0]["id"], id);
  EXPECT_EQ(r.runner->report(id, "executed"), 200);
  EXPECT_EQ(commandColumn(id, "status"), "executed");

  // A runner that answers within 3 s: the stop is its own.
  std::optional<EmergencyStopOutcome> answered;
  writer->emergencyStop(sessionOf(r), [&](EmergencyStopOutcome o) { answered = std::move(o); });
  drive([&] { return answered.has_value(); }, [&] { r.runner->executeAll(); });
  ASSERT_TRUE(answered.has_value());
  EXPECT_TRUE(answered->executedByRunner);
  EXPECT_FALSE(answered->runnerFailure.has_value());
}

TEST_F(RunnerCommandsBackend, ANodeReportsHowManyOfItsRunnersExecutedAndUnloadFollowsAnExecutedStop) {
  Runner a = runner("vps-node");
  Runner b = runner("vps-node");
  Runner silent = runner("vps-node");
  std::optional<NodeControlOutcome> node;
  writer->controlNode({sessionOf(a), sessionOf(b), sessionOf(silent)}, RunnerControlAction::resume,
                      [&](NodeControlOutcome o) { node = std::move(o); });
  drive([&] { return node.has_value(); },
        [&] {
          a.runner->executeAll();
          b.runner->executeAll();
        });
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(node->summary(), "2 of 3");
  EXPECT_FALSE(node->allSucceeded());
  ASSERT_EQ(node->failures.size(), 1u);
  EXPECT_EQ(node->failures[0], silent.sessionId + ": VPS did not acknowledge the command within 10s");
  EXPECT_EQ(strategyStatus(a), "running");
  EXPECT_EQ(strategyStatus(silent), "stopped");

  // An unacknowledged stop deletes nothing; an executed one removes the record and revokes its runner.
  std::optional<std::exception_ptr> kept;
  writer->unload(sessionOf(silent), [&](std::exception_ptr e) { kept = e; });
  drive([&] { return kept.has_value(); });
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(textOf(*kept), "VPS did not acknowledge the command within 10s");
  EXPECT_EQ(sessionStatus(silent), "online");

  std::optional<std::exception_ptr> unloaded;
  writer->unload(sessionOf(a), [&](std::exception_ptr e) { unloaded = e; });
  drive([&] { return unloaded.has_value(); }, [&] { a.runner->executeAll(); });
  ASSERT_TRUE(unloaded.has_value());
  EXPECT_EQ(*unloaded, nullptr) << textOf(*unloaded);
  EXPECT_EQ(sessionStatus(a), "<gone>");
  EXPECT_EQ(strategyStatus(a), "stopped");
  EXPECT_TRUE(a.runner->config().is_null()) << "the runner's credential went with its record";
}

}  // namespace
}  // namespace zedevid::runner_backend
