// The runner control plane on the development backend, through the row interface: one runner
// record per strategy, heartbeats stamped with the backend's clock, enrolment codes traded once for
// a credential of one record or one host, the runner's procedures within that scope, and the rules
// that keep commands' final statuses and incidents as they were written.

#include <gtest/gtest.h>

#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid::runner_control_backend {
namespace {

using testing::DevBackend;
using testing::pgExec;
using testing::pgValue;

struct RunnerTrader {
  std::string id;
  std::string token;
};

struct Reply {
  int status = 0;
  Json body;
  std::string text;
};

class RunnerControlBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
  }

  RunnerTrader trader(const std::string& who) const {
    const Json session = backend.signUp(who);
    return {session["user"]["id"].get<std::string>(), session["access_token"].get<std::string>()};
  }
  static Reply reply(const httplib::Result& res) {
    Reply r;
    if (!res) return r;
    r.status = res->status;
    r.text = res->body;
    if (!res->body.empty()) {
      try {
        r.body = decodeJson(res->body);
      } catch (...) {
      }
    }
    return r;
  }
  // An RPC as a signed-in user, or as the anonymous key (the runner's side) with an empty token.
  Reply rpc(const std::string& token, const std::string& name, const Json& body) const {
    auto c = backend.http();
    return reply(c.Post("/rest/v1/rpc/" + name, backend.headers(token), body.dump(), "application/json"));
  }
  Reply post(const std::string& token, const std::string& path, const Json& body) const {
    auto c = backend.http();
    auto headers = backend.headers(token);
    headers.emplace("Prefer", "return=representation");
    return reply(c.Post(path, headers, body.dump(), "application/json"));
  }
  Reply patch(const std::string& token, const std::string& path, const Json& body) const {
    auto c = backend.http();
    auto headers = backend.headers(token);
    headers.emplace("Prefer", "return=representation");
    return reply(c.Patch(path, headers, body.dump(), "application/json"));
  }
  Reply del(const std::string& token, const std::string& path) const {
    auto c = backend.http();
    auto headers = backend.headers(token);
    headers.emplace("Prefer", "return=representation");
    return reply(c.Delete(path, headers));
  }
  std::string strategy(const RunnerTrader& t, const std::string& name = "S") const {
    return *pgValue(backend.db, "insert into public.strategies (author_id, name) values ($1, $2) returning id", {t.id, name});
  }
  // A runner record the user writes through the row interface.
  Json session(const RunnerTrader& t, const std::string& strategyId, const Json& extra = Json::object()) const {
    Json row{{"user_id", t.id}, {"strategy_id", strategyId}, {"broker", "binance"}, {"broker_env", "demo"}};
    for (const auto& [k, v] : extra.items()) row[k] = v;
    const Reply r = post(t.token, "/rest/v1/runner_sessions", row);
    EXPECT_EQ(r.status, 201) << r.text;
    return r.body.is_array() && !r.body.empty() ? r.body.at(0) : Json::object();
  }
  std::string enrolCode(const RunnerTrader& t, const std::string& sessionId) const {
    const Reply r = rpc(t.token, "create_runner_enrolment", {{"p_session", sessionId}});
    EXPECT_EQ(r.status, 200) << r.text;
    return r.body.is_array() && !r.body.empty() ? r.body.at(0).value("code", "") : "";
  }
  // The runner's side: the code traded for a credential with the anonymous key.
  std::string credentialFor(const std::string& code) const {
    const Reply r = rpc("", "runner_enrol", {{"p_code", code}});
    EXPECT_EQ(r.status, 200) << r.text;
    return r.body.is_array() && !r.body.empty() ? r.body.at(0).value("credential", "") : "";
  }
  std::string command(const RunnerTrader& t, const std::string& token, const std::string& name, const Json& payload) const {
    const Reply r = post(t.token, "/rest/v1/runner_commands",
                         {{"user_id", t.id}, {"runner_token", token}, {"command", name}, {"payload", payload}});
    EXPECT_EQ(r.status, 201) << r.text;
    return r.body.is_array() && !r.body.empty() ? r.body.at(0).value("id", "") : "";
  }
  std::string column(const std::string& table, const std::string& id, const std::string& col) const {
    return pgValue(backend.db, "select coalesce(" + col + "::text, '<null>') from public." + table + " where id = $1", {id})
        .value_or("<no row>");
  }

  DevBackend backend;
};

