// Two users of the development backend: what one of them may learn of the other's rows through
// ids, counts and procedures, and what a copy of the database holds of their secrets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;

// What a test needs to act as one user: the id for comparing rows, the access token for requests,
// and the refresh token, which the dump test searches for.
struct RowsUser {
  std::string id;
  std::string token;
  std::string refreshToken;
};

// Requests go through the HTTP interface as a chosen user, while pgExec and pgValue reach the
// tables directly to set up rows and to check what is really stored.
class PrivateRowsBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    // A skip raised in SetUp also keeps the test body from running, so the bodies can use the
    // backend without checking it.
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
  }

  RowsUser user(const std::string& who) const {
    const Json s = backend.signUp(who);
    return {s["user"]["id"].get<std::string>(), s["access_token"].get<std::string>(), s["refresh_token"].get<std::string>()};
  }
  // The token of a user, or the anonymous key for none.
  static std::string tokenOf(const RowsUser* u) { return u ? u->token : std::string(); }

  // The body is used by PATCH and POST and ignored for GET and DELETE. A method that is none of
  // the other three is sent as a POST.
  httplib::Result send(const std::string& method, const std::string& path, const RowsUser* u, const Json& body = Json(),
                       httplib::Headers extra = {}) const {
    auto c = backend.http();
    auto headers = backend.headers(tokenOf(u));
    // The header collection allows repeated names, so the extra headers are added beside the
    // standard ones and replace none of them.
    headers.insert(extra.begin(), extra.end());
    if (method == "GET") return c.Get(path, headers);
    if (method == "DELETE") return c.Delete(path, headers);
    if (method == "PATCH") return c.Patch(path, headers, body.dump(), "application/json");
    return c.Post(path, headers, body.dump(), "application/json");
  }
  // An RPC's answer as JSON; null when it failed.
  Json rpc(const std::string& name, const RowsUser* u, const Json& args = Json::object()) const {
    const auto res = send("POST", "/rest/v1/rpc/" + name, u, args);
    if (!res || res->status >= 300) return Json();
    // A procedure that returns nothing answers with an empty body. It becomes an empty object
    // here, so that callers can tell that success from the null of a failure.
    return res->body.empty() ? Json::object() : decodeJson(res->body);
  }
  // Inserted directly, so the row exists whatever the interface would allow. The indicator list
  // travels as text and is cast to jsonb by the statement.
  std::string strategy(const RowsUser& author, bool published, const Json& indicators = Json::array()) const {
    return *testing::pgValue(backend.db,
                             "insert into public.strategies (author_id, name, is_published, indicator_settings) "
                             "values ($1, 'Private test', $2, $3::jsonb) returning id",
                             {author.id, published ? "true" : "false", indicators.dump()});
  }
  // Adds a random number below one billion, so that names do not meet rows left by earlier runs.
  // The generator is static and seeded once, so later calls in the same process continue its
  // sequence.
  static std::string unique(const std::string& stem) {
    static std::mt19937_64 random{std::random_device{}()};
    return stem + std::to_string(random() % 1000000000ULL);
  }

  DevBackend backend;
};

