#include "domain/analysis/monte_carlo_simulation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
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

// Where `getPercentile` reads percentile q of `size` sorted values (size ≥ 2): the position and
// the places below and above it.
struct PercentilePlace {
  double position;
  std::size_t below;
  std::size_t above;
};

PercentilePlace percentilePlace(std::size_t size, double q) {
  const double last = static_cast<double>(size - 1);
  // A position outside the list would read past it (a NaN q reads the first value).
  double position = q * last;
  if (!(position > 0.0)) position = 0.0;
  if (position > last) position = last;
  return {position, static_cast<std::size_t>(std::floor(position)), static_cast<std::size_t>(std::ceil(position))};
}

// Moves the values below `pivot` to the front and returns how many there are. Without a branch on
// the comparison: for unordered equities a branch guesses wrong every other value.
std::size_t partitionBelow(std::span<double> values, double pivot) {
  std::size_t below = 0;
  for (double& slot : values) {
    const double v = slot;
    slot = values[below];
    values[below] = v;
    below += v < pivot ? 1 : 0;
  }
  return below;
}

// `std::nth_element` for lists without NaN: afterwards `values[rank]` is the value a sort would put
// there, none before it is greater and none after it smaller.
void selectRank(std::span<double> values, std::size_t rank) {
  constexpr std::size_t kSmall = 16;
  // Median-of-three pivots degrade only on crafted orders; those finish in the library's selection.
  for (int round = 0; round < 64 && values.size() > kSmall; ++round) {
    const double a = values.front();
    const double b = values[values.size() / 2];
    const double c = values.back();
    const double pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
    std::size_t below = partitionBelow(values, pivot);
    if (rank < below) {
      values = values.first(below);
      continue;
    }
    if (below == 0) {
      // The pivot is the smallest value: set its copies apart, as they are already in place.
      std::size_t equal = 0;
      for (double& slot : values) {
        const double v = slot;
        slot = values[equal];
        values[equal] = v;
        equal += v <= pivot ? 1 : 0;
      }
      if (rank < equal) return;
      below = equal;
    }
    values = values.subspan(below);
    rank -= below;
  }
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
}

// Puts each of the ascending `ranks` (counted from `first`) where a sort of `values` would put
// it: a middle rank by one selection, the ranks right after it as the smallest of what follows,
// then the ranks on each side within their side only. Percentiles read pairs of neighbouring
// places, and the smallest of a part costs far less than a selection.
void selectRanks(std::span<double> values, std::span<const std::size_t> ranks, std::size_t first) {
  if (ranks.empty()) return;
  std::size_t middle = ranks.size() / 2;
  while (middle > 0 && ranks[middle - 1] + 1 == ranks[middle]) --middle;
  const std::size_t at = ranks[middle] - first;
  selectRank(values, at);
  std::size_t next = middle + 1;
  while (next < ranks.size() && ranks[next] == ranks[next - 1] + 1) {
    const auto place = values.begin() + static_cast<std::ptrdiff_t>(ranks[next] - first);
    std::iter_swap(place, std::min_element(place, values.end()));
    ++next;
  }
  selectRanks(values.first(at), ranks.first(middle), first);
  const std::size_t done = ranks[next - 1] + 1 - first;
  selectRanks(values.subspan(done), ranks.subspan(next), ranks[next - 1] + 1);
}

// Checkpoints whose equities share a cache line (and whose percentiles one task works out).
constexpr std::size_t kPathBlock = 64 / sizeof(double);

// One sequence from `capital`: `draw()` gives each of the `n` steps' results in turn, and the
// equity after step `steps[k]` goes to `row[slots[k]]` (k ≥ 1; the steps ascend and end at n), so
// a step does not look up whether it is a checkpoint.
struct Walk {
  double finalEquity;
  double maxDrawdown;
};

