// The account figures and deals as the dashboard reads them from the development backend: figures
// only where the runner wrote them with its service key, only the user's own deals (a followed
// stranger's rows stay out though the user may read them), every deal of the window across pages,
// and each deal's broker from its strategy's runner session.

#include <gtest/gtest.h>

#include <set>

#include "app/features/runner/application/account_snapshot_service.h"
#include "backend_env.h"
#include "support/backend/gateway_harness.h"
#include "support/backend/pg_connection.h"
#include "support/fakes/fake_runner.h"

namespace zedevid::account_ledger_backend_test {
namespace {

using testing::DevBackend;
using testing::FakeRunner;
using testing::pgExec;
using testing::pgValue;

class AccountLedgerBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
    session = backend.signUp("ledger");
    userId = session["user"]["id"].get<std::string>();
    harness = backend.gateway(session);
    repository = std::make_unique<AccountLedgerRepository>(harness->gateway, [this] { return std::optional<std::string>(userId); });
    runner = std::make_unique<FakeRunner>(backend.url, backend.anonKey);
    runner->useServiceKey(backend.serviceKey);
  }

  void link(const std::string& broker) {
    auto http = backend.http();
    const Json body{{"p_broker", broker}, {"p_is_demo", true}, {"p_access_mode", "trade"}, {"p_secret", "key-" + broker}};
    const auto res = http.Post("/rest/v1/rpc/link_broker_account", backend.headers(session["access_token"].get<std::string>()),
                               body.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  }
  std::string strategyOf(const std::string& owner, const std::string& broker) {
    const auto id = *pgValue(backend.db, "insert into public.strategies (author_id, name, status) values ($1, 'S', 'running') returning id",
                             {owner});
    if (!broker.empty()) {
      pgExec(backend.db, "insert into public.runner_sessions (user_id, strategy_id, broker, broker_env) values ($1, $2, $3, 'demo')",
             {owner, id, broker});
    }
    return id;
  }
  // `count` closed deals of the strategy, one a minute back from now, each +1.
  void deals(const std::string& owner, const std::string& strategy, int count, const std::string& prefix) {
    pgExec(backend.db,
           "insert into public.deal_history (user_id, strategy_id, deal_id, market_name, direction, status, entry_price, exit_price,"
           " profit, opened_at, closed_at) select $1, $2, $3 || g, 'EURUSD', 'BUY', 'CLOSED', 1.1, 1.2, 1,"
           " now() - (g || ' minutes')::interval - interval '5 minutes', now() - (g || ' minutes')::interval"
           " from generate_series(1, $4::int) g",
           {owner, strategy, prefix, std::to_string(count)});
  }
  AccountSnapshot snapshot(AccountSnapshotService& service) {
    std::optional<AccountSnapshot> got;
    service.refresh([&](const AccountSnapshot& s) { got = s; });
    harness->runToCompletion([&] { return got.has_value(); });
    EXPECT_TRUE(got);
    return got.value_or(AccountSnapshot{});
  }

  DevBackend backend;
  Json session;
  std::string userId;
  std::unique_ptr<testing::GatewayHarness> harness;
  std::unique_ptr<AccountLedgerRepository> repository;
  std::unique_ptr<FakeRunner> runner;
};

TEST_F(AccountLedgerBackend, FiguresAreTheRunnersAndDealsTheUsersOwn) {
  link("igGroup");
  link("bybit");
  const std::string igStrategy = strategyOf(userId, "igGroup");
  const std::string loose = strategyOf(userId, "");
  // A stranger's strategy the user follows: its deals are readable, yet no figure of the user's.
  const Json stranger = backend.signUp("stranger");
  const std::string strangerId = stranger["user"]["id"].get<std::string>();
  const std::string followed = strategyOf(strangerId, "bybit");
  pgExec(backend.db, "update public.strategies set is_published = true where id = $1", {followed});
  pgExec(backend.db, "insert into public.strategy_followers (user_id, strategy_id, is_using) values ($1, $2, true)",
         {userId, followed});
  deals(strangerId, followed, 3, "stranger-");
  deals(userId, igStrategy, 2, "ig-");
  deals(userId, loose, 1, "loose-");

  // Nothing written yet: both accounts read "Not synchronised", never a placeholder balance.
  AccountSnapshotService service(*repository);
  auto s = snapshot(service);
  ASSERT_TRUE(s.accountsRead);
  ASSERT_EQ(s.accounts.size(), 2u);
  for (const auto& f : s.accounts) EXPECT_EQ(f.balanceText(), "Not synchronised");
  EXPECT_TRUE(s.totals.empty());

  ASSERT_TRUE(runner->writeAccountFigures(
      userId, "igGroup", true, {{"balance", 10250}, {"equity", 10300}, {"available", 9000}, {"profit_loss", 50}, {"currency", "EUR"}}));
  // Another user's row is never the user's account.
  EXPECT_FALSE(runner->writeAccountFigures(strangerId, "igGroup", true, {{"balance", 1}, {"currency", "EUR"}}));
  s = snapshot(service);
  EXPECT_EQ(s.account(SupportedBroker::igGroup, true)->balanceText(), "EUR 10250.00");
  EXPECT_EQ(s.account(SupportedBroker::igGroup, true)->statusText(), "");
  EXPECT_EQ(s.account(SupportedBroker::bybit, true)->balanceText(), "Not synchronised");
  EXPECT_EQ(totalsLine(s.totals, TotalFigure::balance), "EUR 10250.00");

  ASSERT_TRUE(s.dealsRead);
  std::set<std::string> ids;
  for (const auto& d : s.deals) ids.insert(d.dealId);
  EXPECT_EQ(ids, (std::set<std::string>{"ig-1", "ig-2", "loose-1"}));
  for (const auto& d : s.deals) {
    SCOPED_TRACE(d.dealId);
    EXPECT_EQ(d.brokerText(), d.dealId == "loose-1" ? "\u2014" : "IG Group Demo");
    EXPECT_EQ(d.currencyText(), d.dealId == "loose-1" ? "\u2014" : "EUR");
  }
  // The stranger's rows are readable to the user all the same.
  auto http = backend.http();
  const auto res = http.Get("/rest/v1/deal_history?strategy_id=eq." + followed, backend.headers(session["access_token"].get<std::string>()));
  ASSERT_TRUE(res && res->status == 200);
  EXPECT_EQ(decodeJson(res->body).size(), 3u);
  // The curve counts only the user's EUR results: 10300 now, less +1 for each deal closed after a point.
  const auto curve = s.curve("EUR", CurveTimeframe::day, harness->loop.now());
  ASSERT_TRUE(curve.available);

  // The runner writes an old sync of Bybit's: the dashboard says when.
  ASSERT_TRUE(runner->writeAccountFigures(userId, "bybit", true, {{"balance", 5000}, {"currency", "USDT"}}, "2020-01-02T03:04:05Z"));
  s = snapshot(service);
  EXPECT_EQ(s.account(SupportedBroker::bybit, true)->statusText(), "as of 2020-01-02 03:04 UTC");
  EXPECT_EQ(totalsLine(s.totals, TotalFigure::balance), "EUR 10250.00 \u00b7 USDT 5000.00");
}

TEST_F(AccountLedgerBackend, EveryDealOfTheWindowAcrossPages) {
  const std::string strategy = strategyOf(userId, "igGroup");
  deals(userId, strategy, 2345, "d-");
  for (const int page : {1000, 700}) {
    SCOPED_TRACE(page);
    auto read = harness->await<std::vector<AccountDeal>>(
        [&](Completion<std::vector<AccountDeal>> done) { repository->fetchDeals(std::nullopt, std::move(done), page); });
    ASSERT_TRUE(read);
    std::set<std::string> ids;
    for (const auto& d : read.value()) ids.insert(d.dealId);
    EXPECT_EQ(read.value().size(), 2345u);
    EXPECT_EQ(ids.size(), 2345u);
    // Newest opened first.
    EXPECT_EQ(read.value().front().dealId, "d-1");
    EXPECT_EQ(read.value().back().dealId, "d-2345");
  }
  // A window: deals opened or closed within the last 100 minutes (closed 1 … 100 minutes ago).
  const DateTime since = DateTime::now().subtract(minutes(100)).subtract(seconds(20));
  auto windowed = harness->await<std::vector<AccountDeal>>(
      [&](Completion<std::vector<AccountDeal>> done) { repository->fetchDeals(since, std::move(done), 30); });
  ASSERT_TRUE(windowed);
  EXPECT_EQ(windowed.value().size(), 100u);
}

}  // namespace
}  // namespace zedevid::account_ledger_backend_test
