#pragma once

// The signed-in user's own strategies: rows of `strategies` with their reasons and conditions,
// through the backend gateway. No cache; every call goes to the backend. The user is the one of the
// gateway's session at the time of the call.
//
// Every change of a row is preceded by the lock check (`checkStrategyUnlocked`): a locked strategy,
// or a check that fails, refuses the write with `StrategyLockedException`. A strategy and its
// reasons are saved in one backend transaction (`save_strategy_with_reasons`), so a failed save
// leaves nothing half-written, and a strategy without an id gets one before the first attempt, so a
// retried save cannot store it twice. Write maps never carry the figures the server keeps.
//
// Failures of the gateway reach the caller unchanged, except the indicator resync inside
// `getFullStrategyByMarket` (logged) and `getIndicatorPopularity` (an empty map). Loop thread only.
// Log tag "MyStrategyRepository".

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/features/strategies/data/strategy_reason_repository.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

// The nested select list of a full row.
inline constexpr const char* kStrategyFullColumns = "*, strategy_reasons(*, composite_conditions(*))";

class StrategyByMarketRepository {
 public:
  explicit StrategyByMarketRepository(SupabaseService& gateway, IdSource ids = randomIds());

  ReasonStringRepository& reasons() { return reasons_; }
  // The id of the gateway's signed-in user.
  std::optional<std::string> currentUserId() const;

  // The rows of `userId`, live: every change delivers the whole list. Rows that cannot be read are
  // left out and logged.
  [[nodiscard]] StreamSubscription getMyStrategiesStream(const std::string& userId,
                                                         std::function<void(std::vector<StrategyByMarket>)> onData,
                                                         std::function<void(std::exception_ptr)> onError = nullptr);
  // Signed out: an empty list.
  void getMyStrategies(Completion<std::vector<StrategyByMarket>> done);
  void getStrategyByMarket(const std::string& strategyId, Completion<std::optional<StrategyByMarket>> done);
  // The row with the reason map read on its own, and the indicator settings synchronised with the
  // conditions; for the user's own strategy a differing stored list is written once.
  void getFullStrategyByMarket(const std::string& strategyId, Completion<std::optional<StrategyByMarket>> done);
  // Saves the row and its whole reason set in one transaction; answers the strategy as stored (its
  // id, reason and composite ids as the backend holds them).
  void createStrategyByMarket(const StrategyByMarket& strategy, Completion<StrategyByMarket> done);
  void setStrategy(const StrategyByMarket& strategy, Completion<StrategyByMarket> done) {
    createStrategyByMarket(strategy, std::move(done));
  }
  // `columns`: column name → new value. No row updated fails with `PermissionException`.
  void updateStrategyByMarketByFields(const Json& columns, const std::string& strategyId, WriteDone done);
  void updateStrategyByMarketByField(const std::string& strategyId, const ColumnValue& entry, WriteDone done);
  // Shows the strategy to the community, or hides it again.
  void setPublished(const std::string& strategyId, bool published, WriteDone done);
  // The ids of the user's strategies that the community sees; signed out: none.
  void getOwnPublishedIds(Completion<std::set<std::string>> done);
  // True while the author's runner runs the strategy. A check that fails answers true.
  void isStrategyLocked(const std::string& strategyId, Completion<bool> done);
  // No row deleted (none, or another user's) fails with `PermissionException`.
  void deleteStrategyByMarket(const std::string& strategyId, WriteDone done);
  // A stored copy (`duplicateOf`); a source that cannot be read fails with `NotFoundException`.
  void duplicateStrategy(const std::string& strategyId, Completion<StrategyByMarket> done);
  // Direct children only; signed out: an empty list.
  void getDescendants(const std::string& strategyId, Completion<std::vector<StrategyByMarket>> done);
  // Parent first, then its parent, until a row is missing or the walk meets a strategy it has seen.
  void getAncestors(const std::string& strategyId, Completion<std::vector<StrategyByMarket>> done);
  // Indicator name → usage count; any failure gives an empty map.
  void getIndicatorPopularity(Completion<std::map<std::string, std::int64_t>> done);

 private:
  void walkAncestors(std::shared_ptr<std::vector<StrategyByMarket>> found, std::optional<std::string> next,
                     Completion<std::vector<StrategyByMarket>> done);

  SupabaseService& gateway_;
  IdSource ids_;
  ReasonStringRepository reasons_;
};

}  // namespace zedevid
