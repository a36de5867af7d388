// The gateway against the development backend: two real accounts, row rules enforced by the
// database, the strategy lock, token refresh and expiry, storage, realtime and functions.

#include <functional>

#include <gtest/gtest.h>

#include "backend_env.h"
#include "support/backend/pg_connection.h"
#include "domain/core/text.h"
#include "domain/services/backend_exception.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::GatewayHarness;
using Rows = std::vector<Json>;

// Drives the gateway as two signed-up users against the development backend and checks which reads
// and writes the database lets through. The fixture signs both up afresh for each test and wraps
// the asynchronous gateway calls so that they return an outcome directly. Failures arrive as
// exception pointers, from which the helpers take the backend's code, status or text. Some tests
// go past the gateway: a direct database connection prepares or inspects rows that users may not
// write, and plain HTTP requests exercise the sign-in endpoints. Within a test the steps build on
// each other, so their order matters.
std::string freshUuid() {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
    // Digit 12 comes right after the second hyphen and is fixed to 4, which marks a random UUID.
    // With four hyphens added to 32 digits the text is 36 characters long.
    out.push_back(i == 12 ? '4' : digits[random() % 16]);
  }
  return out;
}

// Keeps each row as raw JSON, so the tests can check columns by name without a model type in
// between.
const RowMapper<Json> identity = [](const Json& row) { return row; };

// Rethrows the pointer to recover its type and gives null for anything that is not a
// BackendException. The pointer passed in must not be null, as rethrowing a null one is undefined.
// The result points to a copy that the next match on the same thread overwrites, so use it before
// calling again.
const BackendException* backendError(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const BackendException& b) {
    // Initialised from the first exception caught, then assigned on later calls. The copy outlives
    // the catch block, which a pointer to the caught object might not.
    static thread_local BackendException copy = b;
    copy = b;
    return &copy;
  } catch (...) {
    return nullptr;
  }
}

// Turns an outcome into text for assertion messages; errors that do not derive from std::exception
// get a fixed phrase.
template <typename T>
std::string describe(const Outcome<T>& o) {
  if (o) return "ok";
  try {
    std::rethrow_exception(o.error());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

class GatewayBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    // The skip returns from SetUp at once, leaving a and b null; the test body does not run after
    // a skip here, so nothing dereferences them.
    if (!loaded) GTEST_SKIP() << "the development backend fixture is not running";
    backend = *loaded;
    // The first name is stored as sign-up metadata. The profile test later changes it, and the
    // sign-in test checks that a metadata update leaves it in place.
    sessionA = backend.signUp("alice", Json{{"first_name", "Alice"}});
    sessionB = backend.signUp("bob");
    idA = sessionA["user"]["id"].get<std::string>();
    idB = sessionB["user"]["id"].get<std::string>();
    a = backend.gateway(sessionA);
    b = backend.gateway(sessionB);
  }

  // Blocks until the completion has run by stepping the harness's own loop. The harness passed in
  // decides which user is asking, so the same path can give different rows for a and b.
  static Outcome<Rows> select(GatewayHarness& h, const std::string& path, const std::string& columns = "*",
                              const std::optional<SupabaseQuery>& query = std::nullopt) {
    return h.await<Rows>([&](Completion<Rows> done) { h.gateway.select<Json>(identity, path, columns, query, done); });
  }
  static Outcome<Rows> insert(GatewayHarness& h, const std::string& path, const Json& data) {
    return h.await<Rows>([&](Completion<Rows> done) { h.gateway.insert<Json>(identity, path, data, done); });
  }
  // The optional conflict target is a comma-separated column list, as in "user_id,strategy_id",
  // and tells the backend which existing row to update.
  static Outcome<Rows> upsert(GatewayHarness& h, const std::string& path, const Json& data,
                              const std::optional<std::string>& onConflict = std::nullopt) {
    return h.await<Rows>([&](Completion<Rows> done) { h.gateway.upsert<Json>(identity, path, data, onConflict, done); });
  }
  // The outcome holds the rows that were changed. An update that matches nothing the user may see
  // can succeed with an empty list, so callers check the size as well as success.
  static Outcome<Rows> update(GatewayHarness& h, const std::string& path, const Json& values,
                              const std::optional<SupabaseQuery>& query = std::nullopt) {
    return h.await<Rows>([&](Completion<Rows> done) { h.gateway.update<Json>(identity, path, values, query, done); });
  }
  static Outcome<Rows> remove(GatewayHarness& h, const std::string& path,
                              const std::optional<SupabaseQuery>& query = std::nullopt) {
    return h.await<Rows>([&](Completion<Rows> done) { h.gateway.remove<Json>(identity, path, query, done); });
  }
  static Outcome<Json> rpc(GatewayHarness& h, const std::string& function, const Json& params = Json::object()) {
    return h.await<Json>([&](Completion<Json> done) { h.gateway.rpcScalar<Json>(function, params, done); });
  }

  // Gives "(none)" both for an error of another type and for a backend error without a code, so a
  // failed comparison still prints something readable.
  static std::string codeOf(const std::exception_ptr& e) {
    const auto* be = backendError(e);
    return be && be->code() ? *be->code() : std::string("(none)");
  }

  DevBackend backend;
  Json sessionA, sessionB;
  std::string idA, idB;
  // Declared after the backend and the sessions, so both gateways are torn down before them.
  std::unique_ptr<GatewayHarness> a, b;
};

