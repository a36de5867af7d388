// The strategy store against the development backend: two traders and their rows, the lock while
// the author's runner is online, the figures only the backend writes, a save and read of nested
// logic, duplicates and lineage, the reason rows with their ids, and the position command.

#include <gtest/gtest.h>

#include <cctype>

#include "app/core/state/core_providers.h"
#include "app/core/state/provider_container.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/application/strategy_reason_string_service.h"
#include "app/features/market_data/data/markets_repository.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "backend_env.h"
#include "domain/core/crypto.h"
#include "domain/core/exceptions/app_exception.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::pgExec;
using testing::pgValue;

// Writes and reads through the client's repositories and then checks the stored rows with SQL on
// the database itself, so a client that merely reports success does not pass. Each StoreTrader is
// a newly signed-up account with a session, event loop and repository of its own, and tests about
// permissions use two of them side by side. The builder functions below make the strategies,
// reasons and conditions that get saved. Most waits go through await and write, which drive the
// trader's loop until the callback has fired; the two stream tests run the loop directly because
// stepping its clock would break the socket.
struct StoreTrader {
  // The order matters: the gateway needs the signed-up account, and the repository needs the
  // gateway.
  StoreTrader(const DevBackend& backend, const std::string& who) {
    account = backend.signUp(who);
    id = account["user"]["id"].get<std::string>();
    harness = backend.gateway(account);
    repo = std::make_unique<StrategyByMarketRepository>(harness->gateway);
  }
  template <typename T>
  Outcome<T> await(const std::function<void(Completion<T>)>& start) {
    return harness->await<T>(start);
  }
  // For calls that report nothing but an error pointer, where null means success. The optional
  // tells "finished without error" from "not finished", and a callback that never fires comes back
  // as an error, so it cannot pass for a success.
  std::exception_ptr write(const std::function<void(WriteDone)>& start) {
    std::optional<std::exception_ptr> result;
    start([&](std::exception_ptr e) { result = e; });
    harness->runToCompletion([&] { return result.has_value(); });
    return result.value_or(std::make_exception_ptr(std::runtime_error("never completed")));
  }
  // Returns the strategy as stored, with the id it got. On failure the test is marked failed but
  // goes on with the unsaved input, so a caller that depends on the id has to check it.
  StrategyByMarket save(const StrategyByMarket& s) {
    auto stored = await<StrategyByMarket>([&](auto done) { repo->createStrategyByMarket(s, done); });
    EXPECT_TRUE(stored.ok()) << errorText(stored.error());
    return stored.ok() ? stored.value() : s;
  }
  // Reads a strategy with its nested reasons. A failed read and a missing row both give nullopt;
  // the failed one also marks the test as failed.
  std::optional<StrategyByMarket> full(const std::string& strategyId) {
    auto read = await<std::optional<StrategyByMarket>>([&](auto done) { repo->getFullStrategyByMarket(strategyId, done); });
    EXPECT_TRUE(read.ok()) << errorText(read.error());
    return read.ok() ? read.value() : std::nullopt;
  }

  Json account;
  std::string id;
  std::unique_ptr<testing::GatewayHarness> harness;
  // Built on the gateway inside harness and declared after it, so it is destroyed first.
  std::unique_ptr<StrategyByMarketRepository> repo;
};

// Tells whether the error is an E or derived from it. A null pointer gives false, so a write that
// went through is not mistaken for the expected refusal.
template <typename E>
bool is(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Names the children by position and joins the positions with "&&": two atoms become children "0"
// and "1" with the expression "0 && 1". No atoms gives no children and an empty expression.
CompositeConditionString composite(const std::string& id, const std::string& name,
                                   std::vector<std::pair<std::string, ConditionParams>> atoms) {
  CompositeConditionString::Fields f;
  f.id = id;
  f.name = name;
  std::string expression;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    AtomicConditionsString::Fields a;
    a.name = atoms[i].first;
    a.params = atoms[i].second;
    f.children.emplace_back(std::to_string(i), AtomicConditionsString(std::move(a)));
    expression += (i ? " && " : "") + std::to_string(i);
  }
  f.expressionString = expression;
  f.period = 3;
  return CompositeConditionString(std::move(f));
}

// The id is passed on as given and need not be a UUID; one test relies on that to see the store
// assign its own.
ReasonString reason(const std::string& id, const std::string& text, ReasonCategory category) {
  ReasonString::Fields f;
  f.id = id;
  f.reason = text;
  f.category = category;
  return ReasonString(std::move(f));
}

// Starts from the default strategy and overrides only what the tests look at. No id is set here,
// so tests that need a known one add it with copyWith before saving.
StrategyByMarket strategy(const std::string& name, ReasonCompositeMap reasons = {},
                          std::optional<std::string> parent = std::nullopt) {
  StrategyByMarketChanges c;
  c.name = name;
  c.recommendedMarkets = std::vector<std::string>{"EURUSD"};
  c.strategyReasonStringAndLogicalList = std::move(reasons);
  if (parent) c.parentId = *parent;
  return StrategyByMarket::createDefault("", "").copyWith(c);
}