TEST_F(PrivateRowsBackend, AiLogsGoWithTheirStrategyAndAreReadByTheirOwnUser) {
  const RowsUser a = user("ailog-a");
  const RowsUser b = user("ailog-b");
  const std::string id = strategy(a, false);
  // The runner writes a log without naming the user: it is the author's.
  testing::pgExec(backend.db, "insert into public.ai_strategy_logs (strategy_id, summary) values ($1, 'A''s plan')", {id});
  // A failed read gives null, which differs from the empty array. The comparisons with
  // Json::array() therefore hold only when the request succeeded and returned no rows.
  const auto logsOf = [&](const RowsUser& u) {
    const auto res = send("GET", "/rest/v1/ai_strategy_logs?select=summary&strategy_id=eq." + id, &u);
    return res && res->status == 200 ? decodeJson(res->body) : Json();
  };
  EXPECT_EQ(logsOf(a).size(), 1u);
  // B's request is answered normally but without the row: the row rules filter the log out and do
  // not refuse the read.
  EXPECT_EQ(logsOf(b), Json::array());

  // A deletes the strategy; B takes its id for one of his own: A's logs went with the strategy.
  ASSERT_EQ(send("DELETE", "/rest/v1/strategies?id=eq." + id, &a)->status, 204);
  // The insert names no author, so the new strategy becomes B's through his token.
  const auto taken = send("POST", "/rest/v1/strategies", &b, Json{{"id", id}, {"name", "Reused id"}});
  ASSERT_TRUE(taken);
  ASSERT_EQ(taken->status, 201) << taken->body;
  // The query goes by strategy id, and that id is now B's. A log that had outlived A's strategy
  // would become readable to him here.
  EXPECT_EQ(logsOf(b), Json::array()) << "B read the logs of A's deleted strategy";
  // Counted over the direct connection, to show that the rows are gone and not merely hidden from
  // B.
  EXPECT_EQ(testing::pgValue(backend.db, "select count(*) from public.ai_strategy_logs where strategy_id = $1", {id}), "0");
  // A log for a strategy that does not exist is refused.
  testing::PgConnection db(backend.db);
  // 23503 is PostgreSQL's code for a foreign key violation.
  EXPECT_EQ(db.refusal("insert into public.ai_strategy_logs (strategy_id) values ('" + unique("no-such-") + "')"), "23503");
}

TEST_F(PrivateRowsBackend, PopularityAndLockStateAnswerForPublishedOrOwnStrategiesOnly) {
  const RowsUser a = user("pop-a");
  const RowsUser b = user("pop-b");
  // Names that occur nowhere else let the test expect exact counts, even when the database holds
  // other strategies.
  const std::string hiddenName = unique("HiddenIndicator");
  const std::string shownName = unique("ShownIndicator");
  // The nested braces build a list with one object, of the form [{"indicatorName":
  // "HiddenIndicator123"}].
  const std::string hidden = strategy(a, false, Json::array({{{"indicatorName", hiddenName}}}));
  const std::string shown = strategy(a, true, Json::array({{{"indicatorName", shownName}}}));
  // Both run: their author's runner is online.
  for (const auto& id : {hidden, shown}) {
    testing::pgExec(backend.db,
                    "insert into public.runner_sessions (user_id, strategy_id, status, last_heartbeat_at) values ($1, $2, 'online', now())",
                    {a.id, id});
  }
  // A name that is not listed counts as 0, and so does a failed call, because looping over a null
  // answer visits nothing.
  const auto counted = [&](const RowsUser* u, const std::string& name) {
    for (const auto& row : rpc("get_indicator_popularity", u)) {
      if (row.value("indicator_name", "") == name) return row.value("usage_count", 0);
    }
    return 0;
  };
  struct Case {
    const char* name;
    const RowsUser* caller;
    bool seesHidden;
  };
  for (const Case& c : {Case{"anonymous", nullptr, false}, Case{"another user", &b, false}, Case{"the author", &a, true}}) {
    SCOPED_TRACE(c.name);
    // Also the control for the line below: if the call had failed, this count would be 0 as well,
    // so a hidden count of 0 cannot come from an error.
    EXPECT_EQ(counted(c.caller, shownName), 1);
    EXPECT_EQ(counted(c.caller, hiddenName), c.seesHidden ? 1 : 0);
    EXPECT_EQ(rpc("is_strategy_locked", c.caller, Json{{"p_strategy_id", shown}}), Json(true));
    // The hidden strategy has an online runner just like the shown one, but others get a plain
    // false and so cannot learn that it runs. A failed call would give null, which does not equal
    // false.
    EXPECT_EQ(rpc("is_strategy_locked", c.caller, Json{{"p_strategy_id", hidden}}), Json(c.seesHidden));
  }
}

