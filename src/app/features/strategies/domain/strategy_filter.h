#pragma once

// The server filter of the public strategy list and the query it becomes: run state, asset class,
// timeframe and name conditions, the signed-in author for "only mine", and the rank order unless a
// sort column is chosen. Pure value types.

#include <optional>
#include <string>
#include <vector>

#include "domain/models/strategy/strategy_status.h"
#include "domain/services/supabase_query.h"

namespace zedevid {

class StrategyFilter {
 public:
  std::optional<StrategyStatus> status;
  std::optional<std::string> assetClass;
  std::optional<std::string> searchQuery;
  std::optional<std::string> timeframe;
  bool onlyMine = false;
  std::optional<std::string> sortBy;
  bool sortAscending = false;
  // Only what the community sees: the signed-in user's row rules also let their own unpublished
  // strategies through.
  bool publishedOnly = false;

  // Exactly `status` (none: every run state), the other fields unchanged.
  StrategyFilter copyWith(std::optional<StrategyStatus> newStatus) const;

  // Status, asset class, timeframe and name conditions, in that order ("All" and an empty search
  // add none; the search text is not escaped).
  std::vector<QueryFilter> toQueryFilters() const;
  // `toQueryFilters`, narrowed to the user's rows for "only mine" when someone is signed in, and
  // the order.
  SupabaseQuery toQuery(const std::optional<std::string>& signedInUserId) const;
  std::vector<QueryOrder> orders() const;

  bool operator==(const StrategyFilter&) const = default;

  // Every optional field unset; the own filter is the same with `onlyMine`.
  static StrategyFilter publicFilter() { return {}; }
  static StrategyFilter publishedFilter() {
    StrategyFilter filter;
    filter.publishedOnly = true;
    return filter;
  }
  static StrategyFilter ownFilter() {
    StrategyFilter filter;
    filter.onlyMine = true;
    return filter;
  }
};

}  // namespace zedevid
