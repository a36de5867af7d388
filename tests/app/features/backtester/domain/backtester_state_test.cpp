#include "app/features/backtester/domain/backtester_state.h"

#include <gtest/gtest.h>

#include "domain/report/report_fixtures.h"

namespace zedevid {
namespace backtester_state_test {

using zedevid::testing::closedTrade;

TEST(BacktesterFileNames, AreSafeAndCarryTheResolutionCode) {
  const DateTime at = DateTime::utc(2024, 5, 1, 13, 45, 12, 345).toLocal();
  EXPECT_EQ(tradeJournalFileName("RSI / MACD #2", Resolution::MINUTE_15, at),
            "RSI___MACD__2_trade_journal_15m_" + exportTimeStamp(at) + ".csv");
  EXPECT_EQ(auditBundleFileName("", Resolution::MONTH, at), "strategy_audit_bundle_1M_" + exportTimeStamp(at) + ".json");
  EXPECT_EQ(candleExportFileName("eurusd.csv", Resolution::MINUTE_15), "eurusd_csv_15m.csv");
  EXPECT_EQ(candleExportFileName(std::nullopt, Resolution::DAY), "candles_1d.csv");
  EXPECT_EQ(safeFileName("My strategy.final"), "My_strategy_final");
  EXPECT_EQ(safeFileName("US 500: Cash/€"), "US_500__Cash__");
  EXPECT_EQ(exportTimeStamp(DateTime::utc(2024, 5, 1, 13, 45, 12, 345)), "2024-05-01T13-45-12");
}

Trade tradeWithProfit(int i, double profit) {
  const DateTime open = DateTime::utc(2024, 1, 1 + i);
  return closedTrade({DealDirection::BUY, open, open.add(hours(5)), 1.1, 1.1 + profit / 10'000, profit}, i + 1);
}

TEST(BacktesterKpiGridState, ShowsTheHeadlineFiguresOfAReport) {
  const auto none = BacktesterKpiGridState::fromReport(nullptr);
  EXPECT_EQ(none.profitFactorText, "0.00");
  EXPECT_EQ(none.sharpeText, "N/A");
  EXPECT_EQ(none.calmarText, "N/A");
  EXPECT_TRUE(none.isProfitable);
  EXPECT_EQ(none.totalTrades, 0);

  const BacktestReport empty(10'000, {});
  const auto noTrades = BacktesterKpiGridState::fromReport(&empty);
  EXPECT_EQ(noTrades.profitFactorText, "0.00");
  EXPECT_EQ(noTrades.winningTrades + noTrades.losingTrades, 0);

  const BacktestReport one(10'000, {tradeWithProfit(0, 250)});
  const auto single = BacktesterKpiGridState::fromReport(&one);
  EXPECT_EQ(single.profitFactorText, "\u221E");
  EXPECT_EQ(single.sharpeText, "N/A");
  EXPECT_EQ(single.sortinoText, "N/A");
  EXPECT_DOUBLE_EQ(single.netPnlPercent, one.netPnl() / 100.0);

  // A trade of exactly zero counts as a loss.
  const BacktestReport mixed(10'000, {tradeWithProfit(0, 300), tradeWithProfit(1, -100), tradeWithProfit(2, 0)});
  const auto m = BacktesterKpiGridState::fromReport(&mixed);
  EXPECT_EQ(m.winningTrades, 1);
  EXPECT_EQ(m.losingTrades, 2);
  EXPECT_EQ(m.totalTrades, 3);
  EXPECT_NE(m.sharpeText, "N/A");
  EXPECT_EQ(m.profitFactorText, "3.00");

  const BacktestReport losing(0, {tradeWithProfit(0, -50), tradeWithProfit(1, -20)});
  const auto l = BacktesterKpiGridState::fromReport(&losing);
  EXPECT_FALSE(l.isProfitable);
  EXPECT_EQ(l.netPnlPercent, 0.0);
}

TEST(BacktesterKpiGridState, ColumnsFollowTheWidth) {
  const std::pair<int, int> cases[] = {{699, 2}, {700, 3}, {1099, 3}, {1100, 6}, {0, 2}};
  for (const auto& [width, columns] : cases) EXPECT_EQ(kpiGridColumns(width), columns) << width;
}

}  // namespace backtester_state_test
}  // namespace zedevid
