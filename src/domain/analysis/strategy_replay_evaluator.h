#pragma once

// The evaluation the optimiser and the walk-forward analysis run by default: every call takes a
// copy of the strategy, applies the parameter map to the copy's execution properties, and replays
// the copy with its own feed, indicators handler, controller and memo caches over the candle slice.
// Nothing is shared between calls, so calls may run on several threads at once.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "domain/analysis/parameter_grid.h"
#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/engine/simulation/backtest_run.h"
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
  // Replays a slice as the run `run` was replayed: its strategy, broker, symbol, intrabar policy and
  // every series it read (other timeframes and other symbols included), each cut to the slice with
  // up to 250 of its bars before the slice's first candle to warm the indicators up. Trading starts
  // at the slice's first candle, and a trade counts only when it opens and closes inside the slice,
  // so a trade never counts in two slices.
  explicit StrategyReplayEvaluator(std::shared_ptr<const BacktestRunInput> run);

  // The report over the slice (its range is the slice): the replay's closed trades, none for an
  // empty slice. An unknown parameter fails with an `ArgumentError`.
  BacktestReport operator()(const ParameterMap& parameters, std::span<const Candle> candles) const;

  // The strategy with each parameter set on its properties: a parameter names a numeric or on/off
  // property by its stored key ("slippage", "partial_tp_pips") or its camel-case name
  // ("partialTpPips"); on/off properties read any value but 0 as on. "fixed_stop_loss_pips" and
  // "risk_reward_ratio" set the default deal ticket's (the ticket named as default, else the first).
  static StrategyByMarket withParameters(const StrategyByMarket& strategy, const ParameterMap& parameters);

 private:
  struct RunSeries;
  StrategyByMarket strategy_;
  ReplayMarket market_;
  std::shared_ptr<const BacktestRunInput> run_;
  std::shared_ptr<const RunSeries> runSeries_;
};

// The deal ticket a strategy opens with when its reason names none; null without tickets.
const DealTicketSettings* defaultDealTicketOf(const StrategyProperties& properties);

}  // namespace zedevid