TEST_F(PrivateRowsBackend, AVisitorIsClaimedOnlyByTheSessionThatRecordedIt) {
  const RowsUser a = user("visitor-a");
  const RowsUser b = user("visitor-b");
  const std::string visitor = *testing::pgValue(backend.db, "select gen_random_uuid()::text");
  // The visitor's history before any sign-in.
  testing::pgExec(backend.db,
                  "insert into public.user_activity_logs (visitor_id, event_type) values ($1::uuid, 'open'), ($1::uuid, 'view')",
                  {visitor});
  // Counts the visitor's rows that carry the user's id, straight from the table, so the result
  // does not depend on who may read them.
  const auto claimedBy = [&](const RowsUser& u) {
    return testing::pgValue(backend.db,
                            "select count(*) from public.user_activity_logs where visitor_id = $1::uuid and user_id = $2::uuid",
                            {visitor, u.id});
  };
  // B names the id without his session having recorded it: nothing is his.
  EXPECT_TRUE(rpc("link_visitor_to_user", &b, Json{{"visitor_uuid", visitor}}).is_object());
  // The call itself was answered without an error, so only the stored rows show that nothing was
  // linked to B.
  EXPECT_EQ(claimedBy(b), "0");
  // A session cannot pass a row off as another session's.
  const auto logged = send("POST", "/rest/v1/user_activity_logs", &a,
                           Json{{"visitor_id", visitor}, {"user_id", a.id}, {"event_type", "login"}, {"session_id", "forged"}});
  ASSERT_TRUE(logged);
  ASSERT_EQ(logged->status, 201) << logged->body;
  // The row is accepted, but the session_id sent by the client must not be the one stored. The
  // claim below relies on that column telling which session recorded the visitor.
  EXPECT_NE(testing::pgValue(backend.db,
                             "select session_id from public.user_activity_logs where visitor_id = $1::uuid and event_type = 'login'",
                             {visitor}),
            "forged");
  // A's session recorded the visitor: the history is A's.
  EXPECT_TRUE(rpc("link_visitor_to_user", &a, Json{{"visitor_uuid", visitor}}).is_object());
  // The two rows from before the sign-in plus the login row that A's session wrote make 3.
  EXPECT_EQ(claimedBy(a), "3");
  EXPECT_EQ(claimedBy(b), "0");
}

TEST_F(PrivateRowsBackend, RunnerIncidentsAreWrittenOnceAndNeverChangedByUsers) {
  const RowsUser a = user("incident-a");
  const RowsUser b = user("incident-b");
  // The runs share a database and users cannot remove incidents, so each run needs an id of its
  // own.
  const std::string id = unique("incident-");
  const auto made = send("POST", "/rest/v1/runner_incidents", &a,
                         Json{{"id", id}, {"user_id", a.id}, {"strategy_id", "s"}, {"event_type", "stop"},
                              {"trigger_reason", "manual"}, {"executed_via", "runner"}});
  ASSERT_TRUE(made);
  ASSERT_EQ(made->status, 201) << made->body;
  struct Case {
    const char* name;
    const RowsUser* caller;
    std::string method;
  };
  // The owner is tried with both methods, since being allowed to write an incident must not
  // include changing or deleting it later.
  for (const Case& c : {Case{"the owner rewrites it", &a, "PATCH"}, Case{"the owner deletes it", &a, "DELETE"},
                        Case{"another user rewrites it", &b, "PATCH"}}) {
    SCOPED_TRACE(c.name);
    const auto res = send(c.method, "/rest/v1/runner_incidents?id=eq." + id, c.caller, Json{{"trigger_reason", "rewritten"}});
    ASSERT_TRUE(res);
    // Asks for an error status. An update filtered by row rules would also change nothing but
    // could answer with success, and that is not enough here.
    EXPECT_GE(res->status, 400) << res->body;
  }
  // Read from the table itself, so the result does not rest on the status codes alone.
  EXPECT_EQ(testing::pgValue(backend.db, "select trigger_reason from public.runner_incidents where id = $1", {id}), "manual");
  const auto read = send("GET", "/rest/v1/runner_incidents?select=id&id=eq." + id, &a);
  ASSERT_TRUE(read);
  // The row is still there after the attempted delete, and its owner can still read it.
  EXPECT_EQ(decodeJson(read->body).size(), 1u);
}

