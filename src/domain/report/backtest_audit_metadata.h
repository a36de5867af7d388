#pragma once

// Provenance of a backtest for its audit bundle, filled in by whoever ran the test.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

struct BacktestAuditMetadata {
  std::string engineVersion = "2.1.0";
  std::string strategyId;
  std::string strategyName;
  std::string epic;
  // Value name of the candle resolution ("HOUR_4").
  std::string resolution;
  // Value name of the broker ("igGroup").
  std::string broker;
  // The test range the user chose.
  DateTime startDate;
  DateTime endDate;
  std::int64_t slippagePips = 0;
  double commissionPerTrade = 0.0;
  // Value name of the intra-bar collision policy.
  std::string intraBarCollisionPolicy = "conservative";
  std::int64_t pyramiding = 0;
  // Present when a Monte Carlo result exists.
  std::optional<std::int64_t> monteCarloSimulations;
  std::optional<double> monteCarloDrawdown95;
  std::optional<double> monteCarloProfitProbability;
  // A timeframe the strategy reads that the tested candles never complete (its value name, the
  // primary candles one of its bars takes, and the candles tested): such a run trades on nothing.
  struct IncompleteTimeframe {
    std::string timeframe;
    std::int64_t candlesPerBar = 0;
    std::int64_t candles = 0;
  };
  std::vector<IncompleteTimeframe> incompleteTimeframes;

  // The keys in field order, dates as ISO-8601 in UTC; the three Monte Carlo keys and the incomplete
  // timeframes only when present.
  Json toJson() const;
};

}  // namespace zedevid
