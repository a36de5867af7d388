#pragma once

// What the strategy screens may ask of the runner feature, which sits above them: the window hands
// its implementation down, and a screen without one offers no runner action.

#include <string>

#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

class StrategyRunnerActions {
 public:
  virtual ~StrategyRunnerActions() = default;
  // Lets the user put the strategy on one of their servers, or set up a new one for it.
  virtual void deployToVps(const StrategyByMarket& strategy) = 0;
  // The health dashboard of the strategy's runner.
  virtual void openRunnerHealth(const std::string& strategyId) = 0;
};

}  // namespace zedevid
