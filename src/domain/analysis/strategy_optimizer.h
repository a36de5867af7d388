#pragma once

// Evaluates a strategy under every combination of a parameter grid and ranks the combinations by an
// objective read from each combination's report. How a report is produced is the caller's: an
// evaluation function turns one parameter map and a candle slice into a report, and may be called
// from several threads at once (every call builds its own state). The evaluations run in parallel;
// ranks, scores and the progress sequence do not depend on the number of threads.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/analysis/optimization_objective.h"
#include "domain/analysis/parameter_grid.h"
#include "domain/candles/candle.h"
#include "domain/core/json_fwd.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

using BacktestEvaluator = std::function<BacktestReport(const ParameterMap& parameters, std::span<const Candle> candles)>;

struct OptimizationCandidate {
  ParameterMap parameters;
  BacktestReport report;
  double objectiveScore = 0.0;
  // 1 for the best.
  int rank = 0;
  // The parameters joined by ", " and by " • ".
  std::string paramsLabel;
  std::string paramsBulletLabel;

  // "parameters", "objectiveScore", "rank", then figures of the report.
  Json toJson() const;
};

struct OptimizationResult {
  // Best first.
  std::vector<OptimizationCandidate> candidates;
  // Smallest and largest finite score; 0 without one.
  double minScore = 0.0;
  double maxScore = 0.0;

  // Fails with the state error "No candidates evaluated" when there are none.
  const OptimizationCandidate& bestCandidate() const;
  std::size_t candidateCount() const { return candidates.size(); }
};

struct OptimizeOptions {
  // Concurrent evaluations: absent (or below 0) for the default of 4 with more than two parameter
  // maps and 1 otherwise; `kAllCores` for the machine's cores.
  std::optional<int> maxConcurrency;
  // After every evaluation, with the number done so far and the total; calls never overlap and the
  // count rises by one each time.
  std::function<void(std::size_t completed, std::size_t total)> onProgress;
  // Combinations with fewer trades rank after those with enough, however high their score.
  std::size_t minimumTrades = 30;
};

class StrategyOptimizer {
 public:
  // Ranking: combinations with a finite score and at least `minimumTrades` trades first, then those
  // with an infinite score or too few trades, then scores that are not numbers; within each group
  // highest score first, equal scores in grid order. A failing evaluation fails the optimisation:
  // sequentially nothing after it is evaluated; in parallel the other evaluations finish and the
  // error of the earliest failing map in the grid is raised.
  static OptimizationResult optimize(std::span<const Candle> candles, const BacktestEvaluator& evaluator,
                                     OptimizationObjective objective, const std::vector<ParameterMap>& parameterSets,
                                     const OptimizeOptions& options = {});

  // The default evaluation: every combination replays a copy of `strategy` with the combination set
  // on its properties (`StrategyReplayEvaluator`).
  static OptimizationResult optimize(std::span<const Candle> candles, const StrategyByMarket& strategy,
                                     OptimizationObjective objective, const std::vector<ParameterMap>& parameterSets,
                                     const OptimizeOptions& options = {});

  // `optimize` with 8 concurrent evaluations.
  static OptimizationResult optimizeParallel(std::span<const Candle> candles, const BacktestEvaluator& evaluator,
                                             OptimizationObjective objective,
                                             std::function<void(std::size_t, std::size_t)> onProgress,
                                             const std::vector<ParameterMap>& parameterSets);
};

}  // namespace zedevid
