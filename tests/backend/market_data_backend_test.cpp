// The main window's streaming repository and the chart repositories against the development
// backend: runner control rows per on-line session, the waits for the runner's answer (the test
// plays the runner in the database), the kill switch, launches, and the chart profile and drawing
// rows.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/features/market_data/data/chart_persistence_repositories.h"
#include "app/features/market_data/data/market_streaming_repository.h"
#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::GatewayHarness;

// One signed-up user of a test, with the harness whose loop and gateway its repositories run on.
// The unique_ptr makes the struct movable but not copyable, so the helpers take it by reference.
struct MarketAccount {
  DevBackend backend;
  Json session;
  std::string userId;
  std::unique_ptr<GatewayHarness> h;
};

// Empty when the backend fixture does not load, which the tests turn into a skip rather than a
// failure. The user id and harness start out blank because both are derived from the session,
// which has to be stored in the struct first.
std::optional<MarketAccount> marketAccount(const std::string& who) {
  auto loaded = DevBackend::load();
  if (!loaded) return std::nullopt;
  MarketAccount a{*loaded, loaded->signUp(who), "", nullptr};
  a.userId = a.session["user"]["id"].get<std::string>();
  a.h = a.backend.gateway(a.session);
  return a;
}

// Inserts the row over the direct database connection, not through the gateway under test, and
// returns the id the database gave it. The result is dereferenced unchecked, so the insert has to
// return a row.
std::string marketStrategy(const MarketAccount& a, const std::string& status = "running") {
  return *testing::pgValue(a.backend.db, "insert into public.strategies (author_id, name, status) values ($1, 'S', $2) returning id",
                           {a.userId, status});
}

// The heartbeat is spliced into the statement as an SQL expression, not bound as a value, so that
// now() is evaluated by the database. A fixed time must therefore bring its own single quotes. An
// empty strategy id is stored as null, which makes a runner that belongs to no strategy.
void addRunnerSession(const MarketAccount& a, const std::string& strategyId, const std::string& token, const std::string& status,
                const std::string& heartbeat = "now()") {
  testing::pgExec(a.backend.db,
                  "insert into public.runner_sessions (user_id, strategy_id, runner_token, status, last_heartbeat_at) values ($1, nullif($2, ''), $3, $4, " +
                      heartbeat + ")",
                  {a.userId, strategyId, token, status});
}

// Covers all commands of the user, whatever their strategy. json_agg over no rows is null, and the
// coalesce turns that into [], so callers can parse the text or compare it with "[]" directly.
// Ordering by token keeps the array stable when several runners are addressed.
std::string commandRows(const MarketAccount& a) {
  return testing::pgValue(a.backend.db,
                          "select coalesce(json_agg(json_build_object('token', runner_token, 'command', command, 'payload', payload, "
                          "'status', status, 'user', user_id, 'strategy', strategy_id) order by runner_token), '[]') "
                          "from public.runner_commands where user_id = $1",
                          {a.userId})
      .value_or("[]");
}

// Runs `operation` until its command rows are written, lets the test answer as the runner, then
// runs it to its end on the test's clock.
std::exception_ptr runAnsweringAsRunner(MarketAccount& a, const std::function<void(Done)>& operation,
                                const std::function<void()>& runner) {
  // Two levels are needed: an empty optional means the operation has not finished, while a held
  // null exception_ptr means it finished without error.
  std::optional<std::exception_ptr> result;
  // The callback may fire before this call returns, as it does when an operation is refused at
  // once. The waits below therefore test the result first.
  operation([&](std::exception_ptr e) { result = e; });
  // An empty function stands for a silent runner: no wait for rows takes place, and the operation
  // is simply run to its end.
  if (runner) {
    a.h->loop.runUntil(
        [&] {
          // The count takes in every command row of the user, including answered ones. A test that
          // runs two answered operations must delete the first one's rows, or this condition holds
          // before the new command is written and the runner answers too early.
          return result.has_value() ||
                 testing::pgValue(a.backend.db, "select count(*) from public.runner_commands where user_id = $1", {a.userId}) != "0";
        },
        std::chrono::seconds(20));
    // An operation that ended before it queued anything has no command to answer.
    if (!result) runner();
  }
  // Runs after the runner's answer is in the database, so the operation finds it there on a later
  // look.
  a.h->runToCompletion([&] { return result.has_value(); }, 100);
  // An operation that hangs comes back as an error. A null here would read as success in the tests
  // that compare the result with nullptr.
  return result.value_or(std::make_exception_ptr(std::runtime_error("never completed")));
}