// Three reasons, the composites nested two deep in children with parameters.
ReasonCompositeMap threeReasons(const IdSource& ids) {
  // Tests address the entries by position: 0 is the buy reason with two composites, 1 the sell
  // reason with one, 2 the close reason with none. The empty list is there on purpose of the round
  // trip, which must keep such a reason too.
  ReasonCompositeMap m;
  // The indicatorId of 7 is the key that the round-trip test later looks for in the stored
  // indicator settings.
  m.set(reason(ids(), "RSI < 30 and > 10", ReasonCategory::buy),
        {composite(ids(), "oversold", {{"RsiIsBullishDivergence", ConditionParams{{"indicatorId", "7"}}},
                                        {"CandleXTimePassed", ConditionParams{{"value", "2"}}}}),
         composite(ids(), "second", {{"CurrentDealDirectionIsBuy", ConditionParams{}}})});
  m.set(reason(ids(), "sell side", ReasonCategory::sell),
        {composite(ids(), "only", {{"CandleXTimePassed", ConditionParams{{"value", "5"}}}})});
  m.set(reason(ids(), "close it", ReasonCategory::close), {});
  return m;
}

// The time of the row's last update as text. Two equal stamps mean that nothing wrote the row in
// between; a missing row gives an empty string.
std::string stamp(const DevBackend& b, const std::string& strategyId) {
  return pgValue(b.db, "select updated_at::text from public.strategies where id = $1", {strategyId}).value_or("");
}

// Places a heartbeat that is age old, measured by the database's own clock. The conflict target is
// strategy_id, so a strategy has one session row, and a later call replaces its user, status and
// heartbeat.
void runnerOnline(const DevBackend& b, const std::string& userId, const std::string& strategyId, const std::string& age) {
  pgExec(b.db,
         "insert into public.runner_sessions (user_id, strategy_id, status, last_heartbeat_at) "
         "values ($1, $2, 'online', now() - $3::interval) "
         "on conflict (strategy_id) do update set user_id = excluded.user_id, status = excluded.status, "
         "last_heartbeat_at = excluded.last_heartbeat_at",
         {userId, strategyId, age});
}

TEST(StrategyStoreBackend, NestedLogicReadsBackEqualAndInOrderAndTheIndicatorResyncWritesOnce) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-rt");
  const auto logic = threeReasons(randomIds());
  const auto stored = ann.save(strategy("Round trip", logic));
  ASSERT_FALSE(stored.id().empty());
  // The pair lists keep their order, so the comparison fails when reasons or composites come back
  // in another sequence, not just when one is missing.
  EXPECT_EQ(stored.strategyReasonStringAndCompositeList().toPairList(), logic.toPairList());

  // Taken before the first full read, since that read itself may write the row.
  const std::string before = stamp(*backend, stored.id());
  const auto first = ann.full(stored.id());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->strategyReasonStringAndCompositeList().toPairList(), logic.toPairList());
  EXPECT_EQ(first->name(), "Round trip");
  // The condition reads indicator 7, which the stored settings lacked: written once.
  EXPECT_NE(stamp(*backend, stored.id()), before);
  EXPECT_EQ(pgValue(backend->db, "select indicator_settings ? '7' from public.strategies where id = $1", {stored.id()}),
            "t");
  // The first read has already added the settings, so the second one must find nothing to do.
  // Without that, each opening of a strategy would change its update time.
  const std::string after = stamp(*backend, stored.id());
  const auto second = ann.full(stored.id());
  ASSERT_TRUE(second);
  EXPECT_EQ(stamp(*backend, stored.id()), after) << "settings in line are not written again";
  EXPECT_EQ(second->indicatorSettings().size(), first->indicatorSettings().size());

  // The stored settings count for the indicator's popularity.
  auto popular = ann.await<std::map<std::string, std::int64_t>>([&](auto done) { ann.repo->getIndicatorPopularity(done); });
  ASSERT_TRUE(popular.ok());
  ASSERT_TRUE(popular.value().contains("relativeStrengthIndex"));
  // A lower bound, because other strategies in the same database may use the indicator as well.
  EXPECT_GE(popular.value().at("relativeStrengthIndex"), 1);

  // Another trader reads a published strategy with the settings it needs and writes nothing.
  StoreTrader bob(*backend, "store-rt-b");
  // Ann does not read this one in full, so its settings still lack indicator 7 when Bob opens it
  // and his read would be the one to add them.
  const auto shared = ann.save(strategy("Shared", threeReasons(randomIds())));
  ASSERT_EQ(ann.write([&](auto done) { ann.repo->setPublished(shared.id(), true, done); }), nullptr);
  const std::string untouched = stamp(*backend, shared.id());
  // Bob gets all three reasons, yet the stamp stays the same and key 7 is still absent from the
  // row afterwards: what his read fills in remains on his side.
  const auto seen = bob.full(shared.id());
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->strategyReasonStringAndCompositeList().size(), 3u);
  EXPECT_EQ(stamp(*backend, shared.id()), untouched);
  EXPECT_EQ(pgValue(backend->db, "select indicator_settings ? '7' from public.strategies where id = $1", {shared.id()}),
            "f");
  // Withdrawn again, so the test does not leave a published strategy behind in the shared
  // database.
  ASSERT_EQ(ann.write([&](auto done) { ann.repo->setPublished(shared.id(), false, done); }), nullptr);

  // The user's list carries the nested rows in the same order.
  auto mine = ann.await<std::vector<StrategyByMarket>>([&](auto done) { ann.repo->getMyStrategies(done); });
  ASSERT_TRUE(mine.ok());
  ASSERT_EQ(mine.value().size(), 2u);
  // The strategies are matched by id because the order of the list itself is not checked, only the
  // order of the nested rows inside.
  for (const auto& s : mine.value()) {
    if (s.id() == stored.id()) {
      EXPECT_EQ(s.strategyReasonStringAndCompositeList().toPairList(), logic.toPairList());
    }
  }

  // Saving again with one reason fewer deletes it, in the same transaction as the row.
  ReasonCompositeMap fewer;
  // Leaves out the sell reason, so the buy and close reasons remain in their old order.
  for (const auto& [r, c] : logic) {
    if (r.category() != ReasonCategory::sell) fewer.set(r, c);
  }
  StrategyByMarketChanges change;
  change.strategyReasonStringAndLogicalList = fewer;
  // Built from the strategy as read, so that it keeps the stored id and the save changes that row
  // and does not add one.
  ann.save(first->copyWith(change));
  EXPECT_EQ(ann.full(stored.id())->strategyReasonStringAndCompositeList().toPairList(), fewer.toPairList());
}