TEST_F(GatewayBackend, OwnersOnlyRowsCannotBeReadOrChangedByAnotherUser) {
  // Account rows are written by the link procedure, with an id the server makes and no figures.
  auto linked = rpc(*a, "link_broker_account",
                    Json{{"p_broker", "binance"}, {"p_is_demo", true}, {"p_access_mode", "trade"},
                         {"p_identifier", "key"}, {"p_secret", "secret"}, {"p_extra", ""}});
  ASSERT_TRUE(linked) << describe(linked);
  // The procedure answers with an array of rows, even for one account, so the new id is read from
  // element 0.
  ASSERT_TRUE(linked.value().is_array() && linked.value().size() == 1u) << linked.value().dump();
  const std::string accountId = linked.value()[0]["id"].get<std::string>();
  EXPECT_TRUE(linked.value()[0]["balance"].is_null());
  // Uses the real id from the link call but adds figures the server left null. It serves as A's
  // own refused write and as the base for both of B's attempts below.
  const Json account{{"id", accountId}, {"user_id", idA}, {"name", "Binance (DEMO)"}, {"type", "CFD"},
                     {"balance", 10000.0}, {"equity", 10000.0}, {"available", 10000.0}, {"profit_loss", 0.0},
                     {"currency", "USD"}, {"is_demo", true}, {"broker", "binance"}};
  // Not even the owner writes a row or its figures directly.
  EXPECT_FALSE(upsert(*a, "broker_accounts", account));

  // B asks with A's id as filter and by row id: the rule, not the filter, decides.
  auto seen = select(*b, "broker_accounts", "*", SupabaseQuery().withFilter({"user_id", FilterType::equals, idA}));
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen.value().empty());
  auto changed = update(*b, "broker_accounts/" + accountId, Json{{"balance", 1.0}});
  // B may be refused outright or match no row; either way nothing of A's changes.
  EXPECT_TRUE(!changed || changed.value().empty());
  auto deleted = remove(*b, "broker_accounts/" + accountId);
  // The delete itself succeeds but matches no row for B, so the proof is the empty list and not an
  // error.
  ASSERT_TRUE(deleted);
  EXPECT_TRUE(deleted.value().empty());
  // Writing a row in A's name, or taking A's row over by upsert, is refused.
  Json forged = account;
  // A new id rules out a clash with A's row. The code 42501, PostgreSQL's insufficient privilege,
  // then shows that the refusal is about rights and not about a duplicate key.
  forged["id"] = idB + "_forged";
  auto forgedInsert = insert(*b, "broker_accounts", forged);
  ASSERT_FALSE(forgedInsert);
  EXPECT_EQ(codeOf(forgedInsert.error()), "42501");
  // Keeps A's row id and changes only the owner, so this upsert aims at the existing row.
  Json takeover = account;
  takeover["user_id"] = idB;
  EXPECT_FALSE(upsert(*b, "broker_accounts", takeover));

  // Rereads as the owner after all the attempts: the balance is still null, neither 10000 nor 1,
  // and the row still belongs to A.
  auto mine = select(*a, "broker_accounts/" + accountId);
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine.value().size(), 1u);
  EXPECT_TRUE(mine.value()[0]["balance"].is_null());
  EXPECT_EQ(mine.value()[0]["user_id"], idA);

  // The profile row exists from sign-up; its suspension flag is the backend's.
  auto profile = update(*a, "app_users/" + idA, Json{{"first_name", "Alicia"}, {"is_suspended", true}});
  ASSERT_TRUE(profile) << describe(profile);
  ASSERT_EQ(profile.value().size(), 1u);
  EXPECT_EQ(profile.value()[0]["first_name"], "Alicia");
  EXPECT_EQ(profile.value()[0]["is_suspended"], false);
  auto otherProfile = select(*b, "app_users/" + idA);
  ASSERT_TRUE(otherProfile);
  EXPECT_TRUE(otherProfile.value().empty());
}

