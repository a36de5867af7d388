// Forks and lineage of community strategies against the development backend with three traders:
// a fork of a verified strategy with 40 copiers is the forker's fresh, stopped, unpublished copy
// without reputation and never locked; another trader's unpublished strategy and its reasons
// cannot be read, so the lineage chain ends there; a strategy with a runner record cannot be
// deleted.

#include <gtest/gtest.h>

#include "app/features/strategies/data/strategy_repository.h"
#include "backend_env.h"
#include "domain/core/crypto.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace community_fork_backend_test {

using testing::DevBackend;
using testing::pgExec;
using testing::pgValue;

// Runs the strategy repository as separately signed-up traders, each with its own gateway, and
// uses a direct database connection for fixtures and for checks on stored rows. Strategies are
// inserted by SQL, so they can carry figures and a published flag chosen by the test. A test loads
// the backend or skips, stores its strategies, calls the repository as one trader and checks the
// answer, the rows or both. Repository calls are asynchronous, so the harness of the trader who
// makes the call has to be run until the completion arrives.
struct ForkingTrader {
  ForkingTrader(const DevBackend& backend, const std::string& who) {
    account = backend.signUp(who);
    id = account["user"]["id"].get<std::string>();
    harness = backend.gateway(account);
    // Needs the harness from the line before, because the repository is built on that harness's
    // gateway and so acts as this trader.
    repo = std::make_unique<StrategyByMarketRepository>(harness->gateway);
  }
  template <typename T>
  Outcome<T> await(const std::function<void(Completion<T>)>& start) {
    return harness->await<T>(start);
  }
  Json account;
  std::string id;
  std::unique_ptr<testing::GatewayHarness> harness;
  // Declared after harness, so it is destroyed first, while the gateway it was built on still
  // exists.
  std::unique_ptr<StrategyByMarketRepository> repo;
};

// A strategy of `author` written directly, with the backend's own figures.
std::string stored(const DevBackend& backend, const std::string& author, const std::string& name, bool published,
                   const std::string& parent = "") {
  const std::string id = uuidV4();
  // The parameters travel as text, so the published flag is sent as a word and cast to boolean in
  // the statement. The figures are all nonzero, for example 40 copiers and a rating of 4.5, so
  // that any figure carried over into a fork shows up.
  pgExec(backend.db,
         "insert into public.strategies (id, author_id, name, is_published, parent_id, is_verified, "
         "active_copiers_count, followers_count, rating, total_profit_pips, win_rate, rank, status) "
         "values ($1, $2, $3, $4::boolean, nullif($5, ''), true, 40, 55, 4.5, 1200, 71, 2, 'running')",
         {id, author, name, published ? "true" : "false", parent});
  // One reason per strategy gives a fork something to copy; the fork test counts exactly one on
  // the copy.
  pgExec(backend.db, "insert into public.strategy_reasons (strategy_id, reason) values ($1, 'Buy the dip')", {id});
  return id;
}

TEST(CommunityForkBackend, AForkIsAFreshPrivateCopyWithoutReputation) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const DevBackend& backend = *loaded;
  ForkingTrader a(backend, "fork-author");
  ForkingTrader b(backend, "fork-forker");
  const std::string alpha = stored(backend, a.id, "Alpha", true);

  auto copy = b.await<StrategyByMarket>([&](auto done) { b.repo->duplicateStrategy(alpha, done); });
  ASSERT_TRUE(copy.ok()) << errorText(copy.error());
  const std::string copyId = copy.value().id();
  EXPECT_NE(copyId, alpha);
  // Reads the stored row past the repository, so the check covers what the database holds and not
  // only what the call returned.
  const auto row = testing::PgConnection(backend.db).rows(
      "select author_id, name, parent_id, status, is_published::text, is_verified::text, active_copiers_count, "
      "followers_count, rating, total_profit_pips, win_rate, rank from public.strategies where id = $1",
      {copyId});
  ASSERT_EQ(row.size(), 1u);
  // The order must match the select list above. The last six values are the figures: the parent's
  // 40, 55, 4.5, 1200, 71 and rank 2 all have to come back as 0.
  const std::vector<std::string> want = {b.id, "Copy of Alpha", alpha, "stopped", "false", "false", "0", "0", "0", "0", "0", "0"};
  EXPECT_EQ(row[0], want);
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.strategy_reasons where strategy_id = $1", {copyId}), "1");
  EXPECT_EQ(pgValue(backend.db,
                    "select count(*) from public.strategy_reasons c join public.strategy_reasons p on p.id = c.id "
                    "where c.strategy_id = $1 and p.strategy_id = $2",
                    {copyId, alpha}),
            "0")
      << "fresh reason ids";
  auto locked = b.await<bool>([&](auto done) { b.repo->isStrategyLocked(copyId, done); });
  ASSERT_TRUE(locked.ok());
  EXPECT_FALSE(locked.value()) << "the parent's copiers never lock the fork";

  // Forks the fork. Its name already starts with the prefix, so the result stays "Copy of Alpha"
  // and does not become "Copy of Copy of Alpha".
  auto again = b.await<StrategyByMarket>([&](auto done) { b.repo->duplicateStrategy(copyId, done); });
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value().name(), "Copy of Alpha") << "one prefix";
}

