// Commands to a runner on the development backend, with the fake runner acting only when the test
// says so and the program's clock moved by the test: the wait ends at the first 300 ms read after
// the runner executed, a command only acknowledged times out and is never executed later, a failed
// one ends the wait with the runner's reason; the writer says "requested" until the runner executed
// and only then writes the session's and the strategy's status; the emergency stop acts first and
// leaves its row pending for a runner that comes back; a node reports how many of its runners did it.

#include <atomic>

#include <gtest/gtest.h>

#include "app/features/runner/application/runner_command_writer.h"
#include "backend_env.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"
#include "support/backend/log_recorder.h"
#include "support/backend/pg_connection.h"
#include "support/fakes/fake_runner.h"

namespace zedevid::runner_commands_backend {
namespace {

using testing::DevBackend;
using testing::FakeRunner;
using testing::pgExec;
using testing::pgValue;

// The test's loop, counting the backend's answers as they are posted to it, so that each step of
// the clock waits for the read that the step started.
class CountingLoop final : public EventLoop {
 public:
  explicit CountingLoop(ManualEventLoop& inner) : inner_(inner) {}
  void post(Task task) override {
    posts.fetch_add(1);
    inner_.post(std::move(task));
  }
  TimerId schedule(Duration delay, Task task) override { return inner_.schedule(delay, std::move(task)); }
  void cancel(TimerId id) override { inner_.cancel(id); }
  DateTime now() const override { return inner_.now(); }
  std::atomic<int> posts{0};

 private:
  ManualEventLoop& inner_;
};

std::string textOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e.message().value_or(e.typeName());
  } catch (const std::exception& e) {
    return e.what();
  }
}

class RunnerCommandsBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
    session = backend.signUp("runner-commands");
    userId = session["user"]["id"].get<std::string>();
    client = std::make_shared<SupabaseClient>(loop, backend.options());
    gateway = std::make_unique<SupabaseService>(loop, logs.sink());
    gateway->setClient(client);
    client->setSession(AuthSession::fromJson(session, manual.now()));
    commands = std::make_unique<RunnerCommandsRepository>(*gateway);
    sessions = std::make_unique<RunnerRepository>(*gateway);
    clock = std::make_unique<BackendClock>(*gateway);
    clock->start();
    // The program's clock starts in 2024; the backend's offset makes heartbeats' ages real.
    manual.runUntil([&] { return clock->offset() != Duration{0}; });
    writer = std::make_unique<RunnerCommandWriter>(*commands, *sessions, *clock);
  }
  void TearDown() override {
    writer.reset();
    clock.reset();
    if (gateway) gateway->setClient(nullptr);
    client.reset();
  }

  // A strategy of the user with a runner record, its runner enrolled and beating.
  struct Runner {
    std::string strategyId;
    std::string sessionId;
    std::string token;
    std::unique_ptr<FakeRunner> runner;
  };
  Runner runner(const std::string& host = "vps-1") {
    Runner r;
    r.strategyId = *pgValue(backend.db, "insert into public.strategies (author_id, name, status) values ($1, 'S', 'stopped') returning id",
                            {userId});
    auto http = backend.http();
    auto headers = backend.headers(session["access_token"].get<std::string>());
    headers.emplace("Prefer", "return=representation");
    auto res = http.Post("/rest/v1/runner_sessions", headers,
                         Json{{"user_id", userId}, {"strategy_id", r.strategyId}, {"host_id", host}}.dump(), "application/json");
    EXPECT_TRUE(res && res->status == 201) << (res ? res->body : "no answer");
    const Json row = decodeJson(res->body).at(0);
    r.sessionId = row["id"].get<std::string>();
    r.token = row["runner_token"].get<std::string>();
    res = http.Post("/rest/v1/rpc/create_runner_enrolment", headers, Json{{"p_session", r.sessionId}}.dump(), "application/json");
    r.runner = std::make_unique<FakeRunner>(backend.url, backend.anonKey);
    EXPECT_TRUE(r.runner->enrol(decodeJson(res->body).at(0)["code"].get<std::string>()));
    EXPECT_TRUE(r.runner->heartbeat("online"));
    return r;
  }
  RunnerSession sessionOf(const Runner& r) {
    const auto row = pgValue(backend.db, "select row_to_json(r)::text from public.runner_sessions r where id = $1", {r.sessionId});
    return RunnerSession::fromMap(decodeJson(*row), manual.now());
  }
  std::string sessionStatus(const Runner& r) {
    return pgValue(backend.db, "select status from public.runner_sessions where id = $1", {r.sessionId}).value_or("<gone>");
  }
  std::string strategyStatus(const Runner& r) {
    return pgValue(backend.db, "select status from public.strategies where id = $1", {r.strategyId}).value_or("<gone>");
  }
  std::string commandColumn(const std::string& id, const std::string& column) {
    return pgValue(backend.db, "select coalesce(" + column + "::text, '<null>') from public.runner_commands where id = $1", {id})
        .value_or("<no row>");
  }

  // Moves the program's clock timer by timer until `finished`, waiting after each step for the
  // backend's answer to what the step sent; `onStep` is the runner's turn between steps. Timers a
  // minute or more away (the backend clock's refresh) are left alone.
  void drive(const std::function<bool()>& finished, const std::function<void()>& onStep = {}) {
    const auto waitTimerSet = [&] {
      const auto next = manual.nextTimerDelay();
      return next && *next < minutes(1);
    };
    for (int i = 0; i < 400 && !finished(); ++i) {
      manual.runUntil([&] { return finished() || waitTimerSet(); });
      manual.runPending();
      if (finished()) break;
      const int before = loop.posts.load();
      manual.fireNextTimer();
      if (!finished()) manual.runUntil([&] { return finished() || loop.posts.load() > before; });
      manual.runPending();
      if (onStep) onStep();
    }
  }

  DevBackend backend;
  Json session;
  std::string userId;
  ManualEventLoop manual;
  CountingLoop loop{manual};
  testing::LogRecorder logs;
  std::shared_ptr<SupabaseClient> client;
  std::unique_ptr<SupabaseService> gateway;
  std::unique_ptr<RunnerCommandsRepository> commands;
  std::unique_ptr<RunnerRepository> sessions;
  std::unique_ptr<BackendClock> clock;
  std::unique_ptr<RunnerCommandWriter> writer;
};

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
}  // namespace zedevid::runner_commands_backend
