// The runner screens' one way to act, on the development backend with fake runners that act only
// when the test says so and the program's clock moved by the test: start, pause and stop say
// "requested" until the runner executed them and only then write the statuses (a stopped runner
// that still beats can be started; a stale one is not asked); unloading follows an acknowledged
// stop or deletes nothing; a server's stop tells how many of its runners did it; a load places the
// record on the server and moves it off another only after its runner stopped; a ping is the
// runner's own answer time.

#include "app/features/runner/application/runner_operations_controller.h"
#include "app/features/runner/application/runner_ping.h"
#include "runner_backend_fixture.h"

namespace zedevid::runner_backend {
namespace {

// Each test follows one path: it creates runners, starts an operation whose callback fills an
// optional, and lets drive() alternate between the program and the runner's turn from answering()
// until that optional is set. Then it reads the rows by SQL, so what is checked is the stored
// state and not only the answer. The migration gets no cloud service here, so moving a record in
// these tests destroys no server.
class RunnerOperationsBackend : public RunnerBackendFixture {
 protected:
  void SetUp() override {
    RunnerBackendFixture::SetUp();
    if (IsSkipped()) return;
    migration = std::make_unique<RunnerMigration>(*writer, *sessions, nullptr, *clock);
    operations = std::make_unique<RunnerOperationsController>(*writer, *sessions, *commands, *clock, *migration, nullptr,
                                                              [this] { return std::optional<std::string>(userId); });
  }
  void TearDown() override {
    // The controller was built over the migration, so it has to go before it.
    operations.reset();
    migration.reset();
    RunnerBackendFixture::TearDown();
  }
  // The column name is spliced into the query because SQL cannot bind a name as a parameter, so
  // pass only fixed names. "<null>" means the row exists with an empty column, "<gone>" that the
  // row itself was deleted.
  std::string column(const Runner& r, const std::string& name) {
    return pgValue(backend.db, "select coalesce(" + name + "::text, '<null>') from public.runner_sessions where id = $1", {r.sessionId})
        .value_or("<gone>");
  }
  // The runner's turn: take its commands once and answer the first as told ("execute", "fail",
  // "acknowledge" takes without answering, "silent" does nothing).
  std::function<void()> answering(const Runner& r, const std::string& how, std::optional<std::string>* taken = nullptr,
                                  bool control = true) {
    // std::function copies its lambda, so the flag sits behind a shared pointer and all copies
    // agree that the answer was given. The runner is captured by reference and `taken` is a plain
    // pointer: both must outlive the returned function.
    auto done = std::make_shared<bool>(false);
    return [this, &r, how, done, taken, control] {
      if (*done || how == "silent") return;
      const auto commandsTaken = r.runner->takeCommands();
      // An empty take leaves the flag unset, so the next turn tries again; the command may not
      // have been written yet when the first turn comes.
      if (commandsTaken.empty()) return;
      *done = true;
      const std::string id = commandsTaken[0]["id"].get<std::string>();
      // The id is handed out whatever the answer will be, so a test can find the command's row
      // afterwards. It stays unset for a silent runner.
      if (taken) *taken = id;
      // Taken is only acknowledged: the action still says "requested".
      if (control) EXPECT_TRUE(writer->isRequested(r.sessionId));
      if (how == "execute") EXPECT_EQ(r.runner->report(id, "executed"), 200);
      if (how == "fail") EXPECT_EQ(r.runner->report(id, "failed", Json(), std::string("broker refused")), 200);
    };
  }

