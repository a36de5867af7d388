/*
 * Exercises the grid search over strategy parameters, from the ranges that span the grid to the
 * ranked candidates and their JSON. Ranges expand into parameter maps, an evaluator turns each map
 * into a backtest report, an objective reads a score from it, and optimize ranks the candidates.
 * The ranking tests use scripted reports chosen by an "id" equal to the grid position, so an order
 * can be read as a list of ids. Other tests replay generated candles to compare thread counts, or
 * count calls to pin down progress and failures.
 */
#include "domain/analysis/strategy_optimizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis_fixtures.h"
#include "domain/analysis/analysis_concurrency.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

using testing::parameter;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kStrategyOptimizerNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ParameterGrid, RangeValues) {
  struct Case {
    double min, max, step;
    std::vector<double> expected;
  } cases[] = {
      {3, 1, 1, {3}},
      {0, 2, 1, {0, 1, 2}},
      {1, 1, 1, {1}},
      // Accumulated steps are rounded back onto six decimals; max + 0.001 still counts.
      {0, 0.3, 0.1, {0, 0.1, 0.2, 0.3}},
      {0, 1.9995, 1, {0, 1, 2}},
      {-1, 1, 0.5, {-1, -0.5, 0, 0.5, 1}},
  };
  // A maximum below the minimum yields the minimum alone. For 0 to 1.9995 the limit becomes
  // 2.0005, so 2 is still produced.
  for (const auto& c : cases) {
    EXPECT_EQ(NumericParameterRange("x", c.min, c.max, c.step).values(), c.expected) << c.min << ".." << c.max;
  }
  // The constructor itself refuses the step, before any values are asked for.
  for (const double step : {0.0, -1.0, kStrategyOptimizerNaN, kInf}) {
    EXPECT_THROW(NumericParameterRange("x", 0, 2, step), ArgumentError) << step;
  }
}

TEST(ParameterGrid, CartesianProductWithTheLastRangeFastest) {
  EXPECT_TRUE(ParameterGrid::generate({}).empty());
  const std::vector<ParameterMap> grid =
      ParameterGrid::generate({NumericParameterRange("slippage", 0, 3), NumericParameterRange("pyramiding", 1, 3)});
  ASSERT_EQ(grid.size(), 12u);
  // The last range changes at each position and the first after every three. For i = 4, slippage
  // is 4 / 3 = 1 and pyramiding is 4 % 3 + 1 = 2. An omitted step counts as 1, which gives 4 × 3 =
  // 12 maps.
  for (std::size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(grid[i], (ParameterMap{{"slippage", static_cast<double>(i / 3)},
                                     {"pyramiding", static_cast<double>(i % 3 + 1)}}))
        << i;
  }
  // A repeated name replaces its value in place.
  const auto repeated = ParameterGrid::generate({NumericParameterRange("a", 0, 1), NumericParameterRange("a", 5, 5)});
  // The first range still multiplies the grid, and the two equal maps that result are not merged.
  EXPECT_EQ(repeated, (std::vector<ParameterMap>{{{"a", 5}}, {{"a", 5}}}));
  EXPECT_EQ(parameterMapLabel(grid[4], ", "), "slippage: 1.0, pyramiding: 2.0");
  EXPECT_EQ(parameterMapLabel(grid[4], " • "), "slippage: 1.0 • pyramiding: 2.0");
  EXPECT_EQ(parameterMapLabel({}, ", "), "");
}

