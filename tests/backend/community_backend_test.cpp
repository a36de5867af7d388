// The community store against the development backend with three traders: only published
// strategies are listed and followed, a second follow is the unique-row refusal, the follow and
// use marks, and a follower reads only the author's own deals, newest first. Lists and totals
// read from an unreachable backend answer empty and zero.

#include <gtest/gtest.h>

#include "app/features/strategies/application/strategy_service.h"
#include "backend_env.h"
#include "domain/core/crypto.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace community_backend_test {

using testing::DevBackend;

// Turns the strategy service's callbacks into plain return values for one trader: a helper starts
// a call, runs the gateway's loop until the callback has filled an optional, and returns what
// arrived. The first test changes strategies and deals directly in the database and looks through
// the follower's helpers at what the backend lets that account see and write. The second gives the
// same struct a backend that cannot be reached and checks the fallback answers.
struct CommunityTrader {
  std::unique_ptr<testing::GatewayHarness> h;
  std::shared_ptr<StrategyRepository> repository;
  StrategyService service;
  // Members are initialised in the order of their declaration, so h already holds the harness when
  // the repository takes its gateway. Moving h below the repository would make that read an empty
  // pointer.
  explicit CommunityTrader(std::unique_ptr<testing::GatewayHarness> harness)
      : h(std::move(harness)), repository(std::make_shared<StrategyRepository>(h->gateway)), service(repository) {}

