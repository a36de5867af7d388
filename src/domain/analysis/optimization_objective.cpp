/*
 * Switches over the objective to give its selector label and to read the matching figure from a
 * report, and holds the fixed list the selector offers. The functions share no state. A new
 * enumerator needs a case in both switches, or it falls through to the custom label and the Sharpe
 * ratio.
 */
#include "domain/analysis/optimization_objective.h"

namespace zedevid {

std::string_view optimizationObjectiveLabel(OptimizationObjective objective) {
  switch (objective) {
    case OptimizationObjective::sharpeRatio:
      return "Sharpe Ratio";
    case OptimizationObjective::sortinoRatio:
      return "Sortino Ratio";
    case OptimizationObjective::calmarRatio:
      return "Calmar Ratio";
    case OptimizationObjective::profitFactor:
      return "Profit Factor";
    case OptimizationObjective::netPnl:
      return "Net P&L (USD)";
    case OptimizationObjective::cagr:
      return "CAGR (%)";
    case OptimizationObjective::recoveryFactor:
      return "Recovery Factor";
    case OptimizationObjective::custom:
      return "Custom Score";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // still warn about a missing case.
  return "Custom Score";
}

const std::array<OptimizationObjective, 7>& selectableOptimizationObjectives() {
  // Static, so the returned reference stays valid for the whole run.
  static constexpr std::array<OptimizationObjective, 7> all{
      OptimizationObjective::sharpeRatio, OptimizationObjective::sortinoRatio, OptimizationObjective::calmarRatio,
      OptimizationObjective::profitFactor, OptimizationObjective::netPnl,      OptimizationObjective::cagr,
      OptimizationObjective::recoveryFactor};
  return all;
}

double evaluateObjective(OptimizationObjective objective, const BacktestReport& report) {
  switch (objective) {
    case OptimizationObjective::sharpeRatio:
    case OptimizationObjective::custom:
      return report.sharpeRatio();
    case OptimizationObjective::sortinoRatio:
      return report.sortinoRatio();
    case OptimizationObjective::calmarRatio:
      return report.calmarRatio();
    case OptimizationObjective::profitFactor:
      return report.profitFactor();
    case OptimizationObjective::netPnl:
      return report.netPnl();
    case OptimizationObjective::cagr:
      // The report holds a fraction: 0.125 becomes 12.5, in line with the "CAGR (%)" label.
      return report.cagr() * 100.0;
    case OptimizationObjective::recoveryFactor:
      return report.recoveryFactor();
  }
  return report.sharpeRatio();
}

}  // namespace zedevid
