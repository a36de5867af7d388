#pragma once

// What an optimisation ranks its candidates by, read from each candidate's report.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

enum class OptimizationObjective {
  sharpeRatio,
  sortinoRatio,
  calmarRatio,
  profitFactor,
  netPnl,
  cagr,
  recoveryFactor,
  custom,
};

template <>
struct EnumTraits<OptimizationObjective> {
  static constexpr std::string_view typeName = "OptimizationObjective";
  static constexpr std::array<std::string_view, 8> names{"sharpeRatio", "sortinoRatio", "calmarRatio",
                                                         "profitFactor", "netPnl",       "cagr",
                                                         "recoveryFactor", "custom"};
};

// The label of the objective selector.
std::string_view optimizationObjectiveLabel(OptimizationObjective objective);

// The objectives the selector offers: all but `custom`.
const std::array<OptimizationObjective, 7>& selectableOptimizationObjectives();

// The report's figure for the objective (CAGR in percent; `custom` is the Sharpe ratio). An infinite
// profit or recovery factor stays infinite: the optimiser ranks such combinations after the finite
// ones instead of letting a lucky few trades top the list.
double evaluateObjective(OptimizationObjective objective, const BacktestReport& report);

}  // namespace zedevid