  std::unique_ptr<RunnerMigration> migration;
  std::unique_ptr<RunnerOperationsController> operations;
};

TEST_F(RunnerOperationsBackend, StartAndStopWaitForTheRunnerAndOnlyThenWriteTheStatuses) {
  struct Case {
    const char* what;
    // The status the runner reports with its heartbeat; "" for one minutes old (the program's clock
    // and the backend's drift apart by the time the test moves, so the edge itself is not tried here).
    const char* beat;
    bool start;
    const char* runner;
    const char* sessionAfter;
    const char* strategyAfter;
    const char* error;
  };
  // Take the first row: the heartbeat leaves the session "offline", the start is executed, and the
  // session ends "online" with the strategy "running". The failing rows expect the strategy
  // "stopped" throughout, which is the status it had before. In those rows the session is compared
  // with the value read beforehand, not with `sessionAfter`.
  const std::vector<Case> cases{
      {"a stopped runner that still beats starts", "offline", true, "execute", "online", "running", ""},
      {"an online runner stops", "online", false, "execute", "offline", "stopped", ""},
      {"a paused runner stops", "paused", false, "execute", "offline", "stopped", ""},
      {"a refused start changes nothing", "online", true, "fail", "online", "stopped", "broker refused"},
      {"an acknowledged but unfinished stop changes nothing", "online", false, "acknowledge", "online", "stopped",
       "VPS did not acknowledge the command within 10s"},
      {"a silent runner changes nothing", "online", false, "silent", "online", "stopped", "VPS did not acknowledge the command within 10s"},
      {"a stale heartbeat is not asked", "", true, "execute", "online", "stopped", "No live runner runs this strategy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runner r = runner();
    if (*c.beat) {
      ASSERT_TRUE(r.runner->heartbeat(c.beat));
    } else {
      // The age is set by the database's own clock. Five minutes lies well past the limit, so a
      // small drift between the two clocks cannot change the outcome.
      pgExec(backend.db, "update public.runner_sessions set last_heartbeat_at = now() - interval '5 minutes' where id = $1",
             {r.sessionId});
    }
    // Read after the heartbeat and before the action, so a failed action can be shown to have left
    // the status alone.
    const std::string before = column(r, "status");
    std::optional<Outcome<RunnerCommand>> result;
    auto done = [&](Outcome<RunnerCommand> o) { result.emplace(std::move(o)); };
    c.start ? operations->startVpsSession(sessionOf(r), done) : operations->stopVpsSession(sessionOf(r), done);
    // A stale runner is refused inside the call itself: the callback has already run before the
    // loop turns once, and it holds an error. In the other cases the call returns with the action
    // open, so both marks must be set.
    if (!*c.beat) {
      ASSERT_TRUE(result && !*result);
    } else {
      EXPECT_TRUE(operations->isBusy());
      EXPECT_TRUE(writer->isRequested(r.sessionId));
    }
    std::optional<std::string> id;
    // For the stale case the condition is true from the start; for the others the runner answers
    // in its turns until the callback comes.
    drive([&] { return result.has_value(); }, answering(r, c.runner, &id));
    ASSERT_TRUE(result.has_value());
    // Both marks must be cleared on each way out, success, refusal, timeout or no live runner; a
    // mark left behind would show the session as still requested.
    EXPECT_FALSE(operations->isBusy());
    EXPECT_FALSE(writer->isRequested(r.sessionId));
    if (*c.error) {
      ASSERT_FALSE(*result);
      EXPECT_EQ(textOf(result->error()), c.error);
      EXPECT_EQ(column(r, "status"), before);
    } else {
      EXPECT_TRUE(*result) << textOf(result->error());
      EXPECT_EQ(column(r, "status"), c.sessionAfter);
    }
    EXPECT_EQ(strategyStatus(r), c.strategyAfter);
    // An unanswered command is closed as "timeout" in its row. The stale case is silent too, but
    // no command was written for it, which the count of 0 below confirms.
    if (std::string(c.runner) == "silent" && *c.beat) {
      EXPECT_EQ(pgValue(backend.db, "select status from public.runner_commands where runner_token = $1", {r.token}), "timeout");
    }
    if (!*c.beat) EXPECT_EQ(pgValue(backend.db, "select count(*) from public.runner_commands where runner_token = $1", {r.token}), "0");
  }
}

TEST_F(RunnerOperationsBackend, UnloadFollowsAnAcknowledgedStopOrDeletesNothing) {
  struct Case {
    const char* what;
    const char* runner;
    bool stale;
    bool deleted;
    const char* error;
  };
  // Only the executed stop deletes the record. A refusal, a timeout and a stale heartbeat each
  // have to keep it, because a runner that was not confirmed as stopped may still be working under
  // it.
  const std::vector<Case> cases{
      {"the runner stops", "execute", false, true, ""},
      {"the runner refuses", "fail", false, false, "broker refused"},
      {"the runner is silent", "silent", false, false, "VPS did not acknowledge the command within 10s"},
      {"the runner's heartbeat is stale", "silent", true, false, "No live runner runs this strategy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runner r = runner();
    if (c.stale) {
      pgExec(backend.db, "update public.runner_sessions set last_heartbeat_at = now() - interval '5 minutes' where id = $1", {r.sessionId});
    }
    // Two levels: the optional says whether the callback came, the exception pointer inside says
    // how it went, with null for success.
    std::optional<std::exception_ptr> result;
    operations->unloadStrategyFromVps(sessionOf(r), [&](std::exception_ptr e) { result = e; });
    drive([&] { return result.has_value(); }, answering(r, c.runner));
    ASSERT_TRUE(result.has_value());
    if (c.deleted) {
      EXPECT_FALSE(*result) << textOf(*result);
      EXPECT_EQ(sessionStatus(r), "<gone>");
      EXPECT_EQ(strategyStatus(r), "stopped");
    } else {
      ASSERT_TRUE(*result);
      EXPECT_EQ(textOf(*result), c.error);
      EXPECT_NE(sessionStatus(r), "<gone>");
    }
  }

  // A record no runner ever beat for holds no runner: it goes at once.
  const std::string strategy =
      *pgValue(backend.db, "insert into public.strategies (author_id, name) values ($1, 'Idle') returning id", {userId});
  std::optional<Outcome<RunnerSession>> loaded;
  // The load makes a record only; no fake runner is created for it, so no heartbeat is ever
  // written. The loop is then run without a runner's turn, and the unload still completes: had it
  // waited for a stop, it would have ended in an error.
  operations->loadStrategyToVps("binance", strategy, std::nullopt, [&](Outcome<RunnerSession> o) { loaded.emplace(std::move(o)); });
  manual.runUntil([&] { return loaded.has_value(); });
  ASSERT_TRUE(loaded && *loaded) << (loaded ? textOf(loaded->error()) : "no answer");
  std::optional<std::exception_ptr> removed;
  operations->unloadStrategyFromVps(loaded->value(), [&](std::exception_ptr e) { removed = e; });
  manual.runUntil([&] { return removed.has_value(); });
  ASSERT_TRUE(removed && !*removed);
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.runner_sessions where strategy_id = $1", {strategy}), "0");
}

TEST_F(RunnerOperationsBackend, AServersStopTellsHowManyOfItsRunnersStopped) {
  std::vector<Runner> runners;
  // The same host name for all three is what makes groupVpsNodes() return a single node below.
  for (int i = 0; i < 3; ++i) runners.push_back(runner("vps-9"));
  std::vector<RunnerSession> list;
  for (const auto& r : runners) list.push_back(sessionOf(r));
  const auto nodes = groupVpsNodes(list);
  ASSERT_EQ(nodes.size(), 1u);
  std::optional<NodeControlOutcome> outcome;
  operations->stopVpsNode(nodes[0], [&](NodeControlOutcome o) { outcome = std::move(o); });
  // The middle runner gets no turn, so its stop times out while the others are confirmed. Each
  // answer function has a flag of its own, so both can run in every turn.
  auto first = answering(runners[0], "execute");
  auto third = answering(runners[2], "execute");
  drive([&] { return outcome.has_value(); }, [&] {
    first();
    third();
  });
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->summary(), "2 of 3");
  ASSERT_EQ(outcome->failures.size(), 1u);
  // A failure names the session it belongs to, and one failing runner does not keep the third from
  // being stopped.
  EXPECT_EQ(outcome->failures[0], runners[1].sessionId + ": VPS did not acknowledge the command within 10s");
  EXPECT_EQ(sessionStatus(runners[0]), "offline");
  EXPECT_EQ(sessionStatus(runners[1]), "online");
  EXPECT_EQ(sessionStatus(runners[2]), "offline");
}

TEST_F(RunnerOperationsBackend, ALoadPlacesTheRecordAndMovesItOffAnotherServerOnlyAfterItsRunnerStopped) {
  // The node is built from no sessions, so the fields that a load copies into the record are
  // filled in by hand.
  VpsNode target = VpsNode::fromSessions(2, "10.0.0.7", {});
  target.name = "eu-2";
  target.serverIp = "10.0.0.7";
  target.datacenterRegion = "fra1";
  target.cloudProvider = "hetzner";

  // A strategy without a record: created offline on the server.
  const std::string fresh =
      *pgValue(backend.db, "insert into public.strategies (author_id, name) values ($1, 'Fresh') returning id", {userId});
  std::optional<Outcome<RunnerSession>> loaded;
  operations->loadStrategyToVpsNode("bybit", target, fresh, [&](Outcome<RunnerSession> o) { loaded.emplace(std::move(o)); });
  manual.runUntil([&] { return loaded.has_value(); });
  ASSERT_TRUE(loaded && *loaded) << (loaded ? textOf(loaded->error()) : "no answer");
  // concat_ws leaves nulls out, so a column that was not written would shorten the text and fail
  // the comparison. The host id comes out as the server's address; "eu-2" is only the host name.
  EXPECT_EQ(pgValue(backend.db,
                    "select concat_ws('|', host_id, host_name, server_ip, cloud_provider, datacenter_region, status, broker) "
                    "from public.runner_sessions where strategy_id = $1",
                    {fresh}),
            "10.0.0.7|eu-2|10.0.0.7|hetzner|fra1|offline|bybit");

  struct Case {
    const char* what;
    const char* runner;
    bool moved;
  };
  for (const Case& c : {Case{"the old runner stops", "execute", true}, Case{"the old runner is silent", "silent", false}}) {
    SCOPED_TRACE(c.what);
    // This strategy already has a record on "vps-old" with a live runner, so the load has to stop
    // that runner before it may move the record.
    Runner r = runner("vps-old");
    std::optional<Outcome<RunnerSession>> moved;
    operations->loadStrategyToVpsNode("binance", target, r.strategyId, [&](Outcome<RunnerSession> o) { moved.emplace(std::move(o)); });
    drive([&] { return moved.has_value(); }, answering(r, c.runner));
    ASSERT_TRUE(moved.has_value());
    if (c.moved) {
      ASSERT_TRUE(*moved) << textOf(moved->error());
      EXPECT_EQ(column(r, "host_id"), "10.0.0.7");
      // The old runner's token no longer names the record.
      EXPECT_NE(column(r, "runner_token"), r.token);
      EXPECT_EQ(moved->value().hostName, "eu-2");
    } else {
      ASSERT_FALSE(*moved);
      // The timeout of the stop is carried inside the move's own message, so the user reads both
      // the cause and that nothing changed.
      EXPECT_EQ(textOf(moved->error()),
                "The runner on the old server did not confirm the stop (VPS did not acknowledge the command within 10s): nothing was "
                "moved.");
      EXPECT_EQ(column(r, "host_id"), "vps-old");
      EXPECT_EQ(column(r, "runner_token"), r.token);
    }
  }
}

TEST_F(RunnerOperationsBackend, APingIsTheRunnersOwnAnswerTime) {
  struct Case {
    const char* runner;
    const char* error;
  };
  // A ping gives up after 4 seconds, where start and stop wait 10.
  for (const Case& c : {Case{"execute", ""}, Case{"fail", "broker refused"}, Case{"silent", "VPS did not acknowledge the command within 4s"}}) {
    SCOPED_TRACE(c.runner);
    Runner r = runner();
    std::optional<Outcome<std::int64_t>> ping;
    operations->pingRunner(sessionOf(r), [&](Outcome<std::int64_t> o) { ping.emplace(std::move(o)); });
    std::optional<std::string> id;
    // The last argument turns off the check for the "requested" mark, which is made for start and
    // stop and not for a ping.
    drive([&] { return ping.has_value(); }, answering(r, c.runner, &id, false));
    ASSERT_TRUE(ping.has_value());
    if (*c.error) {
      ASSERT_FALSE(*ping);
      EXPECT_EQ(textOf(ping->error()), c.error);
      continue;
    }
    ASSERT_TRUE(*ping) << textOf(ping->error());
    ASSERT_TRUE(id);
    // The expected figure comes from the two times on the command's row, cut down to whole
    // milliseconds: a difference of 0.1239 s gives 123. Rounding instead would give 124 and fail
    // the comparison now and then.
    const auto expected = pgValue(
        backend.db, "select floor(extract(epoch from (executed_at - created_at)) * 1000)::bigint from public.runner_commands where id = $1",
        {*id});
    EXPECT_EQ(std::to_string(ping->value()), expected);
  }
}

TEST_F(RunnerOperationsBackend, TheSharedProbeKeepsItsLastFigureThroughAFailure) {
  RunnerPing probe(*operations);
  Runner r = runner();
  // Sends one ping through the probe and returns its outcome. The probe must count as pinging as
  // soon as the call returns, before the loop has run, and no longer once the answer or the
  // timeout has come.
  const auto once = [&](const std::string& how) {
    std::optional<Outcome<std::int64_t>> ping;
    probe.ping(sessionOf(r), [&](Outcome<std::int64_t> o) { ping.emplace(std::move(o)); });
    EXPECT_TRUE(probe.isPinging());
    drive([&] { return ping.has_value(); }, answering(r, how, nullptr, false));
    EXPECT_FALSE(probe.isPinging());
    return ping;
  };
  const auto first = once("execute");
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(probe.lastMeasuredMs(), first->value());
  // The silent round times out, and the figure must still be that of the first round: a failure
  // neither clears it nor puts the waiting time in its place.
  const auto second = once("silent");
  ASSERT_TRUE(second && !*second);
  EXPECT_EQ(probe.lastMeasuredMs(), first->value());
}

TEST_F(RunnerOperationsBackend, ActionsInFlightArePerStrategyAndAction) {
  std::vector<std::string> changed;
  auto sub = operations->onActionsChanged().listen([&](const std::string& id) { changed.push_back(id); });
  operations->startAction("S", kLoadUnloadAction);
  operations->startAction("S", kLoadUnloadAction);
  EXPECT_TRUE(operations->isActionLoading(kLoadUnloadAction, "S"));
  EXPECT_FALSE(operations->isActionLoading(kRunStopAction, "S"));
  EXPECT_FALSE(operations->isActionLoading(kLoadUnloadAction, "T"));
  // Starts are not counted: after two of them a single stop ends the action. The trace of
  // announcements is start "S", nothing, stop "S", nothing, hence two entries.
  operations->stopAction("S", kLoadUnloadAction);
  EXPECT_FALSE(operations->isActionLoading(kLoadUnloadAction, "S"));
  operations->stopAction("S", kLoadUnloadAction);
  // A second start of the same action and a stop of one not in flight announce nothing.
  EXPECT_EQ(changed, (std::vector<std::string>{"S", "S"}));
}

}  // namespace
}  // namespace zedevid::runner_backend