template <typename Draw>
Walk walk(Draw& draw, std::size_t n, double capital, std::span<const std::size_t> steps,
          std::span<const std::size_t> slots, double* row) {
  double equity = capital;
  double peak = capital;
  double maxDrawdown = 0.0;
  const auto step = [&] {
    equity += draw();
    if (equity > peak) peak = equity;
    if (peak > 0.0) maxDrawdown = std::max(maxDrawdown, (peak - equity) / peak * 100.0);
  };
  std::size_t done = 0;
  for (std::size_t k = 1; k < steps.size(); ++k) {
    for (; done < steps[k]; ++done) step();
    row[slots[k]] = equity;
  }
  for (; done < n; ++done) step();
  return {equity, maxDrawdown};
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
  // The checkpoints come in blocks of `kPathBlock`; a sequence keeps a block's equities in one
  // cache line of its own, and a block's lines of all sequences follow each other. So no two
  // sequences write the same line.
  const std::size_t blocks = (points + kPathBlock - 1) / kPathBlock;
  const std::size_t blockStride = sims * kPathBlock;
  // Checkpoint → its slot in the first sequence's equities.
  std::vector<std::size_t> slots(points);
  for (std::size_t k = 0; k < points; ++k) slots[k] = (k / kPathBlock) * blockStride + k % kPathBlock;
  // Left unset (every slot a percentile reads is written by its sequence), so its pages are first
  // touched by the sequences in parallel.
  const auto pathStore = std::make_unique_for_overwrite<double[]>(blocks * blockStride + kPathBlock);
  void* aligned = pathStore.get();
  std::size_t room = (blocks * blockStride + kPathBlock) * sizeof(double);
  double* const pathEquity = static_cast<double*>(std::align(64, blocks * blockStride * sizeof(double), aligned, room));
  std::vector<double> maxDrawdowns(sims);
  std::vector<double> finalEquities(sims);

  ParallelLoops loops(config.concurrency);
  std::mutex progressMutex;
  int done = 0;
  loops.run(sims, [&](std::size_t s) {
    RandomStream random(config.seed, s);
    double* row = pathEquity + s * kPathBlock;
    row[0] = capital;
    const auto walkWith = [&](auto& draw) { return walk(draw, n, capital, steps, slots, row); };
    Walk w{};
    if (config.method == MonteCarloMethod::permutation) {
      // Each thread shuffles in a list of its own, kept from one sequence to the next.
      thread_local std::vector<double> order;
      order.assign(pnls.begin(), pnls.end());
      for (std::size_t j = n - 1; j > 0; --j) std::swap(order[j], order[random.below(j + 1)]);
      const double* next = order.data();
      auto draw = [&] { return *next++; };
      w = walkWith(draw);
    } else {
      auto draw = [&] { return pnls[random.below(n)]; };
      w = walkWith(draw);
    }
    maxDrawdowns[s] = w.maxDrawdown;
    finalEquities[s] = w.finalEquity;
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
  constexpr double kDrawdownQ[] = {0.95};
  constexpr double kEquityQ[] = {0.05, 0.5};
  double drawdown95 = 0.0;
  double finalEquity[2] = {};
  percentilesOf(maxDrawdowns, kDrawdownQ, std::span<double>(&drawdown95, 1));
  percentilesOf(finalEquities, kEquityQ, finalEquity);

  MonteCarloResult result;
  result.simulations = config.simulations;
  result.drawdown95Percent = drawdown95;
  result.ruinProbability = static_cast<double>(ruined) / static_cast<double>(sims);
  result.profitProbability = static_cast<double>(above) / static_cast<double>(sims);
  result.finalEquityP5 = finalEquity[0];
  result.finalEquityMedian = finalEquity[1];
  result.equityPathP5.resize(points);
  result.equityPathMedian.resize(points);
  result.equityPathP95.resize(points);
  // One checkpoint a task: 13 blocks of 8 on 8 threads ran as two uneven rounds.
  loops.run(points, [&](std::size_t k) {
    // Each thread gathers a checkpoint's equities into a list of its own, kept from one to the next.
    thread_local std::vector<double> column;
    column.resize(sims);
    const double* at = pathEquity + slots[k];
    for (std::size_t s = 0; s < sims; ++s) column[s] = at[s * kPathBlock];
    constexpr double kPathQ[] = {0.05, 0.5, 0.95};
    double percentiles[3];
    percentilesOf(column, kPathQ, percentiles);
    result.equityPathP5[k] = percentiles[0];
    result.equityPathMedian[k] = percentiles[1];
    result.equityPathP95[k] = percentiles[2];
  });
  return result;
}

double MonteCarloSimulation::getPercentile(std::span<const double> sortedValues, double q) {
  if (sortedValues.empty()) return 0.0;
  if (sortedValues.size() == 1) return sortedValues.front();
  const PercentilePlace place = percentilePlace(sortedValues.size(), q);
  const double low = sortedValues[place.below];
  if (place.below == place.above) return low;
  const double high = sortedValues[place.above];
  return low + (high - low) * (place.position - static_cast<double>(place.below));
}

void MonteCarloSimulation::percentilesOf(std::span<double> values, std::span<const double> qs,
                                         std::span<double> out) {
  const std::size_t count = std::min(qs.size(), out.size());
  // Values that compare equal but differ (NaN, which orders nothing, and −0 beside 0) could land
  // in other places than a sort puts them: those lists are sorted as before.
  constexpr std::size_t kMostRanks = 8;
  const bool plain = values.size() > 2 && count * 2 <= kMostRanks &&
                     std::none_of(values.begin(), values.end(), [](double v) { return std::isnan(v) || (v == 0.0 && std::signbit(v)); });
  if (!plain) {
    std::sort(values.begin(), values.end());
  } else {
    std::size_t ranks[kMostRanks];
    std::size_t rankCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const PercentilePlace place = percentilePlace(values.size(), qs[i]);
      ranks[rankCount++] = place.below;
      ranks[rankCount++] = place.above;
    }
    std::sort(ranks, ranks + rankCount);
    rankCount = static_cast<std::size_t>(std::unique(ranks, ranks + rankCount) - ranks);
    selectRanks(values, std::span<const std::size_t>(ranks, rankCount), 0);
  }
  for (std::size_t i = 0; i < count; ++i) out[i] = getPercentile(values, qs[i]);
}

}  // namespace zedevid
