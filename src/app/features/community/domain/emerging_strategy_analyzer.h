#pragma once

// The emerging strategy of the community: within each market group, the strategy that beats the
// group's most established one (its benchmark) by the best score; when none qualifies, the first
// by a fixed ranking, marked as not emerging. Local, deterministic and stateless.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/community/strategy_model.h"

namespace zedevid {

struct EmergingStrategyInsight {
  StrategyModel strategy;
  std::optional<StrategyModel> benchmark;
  std::string market;
  double pipsSpread = 0.0;
  bool isEmerging = false;

  // "+12.5 Pips", "-100.0 Pips".
  std::string formattedPipsSpread() const;
  // The spread takes no part.
  bool operator==(const EmergingStrategyInsight& other) const;
};

class EmergingStrategyAnalyzer {
 public:
  // None for an empty list.
  std::optional<EmergingStrategyInsight> findEmergingStrategy(const std::vector<StrategyModel>& strategies) const;

  // The market a strategy is shown with: its market, its first recommended market, or its asset
  // class name.
  static std::string marketOf(const StrategyModel& s);
  // 3 × users + 2 × followers + 10 verified + 10 over 30 active days + 5 over 50 trades.
  static long long benchmarkScore(const StrategyModel& s);

 private:
  using Group = std::pair<std::string, std::vector<const StrategyModel*>>;
  static std::vector<Group> groupByMarket(const std::vector<StrategyModel>& strategies);
  static const StrategyModel& identifyMarketBenchmark(const Group& group);
  static EmergingStrategyInsight createFallbackInsight(const std::vector<StrategyModel>& strategies);
};

}  // namespace zedevid
