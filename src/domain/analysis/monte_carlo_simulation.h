#pragma once

// How much a backtest's outcome owes to the order and the luck of its trades: many sequences drawn
// from the per-trade net results are replayed from the initial capital, and the spread of their
// drawdowns and final equities is reported, with three equity paths for a fan chart.
//
// Sequences are drawn with replacement by default: a mere reshuffle always ends at the same final
// equity, so only resampling gives the final-equity percentiles any meaning. Every sequence has its
// own random stream derived from the seed and its index, so the result is the same for any number
// of threads.

#include <cstdint>
#include <functional>
#include <future>
#include <span>
#include <vector>

#include "domain/analysis/analysis_concurrency.h"
#include "domain/analysis/random_stream.h"
#include "domain/models/engine/trade.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

enum class MonteCarloMethod {
  // Reorder the trades without replacement.
  permutation,
  // Draw each step's trade from all of them, with replacement.
  bootstrap,
};

struct MonteCarloConfig {
  int simulations = 1000;
  MonteCarloMethod method = MonteCarloMethod::bootstrap;
  // A sequence is ruined when its maximum drawdown reaches this percentage.
  double ruinDrawdownPercent = 30.0;
  // Points of the equity paths after the start.
  int maxCheckpoints = 100;
  std::uint64_t seed = kDefaultAnalysisSeed;
  // One worker, as the screens run it; `kAllCores` spreads the sequences over every core.
  int concurrency = 1;
  // Sequences done so far, from any worker thread; calls never overlap and the count rises by one
  // each time, up to `simulations`.
  std::function<void(int done)> onProgress;
};

struct MonteCarloResult {
  // Sequences simulated; 0 without trades.
  int simulations = 0;
  // 95th percentile of the sequences' maximum drawdowns, in percent of the running peak.
  double drawdown95Percent = 0.0;
  // Share of ruined sequences, between 0 and 1.
  double ruinProbability = 0.0;
  double finalEquityP5 = 0.0;
  double finalEquityMedian = 0.0;
  // Share of sequences whose final equity ends above the initial capital, between 0 and 1.
  double profitProbability = 0.0;
  // One value per checkpoint; the first is the start, at the initial capital.
  std::vector<double> equityPathP5;
  std::vector<double> equityPathMedian;
  std::vector<double> equityPathP95;
};

class MonteCarloSimulation {
 public:
  // Net results (profit − commission − financing) of the trades, in their order.
  static std::vector<double> netResultsOf(std::span<const Trade> trades);

  static std::future<MonteCarloResult> runAsync(std::span<const Trade> trades, const MonteCarloConfig& config,
                                                double initialCapital);
  // The report's trades from its initial capital.
  static std::future<MonteCarloResult> runAsync(const BacktestReport& report, const MonteCarloConfig& config = {});
  // Runs `runWithPnls` on a worker thread over copies of the arguments; an error there, or a worker
  // that cannot start, completes the future with that error.
  static std::future<MonteCarloResult> runAsyncWithPnls(const MonteCarloConfig& config, std::vector<double> pnls,
                                                        double initialCapital);
  static MonteCarloResult runWithPnls(const MonteCarloConfig& config, std::span<const double> pnls,
                                      double initialCapital);

  // Percentile q (0 to 1) of an ascending list, interpolating between neighbours; 0 for an empty
  // list. A q outside 0..1 gives the first or the last value.
  static double getPercentile(std::span<const double> sortedValues, double q);
  // `getPercentile` of the sorted values for each of `qs` (as many as `out` holds), bit for bit,
  // without sorting them all: only the places those percentiles read are put in order. The values
  // are reordered.
  static void percentilesOf(std::span<double> values, std::span<const double> qs, std::span<double> out);
};

}  // namespace zedevid