  std::vector<std::string> publicIds() {
    std::optional<std::vector<StrategyModel>> out;
    service.fetchStrategies(StrategyFilter::publicFilter(), std::nullopt, [&](std::vector<StrategyModel> l) { out = std::move(l); });
    h->runToCompletion([&] { return out.has_value(); });
    std::vector<std::string> ids;
    for (const auto& s : out.value_or(std::vector<StrategyModel>{})) ids.push_back(s.id());
    return ids;
  }
  // The member pointer lets one helper serve follow, unfollow, use and unuse. A null result means
  // success, so a call that never answered is turned into an error and cannot pass for one.
  std::exception_ptr write(void (StrategyService::*call)(const std::string&, StrategyRepository::Done), const std::string& id) {
    std::optional<std::exception_ptr> out;
    (service.*call)(id, [&](std::exception_ptr e) { out = e; });
    h->runToCompletion([&] { return out.has_value(); });
    return out.value_or(std::make_exception_ptr(std::runtime_error("never answered")));
  }
  // Reads the use mark when usingMark is true and the follow mark otherwise. A missing answer and
  // a failed one both come back as false, the same as no mark.
  bool mark(bool usingMark, const std::string& id) {
    std::optional<Outcome<bool>> out;
    auto done = [&](Outcome<bool> r) { out = std::move(r); };
    usingMark ? service.isUsingStrategy(id, done) : service.isFollowingStrategy(id, done);
    h->runToCompletion([&] { return out.has_value(); });
    return out && out->ok() && out->value();
  }
  std::vector<DealHistory> deals(const std::vector<std::string>& ids) {
    std::optional<std::vector<DealHistory>> out;
    service.fetchFollowedDeals(ids, [&](std::vector<DealHistory> d) { out = std::move(d); });
    h->runToCompletion([&] { return out.has_value(); });
    return out.value_or(std::vector<DealHistory>{});
  }
  // Lists the strategies this account uses when usingOnly is true, otherwise those it follows.
  std::vector<StrategyModel> followerList(bool usingOnly) {
    std::optional<std::vector<StrategyModel>> out;
    auto done = [&](std::vector<StrategyModel> l) { out = std::move(l); };
    usingOnly ? service.fetchUsedStrategies(done) : service.fetchFollowedStrategies(done);
    h->runToCompletion([&] { return out.has_value(); });
    return out.value_or(std::vector<StrategyModel>{});
  }
};

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(CommunityBackend, OnlyPublishedStrategiesAreListedFollowedAndTheirAuthorsDealsRead) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const DevBackend& backend = *loaded;
  const Json a = backend.signUp("community-author");
  const Json b = backend.signUp("community-follower");
  const Json c = backend.signUp("community-copier");
  const std::string aId = a["user"]["id"].get<std::string>();
  const std::string cId = c["user"]["id"].get<std::string>();
  // The random part keeps this row apart from those of other runs. The public list may hold other
  // strategies too, so the test looks for this id in it and never compares the list's length.
  const std::string strategy = "community-" + uuidV4();
  testing::pgExec(backend.db, "insert into public.strategies (id, author_id, name) values ($1, $2, 'Private first')",
                  {strategy, aId});

  // Only the follower gets a gateway. The author and the copier are accounts whose rows the test
  // inserts itself.
  CommunityTrader follower(backend.gateway(b));
  EXPECT_FALSE(contains(follower.publicIds(), strategy)) << "unpublished";
  EXPECT_NE(follower.write(&StrategyService::followStrategy, strategy), nullptr) << "an unpublished strategy cannot be followed";
  EXPECT_NE(follower.write(&StrategyService::useStrategy, strategy), nullptr);
  EXPECT_FALSE(follower.mark(false, strategy));

  testing::pgExec(backend.db, "update public.strategies set is_published = true where id = $1", {strategy});
  EXPECT_TRUE(contains(follower.publicIds(), strategy));
  EXPECT_EQ(follower.write(&StrategyService::followStrategy, strategy), nullptr);
  const std::exception_ptr twice = follower.write(&StrategyService::followStrategy, strategy);
  // Rethrowing a null exception pointer is undefined, so the test has to stop here if the second
  // follow was accepted.
  ASSERT_NE(twice, nullptr);
  EXPECT_THROW(std::rethrow_exception(twice), UniqueViolationException) << "the one-row rule, 23505";
  EXPECT_TRUE(follower.mark(false, strategy));
  EXPECT_FALSE(follower.mark(true, strategy));
  EXPECT_EQ(follower.followerList(false).size(), 1u);
  EXPECT_TRUE(follower.followerList(true).empty()) << "followed, not used";
  // Following and using are separate marks: use is set and taken away again here, and the follow
  // made earlier has to survive both.
  EXPECT_EQ(follower.write(&StrategyService::useStrategy, strategy), nullptr);
  EXPECT_TRUE(follower.mark(true, strategy));
  EXPECT_EQ(follower.followerList(true).size(), 1u);
  EXPECT_EQ(follower.write(&StrategyService::unuseStrategy, strategy), nullptr);
  EXPECT_FALSE(follower.mark(true, strategy));
  EXPECT_TRUE(follower.mark(false, strategy)) << "still following";

  const std::string deal = "insert into public.deal_history (user_id, strategy_id, deal_id, market_name, opened_at, entry_price) "
                           "values ($1, $2, $3, 'EURUSD', $4, 1.1)";
  testing::pgExec(backend.db, deal, {aId, strategy, "older", "2026-01-01T10:00:00Z"});
  testing::pgExec(backend.db, deal, {aId, strategy, "newer", "2026-01-02T10:00:00Z"});
  // The copier's deal is the most recent of the three, so if it were let through it would come
  // first in the list and also raise the count to 3.
  testing::pgExec(backend.db, deal, {cId, strategy, "copier", "2026-01-03T10:00:00Z"});
  const auto deals = follower.deals({strategy});
  ASSERT_EQ(deals.size(), 2u) << "the author's deals only, never a copier's";
  // The older deal was inserted first, so this order follows the opening time and not the order of
  // insertion.
  EXPECT_EQ(deals[0].dealId(), "newer");
  EXPECT_EQ(deals[1].dealId(), "older");
  EXPECT_TRUE(follower.deals({}).empty());

  // The follow mark is still set at this point, so it is publication that decides whether the
  // deals can be read. The mark can still be removed while the strategy is private.
  testing::pgExec(backend.db, "update public.strategies set is_published = false where id = $1", {strategy});
  EXPECT_FALSE(contains(follower.publicIds(), strategy));
  EXPECT_TRUE(follower.deals({strategy}).empty()) << "a private strategy's deals are the author's own";
  EXPECT_EQ(follower.write(&StrategyService::unfollowStrategy, strategy), nullptr);
  EXPECT_FALSE(follower.mark(false, strategy));
}

TEST(CommunityBackend, ReadsOfAnUnreachableBackendAnswerEmptyAndZero) {
  CommunityTrader nobody(std::make_unique<testing::GatewayHarness>("http://127.0.0.1:9"));
  // No server can issue a session here, so one is put together by hand. Its 3600 seconds are given
  // along with the loop's own time, which lets the reads start as a signed-in user.
  nobody.h->client->setSession(AuthSession::fromJson(
      Json{{"access_token", "t"}, {"refresh_token", "r"}, {"expires_in", 3600}, {"user", Json{{"id", "u1"}}}}, nobody.h->loop.now()));
  EXPECT_TRUE(nobody.publicIds().empty());
  std::optional<StrategyStats> stats;
  nobody.service.fetchLeaderboardStats([&](StrategyStats s) { stats = s; });
  nobody.h->runToCompletion([&] { return stats.has_value(); });
  // The optional separates an answer of zeros from no answer at all: the callback has to be called
  // even though the backend cannot be reached.
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(*stats, StrategyStats());
  EXPECT_TRUE(nobody.followerList(false).empty());
  EXPECT_FALSE(nobody.mark(false, "x")) << "a failed check is no";
}

}  // namespace community_backend_test
}  // namespace zedevid
