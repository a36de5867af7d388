#pragma once

// The deals of followed community strategies split into ongoing (no exit price) and executed ones,
// the pips of one deal, and the totals over the strategies a user uses. Pure.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/community/strategy_model.h"
#include "domain/models/deals/deal_history.h"

namespace zedevid {

// The key of one list. Deals have no value equality: two keys are equal when they hold the same
// list of deal objects (the one fetch answered).
struct FollowedDealsArgs {
  std::shared_ptr<const std::vector<DealHistory>> deals;
  std::optional<std::string> strategyId;
  bool operator==(const FollowedDealsArgs&) const = default;
};

struct FollowedDealsState {
  bool showOngoing = false;
  std::vector<DealHistory> deals;
  int ongoingCount = 0;
  int closedCount = 0;

  // Narrowed to the strategy when one is given; the counts cover both kinds, `deals` the chosen one.
  static FollowedDealsState compute(const std::vector<DealHistory>& deals, const std::optional<std::string>& strategyId,
                                    bool showOngoing);
};

// 0 without an exit price; the move (exit − entry for BUY, entry − exit otherwise) over the pip size
// of the market (JPY 0.01, gold 0.1, indices and crypto 1, other prices above 100 1, else 0.0001).
double calculatedPips(const DealHistory& deal);
double pipSizeOf(const std::string& marketName, double entryPrice);

// 0 for an empty list.
double averageWinRate(const std::vector<StrategyModel>& strategies);
double totalProfitPips(const std::vector<StrategyModel>& strategies);

}  // namespace zedevid