TEST_F(PrivateRowsBackend, IgnoringDuplicatesRevealsNoOtherUsersRow) {
  const RowsUser a = user("dup-a");
  const RowsUser b = user("dup-b");
  const std::string mine = unique("chart-own-");
  const std::string theirs = unique("chart-theirs-");
  const std::string fresh = unique("chart-fresh-");
  // Both rows exist before B sends anything: one is his own, the other belongs to A.
  for (const auto& [id, owner] : {std::pair{mine, &b}, std::pair{theirs, &a}}) {
    testing::pgExec(backend.db, "insert into public.chart_profiles (id, user_id) values ($1, $2)", {id, owner->id});
  }
  // Asks for rows that already exist to be skipped without an error, and for the rows really
  // inserted to be returned. The length of the answer thus tells a new row from a skipped one.
  const httplib::Headers ignore{{"Prefer", "resolution=ignore-duplicates,return=representation"}};
  struct Case {
    const char* name;
    std::string id;
    int status;
    std::size_t rows;
  };
  // B sends his own user id each time, and only the row id varies. A new id comes back as one row,
  // his own existing id as success with none, and A's id as a conflict.
  for (const Case& c : {Case{"a new id", fresh, 201, 1}, Case{"B's own row again", mine, 201, 0},
                        Case{"A's row", theirs, 409, 0}}) {
    SCOPED_TRACE(c.name);
    const auto res = send("POST", "/rest/v1/chart_profiles", &b, Json{{"id", c.id}, {"user_id", b.id}}, ignore);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
    // Only a success carries an array of rows. The body of the 409 is an error object, so its size
    // would mean nothing.
    if (res->status == 201) EXPECT_EQ(decodeJson(res->body).size(), c.rows);
  }
  // A's row must keep its owner, so the attempt did not take it over either.
  EXPECT_EQ(testing::pgValue(backend.db, "select user_id::text from public.chart_profiles where id = $1", {theirs}), a.id);
}

// For each needle, the names of the files under `folder` whose bytes hold it. Each file is read once,
// in one piece: the database's files are over a hundred megabytes.
std::vector<std::vector<std::string>> filesHolding(const std::filesystem::path& folder, const std::vector<std::string>& needles) {
  // The lists follow the order of the needles, with an empty list where nothing was found, so
  // callers can match them by index.
  std::vector<std::vector<std::string>> out(needles.size());
  std::error_code ec;
  // Declared outside the loop so that its memory is reused from file to file.
  std::string bytes;
  // Uses the error_code forms, so a folder that cannot be opened or a failed step ends the walk
  // without throwing. The result then covers only the files seen so far.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it); it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the file could not be opened. The max turns that into an empty buffer
    // instead of a huge size.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The server may be changing its files meanwhile. Cutting the buffer to the bytes really read
    // keeps padding out of the search.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    for (std::size_t k = 0; k < needles.size(); ++k) {
      // The search runs over raw bytes, zeros included. Needles must not be empty, since an empty
      // string is found in every file.
      if (bytes.find(needles[k]) != std::string::npos) out[k].push_back(it->path().string());
    }
  }
  return out;
}

