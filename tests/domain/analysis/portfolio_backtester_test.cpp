/*
 * Checks how single-symbol backtest reports are combined into one portfolio result: weights,
 * merged equity curve, ratios, correlations and JSON. Two helpers build the input, one a trade
 * with an exact close time, the other a report from a list of daily profits, and the portfolio
 * tests feed these to aggregate and compare the outcome with figures worked out by hand. The
 * correlation tests call calculateCorrelationMatrix and pearsonCorrelation directly. All reports
 * start from the same capital.
 */
#include "domain/analysis/portfolio_backtester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis_fixtures.h"
#include "domain/core/json.h"

namespace zedevid {
namespace {

using testing::makeTrade;
using testing::TradeSpec;

constexpr double kPortfolioBacktesterCapital = 10'000;

// The trade is held for twelve hours, so trades ordered by close are ordered by open as well.
// Commission is a positive amount taken off the profit.
Trade tradeAt(const DateTime& close, double profit, const std::string& epic, double commission = 0.0) {
  TradeSpec s;
  s.openTime = close.subtract(hours(12));
  s.closeTime = close;
  s.profit = profit;
  s.commission = commission;
  s.epic = epic;
  return makeTrade(s);
}

BacktestReport reportOf(const std::vector<double>& profits, const std::string& epic = "EURUSD") {
  return BacktestReport(kPortfolioBacktesterCapital, testing::dailyTrades(profits, epic));
}

TEST(PortfolioBacktester, WeightsAreNormalisedByTheSumOfAllGivenWeights) {
  struct Case {
    std::vector<std::string> symbols;
    SymbolMap<double> weights;
    std::vector<double> expected;
  } cases[] = {
      {{"A"}, {{"A", 2}}, {1.0}},
      {{"A", "B"}, {}, {0.5, 0.5}},
      // A weight for a symbol without a report still counts.
      {{"A", "B"}, {{"A", 1}, {"B", 1}, {"C", 2}}, {0.25, 0.25}},
      {{"A", "B"}, {{"A", -1}, {"B", 3}}, {-0.25, 0.75}},
      {{"A", "B"}, {{"A", 0}, {"B", 0}}, {0.5, 0.5}},
      // A symbol without a weight takes 1 / n before the division.
      {{"A", "B"}, {{"A", 1}}, {1.0, 0.5}},
  };
  // The divisor is the sum of absolute weights: −1 and 3 give 4, hence −0.25 and 0.75 rather than
  // −0.5 and 1.5. When all weights are zero the symbols share equally. Normalised weights need not
  // add up to 1: with C holding half of the total, A and B keep only 0.5 between them.
  for (const auto& c : cases) {
    SymbolMap<BacktestReport> reports;
    for (const auto& s : c.symbols) reports.emplace_back(s, reportOf({10, -5}, s));
    const PortfolioBacktestReport r = PortfolioBacktester::aggregate(reports, c.weights, kPortfolioBacktesterCapital);
    ASSERT_EQ(r.assetWeights.size(), c.symbols.size());
    for (std::size_t i = 0; i < c.symbols.size(); ++i) {
      EXPECT_EQ(r.assetWeights[i].first, c.symbols[i]);
      EXPECT_DOUBLE_EQ(r.assetWeights[i].second, c.expected[i]) << c.symbols[i];
    }
  }
}

TEST(PortfolioBacktester, WorkedBasketOfTwoSymbols) {
  const DateTime day1 = DateTime::utc(2024, 1, 1);
  const DateTime day2 = DateTime::utc(2024, 1, 2);
  // The explicit range makes the tested period thirty days, although the trades cover less than
  // two.
  const BacktestRange january{DateTime::utc(2024, 1, 1), DateTime::utc(2024, 1, 31), std::nullopt, std::nullopt};
  // EURUSD nets 90 (after a commission of 10) and −50; GBPUSD 200 and −100, six hours later each.
  const BacktestReport eur(kPortfolioBacktesterCapital,
                           {tradeAt(day1.add(hours(12)), 100, "EURUSD", 10), tradeAt(day2.add(hours(12)), -50, "EURUSD")},
                           january);
  const BacktestReport gbp(kPortfolioBacktesterCapital,
                           {tradeAt(day1.add(hours(18)), 200, "GBPUSD"), tradeAt(day2.add(hours(18)), -100, "GBPUSD")});
  // Weights 3 and 1 become 0.75 and 0.25, and each net profit is scaled before it joins the curve
  // in time order: 90 × 0.75 = 67.5, 200 × 0.25 = 50, −50 × 0.75 = −37.5, −100 × 0.25 = −25.
  const PortfolioBacktestReport r =
      PortfolioBacktester::aggregate({{"EURUSD", eur}, {"GBPUSD", gbp}}, {{"EURUSD", 3}, {"GBPUSD", 1}}, kPortfolioBacktesterCapital);

  // Equity 10000 → 10067.5 → 10117.5 → 10080 → 10055.
  EXPECT_DOUBLE_EQ(r.finalEquity, 10'055);
  EXPECT_DOUBLE_EQ(r.netPnl, 55);
  EXPECT_DOUBLE_EQ(r.netReturnPercent, 0.55);
  // The fall from 10117.5 to 10055 is a share of that peak, not of the starting capital.
  EXPECT_DOUBLE_EQ(r.maxDrawdownPercent, 62.5 / 10'117.5 * 100);
  EXPECT_EQ(r.totalTrades, 4);

  // Each return is a weighted profit over the equity just before it, so the divisor moves along
  // the curve.
  const std::vector<double> returns{67.5 / 10'000, 50 / 10'067.5, -37.5 / 10'117.5, -25 / 10'080.0};
  const double mean = (returns[0] + returns[1] + returns[2] + returns[3]) / 4;
  double ss = 0;
  for (double x : returns) ss += (x - mean) * (x - mean);
  const double sd = std::sqrt(ss / 3);
  // Four trades over the thirty days of the longest tested range, annualised as the report does.
  const double factor = std::sqrt(4 / (30.0 * 1440 / 525'960));
  EXPECT_NEAR(r.sharpeRatio, mean / sd * factor, 1e-12);
  // The downside divides by all four returns, though only the two negative ones contribute.
  const double downside = std::sqrt((returns[2] * returns[2] + returns[3] * returns[3]) / 4);
  EXPECT_NEAR(r.sortinoRatio, mean / downside * factor, 1e-12);
  // The sample deviation of two values is their distance over √2: 90 and −50 are 140 apart, 200
  // and −100 are 300 apart. These per-symbol returns are taken on the starting capital, unlike the
  // basket's own.
  const double spread = 0.75 * (140.0 / 10'000 / std::sqrt(2.0)) + 0.25 * (300.0 / 10'000 / std::sqrt(2.0));
  EXPECT_NEAR(r.diversificationRatio, spread / sd, 1e-12);

  // Thirty hours of trades: hourly buckets, EURUSD 90, 0, −50, 0 against GBPUSD 0, 200, 0, −100.
  ASSERT_EQ(r.correlationMatrix.size(), 2u);
  // Only hours in which a trade closed form buckets, four here. The means are 10 and 25, so the
  // cross sum is 0 − 4 × 10 × 25 = −1000, and the squared deviations add up to 10200 and 47500.
  const double expected = -1000 / std::sqrt(10'200.0 * 47'500.0);
  EXPECT_NEAR(r.correlationMatrix[0].second[1].second, expected, 1e-12);
  EXPECT_NEAR(r.correlationMatrix[1].second[0].second, expected, 1e-12);
}

// One report standing for several basket symbols counts once per symbol at that symbol's weight,
// and the basket's result is net of costs like the report's.
TEST(PortfolioBacktester, TradesTakeTheWeightOfTheSymbolTheyWereGivenUnder) {
  std::vector<Trade> trades = testing::dailyTrades({100, -40, 60});
  trades[0].commissionPaid = 7;
  trades[1].swapCostCash = 3;
  const BacktestReport report(kPortfolioBacktesterCapital, trades);
  // 120 of profit less 7 of commission and 3 of swap.
  ASSERT_DOUBLE_EQ(report.netPnl(), 110);

  const PortfolioBacktestReport alone = PortfolioBacktester::aggregate({{"EURUSD", report}}, {{"EURUSD", 2}}, kPortfolioBacktesterCapital);
  EXPECT_DOUBLE_EQ(alone.finalEquity, kPortfolioBacktesterCapital + report.netPnl());

  // Both entries hold the same trades, so only the key tells them apart: 0.6 × 110 + 0.4 × 110 =
  // 110, and the three trades count twice.
  const PortfolioBacktestReport basket = PortfolioBacktester::aggregate(
      {{"EURUSD", report}, {"GBPUSD", report}}, {{"EURUSD", 0.6}, {"GBPUSD", 0.4}}, kPortfolioBacktesterCapital);
  EXPECT_DOUBLE_EQ(basket.netPnl, 110);
  EXPECT_EQ(basket.totalTrades, 6);
}

TEST(PortfolioBacktester, FewOrNoLosingReturnsGiveNeutralRatios) {
  // A single return has no sample deviation, so the ratios take their neutral values instead of
  // dividing by zero.
  const PortfolioBacktestReport one = PortfolioBacktester::aggregate({{"A", reportOf({50})}}, {}, kPortfolioBacktesterCapital);
  EXPECT_EQ(one.sharpeRatio, 0.0);
  EXPECT_EQ(one.sortinoRatio, 0.0);
  EXPECT_EQ(one.diversificationRatio, 1.0);

  const PortfolioBacktestReport wins = PortfolioBacktester::aggregate({{"A", reportOf({50, 10, 30})}}, {}, kPortfolioBacktesterCapital);
  EXPECT_GT(wins.sharpeRatio, 0.0);
  EXPECT_EQ(wins.sortinoRatio, 0.0);
}

TEST(PortfolioBacktester, NoReportsOrNoCapitalGiveTheEmptyBasket) {
  const SymbolMap<double> weights{{"X", 5}, {"Y", -1}};
  // No reports, zero capital and negative capital all lead here. The last two come with real
  // trades, which must be ignored.
  for (const auto& [reports, capital] : std::vector<std::pair<SymbolMap<BacktestReport>, double>>{
           {{}, kPortfolioBacktesterCapital}, {{{"X", reportOf({10, 20})}}, 0.0}, {{{"X", reportOf({10, 20})}}, -5.0}}) {
    const PortfolioBacktestReport r = PortfolioBacktester::aggregate(reports, weights, capital);
    EXPECT_EQ(r.initialCapital, capital);
    EXPECT_EQ(r.finalEquity, capital);
    EXPECT_EQ(r.netPnl, 0.0);
    EXPECT_EQ(r.totalTrades, 0);
    EXPECT_EQ(r.diversificationRatio, 1.0);
    // The weights come back as given, 5 and −1, without normalising.
    EXPECT_EQ(r.assetWeights, weights);
    EXPECT_TRUE(r.correlationMatrix.empty());
  }
}

TEST(PortfolioBacktester, CorrelationBucketsByHourUpToFortyEightHoursElseByDay) {
  // Starting at 01:00 puts the first two trades, an hour apart, in different hours of the same
  // day.
  const DateTime t0 = DateTime::utc(2024, 1, 1, 1);
  struct Case {
    const char* name;
    std::vector<Duration> offsets;
    std::vector<double> a;
    std::vector<double> b;
    double expected;
  } cases[] = {
      {"three hours", {hours(0), hours(1), hours(2)}, {1, 2, 4}, {2, 4, 8}, 1.0},
      {"opposite", {hours(0), hours(1), hours(2)}, {1, 2, 4}, {-1, -2, -4}, -1.0},
      // 48 h 59 min is 48 whole hours: still hourly, three buckets.
      {"48 whole hours", {hours(0), hours(1), hours(48) + minutes(59)}, {1, 2, 4}, {2, 4, 8}, 1.0},
      // 49 hours: daily, and the first two trades share 1 January, leaving two buckets.
      {"49 hours", {hours(0), hours(1), hours(49)}, {1, 2, 4}, {2, 4, 8}, 0.0},
      {"two buckets", {hours(0), hours(1)}, {1, 2}, {2, 4}, 0.0},
      {"flat", {hours(0), hours(1), hours(2)}, {3, 3, 3}, {2, 4, 8}, 0.0},
  };
  // Fewer than three buckets, or a series that never varies, gives 0. The 49-hour case therefore
  // yields 0 although its daily sums, 3 and 4 against 6 and 8, rise together.
  for (const auto& c : cases) {
    std::vector<Trade> a, b;
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      a.push_back(tradeAt(t0.add(c.offsets[i]), c.a[i], "A"));
      b.push_back(tradeAt(t0.add(c.offsets[i]), c.b[i], "B"));
    }
    const auto m = PortfolioBacktester::calculateCorrelationMatrix(
        {{"A", BacktestReport(kPortfolioBacktesterCapital, a)}, {"B", BacktestReport(kPortfolioBacktesterCapital, b)}});
    EXPECT_NEAR(m[0].second[1].second, c.expected, 1e-12) << c.name;
  }
}

TEST(PortfolioBacktester, CorrelationMatrixIsSymmetricWithOnesOnTheDiagonal) {
  const SymbolMap<BacktestReport> reports{
      {"A", reportOf({10, -20, 30, 5})}, {"B", reportOf({-5, 15, 10, 0})}, {"C", reportOf({1, 2, -3, 4})}};
  const auto m = PortfolioBacktester::calculateCorrelationMatrix(reports);
  ASSERT_EQ(m.size(), 3u);
  for (std::size_t a = 0; a < 3; ++a) {
    EXPECT_EQ(m[a].first, reports[a].first);
    ASSERT_EQ(m[a].second.size(), 3u);
    for (std::size_t b = 0; b < 3; ++b) {
      EXPECT_EQ(m[a].second[b].first, reports[b].first);
      // Compared without tolerance, so both halves must hold exactly the same number.
      EXPECT_EQ(m[a].second[b].second, m[b].second[a].second);
      if (a == b) {
        EXPECT_EQ(m[a].second[b].second, 1.0);
      }
      EXPECT_LE(std::abs(m[a].second[b].second), 1.0);
    }
  }
  EXPECT_TRUE(PortfolioBacktester::calculateCorrelationMatrix({}).empty());
}

TEST(PortfolioBacktester, PearsonUsesTheShorterSeries) {
  EXPECT_DOUBLE_EQ(PortfolioBacktester::pearsonCorrelation({1, 2, 3, 100}, {2, 4, 6}), 1.0);
  // Two points always lie on a line, so fewer than three pairs count as no correlation.
  EXPECT_EQ(PortfolioBacktester::pearsonCorrelation({1, 2}, {2, 4}), 0.0);
  EXPECT_EQ(PortfolioBacktester::pearsonCorrelation({}, {}), 0.0);
}

TEST(PortfolioBacktester, JsonKeepsTheFieldOrder) {
  const PortfolioBacktestReport r =
      PortfolioBacktester::aggregate({{"A", reportOf({10, -4})}, {"B", reportOf({3, 8})}}, {}, kPortfolioBacktesterCapital);
  const Json j = r.toJson();
  // Keys are collected in iteration order, so reordering toJson breaks this test even when the
  // content stays the same.
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"initialCapital", "finalEquity", "netPnl", "netReturnPercent",
                                            "maxDrawdownPercent", "sharpeRatio", "sortinoRatio",
                                            "diversificationRatio", "totalTrades", "assetWeights",
                                            "correlationMatrix"}));
  EXPECT_EQ(j["assetWeights"].begin().key(), "A");
  EXPECT_EQ(j["correlationMatrix"]["B"]["A"], j["correlationMatrix"]["A"]["B"]);
  EXPECT_EQ(j["totalTrades"], 4);
}

}  // namespace
}  // namespace zedevid