// The second user against the first one's ids, the runner's columns, visitor history and session
// counters: each step with the user who takes it and whether the rules let it through.
TEST_F(GatewayBackend, SquattedIdsRunnerColumnsVisitorClaimsAndSessionCountersFollowTheRules) {
  // One row of the table below. run returns whether the action got through, and the loop compares
  // that with allowed, so an expected refusal is written as false and not as a failed call.
  struct Step {
    const char* name;
    bool byA;  // else by B
    std::function<bool(GatewayHarness&)> run;
    bool allowed;
  };
  const Json drawing{{"market_epic", "BTCUSDT"}, {"resolution", "1h"}, {"drawings", Json::array()}};
  // Takes id and owner separately, so a step can pair A's id prefix with B as the owner.
  auto drawingOf = [&](const std::string& id, const std::string& owner) {
    Json d = drawing;
    d["id"] = id;
    d["user_id"] = owner;
    return d;
  };
  const Json account{{"name", "Binance (LIVE)"}, {"type", "CFD"}, {"broker", "binance"}, {"is_demo", false}};
  auto accountOf = [&](const std::string& id, const std::string& owner) {
    Json d = account;
    d["id"] = id;
    d["user_id"] = owner;
    return d;
  };
  // Filled by the step that writes a pending command and read by the three steps after it. The
  // lambdas capture it by reference, so they see the id even though they are built while it is
  // still empty.
  std::string commandId;
  const std::string visitor = freshUuid();
  // The order is part of the test: the command must exist before it is updated, the incident
  // before it is deleted, and A's claim on the visitor must come before B's.
  const std::vector<Step> steps{
      {"B takes A's drawing id", false, [&](GatewayHarness& h) { return insert(h, "chart_drawings", drawingOf(idA + "_BTCUSDT", idB)).ok(); }, false},
      {"B takes A's broker account id", false, [&](GatewayHarness& h) { return insert(h, "broker_accounts", accountOf(idA + "_binance_live", idB)).ok(); }, false},
      {"B takes an id named by nobody", false, [&](GatewayHarness& h) { return insert(h, "chart_drawings", drawingOf("BTCUSDT", idB)).ok(); }, false},
      {"A saves the drawing under its own id", true, [&](GatewayHarness& h) { return upsert(h, "chart_drawings", drawingOf(idA + "_BTCUSDT", idA)).ok(); }, true},
      // Account rows come from the link procedure only, whatever their id.
      {"A writes an account row itself", true, [&](GatewayHarness& h) { return upsert(h, "broker_accounts", accountOf(idA + "_binance_live", idA)).ok(); }, false},
      {"A writes a command already done", true,
       [&](GatewayHarness& h) {
         // The status is set on insert, which tries to skip the runner altogether; the next step
         // sends the same command without a status and is accepted.
         return insert(h, "runner_commands", Json{{"user_id", idA}, {"runner_token", "all"}, {"command", "PAUSE"}, {"status", "executed"}}).ok();
       },
       false},
      {"A writes a pending command", true,
       [&](GatewayHarness& h) {
         auto r = insert(h, "runner_commands", Json{{"user_id", idA}, {"runner_token", "all"}, {"command", "PAUSE"}});
         if (r && !r.value().empty()) commandId = r.value()[0]["id"].get<std::string>();
         return r.ok() && !commandId.empty();
       },
       true},
      {"A writes the runner's report", true,
       [&](GatewayHarness& h) {
         // An update can be refused with an error or by matching no row. Both count as not
         // allowed, so success needs at least one returned row.
         auto r = update(h, "runner_commands/" + commandId, Json{{"execution_report", {{"ok", true}}}});
         return r.ok() && !r.value().empty();
       },
       false},
      {"A marks the command executed", true,
       [&](GatewayHarness& h) {
         auto r = update(h, "runner_commands/" + commandId, Json{{"status", "executed"}});
         return r.ok() && !r.value().empty();
       },
       false},
      {"A times its unfinished command out", true,
       [&](GatewayHarness& h) {
         // Timeout is the one status change in this table that the user may make, and exactly one
         // row has to come back.
         auto r = update(h, "runner_commands/" + commandId, Json{{"status", "timeout"}});
         return r.ok() && r.value().size() == 1;
       },
       true},
      {"A reports an incident", true,
       [&](GatewayHarness& h) {
         // The incident id contains the user's id, which keeps it distinct between runs and lets
         // the next step address the row by path.
         return insert(h, "runner_incidents", Json{{"id", "inc-" + idA}, {"user_id", idA}, {"strategy_id", "s"}, {"event_type", "stop"},
                                                   {"trigger_reason", "manual"}, {"executed_via", "runner"}}).ok();
       },
       true},
      {"A deletes the incident", true,
       [&](GatewayHarness& h) {
         auto r = remove(h, "runner_incidents/inc-" + idA);
         return r.ok() && !r.value().empty();
       },
       false},
      {"A claims the visitor's history", true, [&](GatewayHarness& h) { return rpc(h, "link_visitor_to_user", Json{{"visitor_uuid", visitor}}).ok(); }, true},
      {"B claims A's visitor", false,
       [&](GatewayHarness& h) {
         // The call's own outcome is ignored. What counts is whether any of the visitor's rows now
         // carries B's id, so a count other than 0 means the claim got through.
         rpc(h, "link_visitor_to_user", Json{{"visitor_uuid", visitor}});
         return testing::pgValue(backend.db, "select count(*) from public.user_activity_logs where visitor_id = $1::uuid and user_id = $2::uuid",
                                 {visitor, idB}) != "0";
       },
       false},
      {"A pumps the session count", true,
       [&](GatewayHarness& h) {
         // Three calls with a throttle of zero minutes must still leave the login count at 1; a
         // higher count would mean that the caller can choose the throttle.
         for (int i = 0; i < 3; ++i) rpc(h, "record_session_start", Json{{"p_throttle_minutes", 0}});
         return testing::pgValue(backend.db, "select login_count from public.app_users where id = $1::uuid", {idA}) != "1";
       },
       false},
      {"A counts a day just after starting", true,
       [&](GatewayHarness& h) {
         // Asks for 86400 seconds, a whole day, right after sign-up. The step counts as refused
         // when the stored total is 600 or less; a missing value is read as 0.
         rpc(h, "increment_user_time_spent", Json{{"p_seconds", 86400}});
         return std::stoll(testing::pgValue(backend.db, "select total_time_spent_seconds from public.app_users where id = $1::uuid", {idA})
                               .value_or("0")) > 600;
       },
       false},
  };
  // The visitor's rows, written before sign-in and after A claimed them by a later one on B's device.
  testing::pgExec(backend.db, "insert into public.user_activity_logs (visitor_id, event_type) values ($1::uuid, 'open'), ($1::uuid, 'view')",
                  {visitor});
  for (const auto& step : steps) {
    // Adds the step's name to any failure inside this pass, since the expectation below sits on
    // one shared line.
    SCOPED_TRACE(step.name);
    if (std::string(step.name) == "B claims A's visitor") {
      // Adds a row that nobody has claimed, just before B's attempt. Without it B would meet only
      // rows already tied to A, and the case of a later unclaimed row would go untested.
      testing::pgExec(backend.db, "insert into public.user_activity_logs (visitor_id, event_type) values ($1::uuid, 'later')", {visitor});
    }
    // An expectation and not an assertion, so one wrong step does not hide the results of the
    // steps after it.
    EXPECT_EQ(step.run(step.byA ? *a : *b), step.allowed);
  }
}

