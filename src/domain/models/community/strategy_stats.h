#pragma once

// The marketplace totals of the leaderboard's statistics panel (the result row of the backend
// procedure fetch_leaderboard_stats).

#include <cstdint>
#include <string>

#include "domain/core/json_fwd.h"

namespace zedevid {

class StrategyStats {
 public:
  // All zero, as the store returns when the procedure fails or returns no row.
  StrategyStats() = default;
  StrategyStats(double totalMarketplaceVolume, double volumeChangePercentage, std::int64_t activeStrategiesCount,
                double activeStrategiesChangePercentage, double topGrowthPips, double topGrowthChangePercentage)
      : totalMarketplaceVolume_(totalMarketplaceVolume),
        volumeChangePercentage_(volumeChangePercentage),
        activeStrategiesCount_(activeStrategiesCount),
        activeStrategiesChangePercentage_(activeStrategiesChangePercentage),
        topGrowthPips_(topGrowthPips),
        topGrowthChangePercentage_(topGrowthChangePercentage) {}

  double totalMarketplaceVolume() const { return totalMarketplaceVolume_; }
  double volumeChangePercentage() const { return volumeChangePercentage_; }
  std::int64_t activeStrategiesCount() const { return activeStrategiesCount_; }
  double activeStrategiesChangePercentage() const { return activeStrategiesChangePercentage_; }
  double topGrowthPips() const { return topGrowthPips_; }
  double topGrowthChangePercentage() const { return topGrowthChangePercentage_; }

  // Each figure 0 when missing or null; the count takes the whole part of a number. A value that is
  // no number fails with a `TypeError`.
  static StrategyStats fromMap(const Json& row);

  // "+1250 Pips".
  std::string formattedTopGrowthPips() const;
  // "2.50M PIPS".
  std::string formattedMarketplaceVolume() const;

  bool operator==(const StrategyStats&) const = default;

 private:
  double totalMarketplaceVolume_ = 0.0;
  double volumeChangePercentage_ = 0.0;
  std::int64_t activeStrategiesCount_ = 0;
  double activeStrategiesChangePercentage_ = 0.0;
  double topGrowthPips_ = 0.0;
  double topGrowthChangePercentage_ = 0.0;
};

}  // namespace zedevid