// The pointer must not be null, since std::rethrow_exception requires an exception to rethrow.
// Tests that stream this text into an expectation are within the rule, because gtest evaluates the
// streamed part only when the comparison with nullptr has failed.
std::string marketErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    // An exception without a message is named by its type, which is how the signed-out control
    // yields "UnauthenticatedException".
    return e.message().value_or(e.typeName());
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The fixed broker and the true flag reappear in the kill switch's payload as binance and is_demo
// true. Only the read-only switch varies between tests.
MarketStreamingRepository streamingRepositoryOf(MarketAccount& a, bool readOnly = false) {
  return MarketStreamingRepository(SupportedBroker::binance, true, readOnly, a.h->gateway, DirectFeedContext{});
}

// A strategy has one runner record: an online or paused runner with a fresh heartbeat takes the
// stop; an offline or stale one is no live runner. Another strategy's runner is never addressed.
TEST(MarketStreamingBackend, StopSendsEmergencyStopToTheStrategysLiveRunnerAndWaitsForIt) {
  auto a = marketAccount("stream-stop");
  if (!a) GTEST_SKIP() << "the development backend is not running";
  // This runner is online during all the cases below, so a control that picked any live runner of
  // the user would reach it and be caught by the tok-other count.
  addRunnerSession(*a, marketStrategy(*a), "tok-other", "online");
  struct Case {
    const char* token;
    const char* status;
    // An SQL expression, as addRunnerSession expects, and not a plain time.
    const char* heartbeat;
    bool live;
  };
  // tok-off has a fresh heartbeat but the wrong status, and tok-stale the right status but an old
  // heartbeat. Each therefore fails on one condition alone, which shows that both are checked.
  const std::vector<Case> cases{{"tok-a", "online", "now()", true},
                                {"tok-b", "paused", "now()", true},
                                {"tok-off", "offline", "now()", false},
                                {"tok-stale", "online", "'2023-12-31T23:58:00Z'", false}};  // 2 min before the test's clock
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    // A new strategy for each case keeps the sessions of earlier cases out of the choice. With a
    // shared one, tok-a would still be live when tok-off is tried.
    const std::string strategy = marketStrategy(*a);
    addRunnerSession(*a, strategy, c.token, c.status, c.heartbeat);
    auto repository = streamingRepositoryOf(*a);
    // A case without a live runner passes an empty function, because no command row will appear
    // for a runner to answer.
    const auto error = runAnsweringAsRunner(
        *a, [&](Done done) { repository.controlStrategy(StrategyControlAction::stop, strategy, done); },
        c.live ? std::function<void()>([&] {
          testing::pgExec(a->backend.db, "update public.runner_commands set status = 'executed' where user_id = $1 and status = 'pending'",
                          {a->userId});
        })
               : std::function<void()>());
    // Read before the rows are deleted further down, and limited to this case's strategy, so the
    // array holds what this one stop has queued.
    const Json rows = Json::parse(testing::pgValue(a->backend.db,
                                                   "select coalesce(json_agg(json_build_object('token', runner_token, 'command', command, "
                                                   "'payload', payload, 'user', user_id, 'strategy', strategy_id)), '[]') "
                                                   "from public.runner_commands where user_id = $1 and strategy_id = $2",
                                                   {a->userId, strategy})
                                      .value_or("[]"));
    // Has to come before the delete below, which would bring the count to 0 whatever was queued.
    EXPECT_EQ(testing::pgValue(a->backend.db, "select count(*) from public.runner_commands where user_id = $1 and runner_token = 'tok-other'",
                               {a->userId}),
              "0");
    // Without this, the rows of tok-a would satisfy the helper's wait in the tok-b case before the
    // new stop is written. It stands ahead of the branch so that both kinds of case leave the
    // table empty.
    testing::pgExec(a->backend.db, "delete from public.runner_commands where user_id = $1", {a->userId});
    if (!c.live) {
      EXPECT_EQ(marketErrorText(error), "No live runner runs strategy " + strategy);
      // The error alone would not show that nothing was queued for a dead runner, so the rows are
      // checked as well.
      EXPECT_EQ(rows, Json::array());
      continue;
    }
    EXPECT_EQ(error, nullptr) << marketErrorText(error);
    // Stops the test here on a wrong count, since the lines below index the first element.
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_EQ(rows[0]["command"], "EMERGENCY_STOP");
    EXPECT_EQ(rows[0]["payload"], (Json{{"action", "STOP"}}));
    EXPECT_EQ(rows[0]["user"], a->userId);
    EXPECT_EQ(rows[0]["token"], c.token);
    // The strategy was inserted as running, so this shows that an acknowledged stop also reaches
    // the strategy's own row.
    EXPECT_EQ(testing::pgValue(a->backend.db, "select status from public.strategies where id = $1", {strategy}), "stopped");
  }
}