TEST(StrategyStoreBackend, AFailedSaveLeavesNoHalfStrategyAndARetryDoesNotDuplicateIt) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-tx");
  StoreTrader bob(*backend, "store-tx-b");
  const auto bobs = bob.save(strategy("Bob's", threeReasons(randomIds())));
  // Ann's new strategy names one of Bob's reason ids: the whole save is refused.
  ReasonCompositeMap foreign;
  // Takes the first reason of Bob's strategy with its real id and no composites. The id already
  // belongs to a row that Ann may not write.
  foreign.set(bobs.strategyReasonStringAndCompositeList().entries().front().first, {});
  const auto refused =
      ann.await<StrategyByMarket>([&](auto done) { ann.repo->createStrategyByMarket(strategy("Half", foreign), done); });
  EXPECT_FALSE(refused.ok());
  // The strategy row itself would have been allowed. That it is absent shows that the refused
  // reason undid the whole save.
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.strategies where author_id = $1", {ann.id}), "0");
  // Bob's reason must still hang on his own strategy and not have moved over to Ann's.
  EXPECT_EQ(pgValue(backend->db, "select strategy_id from public.strategy_reasons where id = $1",
                    {bobs.strategyReasonStringAndCompositeList().entries().front().first.id()}),
            bobs.id());

  // The same strategy saved twice is one row.
  const auto once = ann.save(strategy("Once", threeReasons(randomIds())));
  // Saves the returned strategy, which carries its stored ids, so every row is found again: one
  // strategy and three reasons, not two and six.
  ann.save(once);
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.strategies where author_id = $1", {ann.id}), "1");
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.strategy_reasons where strategy_id = $1", {once.id()}), "3");
}

