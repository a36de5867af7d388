#pragma once

// Whether parameters chosen on past data keep working on the data that follows: the history is cut
// into five overlapping windows, each split into an in-sample part (70 %) where the optimiser picks
// the best parameters by Sharpe ratio and an out-of-sample part, strictly later, where those
// parameters are evaluated. The windows are summarised in an efficiency ratio, a consistency
// percentage, a verdict and one report of every out-of-sample trade.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/analysis/strategy_optimizer.h"
#include "domain/candles/candle.h"
#include "domain/core/json_fwd.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

struct WalkForwardPartition {
  // 1 to 5.
  int windowIndex = 0;
  // Oldest first; the out-of-sample part starts right after the in-sample part ends.
  std::vector<Candle> inSampleCandles;
  std::vector<Candle> outOfSampleCandles;
};

struct WalkForwardWindowResult {
  int windowIndex = 0;
  // Ranked first on the in-sample part; its report is the in-sample report.
  OptimizationCandidate bestCandidate;
  BacktestReport outOfSampleReport;
  // Net result per unit of capital per year, not compounded.
  double inSampleAnnualizedReturn = 0.0;
  double outOfSampleAnnualizedReturn = 0.0;

  bool isProfitableOos() const { return outOfSampleReport.netPnl() > 0.0; }
  // Out-of-sample over in-sample annualised return; with no in-sample gain 1 for an out-of-sample
  // gain, else 0. Not clamped.
  double windowEfficiencyRatio() const;
  Json toJson() const;
};

struct WalkForwardAnalysisResult {
  std::vector<WalkForwardWindowResult> windows;
  double walkForwardEfficiencyRatio = 0.0;
  double outOfSampleConsistencyPercent = 0.0;
  bool isRobust = false;
  BacktestReport combinedOosReport{0.0, {}};

  // "85.00%".
  std::string formattedWfe() const;
  // "60.0%".
  std::string formattedConsistency() const;
  Json toJson() const;
};

struct WalkForwardOptions {
  // Concurrent evaluations inside each window's optimisation (the optimiser's setting).
  std::optional<int> maxConcurrency;
};

class WalkForwardAnalyzer {
 public:
  static constexpr int kWindowCount = 5;
  static constexpr std::size_t kMinimumCandles = 50;

  // Fewer than 50 candles fail with an `ArgumentError`.
  static std::vector<WalkForwardPartition> partitionCandles(std::span<const Candle> candles);

  // Windows one after the other, the evaluations of each window's optimisation in parallel. A
  // failing evaluation fails the whole analysis; an optimisation without candidates fails with the
  // state error "No candidates evaluated".
  static WalkForwardAnalysisResult analyze(std::span<const Candle> candles, const BacktestEvaluator& evaluator,
                                           const std::vector<ParameterMap>& parameterSets,
                                           const WalkForwardOptions& options = {});
  // The default evaluation: replays of copies of `strategy` (`StrategyReplayEvaluator`).
  static WalkForwardAnalysisResult analyze(std::span<const Candle> candles, const StrategyByMarket& strategy,
                                           const std::vector<ParameterMap>& parameterSets,
                                           const WalkForwardOptions& options = {});
};

}  // namespace zedevid
