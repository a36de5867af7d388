#pragma once

// What the strategy screens may ask of the runner feature, which sits above them: the window hands
// its implementation down, and a screen without one offers no runner action.

#include <functional>
#include <optional>
#include <string>

#include "domain/core/subscription.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

// What a card's runner menu needs to know; a strategy without a runner session has no menu.
struct VpsMenuState {
  bool aiEnabled = false;
  bool operator==(const VpsMenuState&) const = default;
};

class StrategyRunnerActions {
 public:
  virtual ~StrategyRunnerActions() = default;
  // Lets the user put the strategy on one of their servers, or set up a new one for it.
  virtual void deployToVps(const StrategyByMarket& strategy) = 0;
  // The health dashboard of the strategy's runner.
  virtual void openRunnerHealth(const std::string& strategyId) = 0;
  // The strategy's runner menu as the user's sessions and the AI switches last told; none while it
  // has no session (or the sessions are not known yet).
  virtual std::optional<VpsMenuState> vpsMenuOf(const StrategyByMarket& strategy) const = 0;
  // `changed` runs whenever what vpsMenuOf answers may have changed.
  [[nodiscard]] virtual Subscription listenVpsMenus(std::function<void()> changed) = 0;
  // Runs one entry of the runner menu by its value; an unknown value does nothing.
  virtual void chooseVpsMenuEntry(const std::string& value, const StrategyByMarket& strategy) = 0;
};

}  // namespace zedevid
