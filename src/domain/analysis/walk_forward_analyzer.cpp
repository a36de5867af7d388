/*
 * Cuts the history into five overlapping windows, optimises the parameters on the first part of
 * each and evaluates the winner on the candles that follow. `analyze` takes its windows from
 * `partitionCandles` and handles them one at a time: optimiser, a single out-of-sample evaluation,
 * then annualised returns added to running sums. The ratio, consistency and verdict come from
 * those sums and the count of profitable windows after the loop. Candles must arrive oldest first,
 * because the cuts go by position and no time is checked.
 */
#include "domain/analysis/walk_forward_analyzer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "domain/analysis/strategy_replay_evaluator.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

// Years a report's figures are annualised over; a test too short to say gets a tenth of a year.
double yearsFor(const BacktestReport& report) {
  const bool atLeastAMinute = std::chrono::duration_cast<std::chrono::minutes>(report.testDuration()).count() >= 1;
  const double years = report.testDurationYears();
  // Dividing by a tiny fraction of a year would inflate the return, so 0.01 years or less also
  // counts as 0.1.
  return atLeastAMinute && years > 0.01 ? years : 0.1;
}

double annualizedReturn(const BacktestReport& report) {
  // Written as a negated comparison so that a NaN capital also ends here, as zero and negative
  // capital do, before the division.
  if (!(report.initialCapital() > 0.0)) return 0.0;
  return report.netPnl() / report.initialCapital() / yearsFor(report);
}

// `std::round` takes halves away from zero, which is upwards for the non-negative sizes passed
// here; a negative value must not reach the unsigned cast.
std::size_t roundHalfUp(double x) { return static_cast<std::size_t>(std::round(x)); }

}  // namespace

double WalkForwardWindowResult::windowEfficiencyRatio() const {
  // Dividing by a negative in-sample return would turn a loss into a good ratio: -0.1 over -0.2
  // would read 0.5. With a gain of 0.2 in-sample, 0.1 out-of-sample gives 0.5 and -0.1 gives -0.5.
  if (inSampleAnnualizedReturn > 0.0) return outOfSampleAnnualizedReturn / inSampleAnnualizedReturn;
  return outOfSampleAnnualizedReturn > 0.0 ? 1.0 : 0.0;
}

Json WalkForwardWindowResult::toJson() const {
  Json best = Json::object();
  for (const auto& [name, value] : bestCandidate.parameters) best[name] = value;
  Json j = Json::object();
  j["windowIndex"] = windowIndex;
  j["bestParameters"] = std::move(best);
  j["inSampleScore"] = bestCandidate.objectiveScore;
  j["inSampleNetPnl"] = bestCandidate.report.netPnl();
  j["inSampleAnnualizedReturn"] = inSampleAnnualizedReturn;
  j["outOfSampleNetPnl"] = outOfSampleReport.netPnl();
  j["outOfSampleAnnualizedReturn"] = outOfSampleAnnualizedReturn;
  j["outOfSampleTrades"] = outOfSampleReport.totalTrades();
  // Scaled by 100 here, while the annualised returns and the efficiency ratio are written as plain
  // fractions.
  j["outOfSampleWinRate"] = outOfSampleReport.winRate() * 100.0;
  j["windowEfficiencyRatio"] = windowEfficiencyRatio();
  j["isProfitableOos"] = isProfitableOos();
  return j;
}

std::string WalkForwardAnalysisResult::formattedWfe() const {
  std::string text = toStringAsFixed(walkForwardEfficiencyRatio * 100.0, 2);
  text += '%';
  return text;
}

std::string WalkForwardAnalysisResult::formattedConsistency() const {
  // The value is already a percentage, so unlike the efficiency ratio it is not multiplied by 100
  // first.
  std::string text = toStringAsFixed(outOfSampleConsistencyPercent, 1);
  text += '%';
  return text;
}

Json WalkForwardAnalysisResult::toJson() const {
  Json list = Json::array();
  for (const auto& w : windows) list.push_back(w.toJson());
  Json j = Json::object();
  j["windowsCount"] = windows.size();
  j["walkForwardEfficiencyRatio"] = walkForwardEfficiencyRatio;
  j["formattedWfe"] = formattedWfe();
  j["outOfSampleConsistencyPercent"] = outOfSampleConsistencyPercent;
  j["isRobust"] = isRobust;
  j["combinedOosNetPnl"] = combinedOosReport.netPnl();
  j["combinedOosSharpe"] = combinedOosReport.sharpeRatio();
  j["combinedOosMaxDrawdownPercent"] = combinedOosReport.maxEquityDrawdownPercent();
  j["windows"] = std::move(list);
  return j;
}

