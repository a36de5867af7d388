#pragma once

// What one replay leaves behind: the trades still open at the newest bar, the closed ones in closing
// order, the refused entries and the report over the closed trades.

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/models/engine/trade.h"
#include "domain/models/engine/trade_metrics.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

struct StrategySimulationResult {
  std::vector<Trade> projectionTrades;
  std::vector<Trade> closedTrades;
  std::vector<TradeMetrics> rejectedTrades;
  // None in the empty result.
  std::optional<BacktestReport> report;
  // The run this result belongs to; a receiver applies a result only when it is not older than the
  // one it holds.
  std::uint64_t generation = 0;
};

}  // namespace zedevid
