#pragma once

// The parameter grids of the robustness analyses. They sweep the strategy's own parameters, never
// costs: pyramiding and the default deal ticket's stop distance (a fixed-pip stop) or risk/reward
// target. A strategy with neither sweeps pyramiding alone.

#include <optional>
#include <string>
#include <vector>

#include "domain/analysis/parameter_grid.h"
#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

// "fixed_stop_loss_pips" for a fixed-pip stop, else "risk_reward_ratio" for a risk/reward target,
// else none; with the ticket's current value.
std::optional<std::pair<std::string, double>> sweptTicketParameter(const StrategyByMarket& strategy);

// Pyramiding 1 to 3 (outermost) × the ticket value at 0.5, 1, 1.5 and 2 times its own: 12 maps;
// pyramiding alone (3 maps) without a ticket value.
std::vector<ParameterMap> backtestSweepGrid(const StrategyByMarket& strategy);
// The ticket value at 0.75, 1 and 1.25 times its own; pyramiding 1 to 3 without one.
std::vector<ParameterMap> backtestWalkForwardGrid(const StrategyByMarket& strategy);

}  // namespace zedevid