TEST(MarketStreamingBackend, ControlWithoutAnOnlineSessionFailsAndQueuesNothing) {
  auto a = marketAccount("stream-none");
  if (!a) GTEST_SKIP() << "the development backend is not running";
  const std::string strategy = marketStrategy(*a);
  // The strategy's only session is offline, though its heartbeat is fresh, so the refusal rests on
  // the status.
  addRunnerSession(*a, strategy, "tok-off", "offline");
  auto repository = streamingRepositoryOf(*a);
  const auto error = runAnsweringAsRunner(*a, [&](Done done) { repository.controlStrategy(StrategyControlAction::pause, strategy, done); }, {});
  // Ends the test if the control succeeded, because marketErrorText needs an exception to rethrow.
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(marketErrorText(error), "No live runner runs strategy " + strategy);
  // Looks at all commands of the user, so a pause queued under another token or strategy would
  // show too.
  EXPECT_EQ(commandRows(*a), "[]");
}

TEST(MarketStreamingBackend, ARunnersFailureOrSilenceFailsTheControl) {
  auto a = marketAccount("stream-fail");
  if (!a) GTEST_SKIP() << "the development backend is not running";
  const std::string strategy = marketStrategy(*a);
  // The runner must be live here, or the control would be refused before it queued a command that
  // can fail.
  addRunnerSession(*a, strategy, "tok-a", "online");
  auto repository = streamingRepositoryOf(*a);
  const auto failed = runAnsweringAsRunner(
      *a, [&](Done done) { repository.controlStrategy(StrategyControlAction::resume, strategy, done); },
      [&] {
        // The runner's error_message is expected back word for word as the text of the control's
        // error.
        testing::pgExec(a->backend.db,
                        "update public.runner_commands set status = 'failed', error_message = 'broker refused' where user_id = $1",
                        {a->userId});
      });
  EXPECT_EQ(marketErrorText(failed), "broker refused");
  // Leaves the pause below as the only row, so that element 0 is surely its command and not the
  // failed resume.
  testing::pgExec(a->backend.db, "delete from public.runner_commands where user_id = $1", {a->userId});

  // Nobody answers, so the command stays open until the repository's own limit passes on the
  // test's clock. The error names the command in upper case, the strategy and the limit.
  const auto silent = runAnsweringAsRunner(*a, [&](Done done) { repository.controlStrategy(StrategyControlAction::pause, strategy, done); }, {});
  EXPECT_EQ(marketErrorText(silent), "No runner acknowledged PAUSE for strategy " + strategy + " within 10s");
  // The caller may learn of the failure before the row is marked, so the loop keeps turning until
  // the database shows the new status.
  a->h->loop.runUntil([&] { return Json::parse(commandRows(*a))[0]["status"] == "timeout"; }, std::chrono::seconds(20));
  // The wait above has a time limit and its outcome is not looked at, so the status is checked
  // once more.
  EXPECT_EQ(Json::parse(commandRows(*a))[0]["status"], "timeout");
}

