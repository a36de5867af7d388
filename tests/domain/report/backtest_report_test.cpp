#include "domain/report/backtest_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "report_fixtures.h"

namespace zedevid {
namespace {

using testing::closedTrade;
using testing::fourHandMadeTrades;

constexpr double kEps = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

BacktestRange year2024(std::optional<double> startPrice = std::nullopt, std::optional<double> endPrice = std::nullopt) {
  BacktestRange range;
  range.start = DateTime::utc(2024, 1, 1);
  range.end = DateTime::utc(2025, 1, 1);
  range.startPrice = startPrice;
  range.endPrice = endPrice;
  return range;
}

TEST(BacktestReport, HandMadeTradesGiveTheirTotalsCountsAndCosts) {
  const BacktestReport r(10'000, fourHandMadeTrades());
  EXPECT_EQ(r.totalTrades(), 4);
  EXPECT_NEAR(r.totalPnl(), 1000, kEps);
  EXPECT_NEAR(r.totalCommission(), 35, kEps);
  EXPECT_NEAR(r.totalSwapCost(), 6, kEps);  // 5 − 2 + 3: the credit is booked
  EXPECT_NEAR(r.totalSpreadCost(), 75, kEps);
  EXPECT_NEAR(r.totalSpreadCostPips(), 7.5, kEps);
  EXPECT_NEAR(r.totalSlippagePips(), 0.5, kEps);
  EXPECT_NEAR(r.netPnl(), 959, kEps);
  EXPECT_NEAR(r.totalGrossPnl(), 1075, kEps);
  EXPECT_NEAR(r.totalTransactionCost(), 116, kEps);
  EXPECT_NEAR(r.transactionCostDragPercent(), 116.0 / 1075.0 * 100.0, kEps);

  EXPECT_EQ(r.profitableTradesCount(), 2);
  EXPECT_EQ(r.losingTradesCount(), 2);  // the break-even trade counts here
  EXPECT_EQ(r.longTradesCount(), 2);
  EXPECT_EQ(r.shortTradesCount(), 2);
  EXPECT_EQ(r.winRate(), 0.5);
  EXPECT_EQ(r.winRatePercent(), 50.0);
  EXPECT_NEAR(r.grossProfit(), 1300, kEps);
  EXPECT_NEAR(r.grossLoss(), 300, kEps);  // but not in the gross loss
  EXPECT_NEAR(r.profitFactor(), 1300.0 / 300.0, kEps);
  // Net of commission and financing, so that long and short add up to the net result.
  EXPECT_NEAR(r.netPnlLong(), 485 - 5, kEps);
  EXPECT_NEAR(r.netPnlShort(), -308 + 787, kEps);
  EXPECT_NEAR(r.netPnlLong() + r.netPnlShort(), r.netPnl(), kEps);
  EXPECT_EQ(r.performanceGrade(), "B");

  EXPECT_EQ(r.formattedNetPnl(), "+959.00 USD");
  EXPECT_EQ(r.formattedTotalGrossPnl(), "+1075.00 USD");
  EXPECT_EQ(r.formattedTotalTransactionCost(), "116.00 USD");
  EXPECT_EQ(r.formattedTotalSwapCost(), "6.00 USD");
  EXPECT_EQ(r.formattedTotalSpreadCostPips(), "7.5 pips");
  EXPECT_EQ(r.formattedTotalSlippagePips(), "0.5 pips");
  EXPECT_EQ(r.formattedCostDragPercent(), "10.79%");
  EXPECT_EQ(r.formattedNetPnlShort(), "479.00 USD");
}

TEST(BacktestReport, HandMadeTradesGiveTheirEquityAndDrawdown) {
  const BacktestReport r(10'000, fourHandMadeTrades());
  const std::vector<double> expected{10'000, 10'485, 10'177, 10'172, 10'959};
  const auto curve = r.equityCurve();
  ASSERT_EQ(curve.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(curve[i], expected[i], kEps) << i;

  EXPECT_NEAR(r.maxEquityDrawdown(), 313, kEps);
  EXPECT_NEAR(r.maxEquityDrawdownPercent(), 313.0 / 10'485.0 * 100.0, kEps);
  EXPECT_EQ(r.formattedMaxEquityDrawdownPercent(), "2.99%");
  EXPECT_NEAR(r.recoveryFactor(), 959.0 / 313.0, kEps);
  // Below the peak of 10485 from the second trade's exit (4 Jan 14:00) to the fourth's (10 Jan 18:00).
  EXPECT_EQ(r.maxDrawdownDuration(), hours(6 * 24 + 4));
  EXPECT_EQ(r.formattedMaxDrawdownDuration(), "6d 4h");

  const auto sessions = r.sessionTcaBreakdown();
  ASSERT_EQ(sessions.size(), 6u);
  struct Row {
    MarketSession session;
    std::int64_t count;
    double netPnl, cost;
  } rows[] = {{MarketSession::londonNyOverlap, 1, -308, 28}, {MarketSession::europeanSession, 1, 485, 35},
              {MarketSession::usAfternoon, 1, 787, 33},      {MarketSession::asianSession, 1, -5, 20},
              {MarketSession::rolloverHour, 0, 0, 0},        {MarketSession::offHours, 0, 0, 0}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(sessions[i].session(), rows[i].session) << i;
    EXPECT_EQ(sessions[i].tradeCount(), rows[i].count) << i;
    EXPECT_NEAR(sessions[i].netPnl(), rows[i].netPnl, kEps) << i;
    EXPECT_NEAR(sessions[i].avgCostPerTrade(), rows[i].cost, kEps) << i;
  }

  // Profits −300 … 800 in buckets of 110.
  const auto buckets = r.pnlDistribution();
  ASSERT_EQ(buckets.size(), 10u);
  EXPECT_EQ(buckets[0].first, "-300.0 to -190.0");
  EXPECT_EQ(buckets[9].first, "690.0 to 800.0");
  const std::int64_t counts[] = {1, 0, 1, 0, 0, 0, 0, 1, 0, 1};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(buckets[i].second, counts[i]) << buckets[i].first;
  const auto items = r.pnlDistributionItems();
  EXPECT_TRUE(items[2].isNegative);  // "-80.0 to 30.0"
  EXPECT_FALSE(items[3].isNegative);
  EXPECT_EQ(items[7].relativeHeight, 1.0);
}

TEST(BacktestReport, GrowthAndBenchmarkSpanTheTestedRange) {
  const BacktestReport withoutRange(10'000, fourHandMadeTrades());
  // From the first entry (1 Jan 08:00) to the last exit (10 Jan 18:00).
  EXPECT_EQ(withoutRange.testDuration(), hours(9 * 24 + 10));
  EXPECT_NEAR(withoutRange.testDurationYears(), (9 * 24 + 10) * 60 / 525'960.0, kEps);
  EXPECT_NEAR(withoutRange.benchmarkReturnPercent(), (1.0900 - 1.1000) / 1.1000 * 100, kEps);

  const BacktestReport r(10'000, fourHandMadeTrades(), year2024(1.0950, 1.0800));
  const double years = 366.0 * 24 * 60 / 525'960.0;
  EXPECT_NEAR(r.testDurationYears(), years, kEps);
  EXPECT_NEAR(r.cagr(), std::pow(10'959.0 / 10'000.0, 1 / years) - 1, kEps);
  EXPECT_NEAR(r.cagrPercent(), r.cagr() * 100, kEps);
  EXPECT_EQ(r.formattedCagr(), "+9.57%");
  EXPECT_NEAR(r.benchmarkReturnPercent(), (1.0800 - 1.0950) / 1.0950 * 100, kEps);
  EXPECT_NEAR(r.benchmarkCagrPercent(), (std::pow(1.0800 / 1.0950, 1 / years) - 1) * 100, kEps);

  const std::vector<double> ends{1.1050, 1.1100, 1.1100, 1.0900};
  const auto curve = r.benchmarkEquityCurve();
  const auto returns = r.benchmarkReturnsPercent();
  ASSERT_EQ(curve.size(), 5u);
  ASSERT_EQ(returns.size(), 4u);
  EXPECT_EQ(curve[0], 10'000);
  double reference = 1.0950;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(curve[i + 1], 10'000 * ends[i] / 1.0950, 1e-7) << i;
    EXPECT_NEAR(returns[i], (ends[i] - reference) / reference * 100, kEps) << i;
    reference = ends[i];
  }
}

TEST(BacktestReport, RangeOfCandlesRunsFromTheFirstOpenToTheLastClose) {
  EXPECT_FALSE(BacktestRange::ofCandles({}));
  const std::vector<Candle> candles{
      Candle(DateTime::utc(2024, 1, 1), DateTime::utc(2024, 1, 2), 1.10, 1.12, 1.09, 1.11, 100),
      Candle(DateTime::utc(2024, 1, 2), DateTime::utc(2024, 1, 3), 1.11, 1.13, 1.10, 1.12, 100),
      Candle(DateTime::utc(2024, 1, 3), DateTime::utc(2024, 1, 4), 1.12, 1.14, 1.08, 1.09, 100)};
  const auto range = BacktestRange::ofCandles(candles);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->start, DateTime::utc(2024, 1, 1));
  EXPECT_EQ(range->end, DateTime::utc(2024, 1, 4));
  EXPECT_EQ(range->startPrice, 1.10);
  EXPECT_EQ(range->endPrice, 1.09);
  // Buy-and-hold over the range even without a trade.
  const BacktestReport idle(10'000, {}, range);
  EXPECT_NEAR(idle.benchmarkReturnPercent(), (1.09 - 1.10) / 1.10 * 100, kEps);
  EXPECT_EQ(idle.testDuration(), days(3));
  EXPECT_EQ(idle.cagr(), 0);
}

TEST(BacktestReport, DrawdownStillOpenAtTheEndLastsUntilTheRangeEnds) {
  auto trades = fourHandMadeTrades();
  trades.pop_back();  // equity ends at 10172, below the peak reached on 2 Jan 08:00
  const BacktestReport open(10'000, trades, year2024());
  EXPECT_EQ(open.maxDrawdownDuration(), DateTime::utc(2025, 1, 1).difference(DateTime::utc(2024, 1, 4, 14)));
  const BacktestReport withoutRange(10'000, trades);
  EXPECT_EQ(withoutRange.maxDrawdownDuration(), DateTime::utc(2024, 1, 8, 3).difference(DateTime::utc(2024, 1, 4, 14)));
  EXPECT_EQ(withoutRange.formattedMaxDrawdownDuration(), "3d 13h");
}

TEST(BacktestReport, DurationTexts) {
  struct Case {
    Duration underwater;
    const char* text;
  } cases[] = {{hours(50) + minutes(59), "2d 2h"}, {hours(3) + minutes(20) + seconds(59), "3h 20m"},
               {minutes(12) + seconds(30), "12m"},  {seconds(40), "40s"}};
  for (const auto& c : cases) {
    const DateTime start = DateTime::utc(2024, 3, 4, 9);
    std::vector<Trade> trades;
    trades.push_back(closedTrade({DealDirection::BUY, start, start.add(minutes(1)), 1.1, 1.1, 100}, 1));
    trades.push_back(closedTrade({DealDirection::BUY, start, start.add(minutes(1)), 1.1, 1.1, -50}, 2));
    trades.push_back(
        closedTrade({DealDirection::BUY, start, start.add(minutes(1)).add(c.underwater), 1.1, 1.1, 60}, 3));
    EXPECT_EQ(BacktestReport(1000, trades).formattedMaxDrawdownDuration(), c.text);
  }
}

TEST(BacktestReport, EmptyReportIsNeutral) {
  const BacktestReport r(10'000, {});
  EXPECT_EQ(r.totalTrades(), 0);
  EXPECT_EQ(r.winRate(), 0);
  EXPECT_EQ(r.profitFactor(), 0);
  EXPECT_EQ(r.recoveryFactor(), 0);
  EXPECT_EQ(r.performanceGrade(), "N/A");
  EXPECT_EQ(r.equityCurve(), std::vector<double>{10'000});
  EXPECT_EQ(r.benchmarkEquityCurve(), (std::vector<double>{10'000, 10'000}));
  EXPECT_TRUE(r.benchmarkReturnsPercent().empty());
  EXPECT_TRUE(r.pnlDistribution().empty());
  EXPECT_EQ(r.maxEquityDrawdown(), 0);
  EXPECT_EQ(r.maxEquityDrawdownPercent(), 0);
  EXPECT_EQ(r.maxDrawdownDuration(), Duration(0));
  EXPECT_EQ(r.testDuration(), Duration(0));
  EXPECT_EQ(r.cagr(), 0);
  EXPECT_EQ(r.transactionCostDragPercent(), 0);
  EXPECT_EQ(r.formattedNetPnl(), "+0.00 USD");
  EXPECT_EQ(r.formattedMaxDrawdownDuration(), "0s");
  EXPECT_EQ(r.sessionTcaBreakdown().size(), 6u);
}

TEST(BacktestReport, DegenerateRunsGiveTheirFixedValues) {
  const DateTime t0 = DateTime::utc(2024, 3, 4, 9);
  const auto trade = [&](double profit, int hoursLater, int index) {
    return closedTrade({DealDirection::BUY, t0, t0.add(hours(hoursLater)), 1.1, 1.1, profit}, index);
  };
  // Only gains, rising steadily: no loss and no drawdown.
  const BacktestReport gains(1000, {trade(10, 1, 1), trade(20, 2, 2)});
  EXPECT_EQ(gains.profitFactor(), kInf);
  EXPECT_EQ(gains.recoveryFactor(), kInf);
  EXPECT_EQ(gains.maxEquityDrawdown(), 0);
  // Shorter than 0.01 years with two trades: a simple return.
  EXPECT_NEAR(gains.cagr(), 30.0 / 1000.0, kEps);
  EXPECT_EQ(BacktestReport(1000, {trade(10, 1, 1)}).cagr(), 0);

  // Equal profits: buckets one wide, all in the first.
  const BacktestReport equal(1000, {trade(5, 1, 1), trade(5, 2, 2)});
  const auto buckets = equal.pnlDistribution();
  EXPECT_EQ(buckets.front(), (std::pair<std::string, std::int64_t>{"5.0 to 6.0", 2}));
  EXPECT_EQ(buckets.back(), (std::pair<std::string, std::int64_t>{"14.0 to 15.0", 0}));

  // Ruin over a long test.
  const BacktestReport ruin(1000, {trade(-600, 24 * 100, 1), trade(-600, 24 * 200, 2)});
  EXPECT_EQ(ruin.cagr(), -1);
  EXPECT_EQ(ruin.performanceGrade(), "F");

  // An open trade reads its entry price and open time.
  Trade open("T9", "T9", "EURUSD", "-", 1.2, DealDirection::BUY, 1.0, t0, "Entry", TradeType::projection);
  const BacktestReport withOpen(1000, {std::move(open)});
  EXPECT_EQ(withOpen.benchmarkReturnPercent(), 0);
  EXPECT_EQ(withOpen.testDuration(), Duration(0));
  EXPECT_EQ(withOpen.losingTradesCount(), 1);
}

TEST(BacktestReport, GradeFollowsProfitFactorAndWinRate) {
  const DateTime t0 = DateTime::utc(2024, 3, 4, 9);
  struct Case {
    std::vector<double> profits;
    const char* grade;
  } cases[] = {
      {{300, 100, 100, -100, -100}, "A"},  // pf 2.5, win 0.6
      {{300, 100, -200}, "A"},             // pf 2, win 0.67
      {{200, 100, -100, -100}, "B"},       // pf 1.5, win 0.5
      {{150, 100, -100, -100, 0}, "C"},    // pf 1.25, win 0.4
      {{150, -140}, "D"},                  // pf 1.07
      {{-100, 95}, "D"},                   // loss with pf 0.95
      {{-100, 50}, "F"},                   // loss with pf 0.5
  };
  for (const auto& c : cases) {
    std::vector<Trade> trades;
    int i = 0;
    for (double p : c.profits) trades.push_back(closedTrade({DealDirection::BUY, t0, t0, 1.1, 1.1, p}, ++i));
    EXPECT_EQ(BacktestReport(1000, trades).performanceGrade(), c.grade) << c.profits.size();
  }
}

}  // namespace
}  // namespace zedevid