TEST_F(PrivateRowsBackend, ADumpOfTheDatabaseHoldsNoKeyInClearAndNothingThatOpensThem) {
  const RowsUser a = user("dump-a");
  // A random part makes each secret unique to this run, so a hit in the dump or the files can only
  // come from the values stored here.
  const std::string brokerSecret = unique("broker-secret-");
  const std::string aiKey = unique("sk-ai-key-");
  auto res = send("POST", "/rest/v1/rpc/link_broker_account", &a,
                  Json{{"p_broker", "okx"}, {"p_is_demo", false}, {"p_access_mode", "trade"}, {"p_identifier", "dump-id"},
                       {"p_secret", brokerSecret}, {"p_extra", "dump-pass"}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  res = send("POST", "/rest/v1/rpc/mirror_ai_key", &a, Json{{"p_provider", "openai"}, {"p_key", aiKey}});
  ASSERT_TRUE(res);
  ASSERT_LT(res->status, 300) << res->body;
  // The backend's own reader, with the key file's key, opens both.
  EXPECT_EQ(testing::pgValue(backend.vaultDb(), "select zedevid_private.broker_credential($1, 'okx', 'live') ->> 'secret'", {a.id}),
            brokerSecret);

  // Written to the backend's own folder, outside the pg folder that is searched at the end.
  const std::string dumpFile = backend.dir + "/dump-test.sql";
  const std::string command = "/usr/lib/postgresql/15/bin/pg_dump --no-owner -f '" + dumpFile + "' -d '" + backend.db + "'";
  // Any exit status but 0 fails the test, as a dump cut short could lack the very rows in
  // question.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dumpFile, std::ios::binary);
  const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Removed as soon as the text is in memory, before the checks, so that a failing check does not
  // leave the dump on disk.
  std::filesystem::remove(dumpFile);
  // Proves that the dump reaches the table of stored keys. Searching a dump without it would find
  // no secret and pass for the wrong reason.
  ASSERT_NE(dump.find("app_user_keys"), std::string::npos) << "the dump holds no credential table";

  const std::string vaultKey = backend.vaultKey();
  // Guards the searches below: an empty key would be found in any text, and a very short one could
  // turn up by chance.
  ASSERT_GE(vaultKey.size(), 32u);
  for (const auto& [what, text] : {std::pair<const char*, std::string>{"the broker secret", brokerSecret}, {"the AI key", aiKey},
                                   {"the key file's key", vaultKey}, {"a refresh token", a.refreshToken}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(dump.find(text), std::string::npos) << "the dump holds it in clear";
  }
  // The database keeps no key of its own that opens a stored credential.
  testing::PgConnection db(backend.db);
  // Tries each value in the settings table as the password for one of the user's stored secrets.
  // 39000 is the error code with which pgcrypto reports a wrong key or corrupt data.
  for (const auto& row : db.rows("select value from zedevid_vault.settings")) {
    EXPECT_EQ(db.refusal("select pgp_sym_decrypt(secret, '" + row[0] + "') from public.app_user_keys where user_id = '" + a.id +
                         "' limit 1"),
              "39000")
        << "a key kept in the database opens the credential";
  }
  // Nor do the database's files.
  std::filesystem::path data = std::filesystem::path(backend.dir) / "pg";
  // When the pg-location file exists, its first line names the base folder that holds pg.
  // Otherwise the folder beside it is used.
  if (std::ifstream located(backend.dir + "/pg-location"); located) {
    std::string base;
    std::getline(located, base);
    data = std::filesystem::path(base) / "pg";
  }
  // filesHolding finds nothing in a folder that does not exist, which would look like success, so
  // the path is checked first.
  ASSERT_TRUE(std::filesystem::exists(data)) << data;
  // Changed pages can stay in the server's memory for a while. The checkpoint writes them to the
  // data files, so the search also covers the rows stored a moment ago.
  testing::pgExec(backend.db, "checkpoint");
  const std::vector<std::string> secrets{brokerSecret, aiKey, vaultKey};
  const auto holding = filesHolding(data, secrets);
  // Comparing with an empty list, rather than checking a flag, makes a failure print the files
  // that hold the secret, while the message gives only its index and not its value.
  for (std::size_t k = 0; k < secrets.size(); ++k) EXPECT_EQ(holding[k], std::vector<std::string>{}) << "secret " << k;
}

}  // namespace
}  // namespace zedevid