TEST(OptimizationObjective, ScoresReadFromTheReport) {
  // Two wins and a loss over ten days.
  const BacktestReport mixed(10'000, testing::dailyTrades({300, -100, 200}));
  // Only wins: infinite profit and recovery factors.
  const BacktestReport wins(10'000, testing::dailyTrades({300, 100}));
  struct Case {
    OptimizationObjective objective;
    const BacktestReport& report;
    double expected;
    const char* label;
  } cases[] = {
      {OptimizationObjective::sharpeRatio, mixed, mixed.sharpeRatio(), "Sharpe Ratio"},
      {OptimizationObjective::sortinoRatio, mixed, mixed.sortinoRatio(), "Sortino Ratio"},
      {OptimizationObjective::calmarRatio, mixed, mixed.calmarRatio(), "Calmar Ratio"},
      {OptimizationObjective::profitFactor, mixed, 5.0, "Profit Factor"},
      {OptimizationObjective::profitFactor, wins, kInf, "Profit Factor"},
      {OptimizationObjective::netPnl, mixed, 400.0, "Net P&L (USD)"},
      {OptimizationObjective::cagr, mixed, mixed.cagr() * 100, "CAGR (%)"},
      {OptimizationObjective::recoveryFactor, mixed, 4.0, "Recovery Factor"},
      {OptimizationObjective::recoveryFactor, wins, kInf, "Recovery Factor"},
      {OptimizationObjective::custom, mixed, mixed.sharpeRatio(), "Custom Score"},
  };
  // In the mixed report, gains of 500 over a loss of 100 give a profit factor of 5, and a net of
  // 400 over a drawdown of 100 gives a recovery factor of 4. The custom objective scores by the
  // Sharpe ratio.
  for (const auto& c : cases) {
    EXPECT_EQ(evaluateObjective(c.objective, c.report), c.expected) << c.label;
    EXPECT_EQ(optimizationObjectiveLabel(c.objective), c.label);
  }
  EXPECT_EQ(selectableOptimizationObjectives().size(), 7u);
  EXPECT_EQ(selectableOptimizationObjectives().back(), OptimizationObjective::recoveryFactor);
}

// A stand-in evaluator whose report is chosen by the map's "id".
struct ScriptedEvaluator {
  std::vector<BacktestReport> reports;
  // The call only reads the reports, so threads may share one evaluator. An id past the end throws
  // from at().
  BacktestReport operator()(const ParameterMap& p, std::span<const Candle>) const {
    return reports.at(static_cast<std::size_t>(parameter(p, "id", 0)));
  }
};

// Each id equals the map's place in the grid, which makes tie-breaking by grid order visible in
// the ranked ids.
std::vector<ParameterMap> ids(std::size_t n) {
  std::vector<ParameterMap> maps;
  for (std::size_t i = 0; i < n; ++i) maps.push_back({{"id", static_cast<double>(i)}});
  return maps;
}

// n trades of equal profit and one loss, a day apart.
BacktestReport trades(std::size_t wins, double win, double loss) {
  std::vector<double> profits(wins, win);
  // The loss is passed as a negative profit and comes last. Zero leaves it out, so trades(39, 10,
  // 0) has 39 trades while trades(39, 10, -195) has 40.
  if (loss != 0) profits.push_back(loss);
  return BacktestReport(10'000, testing::dailyTrades(profits));
}

std::vector<int> rankedIds(const OptimizationResult& r) {
  std::vector<int> out;
  for (const auto& c : r.candidates) out.push_back(static_cast<int>(parameter(c.parameters, "id", -1)));
  return out;
}

TEST(StrategyOptimizer, FewTradesOrInfiniteScoresRankAfterRealCombinations) {
  // Profit factors: 0 three lucky wins (infinite), 1 forty trades at 2.0, 2 forty trades at 3.0,
  // 3 five trades at 9.0 (too few), 4 forty wins (infinite), 5 forty trades at 0.5.
  const ScriptedEvaluator evaluator{{trades(3, 100, 0), trades(39, 10, -195), trades(39, 10, -130),
                                     trades(4, 90, -40), trades(40, 10, 0), trades(39, 10, -780)}};
  const OptimizationResult r =
      StrategyOptimizer::optimize({}, evaluator, OptimizationObjective::profitFactor, ids(6));
  // Runs with enough trades and a finite score come first, at 3.0, 2.0 and 0.5. The rest are also
  // ordered by score, so the infinite 0 and 4 keep grid order ahead of 3 at 9.0. This needs a
  // default minimum above 5 and no higher than 40 trades.
  EXPECT_EQ(rankedIds(r), (std::vector<int>{2, 1, 5, 0, 4, 3}));
  EXPECT_EQ(r.candidates[3].objectiveScore, kInf);
  for (std::size_t i = 0; i < r.candidates.size(); ++i) EXPECT_EQ(r.candidates[i].rank, static_cast<int>(i + 1));
  // The score range spans the finite scores only.
  EXPECT_DOUBLE_EQ(r.minScore, 0.5);
  // Too few trades do not keep a score out of the range: 9.0 belongs to the candidate ranked last.
  EXPECT_DOUBLE_EQ(r.maxScore, 9.0);

  // A lower minimum lets the short run compete on its score.
  OptimizeOptions lenient;
  // The minimum is inclusive, so five trades now qualify and 9.0 leads. Infinite scores stay
  // behind, even the one resting on forty trades.
  lenient.minimumTrades = 5;
  EXPECT_EQ(rankedIds(StrategyOptimizer::optimize({}, evaluator, OptimizationObjective::profitFactor, ids(6), lenient)),
            (std::vector<int>{3, 2, 1, 5, 0, 4}));
}

TEST(StrategyOptimizer, NotANumberRanksLastAndTiesKeepGridOrder) {
  // Net P&L: 0 and 2 tie at 390, 1 is negative, 3 has a NaN profit.
  std::vector<Trade> nan = testing::dailyTrades(std::vector<double>(40, 1));
  // One NaN profit makes the whole net P&L NaN. NaN compares false with every number, so ranking
  // has to place it explicitly to keep a consistent order.
  nan[0].profit = kStrategyOptimizerNaN;
  const ScriptedEvaluator evaluator{
      {trades(39, 10, 0), trades(39, 10, -1'000), trades(39, 10, 0), BacktestReport(10'000, nan)}};
  OptimizeOptions options;
  // Trade counts must not decide here, since maps 0 and 2 hold 39 trades and the others 40.
  options.minimumTrades = 0;
  for (const int threads : {1, kAllCores}) {
    options.maxConcurrency = threads;
    const OptimizationResult r = StrategyOptimizer::optimize({}, evaluator, OptimizationObjective::netPnl, ids(4), options);
    EXPECT_EQ(rankedIds(r), (std::vector<int>{0, 2, 1, 3})) << threads;
    EXPECT_TRUE(std::isnan(r.candidates.back().objectiveScore));
    // 390 − 1000 = −610; the NaN score touches neither bound.
    EXPECT_DOUBLE_EQ(r.minScore, -610);
    EXPECT_DOUBLE_EQ(r.maxScore, 390);
  }
}

TEST(StrategyOptimizer, EmptyGridGivesNoCandidates) {
  // This evaluator holds no reports, so a single call would throw; an empty grid must evaluate
  // nothing.
  const OptimizationResult r = StrategyOptimizer::optimize({}, ScriptedEvaluator{}, OptimizationObjective::netPnl, {});
  EXPECT_EQ(r.candidateCount(), 0u);
  EXPECT_EQ(r.minScore, 0.0);
  EXPECT_EQ(r.maxScore, 0.0);
  try {
    (void)r.bestCandidate();
    FAIL() << "expected a state error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "No candidates evaluated");
  }
}

// Counts the evaluations in flight and the threads they ran on.
struct Probe {
  std::atomic<int> inFlight{0};
  std::atomic<int> peak{0};
  std::mutex lock;
  std::vector<std::thread::id> threads;
  // Filled by the progress callback without taking the lock, so the test relies on callbacks
  // arriving one at a time.
  std::vector<std::pair<std::size_t, std::size_t>> progress;

  BacktestReport evaluate(const ParameterMap& p, std::span<const Candle> candles) {
    const int now = ++inFlight;
    int seen = peak.load();
    // Raises peak to now unless another thread has stored as much already. A failed exchange
    // reloads seen with the current peak, so the loop ends once that is at least now.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    {
      std::lock_guard guard(lock);
      threads.push_back(std::this_thread::get_id());
    }
    BacktestReport r = testing::standInReplay(p, candles);
    --inFlight;
    return r;
  }
};

TEST(StrategyOptimizer, DefaultConcurrencyAndProgress) {
  const std::vector<Candle> candles = testing::waveCandles(300);
  struct Case {
    std::size_t sets;
    std::optional<int> maxConcurrency;
    int limit;
  } cases[] = {{1, std::nullopt, 1}, {2, std::nullopt, 1}, {3, std::nullopt, 3}, {9, std::nullopt, 4},
               {9, 2, 2},            {9, -3, 4},           {5, 1, 1}};
  // Without a setting, one or two maps run sequentially and larger grids run at most four at once;
  // −3 is bounded like an unset value. The peak depends on scheduling, so it is checked against an
  // upper bound rather than an exact count.
  for (const auto& c : cases) {
    Probe probe;
    OptimizeOptions options;
    options.maxConcurrency = c.maxConcurrency;
    options.onProgress = [&](std::size_t done, std::size_t total) { probe.progress.emplace_back(done, total); };
    std::vector<ParameterMap> sets;
    for (std::size_t i = 0; i < c.sets; ++i) sets.push_back({{"hold", static_cast<double>(i + 1)}});
    // Probe holds atomics and a mutex and cannot be copied, so the lambda captures it by
    // reference.
    const OptimizationResult r = StrategyOptimizer::optimize(
        candles, [&](const ParameterMap& p, std::span<const Candle> s) { return probe.evaluate(p, s); },
        OptimizationObjective::sharpeRatio, sets, options);
    EXPECT_EQ(r.candidateCount(), c.sets);
    EXPECT_LE(probe.peak.load(), c.limit) << c.sets << " sets";
    // Progress rises by one per evaluation whatever the threads.
    ASSERT_EQ(probe.progress.size(), c.sets);
    for (std::size_t i = 0; i < c.sets; ++i) {
      EXPECT_EQ(probe.progress[i], std::make_pair(i + 1, c.sets));
    }
    if (c.limit == 1) {
      // Sequential evaluations stay on the calling thread.
      for (const auto& id : probe.threads) EXPECT_EQ(id, std::this_thread::get_id());
    }
  }
}

TEST(StrategyOptimizer, SameRanksAndScoresOnOneThreadAndOnAllCores) {
  const std::vector<Candle> candles = testing::waveCandles(2'000);
  const std::vector<ParameterMap> grid = ParameterGrid::generate(
      {NumericParameterRange("period", 2, 6), NumericParameterRange("hold", 1, 8), NumericParameterRange("slippage", 0, 1)});
  OptimizeOptions options;
  options.maxConcurrency = 1;
  const OptimizationResult one =
      StrategyOptimizer::optimize(candles, testing::standInReplay, OptimizationObjective::sharpeRatio, grid, options);
  options.maxConcurrency = kAllCores;
  const OptimizationResult all =
      StrategyOptimizer::optimize(candles, testing::standInReplay, OptimizationObjective::sharpeRatio, grid, options);
  ASSERT_EQ(one.candidateCount(), grid.size());
  ASSERT_EQ(all.candidateCount(), grid.size());
  // Values are compared exactly, so neither the ranks nor the last digit of a result may depend on
  // which evaluation finished first.
  for (std::size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(one.candidates[i].parameters, all.candidates[i].parameters) << i;
    EXPECT_EQ(one.candidates[i].objectiveScore, all.candidates[i].objectiveScore) << i;
    EXPECT_EQ(one.candidates[i].report.netPnl(), all.candidates[i].report.netPnl()) << i;
  }
  EXPECT_EQ(one.minScore, all.minScore);
  EXPECT_EQ(one.maxScore, all.maxScore);
  // Higher slippage never beats the same timing without it.
  EXPECT_EQ(parameter(one.bestCandidate().parameters, "slippage", -1), 0.0);
}

TEST(StrategyOptimizer, AFailingEvaluationFailsTheRun) {
  // The set is copied into the returned lambda while calls stays a reference, so the counter must
  // outlive the run. Counting before the throw includes the failing call.
  const auto failing = [](std::set<int> bad, std::atomic<int>& calls) {
    return [bad, &calls](const ParameterMap& p, std::span<const Candle>) {
      ++calls;
      const int id = static_cast<int>(parameter(p, "id", 0));
      if (bad.count(id)) throw std::runtime_error("evaluation " + std::to_string(id) + " failed");
      return BacktestReport(10'000, {});
    };
  };
  // Sequentially nothing after the failure runs.
  std::atomic<int> calls{0};
  OptimizeOptions sequential;
  sequential.maxConcurrency = 1;
  // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception.
  // Maps 0 and 1 make the two calls counted below; map 3 would fail too but is never reached.
  EXPECT_THROW(
      {
        try {
          StrategyOptimizer::optimize({}, failing({1, 3}, calls), OptimizationObjective::netPnl, ids(5), sequential);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "evaluation 1 failed");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(calls.load(), 2);

  // In parallel every map is evaluated and the earliest failure in grid order is raised.
  calls = 0;
  OptimizeOptions parallel;
  parallel.maxConcurrency = kAllCores;
  // Maps 2, 6 and 9 all fail, and any of them may throw first. Raising 2 every time means holding
  // failures back until all twelve maps have run.
  EXPECT_THROW(
      {
        try {
          StrategyOptimizer::optimize({}, failing({6, 2, 9}, calls), OptimizationObjective::netPnl, ids(12), parallel);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "evaluation 2 failed");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(calls.load(), 12);
}

TEST(StrategyOptimizer, CandidateLabelsAndJson) {
  const std::vector<Candle> candles = testing::waveCandles(200);
  const OptimizationResult r = StrategyOptimizer::optimizeParallel(
      candles, testing::standInReplay, OptimizationObjective::netPnl, nullptr,
      ParameterGrid::generate({NumericParameterRange("slippage", 0, 1), NumericParameterRange("hold", 2, 3)}));
  ASSERT_EQ(r.candidateCount(), 4u);
  const OptimizationCandidate& best = r.bestCandidate();
  EXPECT_EQ(best.paramsLabel, parameterMapLabel(best.parameters, ", "));
  EXPECT_EQ(best.paramsBulletLabel, parameterMapLabel(best.parameters, " • "));
  const Json j = best.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"parameters", "objectiveScore", "rank", "netPnl", "sharpeRatio",
                                            "sortinoRatio", "calmarRatio", "winRatePercent", "profitFactor",
                                            "maxDrawdownPercent", "totalTrades"}));
  EXPECT_EQ(j["rank"], 1);
  // Parameters keep the order of the ranges; sorted by name, hold would come first.
  EXPECT_EQ(j["parameters"].begin().key(), "slippage");
  EXPECT_EQ(j["totalTrades"], best.report.totalTrades());
  // With netPnl as the objective, the score is the report's own figure, unrounded.
  EXPECT_EQ(j["objectiveScore"], best.report.netPnl());
}

}  // namespace
}  // namespace zedevid
