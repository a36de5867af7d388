/*
 * Derives the robustness parameter maps from one choice of ticket parameter, so the sweep and the
 * walk-forward grid scale the same key of the same strategy.
 */
#include "app/features/backtester/domain/backtest_robustness.h"

#include "domain/analysis/strategy_replay_evaluator.h"

namespace zedevid {

std::optional<std::pair<std::string, double>> sweptTicketParameter(const StrategyByMarket& strategy) {
  const DealTicketSettings* ticket = defaultDealTicketOf(strategy.properties());
  if (ticket == nullptr) return std::nullopt;
  // The stop is tested first: a ticket with both a fixed-pip stop and a risk/reward target sweeps
  // the stop alone.
  if (ticket->stopLossType() == StopLossType::fixedPips) {
    return std::make_pair(std::string("fixed_stop_loss_pips"), ticket->fixedStopLossPips());
  }
  if (ticket->takeProfitType() == TakeProfitType::riskReward) {
    return std::make_pair(std::string("risk_reward_ratio"), ticket->riskRewardRatio());
  }
  return std::nullopt;
}

std::vector<ParameterMap> backtestSweepGrid(const StrategyByMarket& strategy) {
  const auto swept = sweptTicketParameter(strategy);
  std::vector<ParameterMap> grid;
  for (int pyramiding = 1; pyramiding <= 3; ++pyramiding) {
    if (!swept) {
      grid.push_back({{"pyramiding", static_cast<double>(pyramiding)}});
      continue;
    }
    for (const double factor : {0.5, 1.0, 1.5, 2.0}) {
      // The factors scale the ticket's own value, so a 20-pip stop gives 10, 20, 30 and 40 for
      // each pyramiding level.
      grid.push_back({{"pyramiding", static_cast<double>(pyramiding)}, {swept->first, swept->second * factor}});
    }
  }
  return grid;
}

std::vector<ParameterMap> backtestWalkForwardGrid(const StrategyByMarket& strategy) {
  const auto swept = sweptTicketParameter(strategy);
  std::vector<ParameterMap> grid;
  if (!swept) {
    for (int pyramiding = 1; pyramiding <= 3; ++pyramiding) grid.push_back({{"pyramiding", static_cast<double>(pyramiding)}});
    return grid;
  }
  // Pyramiding is left out of these maps; a 20-pip stop gives 15, 20 and 25.
  for (const double factor : {0.75, 1.0, 1.25}) grid.push_back({{swept->first, swept->second * factor}});
  return grid;
}

}  // namespace zedevid