TEST_F(GatewayBackend, StrategyReasonsEmbedAndALockedStrategyRefusesWrites) {
  // The figures are the backend's: a row that names them is refused, one without them starts at zero.
  auto forged = insert(*a, "strategies", Json{{"name", "Trend follower"}, {"epic", "BTCUSDT"}, {"rating", 5.0},
                                              {"followers_count", 99}, {"is_verified", true}});
  ASSERT_FALSE(forged);
  EXPECT_EQ(codeOf(forged.error()), "42501");
  auto created = insert(*a, "strategies", Json{{"name", "Trend follower"}, {"epic", "BTCUSDT"}});
  ASSERT_TRUE(created) << describe(created);
  const Json strategy = created.value().at(0);
  const std::string sid = strategy["id"].get<std::string>();
  // The insert named no author, so the backend filled it in from the caller's session.
  EXPECT_EQ(strategy["author_id"], idA);
  EXPECT_EQ(strategy["rating"], 0.0);
  EXPECT_EQ(strategy["followers_count"], 0);
  EXPECT_EQ(strategy["is_verified"], false);

  const std::string buyId = freshUuid();
  // Kept in a variable because the locked part below tries to delete this reason and to attach a
  // condition to it.
  const std::string closeId = freshUuid();
  // Two reasons, of which only the first has a condition. The nested read must therefore give two
  // reasons and one condition in total.
  const Json reasons = Json::array(
      {Json{{"id", buyId}, {"reason", "Cross up"}, {"category", "buy"},
            {"conditions", Json::array({Json{{"id", freshUuid()},
                                             {"expression_string", "1 AND 2"}, {"name", "entry"}}})}},
       Json{{"id", closeId}, {"reason", "Close"}, {"category", "close"}}});
  auto saved = rpc(*a, "upsert_strategy_reasons_and_conditions", Json{{"p_strategy_id", sid}, {"p_reasons", reasons}});
  ASSERT_TRUE(saved) << describe(saved);
  // The nested select returns reasons inside the strategy and conditions inside each reason, so
  // one request checks the whole tree that the procedure saved.
  auto full = select(*a, "strategies/" + sid, "*, strategy_reasons(*, composite_conditions(*))");
  ASSERT_TRUE(full) << describe(full);
  ASSERT_EQ(full.value().size(), 1u);
  const Json& nested = full.value()[0]["strategy_reasons"];
  ASSERT_EQ(nested.size(), 2u);
  std::size_t conditions = 0;
  for (const auto& r : nested) {
    // The flag was not sent with the reasons, so true is the value the backend gives it.
    EXPECT_EQ(r["is_enable"], true);
    conditions += r["composite_conditions"].size();
  }
  EXPECT_EQ(conditions, 1u);
  // B reads the listing but cannot write A's reasons.
  EXPECT_FALSE(rpc(*b, "upsert_strategy_reasons_and_conditions", Json{{"p_strategy_id", sid}, {"p_reasons", Json::array()}}));

  // B follows once A has published it; a second follow is refused by the one-row rule; B using it
  // locks nothing: the lock is the author's runner online.
  EXPECT_FALSE(insert(*b, "strategy_followers", Json{{"user_id", idB}, {"strategy_id", sid}})) << "not published";
  // Set by SQL as a fixture step, between the follow that must fail and the same follow that must
  // succeed.
  testing::pgExec(backend.db, "update public.strategies set is_published = true where id = $1", {sid});
  ASSERT_TRUE(insert(*b, "strategy_followers", Json{{"user_id", idB}, {"strategy_id", sid}}));
  auto again = insert(*b, "strategy_followers", Json{{"user_id", idB}, {"strategy_id", sid}});
  ASSERT_FALSE(again);
  // 23505 is PostgreSQL's unique violation, and the next line checks that it maps to the matching
  // application exception.
  EXPECT_EQ(codeOf(again.error()), "23505");
  EXPECT_EQ(backendError(again.error())->toAppException()->typeName(), "UniqueViolationException");
  auto locked = rpc(*a, "is_strategy_locked", Json{{"p_strategy_id", sid}});
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked.value(), false);
  // B already follows, so the conflict target sends this write to the existing row, where it sets
  // is_using instead of meeting the duplicate refusal above.
  ASSERT_TRUE(upsert(*b, "strategy_followers", Json{{"user_id", idB}, {"strategy_id", sid}, {"is_using", true}},
                     "user_id,strategy_id"));
  locked = rpc(*a, "is_strategy_locked", Json{{"p_strategy_id", sid}});
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked.value(), false) << "a copier's use locks nothing";
  // Stands in for the author's running runner, online with a heartbeat of now. Its id is the
  // strategy id plus a suffix, which lets the end of the test find the row again.
  testing::pgExec(backend.db,
                  "insert into public.runner_sessions (id, user_id, strategy_id, status, last_heartbeat_at) "
                  "values ($1 || '-runner', $2, $1, 'online', now())",
                  {sid, idA});
  locked = rpc(*a, "is_strategy_locked", Json{{"p_strategy_id", sid}});
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked.value(), true);

  auto counted = select(*a, "strategies/" + sid, "followers_count, active_copiers_count");
  ASSERT_TRUE(counted);
  // One follow, one refused repeat and one upsert on the same row leave a single follower and a
  // single copier.
  EXPECT_EQ(counted.value().at(0)["followers_count"], 1);
  EXPECT_EQ(counted.value().at(0)["active_copiers_count"], 1);

  auto renamed = update(*a, "strategies/" + sid, Json{{"name", "Renamed"}});
  ASSERT_FALSE(renamed);
  // P0001 is the code PostgreSQL gives to an exception raised in procedural code, so the refusal
  // comes from a rule in the database and not from missing rights.
  EXPECT_EQ(codeOf(renamed.error()), "P0001");
  // The lock has to cover each way into the strategy: its reasons through the procedure, a reason
  // row, a new condition and the strategy row itself.
  EXPECT_FALSE(rpc(*a, "upsert_strategy_reasons_and_conditions", Json{{"p_strategy_id", sid}, {"p_reasons", Json::array()}}));
  EXPECT_FALSE(remove(*a, "strategy_reasons/" + closeId));
  EXPECT_FALSE(insert(*a, "composite_conditions", Json{{"reason_id", closeId}}));
  EXPECT_FALSE(remove(*a, "strategies/" + sid));
  // Confirms that none of the refused writes took partial effect: the old name and both reasons
  // are still there.
  auto unchanged = select(*a, "strategies/" + sid, "name, strategy_reasons(id)");
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged.value().at(0)["name"], "Trend follower");
  EXPECT_EQ(unchanged.value().at(0)["strategy_reasons"].size(), 2u);

  // Once the author's runner goes offline, the author may edit again.
  testing::pgExec(backend.db, "update public.runner_sessions set status = 'offline' where id = $1 || '-runner'", {sid});
  EXPECT_TRUE(update(*a, "strategies/" + sid, Json{{"name", "Renamed"}}));
}