std::vector<WalkForwardPartition> WalkForwardAnalyzer::partitionCandles(std::span<const Candle> candles) {
  const std::size_t n = candles.size();
  if (n < kMinimumCandles) {
    std::string message = "Insufficient candles (";
    message += std::to_string(n);
    message += ") for ";
    message += std::to_string(kWindowCount);
    message += " walk-forward windows";
    throw ArgumentError(message);
  }
  // Four steps of 0.3 lengths plus one full length make 2.2 lengths, so a step is about as long as
  // an out-of-sample part and those parts follow one another. With 220 candles the length is 100
  // and the step 30: the windows start at 0, 30, 60, 90 and 120, and the out-of-sample parts are
  // 70-100, 100-130 and so on up to 190-220.
  const std::size_t length = roundHalfUp(static_cast<double>(n) / 2.2);
  const std::size_t step = (n - length) / 4;
  std::vector<WalkForwardPartition> out;
  out.reserve(kWindowCount);
  for (int i = 0; i < kWindowCount; ++i) {
    const std::size_t start = step * static_cast<std::size_t>(i);
    // The last window runs to the end and takes the candles lost to rounding. With 50 candles the
    // length is 23 and the step 6, so it starts at 24 and holds 26 candles.
    const std::size_t end = i == kWindowCount - 1 ? n : start + length;
    const std::size_t split = start + roundHalfUp(0.7 * static_cast<double>(end - start));
    WalkForwardPartition p;
    p.windowIndex = i + 1;
    p.inSampleCandles.assign(candles.begin() + static_cast<std::ptrdiff_t>(start),
                             candles.begin() + static_cast<std::ptrdiff_t>(split));
    p.outOfSampleCandles.assign(candles.begin() + static_cast<std::ptrdiff_t>(split),
                                candles.begin() + static_cast<std::ptrdiff_t>(end));
    out.push_back(std::move(p));
  }
  return out;
}

WalkForwardAnalysisResult WalkForwardAnalyzer::analyze(std::span<const Candle> candles,
                                                       const BacktestEvaluator& evaluator,
                                                       const std::vector<ParameterMap>& parameterSets,
                                                       const WalkForwardOptions& options) {
  const std::vector<WalkForwardPartition> partitions = partitionCandles(candles);
  WalkForwardAnalysisResult result;
  std::vector<Trade> combined;
  double inSampleSum = 0.0;
  double outOfSampleSum = 0.0;
  int profitable = 0;
  OptimizeOptions optimizeOptions;
  optimizeOptions.maxConcurrency = options.maxConcurrency;

  for (const auto& p : partitions) {
    // The optimiser sees the in-sample candles only; passing it later ones would let the choice of
    // parameters know the data it is tested on.
    OptimizationResult optimised = StrategyOptimizer::optimize(p.inSampleCandles, evaluator,
                                                               OptimizationObjective::sharpeRatio, parameterSets,
                                                               optimizeOptions);
    // A copy, since the reference points into `optimised`, which ends with this pass of the loop.
    // Throws when `parameterSets` gave no candidate.
    OptimizationCandidate best = optimised.bestCandidate();
    BacktestReport outOfSample = evaluator(best.parameters, p.outOfSampleCandles);
    // Has to come before `outOfSample` is moved into the window below; from there on both reports
    // are read through `window`.
    combined.insert(combined.end(), outOfSample.trades().begin(), outOfSample.trades().end());

    WalkForwardWindowResult window{p.windowIndex, std::move(best), std::move(outOfSample), 0.0, 0.0};
    window.inSampleAnnualizedReturn = annualizedReturn(window.bestCandidate.report);
    window.outOfSampleAnnualizedReturn = annualizedReturn(window.outOfSampleReport);
    if (window.isProfitableOos()) ++profitable;
    inSampleSum += window.inSampleAnnualizedReturn;
    outOfSampleSum += window.outOfSampleAnnualizedReturn;
    result.windows.push_back(std::move(window));
  }

  // A ratio of sums, not a mean of the window ratios, so a window with a tiny in-sample gain
  // cannot dominate. In-sample 0.2 and 0.01 with out-of-sample 0.1 and 0.05 give 0.15 / 0.21,
  // about 0.71, where the mean of 0.5 and 5 would be 2.75.
  if (inSampleSum > 0.0) {
    result.walkForwardEfficiencyRatio = std::clamp(outOfSampleSum / inSampleSum, -2.0, 5.0);
  } else {
    result.walkForwardEfficiencyRatio = outOfSampleSum > 0.0 ? 1.0 : 0.0;
  }
  result.outOfSampleConsistencyPercent =
      result.windows.empty() ? 0.0
                             : static_cast<double>(profitable) / static_cast<double>(result.windows.size()) * 100.0;
  // With five windows the consistency moves in steps of 20, so at least three must be profitable:
  // two give 40.
  result.isRobust = result.walkForwardEfficiencyRatio >= 0.5 && result.outOfSampleConsistencyPercent >= 50.0;
  // Every out-of-sample trade is set against one starting capital, that of the first window's
  // in-sample report; capital is neither summed nor carried from window to window.
  const double capital = result.windows.empty() ? 0.0 : result.windows.front().bestCandidate.report.initialCapital();
  result.combinedOosReport = BacktestReport(capital, std::move(combined));
  return result;
}

WalkForwardAnalysisResult WalkForwardAnalyzer::analyze(std::span<const Candle> candles, const StrategyByMarket& strategy,
                                                       const std::vector<ParameterMap>& parameterSets,
                                                       const WalkForwardOptions& options) {
  // This evaluator is built without a run, so each replay reads just the slice it is given:
  // out-of-sample replays get no warm-up bars from the in-sample part. A parameter name the
  // strategy does not know ends the analysis with an `ArgumentError`.
  return analyze(candles, StrategyReplayEvaluator(strategy), parameterSets, options);
}

}  // namespace zedevid