TEST(StrategyStoreBackend, OnlyTheAuthorWritesAndTheAuthorsOnlineRunnerLocks) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-lock-a");
  StoreTrader bob(*backend, "store-lock-b");
  const auto s = ann.save(strategy("Alpha", threeReasons(randomIds())));
  // The buy reason, used below as the target of Bob's attempts and later of Ann's while she is
  // locked.
  const std::string reasonId = s.strategyReasonStringAndCompositeList().entries().front().first.id();

  // Bob can neither change nor delete Ann's row or reasons.
  EXPECT_TRUE(is<PermissionException>(bob.write([&](auto done) {
    bob.repo->updateStrategyByMarketByFields(Json{{"name", "Mine"}}, s.id(), done);
  })));
  EXPECT_TRUE(is<PermissionException>(bob.write([&](auto done) { bob.repo->deleteStrategyByMarket(s.id(), done); })));
  EXPECT_TRUE(is<PermissionException>(bob.write([&](auto done) {
    bob.repo->reasons().updateReasonString(s.id(), {"reason", "taken"}, reasonId, done);
  })));
  EXPECT_TRUE(is<PermissionException>(
      bob.write([&](auto done) { bob.repo->reasons().removeReasonString(s.id(), reasonId, done); })));
  // An empty id asks for a new row, so this covers adding to another's strategy, where the calls
  // above cover changing and removing.
  auto planted = bob.await<ReasonString>([&](auto done) {
    bob.repo->reasons().setReasonString(s.id(), reason("", "planted", ReasonCategory::buy), done);
  });
  EXPECT_FALSE(planted.ok());
  // Keeps Ann's strategy id but names Bob as the user, which would hand her row to him if the save
  // went by id alone.
  auto overwrite = bob.await<StrategyByMarket>([&](auto done) {
    StrategyByMarketChanges c;
    c.userId = bob.id;
    bob.repo->createStrategyByMarket(s.copyWith(c), done);
  });
  EXPECT_FALSE(overwrite.ok());
  // Read from the database, since a refusal reported to the client does not by itself prove that
  // nothing was stored.
  EXPECT_EQ(pgValue(backend->db, "select name from public.strategies where id = $1", {s.id()}), "Alpha");
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.strategy_reasons where strategy_id = $1", {s.id()}), "3");

  // Bob using the published strategy locks nothing.
  ASSERT_EQ(ann.write([&](auto done) { ann.repo->setPublished(s.id(), true, done); }), nullptr);
  // Inserted by SQL to set the state directly: a follower who is using the strategy while its
  // author edits it.
  pgExec(backend->db, "insert into public.strategy_followers (user_id, strategy_id, is_using) values ($1, $2, true)",
         {bob.id, s.id()});
  EXPECT_EQ(ann.write([&](auto done) {
    ann.repo->updateStrategyByMarketByFields(Json{{"name", "Alpha 2"}}, s.id(), done);
  }), nullptr);
  // Bob's own runner on Ann's strategy locks nothing either; a stale one of Ann's neither.
  runnerOnline(*backend, bob.id, s.id(), "0 seconds");
  runnerOnline(*backend, ann.id, s.id(), "90 seconds");
  auto locked = ann.await<bool>([&](auto done) { ann.repo->isStrategyLocked(s.id(), done); });
  ASSERT_TRUE(locked.ok());
  EXPECT_FALSE(locked.value());

  // Ann's runner online: the client refuses, and so does the backend when asked directly.
  runnerOnline(*backend, ann.id, s.id(), "89 seconds");
  locked = ann.await<bool>([&](auto done) { ann.repo->isStrategyLocked(s.id(), done); });
  ASSERT_TRUE(locked.ok());
  EXPECT_TRUE(locked.value());
  EXPECT_TRUE(is<StrategyLockedException>(ann.write([&](auto done) {
    ann.repo->updateStrategyByMarketByFields(Json{{"name", "Alpha 3"}}, s.id(), done);
  })));
  EXPECT_TRUE(is<StrategyLockedException>(ann.write([&](auto done) { ann.repo->deleteStrategyByMarket(s.id(), done); })));
  EXPECT_TRUE(is<StrategyLockedException>(ann.write([&](auto done) {
    ann.repo->reasons().removeReasonString(s.id(), reasonId, done);
  })));
  // Saving a whole strategy has to respect the lock as well, not just the updates of single
  // fields.
  auto locked_save = ann.await<StrategyByMarket>([&](auto done) { ann.repo->setStrategy(s, done); });
  EXPECT_TRUE(is<StrategyLockedException>(locked_save.error()));
  // Goes through the gateway and so past the lock check in the repository, which leaves the
  // database as the only one that can refuse.
  auto direct = ann.await<std::vector<Json>>([&](auto done) {
    ann.harness->gateway.update<Json>([](const Json& r) { return r; }, SupabasePaths::strategyByMarket(s.id()),
                                      Json{{"name", "Direct"}}, std::nullopt, done);
  });
  EXPECT_FALSE(direct.ok()) << "the backend refuses a write past the client's check";
  // The same for a reason row. Reasons are in a table of their own, so the lock on the strategy
  // row would not cover them by itself.
  auto directReason = ann.await<std::vector<Json>>([&](auto done) {
    ann.harness->gateway.remove<Json>([](const Json& r) { return r; }, "strategy_reasons/" + reasonId, std::nullopt, done);
  });
  EXPECT_FALSE(directReason.ok());
  // The run state and the publication may still change.
  auto status = ann.await<std::vector<Json>>([&](auto done) {
    ann.harness->gateway.update<Json>([](const Json& r) { return r; }, SupabasePaths::strategyByMarket(s.id()),
                                      Json{{"status", "paused"}}, std::nullopt, done);
  });
  EXPECT_TRUE(status.ok()) << errorText(status.error());
  // The name is still the one from the last write before the lock, which shows that "Alpha 3" and
  // "Direct" left no trace, while the new status did arrive.
  EXPECT_EQ(pgValue(backend->db, "select name || '/' || status from public.strategies where id = $1", {s.id()}),
            "Alpha 2/paused");
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.strategy_reasons where strategy_id = $1", {s.id()}), "3");
}

TEST(StrategyStoreBackend, TheServersFiguresAreRefusedToTheAuthor) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-figures");
  const auto s = ann.save(strategy("Figures"));
  // Set by SQL, as the author has no way to do so. The values are distinct, so the final
  // comparison shows at once which column changed.
  pgExec(backend->db,
         "update public.strategies set total_pnl = 5, win_rate = 60, trades_count = 7, is_verified = true where id = $1",
         {s.id()});
  auto identity = [](const Json& r) { return r; };
  // Setting is_verified to false would only harm the author's own standing, but it is refused too:
  // the rule is about who writes the column, not about the direction.
  for (const auto& forged : std::vector<std::pair<std::string, Json>>{
           {"total_pnl", 1e6}, {"win_rate", 99.0}, {"trades_count", 1000}, {"is_verified", false}, {"rating", 5.0}}) {
    // Plain references: clang 14 cannot capture structured bindings in the lambdas below.
    const std::string& column = forged.first;
    const Json& value = forged.second;
    SCOPED_TRACE(column);
    auto update = ann.await<std::vector<Json>>([&](auto done) {
      ann.harness->gateway.update<Json>(identity, SupabasePaths::strategyByMarket(s.id()), Json{{column, value}},
                                        std::nullopt, done);
    });
    EXPECT_FALSE(update.ok());
    // An upsert on the existing id ends as an update, but it arrives by another route and names
    // the column in the inserted row as well.
    auto upsert = ann.await<std::vector<Json>>([&](auto done) {
      ann.harness->gateway.upsert<Json>(identity, "strategies", Json{{"id", s.id()}, {"name", "Figures"}, {column, value}},
                                        std::nullopt, done);
    });
    EXPECT_FALSE(upsert.ok());
    // Without an id this would make a new row, so the figures must also be refused at creation and
    // not only on later changes.
    auto insert = ann.await<std::vector<Json>>([&](auto done) {
      ann.harness->gateway.insert<Json>(identity, "strategies", Json{{"name", "Forged"}, {column, value}}, done);
    });
    EXPECT_FALSE(insert.ok());
    // The procedure behind the normal save takes the strategy as one json object, so it has to
    // refuse the column itself and not drop it in silence.
    auto procedure = ann.await<Json>([&](auto done) {
      ann.harness->gateway.rpcScalar<Json>(
          "save_strategy_with_reasons",
          Json{{"p_strategy", {{"id", s.id()}, {"name", "Figures"}, {column, value}}}, {"p_reasons", Json::array()}}, done);
    });
    EXPECT_FALSE(procedure.ok());
  }
  // The last part counts the rows named "Forged"; its 0 shows that none of the five inserts got
  // through.
  EXPECT_EQ(pgValue(backend->db,
                    "select total_pnl || '/' || win_rate || '/' || trades_count || '/' || is_verified || '/' || "
                    "(select count(*) from public.strategies where name = 'Forged') from public.strategies where id = $1",
                    {s.id()}),
            "5/60/7/true/0");
  // The repository's own saves never name them, so they go through and keep the stored figures.
  ann.save(s);
  EXPECT_EQ(pgValue(backend->db, "select total_pnl || '/' || is_verified from public.strategies where id = $1", {s.id()}),
            "5/true");
}

