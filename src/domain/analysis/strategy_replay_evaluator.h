#pragma once

// The evaluation the optimiser and the walk-forward analysis run by default: every call takes a
// copy of the strategy, applies the parameter map to the copy's execution properties, and replays
// the copy with its own feed, indicators handler, controller and memo caches over the candle slice.
// Nothing is shared between calls, so calls may run on several threads at once.

#include <optional>
#include <span>
#include <string>

#include "domain/analysis/parameter_grid.h"
#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

// What the replay takes from the chart rather than from the strategy record.
struct ReplayMarket {
  std::optional<Resolution> resolution;
  std::optional<double> pipSize;
};

class StrategyReplayEvaluator {
 public:
  explicit StrategyReplayEvaluator(StrategyByMarket strategy, ReplayMarket market = {});

  // The report over the slice (its range is the slice): the replay's closed trades, none for an
  // empty slice. An unknown parameter fails with an `ArgumentError`.
  BacktestReport operator()(const ParameterMap& parameters, std::span<const Candle> candles) const;

  // The strategy with each parameter set on its properties: a parameter names a numeric or on/off
  // property by its stored key ("slippage", "partial_tp_pips") or its camel-case name
  // ("partialTpPips"); on/off properties read any value but 0 as on.
  static StrategyByMarket withParameters(const StrategyByMarket& strategy, const ParameterMap& parameters);

 private:
  StrategyByMarket strategy_;
  ReplayMarket market_;
};

}  // namespace zedevid
