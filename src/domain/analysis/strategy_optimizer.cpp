/*
 * Evaluates every parameter set on the same candles, scores the reports by one objective and
 * returns them ranked. Evaluation may run on several threads, each writing the slot of its own
 * index, and only the progress count is shared, under a lock. Scoring and sorting start after all
 * evaluations are done, so the ranking does not depend on which finished first. The other
 * overloads just prepare an evaluator or options and pass through the same path.
 */
#include "domain/analysis/strategy_optimizer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include "domain/analysis/analysis_concurrency.h"
#include "domain/analysis/strategy_replay_evaluator.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

// A limit of 0 or more is left to resolveConcurrency. An unset or negative one gives 4 workers for
// three or more sets, and 1 otherwise.
int concurrencyFor(const OptimizeOptions& options, std::size_t count) {
  if (options.maxConcurrency && *options.maxConcurrency >= 0) return resolveConcurrency(*options.maxConcurrency);
  return count > 2 ? 4 : 1;
}

// 0: a finite score of enough trades; 1: an infinite score or too few trades; 2: not a number.
int groupOf(double score, const BacktestReport& report, std::size_t minimumTrades) {
  // Must come before the finite check, which is false for NaN too and would put it in group 1.
  if (std::isnan(score)) return 2;
  if (!std::isfinite(score)) return 1;
  return static_cast<std::size_t>(report.totalTrades()) < minimumTrades ? 1 : 0;
}

}  // namespace

Json OptimizationCandidate::toJson() const {
  Json params = Json::object();
  for (const auto& [name, value] : parameters) params[name] = value;
  Json j = Json::object();
  j["parameters"] = std::move(params);
  j["objectiveScore"] = objectiveScore;
  j["rank"] = rank;
  j["netPnl"] = report.netPnl();
  j["sharpeRatio"] = report.sharpeRatio();
  j["sortinoRatio"] = report.sortinoRatio();
  j["calmarRatio"] = report.calmarRatio();
  j["winRatePercent"] = report.winRate() * 100.0;
  j["profitFactor"] = report.profitFactor();
  j["maxDrawdownPercent"] = report.maxEquityDrawdownPercent();
  j["totalTrades"] = report.totalTrades();
  return j;
}

const OptimizationCandidate& OptimizationResult::bestCandidate() const {
  // The candidates are stored in rank order, so the first is the best.
  if (candidates.empty()) throw StateError("No candidates evaluated");
  return candidates.front();
}

OptimizationResult StrategyOptimizer::optimize(std::span<const Candle> candles, const BacktestEvaluator& evaluator,
                                               OptimizationObjective objective,
                                               const std::vector<ParameterMap>& parameterSets,
                                               const OptimizeOptions& options) {
  OptimizationResult result;
  const std::size_t n = parameterSets.size();
  if (n == 0) return result;

  // Sized up front so that workers never resize the vector; each fills a different element and
  // needs no lock for it.
  std::vector<std::optional<BacktestReport>> reports(n);
  std::mutex progressLock;
  std::size_t completed = 0;
  // The evaluator runs outside the lock, so with several workers it must cope with concurrent
  // calls. Counting and reporting share the lock, so callbacks come one at a time with rising
  // counts; a slow callback holds up the other workers.
  const auto evaluate = [&](std::size_t i) {
    reports[i].emplace(evaluator(parameterSets[i], candles));
    std::lock_guard lock(progressLock);
    ++completed;
    if (options.onProgress) options.onProgress(completed, n);
  };

  const int concurrency = concurrencyFor(options, n);
  if (concurrency == 1) {
    runOnOneThread([&] {
      for (std::size_t i = 0; i < n; ++i) evaluate(i);
    });
  } else if (n == 1) {
    evaluate(0);
  } else {
    parallelFor(n, concurrency, evaluate);
  }

  struct Scored {
    std::size_t index;
    double score;
    int group;
  };
  std::vector<Scored> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double score = evaluateObjective(objective, *reports[i]);
    order.push_back({i, score, groupOf(score, *reports[i], options.minimumTrades)});
  }
  // The group decides before the score, so an infinite score ranks behind every finite one with
  // enough trades. NaN scores count as equal, and the stable sort keeps them, like tied scores, in
  // the order of the parameter sets.
  std::stable_sort(order.begin(), order.end(), [](const Scored& a, const Scored& b) {
    if (a.group != b.group) return a.group < b.group;
    if (a.group == 2) return false;
    return a.score > b.score;
  });

  bool anyFinite = false;
  result.candidates.reserve(n);
  for (std::size_t r = 0; r < order.size(); ++r) {
    const Scored& s = order[r];
    const ParameterMap& parameters = parameterSets[s.index];
    // Moves the report out of its slot, which must not be read afterwards; each index occurs once
    // in the order. The rank is the position plus one.
    result.candidates.push_back({parameters, std::move(*reports[s.index]), s.score, static_cast<int>(r + 1),
                                 parameterMapLabel(parameters, ", "), parameterMapLabel(parameters, " • ")});
    // The score range leaves out infinities and NaN but includes candidates with too few trades.
    // The first finite score sets both ends, so the initial values never mix in; without one they
    // remain.
    if (std::isfinite(s.score)) {
      result.minScore = anyFinite ? std::min(result.minScore, s.score) : s.score;
      result.maxScore = anyFinite ? std::max(result.maxScore, s.score) : s.score;
      anyFinite = true;
    }
  }
  return result;
}

OptimizationResult StrategyOptimizer::optimize(std::span<const Candle> candles, const StrategyByMarket& strategy,
                                               OptimizationObjective objective,
                                               const std::vector<ParameterMap>& parameterSets,
                                               const OptimizeOptions& options) {
  // The temporary evaluator lives until this call returns, by which time all evaluations have
  // ended.
  return optimize(candles, StrategyReplayEvaluator(strategy), objective, parameterSets, options);
}

OptimizationResult StrategyOptimizer::optimizeParallel(std::span<const Candle> candles,
                                                       const BacktestEvaluator& evaluator,
                                                       OptimizationObjective objective,
                                                       std::function<void(std::size_t, std::size_t)> onProgress,
                                                       const std::vector<ParameterMap>& parameterSets) {
  OptimizeOptions options;
  // An explicit limit, so it applies however few sets there are; the remaining options keep their
  // defaults.
  options.maxConcurrency = 8;
  options.onProgress = std::move(onProgress);
  return optimize(candles, evaluator, objective, parameterSets, options);
}

}  // namespace zedevid