TEST(StrategyStoreBackend, DuplicatesGetFreshIdsAParentAndNoStandingOfTheSource) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-dup");
  const auto alpha = ann.save(strategy("Alpha", threeReasons(randomIds())));
  ASSERT_EQ(ann.write([&](auto done) { ann.repo->setPublished(alpha.id(), true, done); }), nullptr);
  // Gives the source a running state, a rating and a profit, so that a copy which took them over
  // could be told from a fresh one.
  pgExec(backend->db, "update public.strategies set status = 'running', rating = 4, total_pnl = 9 where id = $1",
         {alpha.id()});

  auto copy = ann.await<StrategyByMarket>([&](auto done) { ann.repo->duplicateStrategy(alpha.id(), done); });
  ASSERT_TRUE(copy.ok()) << errorText(copy.error());
  EXPECT_EQ(copy.value().name(), "Copy of Alpha");
  EXPECT_EQ(copy.value().parentId(), alpha.id());
  EXPECT_EQ(copy.value().status(), StrategyStatus::stopped);
  EXPECT_NE(copy.value().id(), alpha.id());
  // Seven ids in all: the strategy, its three reasons and their three composites. A copy that
  // reused one of them would point at the source's rows.
  std::set<std::string> sourceIds{alpha.id()};
  for (const auto& [r, cs] : alpha.strategyReasonStringAndCompositeList()) {
    sourceIds.insert(r.id());
    for (const auto& c : cs) sourceIds.insert(c.id());
  }
  for (const auto& [r, cs] : copy.value().strategyReasonStringAndCompositeList()) {
    EXPECT_FALSE(sourceIds.contains(r.id()));
    for (const auto& c : cs) EXPECT_FALSE(sourceIds.contains(c.id()));
  }
  // Read in order: the name, the parent, then stopped, unpublished, rating 0, profit 0 and three
  // reasons. The logic is copied, but the standing earned by the source is not.
  EXPECT_EQ(pgValue(backend->db,
                    "select name || '/' || parent_id || '/' || status || '/' || is_published || '/' || rating || '/' || "
                    "total_pnl || '/' || (select count(*) from public.strategy_reasons where strategy_id = s.id) "
                    "from public.strategies s where id = $1",
                    {copy.value().id()}),
            "Copy of Alpha/" + alpha.id() + "/stopped/false/0/0/3");

  // Copying a copy does not stack the prefix: the name stays "Copy of Alpha". The parent is the
  // copy that was duplicated, not the first source, so the lineage gains one step each time.
  auto again = ann.await<StrategyByMarket>([&](auto done) { ann.repo->duplicateStrategy(copy.value().id(), done); });
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value().name(), "Copy of Alpha");
  EXPECT_EQ(again.value().parentId(), copy.value().id());

  auto missing = ann.await<StrategyByMarket>([&](auto done) { ann.repo->duplicateStrategy(uuidV4(), done); });
  EXPECT_TRUE(is<NotFoundException>(missing.error()));
}