TEST(MarketStreamingBackend, TheKillSwitchPausesAllRunnersButAReadOnlyAccountWritesNothing) {
  auto a = marketAccount("stream-kill");
  if (!a) GTEST_SKIP() << "the development backend is not running";
  // With a runner on line, the read-only account's empty command list cannot be put down to there
  // being nobody to address.
  addRunnerSession(*a, marketStrategy(*a), "tok-a", "online");
  auto readOnly = streamingRepositoryOf(*a, true);
  const auto none = runAnsweringAsRunner(*a, [&](Done done) { readOnly.setTradingExecutionDisabled(true, done); }, {});
  // A read-only account gets a plain success, not an error, although no command was sent.
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(commandRows(*a), "[]");
  // Starts as false so that the true checked below must have come from the callback. The loop is
  // not run in between, so the callback has to fire within the call.
  bool disabled = false;
  readOnly.getTradingExecutionDisabled([&](bool d) { disabled = d; });
  EXPECT_TRUE(disabled);

  auto trading = streamingRepositoryOf(*a);
  const auto error = runAnsweringAsRunner(
      *a, [&](Done done) { trading.setTradingExecutionDisabled(true, done); },
      [&] { testing::pgExec(a->backend.db, "update public.runner_commands set status = 'executed' where user_id = $1", {a->userId}); });
  EXPECT_EQ(error, nullptr) << marketErrorText(error);
  const Json rows = Json::parse(commandRows(*a));
  ASSERT_EQ(rows.size(), 1u);
  // One row addressed to the token "all" carries the pause. It names no strategy, and its payload
  // limits it to the broker and the demo setting.
  EXPECT_EQ(rows[0]["token"], "all");
  EXPECT_EQ(rows[0]["command"], "PAUSE");
  EXPECT_EQ(rows[0]["payload"], (Json{{"broker", "binance"}, {"is_demo", true}}));
  EXPECT_TRUE(rows[0]["strategy"].is_null());
  // The variable still holds true from the read-only check, so false proves that this callback ran
  // too, even after the switch was set to true.
  trading.getTradingExecutionDisabled([&](bool d) { disabled = d; });
  EXPECT_FALSE(disabled) << "the flag is the account's, not the last toggle";
}

TEST(MarketStreamingBackend, ALaunchNeedsAnOnlineRunnerAndMarksTheStrategyRunning) {
  auto a = marketAccount("stream-launch");
  if (!a) GTEST_SKIP() << "the development backend is not running";
  // Starts as stopped, so that the later change to running can be put down to the launch.
  const std::string strategy = marketStrategy(*a, "stopped");
  auto repository = streamingRepositoryOf(*a);
  const auto launch = [&](Done done) {
    repository.launchStrategyHeadless(CandleType::mid, "BTCUSDT", Resolution::MINUTE, strategy, a->userId, done);
  };
  const auto refused = runAnsweringAsRunner(*a, launch, {});
  EXPECT_EQ(marketErrorText(refused), "No live runner is on line to run the strategy");
  // A refused launch must leave the strategy's status as it was.
  EXPECT_EQ(testing::pgValue(a->backend.db, "select status from public.strategies where id = $1", {strategy}), "stopped");
  // The empty strategy id gives a runner tied to no strategy, which is enough for a launch, where
  // a control needs the strategy's own runner.
  addRunnerSession(*a, "", "tok-a", "online");
  // No runner function is passed, and yet the launch succeeds: it needs a live runner but does not
  // wait for an answer from it.
  EXPECT_EQ(runAnsweringAsRunner(*a, launch, {}), nullptr);
  EXPECT_EQ(testing::pgValue(a->backend.db, "select status from public.strategies where id = $1", {strategy}), "running");

  auto anonymous = a->backend.gateway();
  MarketStreamingRepository signedOut(SupportedBroker::binance, true, false, anonymous->gateway, DirectFeedContext{});
  std::optional<std::exception_ptr> result;
  signedOut.controlStrategy(StrategyControlAction::stop, strategy, [&](std::exception_ptr e) { result = e; });
  // The loop has not been run, so the refusal must arrive before controlStrategy returns.
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(marketErrorText(*result), "UnauthenticatedException");
}