TEST_F(GatewayBackend, FiltersOrderingLimitsAndRanges) {
  for (int i = 0; i < 5; ++i) {
    // Rows n0 to n4 fall on 1 to 5 January. Odd ones are danger and even ones info, and only n4
    // starts as read.
    ASSERT_TRUE(insert(*a, "notifications", Json{{"title", "n" + std::to_string(i)}, {"message", "text " + std::to_string(i)},
                                                 {"type", i % 2 ? "danger" : "info"}, {"is_read", i == 4},
                                                 {"scheduled_send", "2024-01-0" + std::to_string(i + 1) + "T00:00:00Z"}}));
  }
  // The date filter keeps n0 to n3; the type list and the case-insensitive "N%" keep them all.
  // Newest first gives n3, n2, n1, n0, and the range counts from zero with both ends included, so
  // positions 1 and 2 are n2 and n1.
  const SupabaseQuery due = SupabaseQuery()
                                .withFilter({"scheduled_send", FilterType::lte, "2024-01-04T00:00:00Z"})
                                .withFilter({"type", FilterType::inList, Json::array({"danger", "info"})})
                                .withFilter({"title", FilterType::ilike, "N%"})
                                .withOrderBy("scheduled_send", true)
                                .withRange(1, 2);
  auto rows = select(*a, "notifications", "id, title, body", due);
  ASSERT_TRUE(rows) << describe(rows);
  ASSERT_EQ(rows.value().size(), 2u);
  EXPECT_EQ(rows.value()[0]["title"], "n2");
  EXPECT_EQ(rows.value()[1]["title"], "n1");
  EXPECT_EQ(rows.value()[0]["body"], "text 2");  // written as "message", read as "body"
  auto unread = select(*a, "notifications", "id", SupabaseQuery().withFilter({"is_read", FilterType::equals, false}));
  ASSERT_TRUE(unread);
  EXPECT_EQ(unread.value().size(), 4u);
  auto one = select(*a, "notifications", "*", SupabaseQuery().withFilter({"title", FilterType::equals, "n3"}).withSingle());
  ASSERT_TRUE(one);
  EXPECT_EQ(one.value().size(), 1u);
  // All five rows match, and a single-row request treats more than one as an error and does not
  // return the first; the code is PostgREST's own.
  auto many = select(*a, "notifications", "*", SupabaseQuery().withSingle());
  ASSERT_FALSE(many);
  EXPECT_EQ(codeOf(many.error()), "PGRST116");
  // Changes the very column it filters on. The answer still lists the four rows that were unread
  // when the update matched them.
  auto marked = update(*a, "notifications", Json{{"is_read", true}},
                       SupabaseQuery().withFilter({"user_id", FilterType::equals, idA}).withFilter({"is_read", FilterType::equals, false}));
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked.value().size(), 4u);
  auto bad = select(*a, "notifications", "*", SupabaseQuery().withFilter({"no_such_column", FilterType::equals, 1}));
  ASSERT_FALSE(bad);
  // 42703 is PostgreSQL's undefined column: a misspelt filter fails and is not silently ignored.
  EXPECT_EQ(codeOf(bad.error()), "42703");
}

