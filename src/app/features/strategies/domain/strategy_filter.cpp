/*
 * Turns the chosen filter values into the conditions and ordering of a Supabase query. `toQuery`
 * starts from the conditions of `toQueryFilters`, adds the author when one applies, and then
 * appends what `orders` gives. An unset field adds no condition.
 */
#include "app/features/strategies/domain/strategy_filter.h"

#include <algorithm>

#include "domain/core/enum_traits.h"

namespace zedevid {

// Passing no value clears the status and does not mean "keep the current one".
StrategyFilter StrategyFilter::copyWith(std::optional<StrategyStatus> newStatus) const {
  StrategyFilter copy = *this;
  copy.status = newStatus;
  return copy;
}

std::vector<QueryFilter> StrategyFilter::toQueryFilters() const {
  std::vector<QueryFilter> filters;
  if (status) filters.emplace_back("status", FilterType::equals, std::string(enumName(*status)));
  if (assetClass && *assetClass != "All") filters.emplace_back("asset_class", FilterType::equals, *assetClass);
  if (timeframe && *timeframe != "All") filters.emplace_back("timeframe", FilterType::equals, *timeframe);
  // The percent signs match the text anywhere in the name, regardless of case: "rsi" becomes
  // "%rsi%".
  if (searchQuery && !searchQuery->empty()) filters.emplace_back("name", FilterType::ilike, "%" + *searchQuery + "%");
  if (publishedOnly) filters.emplace_back("is_published", FilterType::equals, true);
  return filters;
}

std::vector<QueryOrder> StrategyFilter::orders() const {
  if (!sortBy) return {QueryOrder("rank", true)};
  return {QueryOrder(*sortBy, sortAscending)};
}

SupabaseQuery StrategyFilter::toQuery(const std::optional<std::string>& signedInUserId) const {
  std::vector<QueryFilter> filters = toQueryFilters();
  if (onlyMine && signedInUserId) {
    // Any earlier author condition is removed first, so the query carries exactly one.
    filters.erase(std::remove_if(filters.begin(), filters.end(), [](const QueryFilter& f) { return f.column == "author_id"; }),
                  filters.end());
    filters.emplace_back("author_id", FilterType::equals, *signedInUserId);
  }
  SupabaseQuery query = SupabaseQuery().withFilters(std::move(filters));
  for (auto& order : orders()) query = query.withOrder(order);
  return query;
}

}  // namespace zedevid