TEST(ChartPersistenceBackend, TheNewestProfileOfTheAccountAndTheDrawingsRowOfTheMarket) {
  auto a = marketAccount("chart-rows");
  if (!a) GTEST_SKIP() << "the development backend is not running";
  // The live profile is the newest of all but has the wrong demo flag, so a query that sorted by
  // time without filtering would return p-live instead of p-new.
  for (const auto& [id, demo, updated] : {std::tuple{"p-old", true, "2025-01-01T00:00:00Z"},
                                          std::tuple{"p-new", true, "2025-02-01T00:00:00Z"},
                                          std::tuple{"p-live", false, "2025-03-01T00:00:00Z"}}) {
    // The id starts with the user's id, so rows left by other runs cannot collide with these.
    testing::pgExec(a->backend.db,
                    "insert into public.chart_profiles (id, user_id, name, broker, is_demo, market_epic, updated_at) values ($1, $2, 'W', 'bybit', $3, 'BTCUSDT', $4)",
                    {a->userId + id, a->userId, demo ? "true" : "false", updated});
  }
  ChartProfileRepository profiles(a->h->gateway);
  // The outer optional tells whether the callback has run, the inner one whether a profile was
  // found.
  std::optional<std::optional<ChartProfile>> latest;
  profiles.getLatestProfile(SupportedBroker::bybit, true, [&](std::optional<ChartProfile> p) { latest = std::move(p); });
  a->h->runToCompletion([&] { return latest.has_value(); });
  ASSERT_TRUE(latest && *latest);
  EXPECT_EQ((*latest)->id(), a->userId + "p-new");
  // Without the reset, the old answer would satisfy the next wait at once and be taken for the new
  // one.
  latest.reset();
  // All three rows belong to bybit, so the right answer for binance is an empty profile, not the
  // newest one of another broker.
  profiles.getLatestProfile(SupportedBroker::binance, true, [&](std::optional<ChartProfile> p) { latest = std::move(p); });
  a->h->runToCompletion([&] { return latest.has_value(); });
  EXPECT_FALSE(latest->has_value());

  ChartDrawingsRepository drawings(a->h->gateway);
  std::optional<std::optional<ChartDrawing>> saved;
  const std::vector<Json> lines{Json{{"type", "trend"}, {"points", Json::array({1, 2})}}};
  drawings.saveDrawings(lines, "BTCUSDT", [&](std::optional<ChartDrawing> d) { saved = std::move(d); });
  a->h->runToCompletion([&] { return saved.has_value(); });
  ASSERT_TRUE(saved && *saved);
  // The id is built from the user and the market, without the resolution, so a second save for
  // BTCUSDT meets the same row.
  EXPECT_EQ((*saved)->id(), a->userId + "_BTCUSDT");
  // This save named no resolution, which has to be stored as null. The database prints a true
  // boolean as "t".
  EXPECT_EQ(testing::pgValue(a->backend.db, "select resolution is null from public.chart_drawings where id = $1",
                             {a->userId + "_BTCUSDT"}),
            "t");
  saved.reset();
  drawings.saveDrawings({}, "BTCUSDT", [&](std::optional<ChartDrawing> d) { saved = std::move(d); }, "4HOUR");
  a->h->runToCompletion([&] { return saved.has_value(); });
  // Count and resolution are read together: "1 4HOUR" means that the second save changed the
  // existing row, where an added row would give "2 4HOUR".
  EXPECT_EQ(testing::pgValue(a->backend.db, "select count(*) || ' ' || max(resolution) from public.chart_drawings where user_id = $1",
                             {a->userId}),
            "1 4HOUR");
  // Three layers have to be told apart: whether the answer came, whether the read succeeded, and
  // whether a row exists.
  std::optional<Outcome<std::optional<ChartDrawing>>> read;
  drawings.getDrawings("BTCUSDT", [&](Outcome<std::optional<ChartDrawing>> r) { read = std::move(r); });
  a->h->runToCompletion([&] { return read.has_value(); });
  ASSERT_TRUE(read && *read && read->value());
  // Saving an empty list keeps the row and empties its drawings, so the read finds a row with
  // nothing in it.
  EXPECT_TRUE(read->value()->drawings().empty());
}

TEST(ChartPersistenceBackend, AFailedDrawingsReadIsAFailureAndSignedOutReadsTouchNothing) {
  GatewayHarness dead("http://127.0.0.1:9");  // nothing listens on the discard port
  // The session is needed for the read to try the network at all. Without one it takes the
  // signed-out path checked below and succeeds with no row.
  dead.client->setSession(AuthSession{"token", "refresh", "bearer", std::nullopt, AuthUser{"u1", std::nullopt, Json::object()}});
  ChartDrawingsRepository drawings(dead.gateway);
  std::optional<Outcome<std::optional<ChartDrawing>>> read;
  drawings.getDrawings("BTCUSDT", [&](Outcome<std::optional<ChartDrawing>> r) { read = std::move(r); });
  dead.runToCompletion([&] { return read.has_value(); }, 200);
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(read->ok()) << "a read that failed is not \"no drawings\"";

  GatewayHarness signedOut("http://127.0.0.1:9");
  ChartDrawingsRepository none(signedOut.gateway);
  std::optional<Outcome<std::optional<ChartDrawing>>> empty;
  none.getDrawings("BTCUSDT", [&](Outcome<std::optional<ChartDrawing>> r) { empty = std::move(r); });
  // The answer is there without the loop having run. As nothing listens at this address, a success
  // also shows that it did not depend on a request.
  ASSERT_TRUE(empty && empty->ok());
  EXPECT_FALSE(empty->value().has_value());
}

}  // namespace
}  // namespace zedevid
