#include "domain/analysis/monte_carlo_simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "domain/analysis/random_stream.h"

namespace zedevid {
namespace {

constexpr double kMonteCarloSimulationCapital = 10'000;

// A mixed run: wins and losses of different sizes.
std::vector<double> mixedPnls(std::size_t n) {
  std::vector<double> pnls;
  for (std::size_t i = 0; i < n; ++i) pnls.push_back(((i * 37) % 11) * 40.0 - 180.0);
  return pnls;
}

MonteCarloConfig config(MonteCarloMethod method = MonteCarloMethod::bootstrap, int concurrency = 1) {
  MonteCarloConfig c;
  c.method = method;
  c.concurrency = concurrency;
  return c;
}

TEST(MonteCarloSimulation, PercentileInterpolatesAndStaysInsideTheList) {
  const std::vector<double> five{1, 2, 4, 8, 16};
  struct Case {
    std::vector<double> values;
    double q;
    double expected;
  } cases[] = {
      {{}, 0.5, 0.0},          {{7}, 0.95, 7.0},       {five, 0.5, 4.0},  {five, 0.0, 1.0},
      {five, 1.0, 16.0},       {five, 0.6, 5.6},       {five, 0.95, 14.4}, {{1, 2}, 0.05, 1.05},
      // Outside 0..1 the ends are returned instead of reading past the list.
      {five, 1.5, 16.0},       {five, -0.5, 1.0},      {five, std::numeric_limits<double>::quiet_NaN(), 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MonteCarloSimulation::getPercentile(c.values, c.q), c.expected) << "q " << c.q;
  }
}

// The partial selection reads the same bits a full sort would: ties, infinities, lists too short to
// select from, places at both ends, a NaN q, and the lists that fall back to the sort (NaN, −0).
TEST(MonteCarloSimulation, PercentilesOfAListAreThoseOfItsSortedCopy) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> spread;
  for (std::size_t i = 0; i < 1000; ++i) spread.push_back(static_cast<double>((i * 7919) % 613) / 7.0 - 40.0);
  std::vector<double> ties(1001, 3.0);
  for (std::size_t i = 0; i < ties.size(); i += 3) ties[i] = -1.5;
  std::vector<double> descending(1000);
  for (std::size_t i = 0; i < descending.size(); ++i) descending[i] = 500.0 - static_cast<double>(i);
  const std::vector<std::vector<double>> lists{
      {4.0}, {2.0, 1.0}, {3.0, 1.0, 2.0}, {5.0, -inf, 2.0, inf, 2.0}, spread, ties, descending,
      std::vector<double>(300, 2.5),
      {1.0, nan, 0.5, 2.0}, {0.0, -0.0, 0.0, -0.0, 1.0, -1.0}};
  const std::vector<std::vector<double>> qLists{{0.05, 0.5, 0.95}, {0.0, 1.0}, {0.95}, {-0.5, 1.5, nan}, {0.3, 0.31, 0.32, 0.33}};
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (std::size_t l = 0; l < lists.size(); ++l) {
    std::vector<double> sorted = lists[l];
    std::sort(sorted.begin(), sorted.end());
    for (const std::vector<double>& qs : qLists) {
      std::vector<double> values = lists[l];
      std::vector<double> out(qs.size());
      MonteCarloSimulation::percentilesOf(values, qs, out);
      for (std::size_t i = 0; i < qs.size(); ++i) {
        EXPECT_EQ(bits(out[i]), bits(MonteCarloSimulation::getPercentile(sorted, qs[i]))) << "list " << l << " q " << qs[i];
      }
    }
  }
}

TEST(MonteCarloSimulation, NoTradesGiveTheFlatResult) {
  const MonteCarloResult r = MonteCarloSimulation::runWithPnls(config(), {}, kMonteCarloSimulationCapital);
  EXPECT_EQ(r.simulations, 0);
  EXPECT_EQ(r.drawdown95Percent, 0.0);
  EXPECT_EQ(r.ruinProbability, 0.0);
  EXPECT_EQ(r.finalEquityP5, kMonteCarloSimulationCapital);
  EXPECT_EQ(r.finalEquityMedian, kMonteCarloSimulationCapital);
  EXPECT_EQ(r.equityPathP5, std::vector<double>{kMonteCarloSimulationCapital});
  EXPECT_EQ(r.equityPathMedian, std::vector<double>{kMonteCarloSimulationCapital});
  EXPECT_EQ(r.equityPathP95, std::vector<double>{kMonteCarloSimulationCapital});
}

TEST(MonteCarloSimulation, OneTradeGivesOneOutcomeAndRuinsFromThirtyPercent) {
  struct Case {
    double pnl;
    double ruin;
    double drawdown;
  } cases[] = {{-3000, 1.0, 30.0}, {-2999, 0.0, 29.99}, {-4500, 1.0, 45.0}, {500, 0.0, 0.0}};
  for (const MonteCarloMethod method : {MonteCarloMethod::bootstrap, MonteCarloMethod::permutation}) {
    for (const auto& c : cases) {
      const std::vector<double> pnls{c.pnl};
      const MonteCarloResult r = MonteCarloSimulation::runWithPnls(config(method), pnls, kMonteCarloSimulationCapital);
      EXPECT_EQ(r.simulations, 1000);
      EXPECT_EQ(r.ruinProbability, c.ruin) << c.pnl;
      EXPECT_NEAR(r.drawdown95Percent, c.drawdown, 1e-9) << c.pnl;
      EXPECT_EQ(r.finalEquityP5, kMonteCarloSimulationCapital + c.pnl);
      EXPECT_EQ(r.finalEquityMedian, kMonteCarloSimulationCapital + c.pnl);
      EXPECT_EQ(r.equityPathP95, (std::vector<double>{kMonteCarloSimulationCapital, kMonteCarloSimulationCapital + c.pnl}));
    }
  }
}

TEST(MonteCarloSimulation, OnlyWinningTradesNeverDrawDown) {
  std::vector<double> wins;
  for (int i = 1; i <= 300; ++i) wins.push_back(i % 7 + 0.5);
  for (const MonteCarloMethod method : {MonteCarloMethod::bootstrap, MonteCarloMethod::permutation}) {
    const MonteCarloResult r = MonteCarloSimulation::runWithPnls(config(method), wins, kMonteCarloSimulationCapital);
    EXPECT_EQ(r.drawdown95Percent, 0.0);
    EXPECT_EQ(r.ruinProbability, 0.0);
    EXPECT_GT(r.finalEquityP5, kMonteCarloSimulationCapital);
  }
}

std::vector<std::size_t> everyStep(std::size_t last) {
  std::vector<std::size_t> steps(last + 1);
  std::iota(steps.begin(), steps.end(), std::size_t{0});
  return steps;
}

// With every trade the same, the equity at a checkpoint tells which step it samples.
TEST(MonteCarloSimulation, CheckpointsSampleEveryStepOrAHundredSpreadSteps) {
  struct Case {
    std::size_t trades;
    int maxCheckpoints;
    std::vector<std::size_t> someSteps;  // steps of the first checkpoints
    std::size_t points;
  } cases[] = {
      {1, 100, {0, 1}, 2},
      {100, 100, {0, 1, 2, 3}, 101},
      {250, 100, {0, 3, 5, 8, 10, 13}, 101},
      {101, 100, {0, 1, 2, 3}, 101},
      {7, 3, {0, 2, 5, 7}, 4},
      // round(1.5 i) for 3 trades on 2 checkpoints: 2, 3.
      {3, 2, {0, 2, 3}, 3},
      // Every checkpoint of a long path, each read back from where its sequence stored it.
      {100, 100, everyStep(100), 101},
  };
  for (const auto& c : cases) {
    const std::vector<double> pnls(c.trades, 10.0);
    MonteCarloConfig cfg = config();
    cfg.maxCheckpoints = c.maxCheckpoints;
    cfg.simulations = 20;
    const MonteCarloResult r = MonteCarloSimulation::runWithPnls(cfg, pnls, kMonteCarloSimulationCapital);
    ASSERT_EQ(r.equityPathMedian.size(), c.points) << c.trades;
    for (std::size_t k = 0; k < c.someSteps.size(); ++k) {
      EXPECT_DOUBLE_EQ(r.equityPathMedian[k], kMonteCarloSimulationCapital + 10.0 * static_cast<double>(c.someSteps[k]))
          << c.trades << " trades, checkpoint " << k;
    }
    EXPECT_DOUBLE_EQ(r.equityPathP95.back(), kMonteCarloSimulationCapital + 10.0 * static_cast<double>(c.trades));
  }
}

TEST(MonteCarloSimulation, PathsStartAtTheCapitalAndKeepTheirPercentilesInOrder) {
  for (const MonteCarloMethod method : {MonteCarloMethod::bootstrap, MonteCarloMethod::permutation}) {
    for (const std::size_t n : {5u, 100u, 777u}) {
      const MonteCarloResult r = MonteCarloSimulation::runWithPnls(config(method), mixedPnls(n), kMonteCarloSimulationCapital);
      ASSERT_EQ(r.equityPathP5.size(), r.equityPathMedian.size());
      ASSERT_EQ(r.equityPathP95.size(), r.equityPathMedian.size());
      EXPECT_EQ(r.equityPathP5.front(), kMonteCarloSimulationCapital);
      EXPECT_EQ(r.equityPathMedian.front(), kMonteCarloSimulationCapital);
      EXPECT_EQ(r.equityPathP95.front(), kMonteCarloSimulationCapital);
      for (std::size_t k = 0; k < r.equityPathMedian.size(); ++k) {
        EXPECT_LE(r.equityPathP5[k], r.equityPathMedian[k]) << n << " at " << k;
        EXPECT_LE(r.equityPathMedian[k], r.equityPathP95[k]) << n << " at " << k;
      }
      EXPECT_LE(r.finalEquityP5, r.finalEquityMedian);
      EXPECT_GE(r.ruinProbability, 0.0);
      EXPECT_LE(r.ruinProbability, 1.0);
    }
  }
}

// A reshuffle always ends at the same equity; resampling spreads the final equity.
TEST(MonteCarloSimulation, ResamplingSpreadsTheFinalEquityWhereReshufflingCannot) {
  const std::vector<double> pnls = mixedPnls(200);
  const double end = kMonteCarloSimulationCapital + std::accumulate(pnls.begin(), pnls.end(), 0.0);

  const MonteCarloResult shuffled =
      MonteCarloSimulation::runWithPnls(config(MonteCarloMethod::permutation), pnls, kMonteCarloSimulationCapital);
  EXPECT_NEAR(shuffled.finalEquityP5, end, 1e-6);
  EXPECT_NEAR(shuffled.finalEquityMedian, end, 1e-6);
  EXPECT_NEAR(shuffled.equityPathP95.back(), end, 1e-6);

  const MonteCarloResult resampled = MonteCarloSimulation::runWithPnls(config(), pnls, kMonteCarloSimulationCapital);
  EXPECT_LT(resampled.finalEquityP5, resampled.finalEquityMedian - 100.0);
  EXPECT_GT(resampled.equityPathP95.back(), resampled.equityPathMedian.back() + 100.0);
  // The median stays near the expected end of the run.
  EXPECT_NEAR(resampled.finalEquityMedian, end, 0.25 * std::abs(end - kMonteCarloSimulationCapital) + 200.0);
}

TEST(MonteCarloSimulation, HonoursTheConfiguredSimulationsAndRuinLevel) {
  MonteCarloConfig cfg = config();
  cfg.simulations = 37;
  cfg.ruinDrawdownPercent = 0.0;  // every sequence counts as ruined
  const MonteCarloResult r = MonteCarloSimulation::runWithPnls(cfg, mixedPnls(50), kMonteCarloSimulationCapital);
  EXPECT_EQ(r.simulations, 37);
  EXPECT_EQ(r.ruinProbability, 1.0);

  cfg.simulations = 0;
  EXPECT_EQ(MonteCarloSimulation::runWithPnls(cfg, mixedPnls(50), kMonteCarloSimulationCapital).simulations, 0);
}

bool sameResult(const MonteCarloResult& a, const MonteCarloResult& b) {
  return a.simulations == b.simulations && a.drawdown95Percent == b.drawdown95Percent &&
         a.ruinProbability == b.ruinProbability && a.finalEquityP5 == b.finalEquityP5 &&
         a.finalEquityMedian == b.finalEquityMedian && a.equityPathP5 == b.equityPathP5 &&
         a.equityPathMedian == b.equityPathMedian && a.equityPathP95 == b.equityPathP95;
}

TEST(MonteCarloSimulation, TheSeedAloneDecidesTheResultWhateverTheThreads) {
  const std::vector<double> pnls = mixedPnls(1500);
  for (const MonteCarloMethod method : {MonteCarloMethod::bootstrap, MonteCarloMethod::permutation}) {
    const MonteCarloResult one = MonteCarloSimulation::runWithPnls(config(method, 1), pnls, kMonteCarloSimulationCapital);
    for (const int threads : {2, 3, kAllCores}) {
      EXPECT_TRUE(sameResult(one, MonteCarloSimulation::runWithPnls(config(method, threads), pnls, kMonteCarloSimulationCapital)))
          << threads << " threads";
    }
    MonteCarloConfig other = config(method);
    other.seed = 7;
    EXPECT_FALSE(sameResult(one, MonteCarloSimulation::runWithPnls(other, pnls, kMonteCarloSimulationCapital)));
  }
}

// Each sequence stepped one trade at a time, a checkpoint looked up at every step, a fresh list for
// every shuffle, and the percentiles read from sorted copies: the simulation gives the same bits
// (a capital at or below zero, a tiny one whose drawdowns overflow, ties, lists shorter than the
// checkpoints, a NaN, sums that overflow).
MonteCarloResult steppedOneByOne(const MonteCarloConfig& c, const std::vector<double>& pnls, double capital) {
  const std::size_t n = pnls.size();
  const auto sims = static_cast<std::size_t>(c.simulations);
  std::vector<std::size_t> steps{0};
  const auto k = static_cast<std::size_t>(c.maxCheckpoints);
  for (std::size_t i = 1; i <= (n > k ? k : n); ++i) {
    const std::size_t step = n > k ? static_cast<std::size_t>(std::round(static_cast<double>(n * i) / static_cast<double>(k))) : i;
    if (step != steps.back()) steps.push_back(step);
  }
  std::vector<double> drawdowns;
  std::vector<double> finals;
  std::vector<std::vector<double>> columns(steps.size());
  for (std::size_t s = 0; s < sims; ++s) {
    RandomStream random(c.seed, s);
    std::vector<double> order = pnls;
    if (c.method == MonteCarloMethod::permutation) {
      for (std::size_t j = n - 1; j > 0; --j) std::swap(order[j], order[random.below(j + 1)]);
    }
    double equity = capital;
    double peak = capital;
    double drawdown = 0.0;
    std::size_t next = 1;
    columns[0].push_back(capital);
    for (std::size_t j = 1; j <= n; ++j) {
      equity += c.method == MonteCarloMethod::permutation ? order[j - 1] : pnls[random.below(n)];
      if (equity > peak) peak = equity;
      if (peak > 0.0) drawdown = std::max(drawdown, (peak - equity) / peak * 100.0);
      if (next < steps.size() && steps[next] == j) columns[next++].push_back(equity);
    }
    drawdowns.push_back(drawdown);
    finals.push_back(equity);
  }
  MonteCarloResult r;
  r.simulations = c.simulations;
  r.ruinProbability = static_cast<double>(std::count_if(drawdowns.begin(), drawdowns.end(), [&](double d) { return d >= c.ruinDrawdownPercent; })) / static_cast<double>(sims);
  r.profitProbability = static_cast<double>(std::count_if(finals.begin(), finals.end(), [&](double e) { return e > capital; })) / static_cast<double>(sims);
  std::sort(drawdowns.begin(), drawdowns.end());
  std::sort(finals.begin(), finals.end());
  r.drawdown95Percent = MonteCarloSimulation::getPercentile(drawdowns, 0.95);
  r.finalEquityP5 = MonteCarloSimulation::getPercentile(finals, 0.05);
  r.finalEquityMedian = MonteCarloSimulation::getPercentile(finals, 0.5);
  for (std::vector<double>& column : columns) {
    std::sort(column.begin(), column.end());
    r.equityPathP5.push_back(MonteCarloSimulation::getPercentile(column, 0.05));
    r.equityPathMedian.push_back(MonteCarloSimulation::getPercentile(column, 0.5));
    r.equityPathP95.push_back(MonteCarloSimulation::getPercentile(column, 0.95));
  }
  return r;
}

TEST(MonteCarloSimulation, EverySequenceWalksAsIfSteppedOneTradeAtATime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = std::numeric_limits<double>::max() / 3;
  std::vector<double> flatThenDown(150, 0.0);
  for (std::size_t i = 0; i < flatThenDown.size(); i += 4) flatThenDown[i] = i % 8 == 0 ? 25.0 : -25.0;
  const struct Case {
    std::vector<double> pnls;
    double capital;
  } cases[] = {
      {mixedPnls(1500), kMonteCarloSimulationCapital},
      {mixedPnls(1500), 900.0},
      {mixedPnls(400), 0.0},
      {mixedPnls(400), -500.0},
      {mixedPnls(37), 150.0},
      {{-1.0, 2.0, -3.0, 0.5}, 5e-324},
      {flatThenDown, 100.0},
      {{10.0, nan, -5.0, 3.0}, 100.0},
      {{huge, huge, -huge, 1.0, -2.0}, 100.0},
  };
  const auto bits = [](const std::vector<double>& v) {
    std::vector<std::uint64_t> b;
    for (const double x : v) b.push_back(std::bit_cast<std::uint64_t>(x));
    return b;
  };
  const auto one = [](double x) { return std::vector<double>{x}; };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (const MonteCarloMethod method : {MonteCarloMethod::bootstrap, MonteCarloMethod::permutation}) {
      for (const int threads : {1, 3}) {
        MonteCarloConfig c = config(method, threads);
        c.simulations = 100;
        const MonteCarloResult got = MonteCarloSimulation::runWithPnls(c, cases[i].pnls, cases[i].capital);
        const MonteCarloResult want = steppedOneByOne(c, cases[i].pnls, cases[i].capital);
        const std::string where = "case " + std::to_string(i) + (method == MonteCarloMethod::bootstrap ? " bootstrap " : " permutation ") + std::to_string(threads);
        EXPECT_EQ(bits(one(got.drawdown95Percent)), bits(one(want.drawdown95Percent))) << where;
        EXPECT_EQ(got.ruinProbability, want.ruinProbability) << where;
        EXPECT_EQ(got.profitProbability, want.profitProbability) << where;
        EXPECT_EQ(bits(one(got.finalEquityP5)), bits(one(want.finalEquityP5))) << where;
        EXPECT_EQ(bits(one(got.finalEquityMedian)), bits(one(want.finalEquityMedian))) << where;
        EXPECT_EQ(bits(got.equityPathP5), bits(want.equityPathP5)) << where;
        EXPECT_EQ(bits(got.equityPathMedian), bits(want.equityPathMedian)) << where;
        EXPECT_EQ(bits(got.equityPathP95), bits(want.equityPathP95)) << where;
      }
    }
  }
}