TEST_F(RunnerControlBackend, OneRecordPerStrategyTokensFromTheBackendAndNoDeleteUnderARunner) {
  const RunnerTrader ann = trader("runner-one");
  const std::string s = strategy(ann);
  const Json row = session(ann, s);
  const std::string token = row.value("runner_token", "");
  ASSERT_EQ(token.size(), 56u) << row.dump();
  EXPECT_EQ(token.rfind("ov_live_", 0), 0u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef", 8), std::string::npos);
  EXPECT_NE(session(RunnerTrader{ann.id, ann.token}, strategy(ann)).value("runner_token", ""), token) << "tokens are drawn, not derived";

  // A second record of the same strategy is refused.
  EXPECT_EQ(post(ann.token, "/rest/v1/runner_sessions", {{"user_id", ann.id}, {"strategy_id", s}}).status, 409);
  // The user picks neither the token nor the runner's columns.
  struct Case {
    const char* what;
    Json body;
  };
  for (const Case& c : std::vector<Case>{{"token", {{"runner_token", "ov_live_chosen"}}},
                                         {"heartbeat", {{"last_heartbeat_at", "2030-01-01T00:00:00Z"}}},
                                         {"figures", {{"cpu_percent", 5}}},
                                         {"version", {{"runner_version", "9.9.9"}}}}) {
    SCOPED_TRACE(c.what);
    EXPECT_GE(patch(ann.token, "/rest/v1/runner_sessions?id=eq." + row.value("id", ""), c.body).status, 400);
    Json insert = c.body;
    insert["user_id"] = ann.id;
    EXPECT_GE(post(ann.token, "/rest/v1/runner_sessions", insert).status, 400);
  }
  EXPECT_EQ(column("runner_sessions", row.value("id", ""), "runner_token"), token);
  // Its program writes the status it decided.
  EXPECT_EQ(patch(ann.token, "/rest/v1/runner_sessions?id=eq." + row.value("id", ""), {{"status", "paused"}}).status, 200);

  // The strategy stays while it has a runner record; without one it goes.
  EXPECT_EQ(del(ann.token, "/rest/v1/strategies?id=eq." + s).status, 409);
  EXPECT_EQ(column("strategies", s, "id"), s);
  EXPECT_EQ(del(ann.token, "/rest/v1/runner_sessions?id=eq." + row.value("id", "")).status, 200);
  EXPECT_EQ(del(ann.token, "/rest/v1/strategies?id=eq." + s).status, 200);
  EXPECT_EQ(column("strategies", s, "id"), "<no row>");

  // A record without a strategy (a server's host record) is allowed, and deleting the account
  // takes strategies and records together.
  EXPECT_EQ(post(ann.token, "/rest/v1/runner_sessions", {{"user_id", ann.id}, {"host_id", "vps-1"}}).status, 201);
  const Reply gone = rpc(ann.token, "delete_user_account", Json::object());
  EXPECT_TRUE(gone.status == 200 || gone.status == 204) << gone.text;
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.runner_sessions where user_id = $1", {ann.id}), "0");
}

TEST_F(RunnerControlBackend, HeartbeatsAreStampedWithTheBackendClock) {
  const RunnerTrader ann = trader("runner-clock");
  const Json row = session(ann, strategy(ann));
  const std::string id = row.value("id", "");
  // A runner writing with the service key and a clock two hours fast still gets the backend's time.
  EXPECT_EQ(patch(backend.serviceKey, "/rest/v1/runner_sessions?id=eq." + id,
                  {{"last_heartbeat_at", "2099-01-01T00:00:00Z"}, {"status", "online"}})
                .status,
            200);
  EXPECT_EQ(pgValue(backend.db, "select abs(extract(epoch from now() - last_heartbeat_at)) < 60 from public.runner_sessions where id = $1",
                    {id}),
            "t");
  const Reply now = rpc(ann.token, "backend_now", Json::object());
  ASSERT_EQ(now.status, 200) << now.text;
  ASSERT_TRUE(now.body.is_string()) << now.text;
  EXPECT_EQ(pgValue(backend.db, "select abs(extract(epoch from now() - $1::timestamptz)) < 60", {now.body.get<std::string>()}),
            "t");
}

TEST_F(RunnerControlBackend, AnEnrolmentCodeWorksOnceWithinAnHourForItsOwnRecordOnly) {
  const RunnerTrader ann = trader("runner-enrol-a");
  const RunnerTrader bob = trader("runner-enrol-b");
  const Json annRow = session(ann, strategy(ann));
  const Json bobRow = session(bob, strategy(bob));
  const std::string annId = annRow.value("id", "");
  // Sealed as the backend seals a saved key: the key store's key comes from the server's key file.
  pgExec(backend.vaultDb(), "insert into public.app_user_keys (user_id, provider, mode, secret) values ($1, 'binance', 'demo', "
                     "pgp_sym_encrypt('{\"identifier\":\"ann-key\",\"secret\":\"ann-secret\",\"extra\":\"\"}', zedevid_vault.key_secret()))",
         {ann.id});

  // Codes: stored hashed; a new code revokes the last one; used once.
  const std::string first = enrolCode(ann, annId);
  const std::string code = enrolCode(ann, annId);
  ASSERT_FALSE(code.empty());
  EXPECT_NE(first, code);
  EXPECT_EQ(pgValue(backend.db, "select count(*) from zedevid_private.runner_enrolments where code_hash in ($1, $2)", {first, code}), "0");
  EXPECT_EQ(rpc("", "runner_enrol", {{"p_code", first}}).status, 401) << "revoked by the newer code";
  const std::string credential = credentialFor(code);
  ASSERT_FALSE(credential.empty());
  EXPECT_EQ(rpc("", "runner_enrol", {{"p_code", code}}).status, 401) << "used once";
  EXPECT_EQ(pgValue(backend.db, "select count(*) from zedevid_private.runner_credentials where credential_hash = $1", {credential}),
            "0");

  // 60 minutes: a code issued 61 minutes ago is refused, one issued 59 minutes ago is taken.
  for (const auto& [age, status] : std::vector<std::pair<std::string, int>>{{"61 minutes", 401}, {"59 minutes", 200}}) {
    SCOPED_TRACE(age);
    const std::string c = enrolCode(ann, annId);
    pgExec(backend.db,
           "update zedevid_private.runner_enrolments set created_at = now() - $2::interval, "
           "expires_at = now() - $2::interval + interval '60 minutes' where code_hash = zedevid_private.secret_hash($1)",
           {c, age});
    EXPECT_EQ(rpc("", "runner_enrol", {{"p_code", c}}).status, status);
  }

  // The credential reads its own record's token and broker credential.
  const Reply config = rpc("", "runner_config", {{"p_credential", credential}});
  ASSERT_EQ(config.status, 200) << config.text;
  EXPECT_EQ(config.body.value("runner_token", ""), annRow.value("runner_token", ""));
  EXPECT_EQ(config.body.value("session_id", ""), annId);
  EXPECT_EQ(config.body["broker_credential"].value("secret", ""), "ann-secret");

  // Bob reaches none of Ann's: no code for her record, no code or credential table, and her
  // credential does not act on his record.
  EXPECT_EQ(rpc(bob.token, "create_runner_enrolment", {{"p_session", annId}}).status, 404);
  EXPECT_GE(rpc(bob.token, "runner_config", {{"p_credential", "ovc_guess"}}).status, 401);
  testing::PgConnection db(backend.db);
  db.rows("set role authenticated");
  db.rows("select set_config('request.jwt.claim.sub', '" + bob.id + "', false)");
  EXPECT_EQ(db.refusal("select * from zedevid_private.runner_enrolments"), "42501");
  EXPECT_EQ(db.refusal("select * from zedevid_private.runner_credentials"), "42501");
  EXPECT_EQ(db.refusal("select zedevid_private.broker_credential('" + ann.id + "', 'binance', 'demo')"), "42501");
  EXPECT_EQ(db.value("select count(*) from public.runner_sessions where id = '" + annId + "'"), "0");
  EXPECT_EQ(rpc("", "runner_heartbeat", {{"p_credential", credential}, {"p_session", bobRow.value("id", "")}}).status, 401);
  EXPECT_EQ(rpc("", "runner_heartbeat", {{"p_credential", credential}}).status, 200);

  // Re-keying (a move to another server) draws a new token and revokes the old runner.
  const Reply moved = rpc(ann.token, "rekey_runner_session", {{"p_session", annId}, {"p_cloud_provider", "hetzner"}});
  ASSERT_EQ(moved.status, 200) << moved.text;
  EXPECT_NE(moved.body.at(0).value("runner_token", ""), annRow.value("runner_token", ""));
  EXPECT_EQ(moved.body.at(0).value("status", ""), "offline");
  EXPECT_TRUE(moved.body.at(0)["last_heartbeat_at"].is_null());
  EXPECT_EQ(rpc("", "runner_config", {{"p_credential", credential}}).status, 401);
  // Deleting the record revokes a fresh credential too.
  const std::string again = credentialFor(enrolCode(ann, annId));
  EXPECT_EQ(rpc("", "runner_config", {{"p_credential", again}}).status, 200);
  EXPECT_EQ(del(ann.token, "/rest/v1/runner_sessions?id=eq." + annId).status, 200);
  EXPECT_EQ(rpc("", "runner_config", {{"p_credential", again}}).status, 401);
}

TEST_F(RunnerControlBackend, AHostCredentialServesTheRecordsOfItsHostOnly) {
  const RunnerTrader ann = trader("runner-host");
  const Json onHost = session(ann, strategy(ann), {{"host_id", "vps-ann-1"}});
  const Json elsewhere = session(ann, strategy(ann), {{"host_id", "vps-ann-2"}});
  EXPECT_EQ(rpc(ann.token, "create_host_enrolment", {{"p_host", "  "}}).status, 400);
  const Reply code = rpc(ann.token, "create_host_enrolment", {{"p_host", "vps-ann-1"}});
  ASSERT_EQ(code.status, 200) << code.text;
  const std::string credential = credentialFor(code.body.at(0).value("code", ""));
  const Reply config = rpc("", "runner_config", {{"p_credential", credential}});
  ASSERT_EQ(config.status, 200) << config.text;
  ASSERT_EQ(config.body["sessions"].size(), 1u);
  EXPECT_EQ(config.body["sessions"][0].value("session_id", ""), onHost.value("id", ""));
  EXPECT_EQ(rpc("", "runner_heartbeat", {{"p_credential", credential}, {"p_session", onHost.value("id", "")}}).status, 200);
  EXPECT_EQ(rpc("", "runner_heartbeat", {{"p_credential", credential}, {"p_session", elsewhere.value("id", "")}}).status, 401);
  EXPECT_EQ(rpc(ann.token, "revoke_runner_access", {{"p_host", "vps-ann-1"}}).status, 200);
  EXPECT_EQ(rpc("", "runner_config", {{"p_credential", credential}}).status, 401);
}

TEST_F(RunnerControlBackend, CommandsKeepTheirFinalStatusAndIncidentsStayAsWritten) {
  const RunnerTrader ann = trader("runner-rules-a");
  const RunnerTrader bob = trader("runner-rules-b");
  const Json row = session(ann, strategy(ann));
  const std::string token = row.value("runner_token", "");
  const std::string credential = credentialFor(enrolCode(ann, row.value("id", "")));
  session(bob, strategy(bob));

  const std::string resume = command(ann, token, "RESUME", {{"action", "RESUME"}});
  const std::string broadcast = command(ann, "all", "PAUSE", {{"broker", "binance"}, {"is_demo", true}});
  const std::string late = command(ann, token, "PAUSE", {{"action", "PAUSE"}});
  // Bob's commands, even with Ann's token, never reach Ann's runner.
  const std::string bobs = command(bob, token, "EMERGENCY_STOP", Json::object());
  command(bob, "all", "PAUSE", Json::object());

  // The user's program: only "pending" at insert, only "timeout" on an unfinished row, nothing else.
  EXPECT_GE(post(ann.token, "/rest/v1/runner_commands",
                 {{"user_id", ann.id}, {"runner_token", token}, {"command", "RESUME"}, {"status", "executed"}})
                .status,
            400);
  EXPECT_EQ(patch(ann.token, "/rest/v1/runner_commands?id=eq." + late, {{"status", "timeout"}}).status, 200);
  EXPECT_GE(patch(ann.token, "/rest/v1/runner_commands?id=eq." + resume, {{"status", "executed"}}).status, 400);
  EXPECT_GE(patch(ann.token, "/rest/v1/runner_commands?id=eq." + resume, {{"payload", {{"action", "STOP"}}}}).status, 400);
  EXPECT_GE(del(ann.token, "/rest/v1/runner_commands?id=eq." + resume).status, 400);

  // The runner takes its pending rows (its token and "all" of its user), acknowledged.
  const Reply taken = rpc("", "runner_take_commands", {{"p_credential", credential}});
  ASSERT_EQ(taken.status, 200) << taken.text;
  std::vector<std::string> ids;
  for (const auto& c : taken.body) {
    ids.push_back(c.value("id", ""));
    EXPECT_EQ(c.value("status", ""), "acknowledged");
    EXPECT_FALSE(c["acknowledged_at"].is_null());
  }
  EXPECT_EQ(ids, (std::vector<std::string>{resume, broadcast}));
  EXPECT_EQ(rpc("", "runner_take_commands", {{"p_credential", credential}}).body, Json::array()) << "handed over once";

  // Reports: executed stamps the backend's time; a final row never changes again.
  const Reply done = rpc("", "runner_report_command",
                         {{"p_credential", credential}, {"p_command", resume}, {"p_status", "executed"},
                          {"p_report", {{"resumed", true}}}});
  ASSERT_EQ(done.status, 200) << done.text;
  EXPECT_EQ(done.body.at(0).value("status", ""), "executed");
  EXPECT_FALSE(done.body.at(0)["executed_at"].is_null());
  struct Case {
    const char* what;
    std::string id;
    const char* status;
  };
  for (const Case& c : std::vector<Case>{{"executed again", resume, "failed"},
                                         {"a timed-out row", late, "executed"},
                                         {"not a runner status", broadcast, "acknowledged"},
                                         {"another user's row", bobs, "executed"}}) {
    SCOPED_TRACE(c.what);
    const Reply r = rpc("", "runner_report_command", {{"p_credential", credential}, {"p_command", c.id}, {"p_status", c.status}});
    EXPECT_GE(r.status, 400) << r.text;
    EXPECT_LT(r.status, 500) << r.text;
  }
  EXPECT_EQ(column("runner_commands", late, "status"), "timeout");
  EXPECT_EQ(column("runner_commands", late, "executed_at"), "<null>");
  EXPECT_EQ(patch(ann.token, "/rest/v1/runner_commands?id=eq." + resume, {{"status", "timeout"}}).status, 400);
  EXPECT_EQ(patch(backend.serviceKey, "/rest/v1/runner_commands?id=eq." + resume, {{"status", "failed"}}).status, 400)
      << "not even with the service key";
  EXPECT_EQ(column("runner_commands", resume, "status"), "executed");

  // Incidents: written by the runner for its strategy and by the user; changed or removed by nobody.
  const Reply incident = rpc("", "runner_log_incident",
                             {{"p_credential", credential}, {"p_event_type", "EMERGENCY_STOP"},
                              {"p_trigger_reason", "drawdown"}});
  ASSERT_EQ(incident.status, 200) << incident.text;
  const std::string incidentId = incident.body.at(0).value("id", "");
  EXPECT_EQ(incident.body.at(0).value("strategy_id", ""), row.value("strategy_id", ""));
  EXPECT_EQ(incident.body.at(0).value("executed_via", ""), "local_runner");
  for (const std::string& key : {ann.token, backend.serviceKey}) {
    EXPECT_GE(patch(key, "/rest/v1/runner_incidents?id=eq." + incidentId, {{"trigger_reason", "nothing"}}).status, 400);
    EXPECT_GE(del(key, "/rest/v1/runner_incidents?id=eq." + incidentId).status, 400);
  }
  EXPECT_EQ(column("runner_incidents", incidentId, "trigger_reason"), "drawdown");
  EXPECT_EQ(post(ann.token, "/rest/v1/runner_incidents",
                 {{"user_id", ann.id}, {"strategy_id", row.value("strategy_id", "")}, {"event_type", "FAILOVER_EXECUTED"},
                  {"trigger_reason", "manual"}, {"executed_via", "direct_api"}})
                .status,
            201);
}

}  // namespace
}  // namespace zedevid::runner_control_backend