TEST_F(GatewayBackend, RefreshRotatesAndAnExpiredTokenIsRefused) {
  // Saved before the refresh, because it is needed twice: to show that the token changed and to
  // try the spent one again.
  const std::string firstRefresh = sessionA["refresh_token"].get<std::string>();
  std::optional<Outcome<AuthSession>> refreshed;
  a->client->refreshSession([&](Outcome<AuthSession> s) { refreshed.emplace(std::move(s)); });
  // The refresh goes to the client and not through the await helper, so the loop is run by hand
  // until the callback has filled the optional.
  a->loop.runUntil([&] { return refreshed.has_value(); });
  ASSERT_TRUE(refreshed && *refreshed) << (refreshed ? describe(*refreshed) : std::string());
  EXPECT_NE(refreshed->value().refreshToken, firstRefresh);
  EXPECT_TRUE(select(*a, "app_users/" + idA));
  // The spent token cannot be used a second time.
  auto http = backend.http();
  auto res = http.Post("/auth/v1/token?grant_type=refresh_token", backend.headers(),
                       Json{{"refresh_token", firstRefresh}}.dump(), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(decodeJson(res->body)["error_code"], "refresh_token_already_used");

  // A token past its expiry, correctly signed.
  Json expiredSession = sessionA;
  const std::string secret = backend.secret();
  ASSERT_FALSE(secret.empty());
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // The expiry lies 60 seconds in the past while subject, role and signature are right, so expiry
  // is the only reason left for the refusal.
  const std::string token = testing::forgeToken(Json{{"sub", idA}, {"role", "authenticated"}, {"exp", now - 60}}, secret);
  // Only the access token is replaced; the rest of A's session stays as it was at sign-up.
  expiredSession["access_token"] = token;
  auto expired = backend.gateway(expiredSession);
  auto refused = select(*expired, "app_users/" + idA);
  ASSERT_FALSE(refused);
  const auto* e = backendError(refused.error());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->httpStatus(), 401);
  // The status alone is not enough: the exception must also classify itself as a rejected token.
  EXPECT_TRUE(e->isTokenRejected());
  // A token signed with another secret is refused too.
  expiredSession["access_token"] = testing::forgeToken(Json{{"sub", idA}, {"role", "authenticated"}}, secret + "x");
  auto forged = backend.gateway(expiredSession);
  EXPECT_FALSE(select(*forged, "app_users/" + idA));
}