TEST(MonteCarloSimulation, CountsEverySequenceAndTheShareEndingAboveTheCapital) {
  // One trade of +10 and one of -30, drawn twice: the sequences end at +20, -20, -20 or -60, so a
  // quarter of them (on average) end above the capital.
  MonteCarloConfig c = config(MonteCarloMethod::bootstrap, kAllCores);
  std::vector<int> seen;
  c.onProgress = [&](int done) { seen.push_back(done); };
  const MonteCarloResult r = MonteCarloSimulation::runWithPnls(c, std::vector<double>{10.0, -30.0}, 100.0);
  ASSERT_EQ(seen.size(), 1000u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], static_cast<int>(i + 1));
  EXPECT_NEAR(r.profitProbability, 0.25, 0.05);
  // Winners only always end above it; losers only never do.
  EXPECT_EQ(MonteCarloSimulation::runWithPnls(config(), std::vector<double>{5.0, 7.0}, 100.0).profitProbability, 1.0);
  EXPECT_EQ(MonteCarloSimulation::runWithPnls(config(), std::vector<double>{-5.0}, 100.0).profitProbability, 0.0);
}

TEST(MonteCarloSimulation, ReportRunsUseNetResultsOnAWorker) {
  testing::TradeSpec s;
  s.openTime = DateTime::utc(2024, 1, 1);
  s.closeTime = DateTime::utc(2024, 1, 2);
  s.profit = 100;
  s.commission = 10;
  s.swap = 5;
  const BacktestReport report(5'000, {testing::makeTrade(s)});
  const MonteCarloResult r = MonteCarloSimulation::runAsync(report).get();
  EXPECT_EQ(r.finalEquityMedian, 5'085.0);
  EXPECT_EQ(r.equityPathP5.front(), 5'000.0);
}

}  // namespace
}  // namespace zedevid
