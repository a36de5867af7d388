#pragma once

// The backend access of the community library: the public strategy list, the leaderboard totals,
// the user's follow and use rows (table strategy_followers) and the deals of followed strategies.
// List and totals reads never fail towards the caller: they log (tag "StrategyRepository") and
// answer empty. Writes and the two checks pass the backend's failure on, as the error family's
// member (a second follow of one strategy is a `UniqueViolationException`). Without a signed-in
// user the user's lists and checks answer empty or no, and writes send nothing. Loop thread only.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/community/strategy_model.h"
#include "domain/models/community/strategy_stats.h"
#include "domain/models/deals/deal_history.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

class StrategyRepository {
 public:
  using Done = std::function<void(std::exception_ptr)>;
  using Strategies = std::function<void(std::vector<StrategyModel>)>;

  explicit StrategyRepository(SupabaseService& gateway) : gateway_(gateway) {}

  std::optional<std::string> currentUserId() const;

  void fetchStrategies(std::vector<QueryFilter> filters, std::vector<QueryOrder> orders, std::optional<std::int64_t> limit,
                       Strategies done);
  void fetchLeaderboardStats(std::function<void(StrategyStats)> done);
  // With `failed`, a failed read goes there (logged too) instead of answering empty.
  void fetchUsedStrategies(Strategies done, Done failed = {});
  void fetchFollowedStrategies(Strategies done, Done failed = {});
  // Newest first.
  void fetchFollowedDeals(const std::vector<std::string>& strategyIds, std::function<void(std::vector<DealHistory>)> done,
                          Done failed = {});

  void followStrategy(const std::string& strategyId, Done done);
  void unfollowStrategy(const std::string& strategyId, Done done);
  void useStrategy(const std::string& strategyId, Done done);
  void unuseStrategy(const std::string& strategyId, Done done);
  void isUsingStrategy(const std::string& strategyId, Completion<bool> done);
  void isFollowingStrategy(const std::string& strategyId, Completion<bool> done);

 private:
  void fetchFollowerStrategies(bool usingOnly, const char* failureMessage, Strategies done, Done failed);
  void hasFollowerRow(const std::string& strategyId, bool usingOnly, Completion<bool> done);
  void setUsing(const std::string& strategyId, bool isUsing, Done done);

  SupabaseService& gateway_;
};

// The backend's failure as the member of the error family the screens translate.
std::exception_ptr asAppFailure(const std::exception_ptr& error);

}  // namespace zedevid