TEST_F(GatewayBackend, AvatarsStoreOnlyImagesInTheUsersOwnFolder) {
  // The PNG signature followed by filler. The files are named .jpg, yet this one is accepted and
  // the shell script below is not, so the content decides and not the extension.
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string(64, 'x');
  auto upload = [](GatewayHarness& h, const std::string& bytes, const std::string& path) {
    return h.await<std::string>([&](Completion<std::string> done) { h.gateway.uploadBinary(bytes, path, done); });
  };
  auto stored = upload(*a, png, idA + "/avatar.jpg");
  ASSERT_TRUE(stored) << describe(stored);
  // The returned path starts with the bucket name, while the path passed in starts with the user's
  // folder.
  EXPECT_EQ(stored.value(), "avatars/" + idA + "/avatar.jpg");
  auto again = upload(*a, png, idA + "/avatar.jpg");
  // A second upload to the same path is refused with a conflict, so an existing avatar is not
  // overwritten by this call.
  ASSERT_FALSE(again);
  EXPECT_EQ(backendError(again.error())->httpStatus(), 409);
  auto foreign = upload(*b, png, idA + "/other.jpg");
  ASSERT_FALSE(foreign);
  EXPECT_EQ(backendError(foreign.error())->httpStatus(), 403);
  auto notImage = upload(*a, "#!/bin/sh\necho hi\n", idA + "/script.jpg");
  ASSERT_FALSE(notImage);
  EXPECT_EQ(backendError(notImage.error())->httpStatus(), 415);
  // Three mebibytes of filler behind a valid signature in the user's own folder, so size is the
  // only rule it breaks.
  auto tooLarge = upload(*a, png + std::string(3 * 1024 * 1024, 'x'), idA + "/big.jpg");
  ASSERT_FALSE(tooLarge);
  EXPECT_EQ(backendError(tooLarge.error())->httpStatus(), 413);
}

TEST_F(GatewayBackend, EdgeFunctionsWithoutAServiceAnswerNotConfigured) {
  auto reply = a->await<FunctionResponse>(
      [&](Completion<FunctionResponse> done) { a->gateway.invokeFunction("close-position", Json{{"id", 1}}, done); });
  ASSERT_FALSE(reply);
  const auto* e = backendError(reply.error());
  // Asserted before use, because the helper returns null when the failure did not come from the
  // backend.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->httpStatus(), 503);
  EXPECT_NE(e->body().find("not configured"), std::string::npos);
}

TEST_F(GatewayBackend, RealtimeStreamDeliversOnlyRowsTheSubscriberMaySee) {
  // Each delivery is a full list of rows and not a single change, so the last entry is the current
  // state and the earlier ones remain for the check at the end.
  std::vector<std::vector<Json>> deliveries;
  auto stream = a->gateway.stream<Json>(identity, "runner_commands", {"id"}, std::nullopt,
                                        [&](std::vector<Json> rows) { deliveries.push_back(std::move(rows)); });
  // Waits for the first, empty list before anything is written. This shows that the stream is
  // running, and it makes calling back() valid from here on.
  ASSERT_TRUE(a->loop.runUntil([&] { return !deliveries.empty(); }));
  EXPECT_TRUE(deliveries.back().empty());
  // B's row goes in before A's, so if it leaked it could appear in a list by the time A's own row
  // arrives.
  ASSERT_TRUE(insert(*b, "runner_commands", Json{{"user_id", idB}, {"runner_token", "all"}, {"command", "PAUSE"}}));
  // A writes through a second gateway: awaiting a write on the stream's own loop would step its clock
  // through the heartbeat and join timers faster than the server can answer them, and drop the socket.
  auto writerA = backend.gateway(sessionA);
  ASSERT_TRUE(insert(*writerA, "runner_commands", Json{{"user_id", idA}, {"runner_token", "all"}, {"command", "RESUME"}}));
  ASSERT_TRUE(a->loop.runUntil([&] { return !deliveries.back().empty(); }));
  ASSERT_EQ(deliveries.back().size(), 1u);
  EXPECT_EQ(deliveries.back()[0]["command"], "RESUME");
  // Goes through every list received and not just the last, so a foreign row that appeared only
  // for a moment would be caught too.
  for (const auto& list : deliveries) {
    for (const auto& row : list) EXPECT_EQ(row["user_id"], idA);
  }
}

