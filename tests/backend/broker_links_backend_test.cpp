// Linked broker accounts and their keys on the development backend, through the row interface as
// two signed-in users: links write one account row and one encrypted key per broker and mode, a
// user reaches none of another's rows, nobody reads a secret back, and the procedures refuse
// broken input without writing anything.

#include <set>

#include <gtest/gtest.h>

#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;

struct BrokerTrader {
  std::string id;
  std::string token;
};

class BrokerLinksBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
  }

  BrokerTrader trader(const std::string& who) const {
    const Json session = backend.signUp(who);
    return {session["user"]["id"].get<std::string>(), session["access_token"].get<std::string>()};
  }
  httplib::Result post(const std::string& token, const std::string& path, const Json& body) const {
    auto c = backend.http();
    return c.Post(path, backend.headers(token), body.dump(), "application/json");
  }
  httplib::Result link(const BrokerTrader& t, const Json& body) const {
    return post(t.token, "/rest/v1/rpc/link_broker_account", body);
  }
  Json get(const BrokerTrader& t, const std::string& path, int* status = nullptr) const {
    auto c = backend.http();
    auto res = c.Get(path, backend.headers(t.token));
    if (status) *status = res ? res->status : 0;
    return res && res->status == 200 ? decodeJson(res->body) : Json();
  }
  std::string count(const std::string& table, const std::string& userId) const {
    return testing::pgValue(backend.db, "select count(*) from public." + table + " where user_id = $1", {userId}).value_or("?");
  }

  static Json keyed(const std::string& broker, bool isDemo, const std::string& identifier, const std::string& secret,
                    const std::string& extra = "") {
    return Json{{"p_broker", broker}, {"p_is_demo", isDemo}, {"p_access_mode", "trade"},
                {"p_identifier", identifier}, {"p_secret", secret}, {"p_extra", extra}};
  }

  DevBackend backend;
};

TEST_F(BrokerLinksBackend, ALinkWritesOneRowAndOneEncryptedKeyPerModeWithoutInventedFigures) {
  const BrokerTrader ann = trader("links-a");
  auto res = link(ann, keyed("okx", false, "  ann-key ", "ann-secret-live", "ann-pass"));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const Json row = decodeJson(res->body).at(0);
  EXPECT_EQ(row["name"], "OKX (LIVE)");
  EXPECT_EQ(row["access_mode"], "trade");
  EXPECT_EQ(row["is_demo"], false);
  for (const char* figure : {"balance", "equity", "available", "profit_loss", "currency", "synced_at"}) {
    EXPECT_TRUE(row[figure].is_null()) << figure;
  }
  // The id is the server's own, not built from the user's id.
  EXPECT_EQ(row["id"].get<std::string>().find(ann.id), std::string::npos);

  // The demo link is a row and a key of its own; linking live again replaces live's key.
  ASSERT_EQ(link(ann, keyed("okx", true, "demo-key", "ann-secret-demo"))->status, 200);
  ASSERT_EQ(link(ann, keyed("okx", false, "ann-key", "ann-secret-live-2", "ann-pass"))->status, 200);
  EXPECT_EQ(count("broker_accounts", ann.id), "2");
  EXPECT_EQ(count("app_user_keys", ann.id), "2");

  // Stored encrypted: the bytes hold no role in clear, and the backend's own reader gets every role.
  const auto stored = testing::pgValue(
      backend.db, "select encode(secret, 'escape') from public.app_user_keys where user_id = $1 and mode = 'live'", {ann.id});
  ASSERT_TRUE(stored);
  for (const char* clear : {"ann-key", "ann-secret-live", "ann-pass"}) EXPECT_EQ(stored->find(clear), std::string::npos);
  const auto opened = testing::pgValue(backend.vaultDb(), "select zedevid_private.broker_credential($1, 'okx', 'live')::text", {ann.id});
  ASSERT_TRUE(opened);
  const Json roles = decodeJson(*opened);
  EXPECT_EQ(roles.value("identifier", ""), "ann-key");
  EXPECT_EQ(roles.value("secret", ""), "ann-secret-live-2");
  EXPECT_EQ(roles.value("extra", ""), "ann-pass");

  // The client sees which keys exist, nothing of them.
  const Json status = get(ann, "/rest/v1/app_user_key_status?select=*&order=mode.asc");
  ASSERT_EQ(status.size(), 2u);
  for (const auto& k : status) {
    std::set<std::string> columns;
    for (const auto& [name, value] : k.items()) columns.insert(name);
    EXPECT_EQ(columns, (std::set<std::string>{"provider", "mode", "updated_at"}));
  }
  EXPECT_EQ(status[0]["mode"], "demo");

  // Unlinking demo leaves live's row and key.
  res = post(ann.token, "/rest/v1/rpc/unlink_broker_account", {{"p_broker", "okx"}, {"p_is_demo", true}});
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(testing::pgValue(backend.db, "select string_agg(mode, ',') from public.app_user_keys where user_id = $1", {ann.id}),
            "live");
  EXPECT_EQ(testing::pgValue(backend.db, "select string_agg(is_demo::text, ',') from public.broker_accounts where user_id = $1",
                             {ann.id}),
            "false");

  // A chart-only link stores no key and drops the one its mode had.
  ASSERT_EQ(link(ann, {{"p_broker", "okx"}, {"p_is_demo", false}, {"p_access_mode", "market_data"},
                       {"p_identifier", ""}, {"p_secret", ""}, {"p_extra", ""}})
                ->status,
            200);
  EXPECT_EQ(count("app_user_keys", ann.id), "0");
  EXPECT_EQ(testing::pgValue(backend.db, "select access_mode from public.broker_accounts where user_id = $1", {ann.id}),
            "market_data");
}

