#include "domain/models/community/strategy_stats.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/core/number_text.h"
#include "domain/models/record_text.h"

namespace zedevid {

StrategyStats StrategyStats::fromMap(const Json& row) {
  const MapReader r(row, "StrategyStats");
  const double count = r.getDouble({"active_strategies_count"}, 0.0);
  if (!std::isfinite(count) || std::abs(count) >= 9.2e18) {
    throw TypeError("StrategyStats: \"active_strategies_count\" is no finite number");
  }
  const Json* rawCount = row.contains("active_strategies_count") ? &row.at("active_strategies_count") : nullptr;
  const std::int64_t whole = rawCount != nullptr && rawCount->is_number_integer()
                                 ? *r.optInt({"active_strategies_count"})
                                 : static_cast<std::int64_t>(std::trunc(count));
  return StrategyStats(r.getDouble({"total_marketplace_volume"}, 0.0), r.getDouble({"volume_change_percentage"}, 0.0),
                       whole, r.getDouble({"active_strategies_change_percentage"}, 0.0),
                       r.getDouble({"top_growth_pips"}, 0.0), r.getDouble({"top_growth_change_percentage"}, 0.0));
}

std::string StrategyStats::formattedTopGrowthPips() const {
  return withSign(topGrowthPips_, toStringAsFixed(topGrowthPips_, 0)) + " Pips";
}

std::string StrategyStats::formattedMarketplaceVolume() const {
  return toStringAsFixed(totalMarketplaceVolume_ / 1'000'000, 2) + "M PIPS";
}

}  // namespace zedevid