TEST(CommunityForkBackend, AnotherTradersPrivateStrategyEndsTheChainAndCannotBeRead) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const DevBackend& backend = *loaded;
  ForkingTrader a(backend, "lineage-author");
  ForkingTrader b(backend, "lineage-reader");
  ForkingTrader c(backend, "lineage-third");
  const std::string root = stored(backend, a.id, "Root", false);
  // The chain is Leaf to Middle to Root. C owns the two published strategies and A the unpublished
  // root, so B, the reader, owns none of them.
  const std::string middle = stored(backend, c.id, "Middle", true, root);
  const std::string leaf = stored(backend, c.id, "Leaf", true, middle);

  // Reads the ancestors as B and keeps only their names, nearest parent first. The lambda returns
  // a value, so it cannot use ASSERT; a failed read is recorded and gives an empty list.
  auto names = [&](const std::string& id) {
    auto list = b.await<std::vector<StrategyByMarket>>([&](auto done) { b.repo->getAncestors(id, done); });
    EXPECT_TRUE(list.ok());
    std::vector<std::string> out;
    if (list.ok()) {
      for (const auto& s : list.value()) out.push_back(s.name());
    }
    return out;
  };
  EXPECT_EQ(names(leaf), std::vector<std::string>{"Middle"}) << "the private root ends the chain";
  auto full = b.await<std::optional<StrategyByMarket>>([&](auto done) { b.repo->getFullStrategyByMarket(root, done); });
  // Either an error or a successful answer without a strategy counts as unreadable.
  EXPECT_TRUE(!full.ok() || !full.value().has_value()) << "B reads nothing of A's private strategy";
  auto copy = b.await<StrategyByMarket>([&](auto done) { b.repo->duplicateStrategy(root, done); });
  EXPECT_FALSE(copy.ok()) << "nor forks it";

  // Only the published flag changes here, so the longer chain on the next line comes from
  // visibility and not from a new parent link.
  pgExec(backend.db, "update public.strategies set is_published = true where id = $1", {root});
  EXPECT_EQ(names(leaf), (std::vector<std::string>{"Middle", "Root"}));
}

TEST(CommunityForkBackend, AStrategyWithARunnerRecordCannotBeDeleted) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const DevBackend& backend = *loaded;
  ForkingTrader a(backend, "runner-owner");
  const std::string kept = stored(backend, a.id, "Kept", false);
  // The session is offline, so the refusal below rests on the record's existence and not on a
  // running runner.
  pgExec(backend.db, "insert into public.runner_sessions (user_id, strategy_id, status) values ($1, $2, 'offline')", {a.id, kept});
  // Two levels: an empty optional means the callback has not run yet, while a null exception
  // pointer inside it means success.
  std::optional<std::exception_ptr> refused;
  a.repo->deleteStrategyByMarket(kept, [&](std::exception_ptr e) { refused = e; });
  a.harness->runToCompletion([&] { return refused.has_value(); });
  EXPECT_TRUE(refused && *refused) << "deleting under a runner is refused";
  // The error alone would not show that the row survived, so the table is counted as well.
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.strategies where id = $1", {kept}), "1");

  pgExec(backend.db, "delete from public.runner_sessions where strategy_id = $1", {kept});
  std::optional<std::exception_ptr> deleted;
  a.repo->deleteStrategyByMarket(kept, [&](std::exception_ptr e) { deleted = e; });
  a.harness->runToCompletion([&] { return deleted.has_value(); });
  // The callback ran and carried a null pointer. With the session row gone, the same call as
  // before now succeeds.
  EXPECT_TRUE(deleted && !*deleted);
  EXPECT_EQ(pgValue(backend.db, "select count(*) from public.strategies where id = $1", {kept}), "0");
}

}  // namespace community_fork_backend_test
}  // namespace zedevid