TEST_F(BrokerLinksBackend, AnotherUserReachesNoneOfTheRowsAndNobodySelectsASecret) {
  const BrokerTrader ann = trader("links-owner");
  const BrokerTrader bob = trader("links-other");
  ASSERT_EQ(link(ann, keyed("binance", false, "ann-api-key", "ann-api-secret"))->status, 200);
  const std::string annRow =
      testing::pgValue(backend.db, "select id from public.broker_accounts where user_id = $1", {ann.id}).value_or("");

  // Bob sees nothing of Ann's.
  EXPECT_EQ(get(bob, "/rest/v1/broker_accounts?select=*"), Json::array());
  EXPECT_EQ(get(bob, "/rest/v1/app_user_key_status?select=*"), Json::array());
  // Bob cannot overwrite or remove Ann's rows: direct writes are refused or touch nothing.
  auto c = backend.http();
  auto res = c.Patch("/rest/v1/broker_accounts?id=eq." + annRow, backend.headers(bob.token),
                     R"({"balance": 1, "user_id": ")" + bob.id + R"("})", "application/json");
  ASSERT_TRUE(res);
  EXPECT_GE(res->status, 400);
  res = c.Delete("/rest/v1/broker_accounts?id=eq." + annRow, backend.headers(bob.token));
  ASSERT_TRUE(res);
  res = c.Post("/rest/v1/app_user_keys", backend.headers(bob.token),
               Json{{"user_id", ann.id}, {"provider", "binance"}, {"mode", "live"}, {"secret", "\\x00"}}.dump(),
               "application/json");
  ASSERT_TRUE(res);
  EXPECT_GE(res->status, 400);
  // Bob's own link of the same broker and mode is his row; Ann's stays as it was.
  ASSERT_EQ(link(bob, keyed("binance", false, "bob-key", "bob-secret"))->status, 200);
  EXPECT_EQ(count("broker_accounts", ann.id), "1");
  EXPECT_EQ(testing::pgValue(backend.vaultDb(), "select zedevid_private.broker_credential($1, 'binance', 'live') ->> 'secret'", {ann.id}),
            "ann-api-secret");
  res = post(bob.token, "/rest/v1/rpc/unlink_broker_account", {{"p_broker", "binance"}, {"p_is_demo", false}});
  EXPECT_EQ(count("broker_accounts", ann.id), "1");
  EXPECT_EQ(count("app_user_keys", ann.id), "1");

  // Ann herself cannot read her secret: not through the table, the backend's reader or the key.
  int status = 0;
  get(ann, "/rest/v1/app_user_keys?select=*", &status);
  EXPECT_GE(status, 400);
  get(ann, "/rest/v1/app_user_keys?select=secret", &status);
  EXPECT_GE(status, 400);
  res = post(ann.token, "/rest/v1/rpc/broker_credential", {{"p_user", ann.id}, {"p_provider", "binance"}, {"p_mode", "live"}});
  ASSERT_TRUE(res);
  EXPECT_GE(res->status, 400);
  testing::PgConnection db(backend.db);
  db.rows("set role authenticated");
  db.rows("select set_config('request.jwt.claim.sub', '" + ann.id + "', false)");
  EXPECT_EQ(db.refusal("select secret from public.app_user_keys"), "42501");
  EXPECT_EQ(db.refusal("select zedevid_private.broker_credential('" + ann.id + "', 'binance', 'live')"), "42501");
  EXPECT_EQ(db.refusal("select value from zedevid_vault.settings"), "42501");
  EXPECT_EQ(db.refusal("select zedevid_vault.key_secret()"), "42501");
  EXPECT_EQ(db.refusal("update public.broker_accounts set balance = 5"), "42501");
  EXPECT_EQ(db.value("select count(*) from public.app_user_key_status"), "1");
}