TEST_F(GatewayBackend, DeletingAnAccountRemovesOnlyTheCallersData) {
  ASSERT_TRUE(upsert(*a, "user_settings", Json{{"user_id", idA}, {"theme_mode", "dark"}}));
  ASSERT_TRUE(upsert(*b, "user_settings", Json{{"user_id", idB}, {"theme_mode", "light"}}));
  ASSERT_TRUE(insert(*b, "strategies", Json{{"name", "B's"}}));
  // Takes no user id: the procedure works on whoever calls it, here B.
  auto gone = rpc(*b, "delete_user_account");
  ASSERT_TRUE(gone) << describe(gone);
  // Read without a filter, so exactly one dark row shows both that A's settings survived and that
  // B's are not visible.
  auto mine = select(*a, "user_settings");
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine.value().size(), 1u);
  EXPECT_EQ(mine.value()[0]["theme_mode"], "dark");
  auto theirs = select(*a, "strategies", "id", SupabaseQuery().withFilter({"author_id", FilterType::equals, idB}));
  ASSERT_TRUE(theirs);
  EXPECT_TRUE(theirs.value().empty());
  auto http = backend.http();
  // Signing in with B's old credentials must fail like any wrong login, which shows that the
  // account itself is gone and not only its rows.
  auto signIn = http.Post("/auth/v1/token?grant_type=password", backend.headers(),
                          Json{{"email", sessionB["user"]["email"]}, {"password", "correct horse 1"}}.dump(),
                          "application/json");
  ASSERT_TRUE(signIn);
  EXPECT_EQ(signIn->status, 400);
  EXPECT_EQ(decodeJson(signIn->body)["msg"], "Invalid login credentials");
}

TEST_F(GatewayBackend, AuthSignInUpdatesAndLogout) {
  auto http = backend.http();
  const std::string email = sessionA["user"]["email"].get<std::string>();
  auto wrong = http.Post("/auth/v1/token?grant_type=password", backend.headers(),
                         Json{{"email", email}, {"password", "wrong"}}.dump(), "application/json");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 400);
  auto dup = http.Post("/auth/v1/signup", backend.headers(), Json{{"email", email}, {"password", "another pw"}}.dump(),
                       "application/json");
  ASSERT_TRUE(dup);
  // A repeated address is refused even with a different password. The text is lowered before the
  // search, so the check does not depend on the message's capitals.
  EXPECT_EQ(dup->status, 422);
  EXPECT_NE(toLowerAscii(decodeJson(dup->body)["msg"].get<std::string>()).find("email"), std::string::npos);
  auto signIn = http.Post("/auth/v1/token?grant_type=password", backend.headers(),
                          Json{{"email", email}, {"password", "correct horse 1"}}.dump(), "application/json");
  ASSERT_TRUE(signIn);
  ASSERT_EQ(signIn->status, 200);
  // This sign-in opens a second session for A, separate from the one made in SetUp. Its access
  // token is used for the update and the logout, and its refresh token for the last check.
  const Json session = decodeJson(signIn->body);
  const std::string token = session["access_token"].get<std::string>();
  // Sends only the new key, so the first name checked below can come only from the metadata stored
  // at sign-up.
  auto updated = http.Put("/auth/v1/user", backend.headers(token), Json{{"data", {{"has_seen_walkthrough", true}}}}.dump(),
                          "application/json");
  ASSERT_TRUE(updated);
  ASSERT_EQ(updated->status, 200);
  const Json user = decodeJson(updated->body);
  EXPECT_EQ(user["user_metadata"]["first_name"], "Alice");  // merged, not replaced
  EXPECT_EQ(user["user_metadata"]["has_seen_walkthrough"], true);
  auto recover = http.Post("/auth/v1/recover", backend.headers(), Json{{"email", email}}.dump(), "application/json");
  ASSERT_TRUE(recover);
  EXPECT_EQ(recover->status, 200);
  auto out = http.Post("/auth/v1/logout", backend.headers(token), "", "application/json");
  ASSERT_TRUE(out);
  // 204 means success without a body, so nothing is decoded here.
  EXPECT_EQ(out->status, 204);
  // Logging out must also end the session's refresh token. It has not been used before, so the 400
  // comes from the logout and not from an earlier refresh.
  auto refresh = http.Post("/auth/v1/token?grant_type=refresh_token", backend.headers(),
                           Json{{"refresh_token", session["refresh_token"]}}.dump(), "application/json");
  ASSERT_TRUE(refresh);
  EXPECT_EQ(refresh->status, 400);
}

}  // namespace
}  // namespace zedevid