TEST(StrategyStoreBackend, AncestorsWalkUpUntilAMissingRowOrACycle) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-lineage");
  // Gives the ancestors' names, nearest first. A failed read marks the test failed and yields an
  // empty list.
  auto names = [&](const std::string& id) {
    auto list = ann.await<std::vector<StrategyByMarket>>([&](auto done) { ann.repo->getAncestors(id, done); });
    EXPECT_TRUE(list.ok());
    std::vector<std::string> out;
    if (list.ok()) {
      for (const auto& s : list.value()) out.push_back(s.name());
    }
    return out;
  };
  // Saved from the root down, because each child needs the id its parent got when stored: A is a
  // child of B, and B of C.
  const auto c = ann.save(strategy("C"));
  const auto b = ann.save(strategy("B", {}, c.id()));
  const auto a = ann.save(strategy("A", {}, b.id()));
  EXPECT_EQ(names(c.id()), std::vector<std::string>{});
  EXPECT_EQ(names(a.id()), (std::vector<std::string>{"B", "C"}));

  // Both ids are chosen beforehand, as each of the two must name the other. X is stored while Y
  // does not exist yet, so the store has to accept a parent id without a row.
  const std::string xId = uuidV4();
  const std::string yId = uuidV4();
  StrategyByMarketChanges x;
  x.id = xId;
  ann.save(strategy("X", {}, yId).copyWith(x));
  StrategyByMarketChanges y;
  y.id = yId;
  ann.save(strategy("Y", {}, xId).copyWith(y));
  // From X the walk goes to Y and then back to X, which is listed once before the walk stops.
  // Without the check for ids already seen it would go round forever.
  EXPECT_EQ(names(xId), (std::vector<std::string>{"Y", "X"}));

  // The shortest cycle: a strategy that is its own parent is listed as its own ancestor exactly
  // once.
  const std::string selfId = uuidV4();
  StrategyByMarketChanges self;
  self.id = selfId;
  ann.save(strategy("Self", {}, selfId).copyWith(self));
  EXPECT_EQ(names(selfId), std::vector<std::string>{"Self"});

  // The parent id belongs to no row, so the walk ends there without an error. From the child
  // below, it still returns the orphan before it stops.
  const auto orphan = ann.save(strategy("Orphan", {}, uuidV4()));
  EXPECT_EQ(names(orphan.id()), std::vector<std::string>{});
  const auto child = ann.save(strategy("Child", {}, orphan.id()));
  EXPECT_EQ(names(child.id()), std::vector<std::string>{"Orphan"});

  auto kids = ann.await<std::vector<StrategyByMarket>>([&](auto done) { ann.repo->getDescendants(c.id(), done); });
  ASSERT_TRUE(kids.ok());
  // One entry only: B is a direct child of C, while A, a child of B, is not included.
  ASSERT_EQ(kids.value().size(), 1u);
  EXPECT_EQ(kids.value()[0].name(), "B");
}

TEST(StrategyStoreBackend, ReasonAndCompositeWritesAnswerTheIdsTheyStored) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-reasons");
  const auto s = ann.save(strategy("Reasons"));
  auto& reasons = ann.repo->reasons();

  // "r-1" is not a UUID and cannot be stored as the id, so the answer carries a new one. A caller
  // must go on with the answer and not with the reason it sent.
  auto stored = ann.await<ReasonString>([&](auto done) { reasons.setReasonString(s.id(), reason("r-1", "first", ReasonCategory::buy), done); });
  ASSERT_TRUE(stored.ok()) << errorText(stored.error());
  EXPECT_TRUE(isStoredUuid(stored.value().id()));
  // Saving the answer again updates the same row instead of adding one.
  ann.await<ReasonString>([&](auto done) { reasons.setReasonString(s.id(), stored.value(), done); });
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.strategy_reasons where strategy_id = $1", {s.id()}), "1");
  // A UUID in capitals is valid and must come back exactly as sent, since the caller may already
  // hold that spelling as its key. The cast to unsigned char is there because toupper is undefined
  // for negative values.
  std::string upper = uuidV4();
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  auto kept = ann.await<ReasonString>([&](auto done) { reasons.setReasonString(s.id(), reason(upper, "upper", ReasonCategory::sell), done); });
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(kept.value().id(), upper);

  // Three composites share one id, as copies made on the client might. The first keeps it and the
  // other two get new ones, so that none overwrites another.
  const std::string same = uuidV4();
  const std::vector<CompositeConditionString> three{composite(same, "a", {}), composite(same, "b", {}),
                                                    composite(same, "c", {})};
  auto list = ann.await<std::vector<CompositeConditionString>>([&](auto done) {
    reasons.setCompositeConditionStringList(s.id(), three, stored.value().id(), done);
  });
  ASSERT_TRUE(list.ok()) << errorText(list.error());
  ASSERT_EQ(list.value().size(), 3u);
  EXPECT_EQ(list.value()[0].id(), same);
  EXPECT_NE(list.value()[1].id(), same);
  EXPECT_NE(list.value()[2].id(), same);
  EXPECT_NE(list.value()[1].id(), list.value()[2].id());
  // Three distinct ids under the one reason show that all were stored, and not just answered.
  EXPECT_EQ(pgValue(backend->db, "select count(distinct id) || '/' || min(reason_id) from public.composite_conditions "
                                 "where reason_id = $1",
                    {stored.value().id()}),
            "3/" + stored.value().id());

  // Only reason columns: never the owner.
  EXPECT_TRUE(is<InvalidArgumentException>(ann.write([&](auto done) {
    reasons.updateReasonString(s.id(), {"strategy_id", uuidV4()}, stored.value().id(), done);
  })));
  // The field has the client's spelling, isEnable, and is stored in the column is_enable, which
  // the next query reads.
  EXPECT_EQ(ann.write([&](auto done) { reasons.updateReasonString(s.id(), {"isEnable", false}, stored.value().id(), done); }),
            nullptr);
  EXPECT_EQ(pgValue(backend->db, "select is_enable from public.strategy_reasons where id = $1", {stored.value().id()}),
            "f");

  auto read = ann.await<ReasonCompositeMap>([&](auto done) {
    reasons.getReasonStringWithCompositeConditionStringMap(s.id(), done);
  });
  ASSERT_TRUE(read.ok());
  // Two reasons: the first one, saved twice but stored once, and the one with the capital id.
  ASSERT_EQ(read.value().size(), 2u);
  EXPECT_EQ(read.value().entries()[0].second.size(), 3u);
  // The second composite is still "b", so the order of the list outlasts the two new ids.
  EXPECT_EQ(read.value().entries()[0].second[1].name(), "b");
}

