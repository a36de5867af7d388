/*
 * Passes each community call on to the shared repository and holds no state of its own besides
 * that pointer. Callbacks are moved through untouched, so an answer, an empty fallback or a
 * failure reaches the caller just as the repository decided. Only the list read does work here: it
 * turns the filter and the current user into a query and forwards its parts.
 */
#pragma once

// The community service the state entries and controllers call: the repository's operations, with
// the list query built from a `StrategyFilter`. The user's own strategies are another store.

#include <memory>

#include "app/features/strategies/data/community_strategy_repository.h"
#include "app/features/strategies/domain/strategy_filter.h"

namespace zedevid {

class StrategyService {
 public:
  // Must not be null: the methods dereference it without a check.
  explicit StrategyService(std::shared_ptr<StrategyRepository> repository) : repository_(std::move(repository)) {}

  std::optional<std::string> currentUserId() const { return repository_->currentUserId(); }

  // The row limit comes only from `limit`: the query's filters and orders are forwarded, and
  // nothing else it may carry. The user id is read anew at each call, so a changed sign-in counts
  // from the next fetch.
  void fetchStrategies(const StrategyFilter& filter, std::optional<std::int64_t> limit, StrategyRepository::Strategies done) {
    const SupabaseQuery query = filter.toQuery(repository_->currentUserId());
    repository_->fetchStrategies(query.filters(), query.orders(), limit, std::move(done));
  }
  void fetchLeaderboardStats(std::function<void(StrategyStats)> done) { repository_->fetchLeaderboardStats(std::move(done)); }
  // Leaving `failed` out makes a failed read look like an empty list.
  void fetchUsedStrategies(StrategyRepository::Strategies done, StrategyRepository::Done failed = {}) {
    repository_->fetchUsedStrategies(std::move(done), std::move(failed));
  }
  void fetchFollowedStrategies(StrategyRepository::Strategies done, StrategyRepository::Done failed = {}) {
    repository_->fetchFollowedStrategies(std::move(done), std::move(failed));
  }
  void fetchFollowedDeals(const std::vector<std::string>& ids, std::function<void(std::vector<DealHistory>)> done,
                          StrategyRepository::Done failed = {}) {
    repository_->fetchFollowedDeals(ids, std::move(done), std::move(failed));
  }
  void followStrategy(const std::string& id, StrategyRepository::Done done) { repository_->followStrategy(id, std::move(done)); }
  void unfollowStrategy(const std::string& id, StrategyRepository::Done done) {
    repository_->unfollowStrategy(id, std::move(done));
  }
  void useStrategy(const std::string& id, StrategyRepository::Done done) { repository_->useStrategy(id, std::move(done)); }
  void unuseStrategy(const std::string& id, StrategyRepository::Done done) { repository_->unuseStrategy(id, std::move(done)); }
  void isUsingStrategy(const std::string& id, Completion<bool> done) { repository_->isUsingStrategy(id, std::move(done)); }
  void isFollowingStrategy(const std::string& id, Completion<bool> done) {
    repository_->isFollowingStrategy(id, std::move(done));
  }

 private:
  std::shared_ptr<StrategyRepository> repository_;
};

}  // namespace zedevid
