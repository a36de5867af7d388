#include "domain/analysis/monte_carlo_simulation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

namespace zedevid {
namespace {

// Steps at which the equity paths are sampled: 0, then every step for short runs, else
// `maxCheckpoints` evenly spread steps (rounded half away from zero; equal steps collapse).
std::vector<std::size_t> checkpointSteps(std::size_t n, int maxCheckpoints) {
  const auto k = static_cast<std::size_t>(std::max(maxCheckpoints, 1));
  std::vector<std::size_t> steps{0};
  if (n > k) {
    for (std::size_t i = 1; i <= k; ++i) {
      const auto step = static_cast<std::size_t>(
          std::round(static_cast<double>(n * i) / static_cast<double>(k)));
      if (step != steps.back()) steps.push_back(step);
    }
  } else {
    for (std::size_t j = 1; j <= n; ++j) steps.push_back(j);
  }
  return steps;
}

MonteCarloResult flatResult(double initialCapital) {
  MonteCarloResult r;
  r.finalEquityP5 = initialCapital;
  r.finalEquityMedian = initialCapital;
  r.equityPathP5 = {initialCapital};
  r.equityPathMedian = {initialCapital};
  r.equityPathP95 = {initialCapital};
  return r;
}

}  // namespace

std::vector<double> MonteCarloSimulation::netResultsOf(std::span<const Trade> trades) {
  std::vector<double> pnls;
  pnls.reserve(trades.size());
  for (const auto& t : trades) pnls.push_back(t.netProfit());
  return pnls;
}

std::future<MonteCarloResult> MonteCarloSimulation::runAsync(std::span<const Trade> trades,
                                                             const MonteCarloConfig& config, double initialCapital) {
  return runAsyncWithPnls(config, netResultsOf(trades), initialCapital);
}

std::future<MonteCarloResult> MonteCarloSimulation::runAsync(const BacktestReport& report,
                                                             const MonteCarloConfig& config) {
  return runAsync(report.trades(), config, report.initialCapital());
}

std::future<MonteCarloResult> MonteCarloSimulation::runAsyncWithPnls(const MonteCarloConfig& config,
                                                                     std::vector<double> pnls,
                                                                     double initialCapital) {
  try {
    return std::async(std::launch::async, [config, pnls = std::move(pnls), initialCapital] {
      return runWithPnls(config, pnls, initialCapital);
    });
  } catch (...) {
    std::promise<MonteCarloResult> failed;
    failed.set_exception(std::current_exception());
    return failed.get_future();
  }
}

MonteCarloResult MonteCarloSimulation::runWithPnls(const MonteCarloConfig& config, std::span<const double> pnls,
                                                   double initialCapital) {
  const std::size_t n = pnls.size();
  if (n == 0 || config.simulations < 1) return flatResult(initialCapital);
  const auto sims = static_cast<std::size_t>(config.simulations);
  const double capital = initialCapital;

  const std::vector<std::size_t> steps = checkpointSteps(n, config.maxCheckpoints);
  const std::size_t points = steps.size();
  // Step number → checkpoint position + 1 (0: not a checkpoint).
  std::vector<std::size_t> checkpointAt(n + 1, 0);
  for (std::size_t k = 0; k < points; ++k) checkpointAt[steps[k]] = k + 1;

  // Each sequence writes only its own row and slots.
  std::vector<double> pathEquity(sims * points);
  std::vector<double> maxDrawdowns(sims);
  std::vector<double> finalEquities(sims);

  std::mutex progressMutex;
  int done = 0;
  parallelFor(sims, config.concurrency, [&](std::size_t s) {
    RandomStream random(config.seed, s);
    std::vector<double> order;
    if (config.method == MonteCarloMethod::permutation) {
      order.assign(pnls.begin(), pnls.end());
      for (std::size_t j = n - 1; j > 0; --j) std::swap(order[j], order[random.below(j + 1)]);
    }
    double* row = &pathEquity[s * points];
    row[0] = capital;
    double equity = capital;
    double peak = capital;
    double maxDrawdown = 0.0;
    for (std::size_t j = 1; j <= n; ++j) {
      equity += config.method == MonteCarloMethod::permutation ? order[j - 1] : pnls[random.below(n)];
      if (equity > peak) peak = equity;
      if (peak > 0.0) maxDrawdown = std::max(maxDrawdown, (peak - equity) / peak * 100.0);
      if (const std::size_t k = checkpointAt[j]; k != 0) row[k - 1] = equity;
    }
    maxDrawdowns[s] = maxDrawdown;
    finalEquities[s] = equity;
    if (config.onProgress) {
      std::lock_guard lock(progressMutex);
      config.onProgress(++done);
    }
  });

  std::size_t ruined = 0;
  for (double dd : maxDrawdowns) {
    if (dd >= config.ruinDrawdownPercent) ++ruined;
  }
  const auto above = std::count_if(finalEquities.begin(), finalEquities.end(), [&](double e) { return e > capital; });
  std::sort(maxDrawdowns.begin(), maxDrawdowns.end());
  std::sort(finalEquities.begin(), finalEquities.end());

  MonteCarloResult result;
  result.simulations = config.simulations;
  result.drawdown95Percent = getPercentile(maxDrawdowns, 0.95);
  result.ruinProbability = static_cast<double>(ruined) / static_cast<double>(sims);
  result.profitProbability = static_cast<double>(above) / static_cast<double>(sims);
  result.finalEquityP5 = getPercentile(finalEquities, 0.05);
  result.finalEquityMedian = getPercentile(finalEquities, 0.5);
  result.equityPathP5.resize(points);
  result.equityPathMedian.resize(points);
  result.equityPathP95.resize(points);
  parallelFor(points, config.concurrency, [&](std::size_t k) {
    std::vector<double> column(sims);
    for (std::size_t s = 0; s < sims; ++s) column[s] = pathEquity[s * points + k];
    std::sort(column.begin(), column.end());
    result.equityPathP5[k] = getPercentile(column, 0.05);
    result.equityPathMedian[k] = getPercentile(column, 0.5);
    result.equityPathP95[k] = getPercentile(column, 0.95);
  });
  return result;
}

double MonteCarloSimulation::getPercentile(std::span<const double> sortedValues, double q) {
  if (sortedValues.empty()) return 0.0;
  if (sortedValues.size() == 1) return sortedValues.front();
  const double last = static_cast<double>(sortedValues.size() - 1);
  // A position outside the list would read past it (a NaN q reads the first value).
  double position = q * last;
  if (!(position > 0.0)) position = 0.0;
  if (position > last) position = last;
  const double below = std::floor(position);
  const double above = std::ceil(position);
  const double low = sortedValues[static_cast<std::size_t>(below)];
  if (below == above) return low;
  const double high = sortedValues[static_cast<std::size_t>(above)];
  return low + (high - low) * (position - below);
}

}  // namespace zedevid