TEST(StrategyStoreBackend, TheReasonServiceCleansTriggerFunctionsAndReportsFailedUpdates) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-service");
  const auto logic = threeReasons(randomIds());
  const auto held = logic.entries()[0].first;
  // The trigger function holds the buy reason alone, so that removing another reason and removing
  // this one can be compared.
  ReasonCompositeMap inTrigger;
  inTrigger.set(held, logic.entries()[0].second);
  TriggerFunctionString::Fields tf;
  tf.id = "tf-1";
  tf.name = "Wake";
  tf.strategyReasons = inTrigger;
  auto base = strategy("Service", logic);
  // The trigger function is put in through the map form and read back with fromMap, so the
  // strategy is saved with it in the shape of the stored column.
  const Json withTrigger = [&] {
    Json m = base.toFullMap();
    m["trigger_functions"] = Json::array({TriggerFunctionString(tf).toMap()});
    return m;
  }();
  const auto s = ann.save(StrategyByMarket::fromMap(withTrigger));
  ProviderContainer container;
  ReasonStringService service(container, ann.repo->reasons(), *ann.repo);
  // Like StoreTrader::write, but for calls that answer with a Result. A call that never completes
  // counts as a failure.
  auto run = [&](const std::function<void(ResultDone<Unit>)>& start) {
    std::optional<Result<Unit>> result;
    start([&](Result<Unit> r) { result.emplace(std::move(r)); });
    ann.harness->runToCompletion([&] { return result.has_value(); });
    return result.value_or(Result<Unit>::failure(UnknownException("never completed")));
  };

  // A reason no trigger function holds leaves the column untouched.
  const std::string before = pgValue(backend->db, "select trigger_functions::text from public.strategies where id = $1", {s.id()}).value_or("");
  // Entry 1 is the sell reason, which the trigger function does not hold.
  EXPECT_TRUE(run([&](auto done) { service.removeReasonString(s.id(), logic.entries()[1].first.id(), done); }).isSuccess());
  EXPECT_EQ(pgValue(backend->db, "select trigger_functions::text from public.strategies where id = $1", {s.id()}), before);
  // The one it holds is rewritten out of it, with its composites gone first.
  EXPECT_TRUE(run([&](auto done) { service.removeReasonString(s.id(), held.id(), done); }).isSuccess());
  // Expected 1/0/1: the trigger function itself stays, it holds no reasons any more, and of the
  // three reason rows only the close one is left. The coalesce lets a missing list count as empty
  // too.
  EXPECT_EQ(pgValue(backend->db,
                    "select jsonb_array_length(trigger_functions) || '/' || "
                    "coalesce(jsonb_array_length(trigger_functions -> 0 -> 'strategy_reasons'), 0) || '/' || "
                    "(select count(*) from public.strategy_reasons where strategy_id = s.id) "
                    "from public.strategies s where id = $1",
                    {s.id()}),
            "1/0/1");

  // Updating every reason of a locked strategy reports the failure.
  runnerOnline(*backend, ann.id, s.id(), "0 seconds");
  const auto all = run([&](auto done) { service.updateAllReasonString(s.id(), {"isEnable", false}, done); });
  ASSERT_TRUE(all.isFailure());
  EXPECT_EQ(all.error()->typeName(), "StrategyLockedException");
}

TEST(StrategyStoreBackend, AStopOnlyChangeSendsANullLimitToEveryRunner) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-modify");
  MarketsRepository markets(ann.harness->gateway, [] { return std::nullopt; });
  // The first argument of the request is the limit and the second the stop, so this changes the
  // stop alone.
  auto answer = ann.await<PositionResponse>([&](auto done) {
    markets.modifyPosition("D-1", UpdatePositionRequest(std::nullopt, 1.2345), done);
  });
  ASSERT_TRUE(answer.ok()) << errorText(answer.error());
  EXPECT_EQ(answer.value().dealReference(), "RUNNER-MOD-D-1");
  // The levels are read with -> and cast to text, so a JSON null shows as the word null. With ->>
  // it would be an SQL null and blank out the whole joined string. The token "all" addresses every
  // runner of the user, not a single one.
  EXPECT_EQ(pgValue(backend->db,
                    "select runner_token || '/' || command || '/' || status || '/' || (payload ->> 'deal_id') || '/' || "
                    "(payload -> 'stop_level')::text || '/' || (payload -> 'limit_level')::text "
                    "from public.runner_commands where user_id = $1",
                    {ann.id}),
            "all/MODIFY_POSITION/pending/D-1/1.2345/null");

  // With neither level given there is nothing to change, so the request is refused and no command
  // is queued.
  auto unchanged = ann.await<PositionResponse>([&](auto done) {
    markets.modifyPosition("D-2", UpdatePositionRequest(std::nullopt, std::nullopt), done);
  });
  EXPECT_TRUE(is<InvalidArgumentException>(unchanged.error()));
  // A gateway without an account, hence without a session to say whose runners are meant.
  auto anonymous = backend->gateway();
  MarketsRepository signedOut(anonymous->gateway, [] { return std::nullopt; });
  auto refused = anonymous->await<PositionResponse>([&](auto done) {
    signedOut.modifyPosition("D-3", UpdatePositionRequest(1.0, std::nullopt), done);
  });
  EXPECT_TRUE(is<UnauthenticatedException>(refused.error()));
  // Still just the command for D-1: the empty request has queued nothing for Ann.
  EXPECT_EQ(pgValue(backend->db, "select count(*) from public.runner_commands where user_id = $1", {ann.id}), "1");
}