TEST_F(BrokerLinksBackend, TheProceduresRefuseBrokenInputAndWriteNothing) {
  const BrokerTrader ann = trader("links-refused");
  const std::string longText(5000, 'x');
  struct Case {
    const char* what;
    Json body;
  };
  const std::vector<Case> cases{
      {"unknown broker", keyed("notABroker", true, "k", "s")},
      {"broker by display name", keyed("Binance", true, "k", "s")},
      {"empty credential", keyed("kraken", true, "", "")},
      {"blank credential", keyed("kraken", false, "  ", "\t", " ")},
      {"overlong secret", keyed("kraken", true, "k", longText)},
      {"no mode", {{"p_broker", "kraken"}, {"p_is_demo", nullptr}, {"p_access_mode", "trade"},
                   {"p_identifier", "k"}, {"p_secret", "s"}, {"p_extra", ""}}},
      {"unknown access", {{"p_broker", "kraken"}, {"p_is_demo", true}, {"p_access_mode", "admin"},
                          {"p_identifier", "k"}, {"p_secret", "s"}, {"p_extra", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto res = link(ann, c.body);
    ASSERT_TRUE(res);
    EXPECT_GE(res->status, 400) << res->body;
    EXPECT_LT(res->status, 500) << res->body;
  }
  auto res = post(ann.token, "/rest/v1/rpc/unlink_broker_account", {{"p_broker", "nobody"}, {"p_is_demo", true}});
  EXPECT_GE(res->status, 400);
  // Signed out, neither procedure runs.
  res = post("", "/rest/v1/rpc/link_broker_account", keyed("kraken", true, "k", "s"));
  EXPECT_GE(res->status, 400);
  res = post("", "/rest/v1/rpc/unlink_broker_account", {{"p_broker", "kraken"}, {"p_is_demo", true}});
  EXPECT_GE(res->status, 400);
  EXPECT_EQ(count("broker_accounts", ann.id), "0");
  EXPECT_EQ(count("app_user_keys", ann.id), "0");
  // The disclosure a live link needs is there for everyone to read.
  EXPECT_EQ(get(ann, "/rest/v1/legal_documents?id=eq.live_trading_disclaimer&select=id").size(), 1u);
}

}  // namespace
}  // namespace zedevid