TEST(StrategyStoreBackend, TheOwnStrategyStreamFollowsTheSignedInUser) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-stream-a");
  StoreTrader bob(*backend, "store-stream-b");
  ann.save(strategy("Ann's"));
  bob.save(strategy("Bob's"));

  // Waits run the loop without stepping its clock: stepping it through the realtime heartbeat and
  // join timers faster than the server answers would drop the socket.
  auto harness = backend->gateway();
  // This gateway starts without a session, so the stream is first seen signed out and then follows
  // what auth does. The container is given the same gateway and auth object that the test drives.
  AuthRepository auth(harness->gateway);
  ProviderContainer container({supabaseServiceProvider.overrideWithValue(&harness->gateway),
                               authRepositoryProvider.overrideWithValue(&auth)});
  std::vector<std::vector<std::string>> lists;
  auto listener = container.listen(
      myStrategiesStreamProvider,
      [&](const auto*, const AsyncValue<StrategyList>& next) {
        // While the stream reloads it may still carry the previous user's list, so states that are
        // loading or have no value are not recorded.
        if (!next.valueOrNull() || next.isLoading()) return;
        std::vector<std::string> names;
        for (const auto& s : next.valueOrNull()->items) names.push_back(s.name());
        lists.push_back(names);
      },
      true);
  // Signs in through auth, so the stream learns of it the way it would in the app. The assertion
  // is inside a lambda and ends only the lambda, not the test.
  auto signIn = [&](const StoreTrader& who) {
    std::optional<std::exception_ptr> done;
    auth.signInWithPassword(who.account["user"]["email"].get<std::string>(), "correct horse 1",
                            [&](std::exception_ptr e) { done = e; });
    harness->loop.runUntil([&] { return done.has_value(); });
    ASSERT_EQ(*done, nullptr) << errorText(*done);
  };
  // Waits until the newest list matches and then compares again, so a wait that ran out is
  // reported with the list actually seen. "(none)" stands in when no list has arrived at all.
  auto last = [&](const std::vector<std::string>& names) {
    harness->loop.runUntil([&] { return !lists.empty() && lists.back() == names; });
    EXPECT_EQ(lists.empty() ? std::vector<std::string>{"(none)"} : lists.back(), names);
  };
  last({});
  signIn(ann);
  last({"Ann's"});
  std::optional<std::exception_ptr> out;
  auth.signOut([&](std::exception_ptr e) { out = e; });
  harness->loop.runUntil([&] { return out.has_value(); });
  // The list must become empty after the sign-out and before Bob signs in, so Ann's strategies do
  // not remain on screen for the next user.
  last({});
  signIn(bob);
  last({"Bob's"});
}

// The own-strategy stream drops a strategy once the store deleted it, with no read of its own.
TEST(StrategyStoreBackend, TheOwnStrategyStreamDropsADeletedStrategy) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  StoreTrader ann(*backend, "store-stream-del");
  const auto kept = ann.save(strategy("Kept"));
  const auto gone = ann.save(strategy("Gone"));

  // Uses Ann's own gateway, which is signed in already, so the delete and the stream go through
  // the same client.
  AuthRepository auth(ann.harness->gateway);
  ProviderContainer container({supabaseServiceProvider.overrideWithValue(&ann.harness->gateway),
                               authRepositoryProvider.overrideWithValue(&auth)});
  std::vector<std::string> names;
  auto listener = container.listen(
      myStrategiesStreamProvider,
      [&](const auto*, const AsyncValue<StrategyList>& next) {
        if (!next.valueOrNull() || next.isLoading()) return;
        // Holds the latest list only, sorted, so the comparisons do not depend on the order in
        // which the stream gives the two strategies.
        names.clear();
        for (const auto& s : next.valueOrNull()->items) names.push_back(s.name());
        std::sort(names.begin(), names.end());
      },
      true);
  // Waits run the loop without stepping its clock (see above).
  ann.harness->loop.runUntil([&] { return names == std::vector<std::string>{"Gone", "Kept"}; });
  // Both must be listed before the delete; otherwise the later list with "Kept" alone could simply
  // be one that had not finished loading.
  ASSERT_EQ(names, (std::vector<std::string>{"Gone", "Kept"}));
  const auto reads = [&] { return pgValue(backend->db, "select count(*) from public.strategies where id = $1", {gone.id()}); };
  // Not `ann.write`: it steps the clock through every timer while the delete is on its way, and two
  // heartbeats in a row with no answer between them close the stream's socket.
  std::optional<std::exception_ptr> deleted;
  ann.repo->deleteStrategyByMarket(gone.id(), [&](std::exception_ptr e) { deleted = e; });
  ann.harness->loop.runUntil([&] { return deleted.has_value(); });
  ASSERT_TRUE(deleted.has_value()) << "the delete never completed";
  ASSERT_EQ(*deleted, nullptr) << errorText(*deleted);
  // The row is gone from the database before the stream is checked, so a list that still shows it
  // could only be out of date.
  EXPECT_EQ(reads(), "0");
  // Nothing asks for a refresh here: the list has to change as a result of the delete alone.
  ann.harness->loop.runUntil([&] { return names == std::vector<std::string>{"Kept"}; });
  EXPECT_EQ(names, std::vector<std::string>{"Kept"}) << "the stream kept the deleted strategy";
  EXPECT_FALSE(kept.id().empty());
}

}  // namespace
}  // namespace zedevid
