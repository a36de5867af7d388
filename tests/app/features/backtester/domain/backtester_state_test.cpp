/*
 * Pins down the plain state behind the backtester tab, with no widget involved: export file names,
 * the key figures' texts, the grid's column count and the list of market data sources. Reports are
 * built from a starting balance and hand-made trades, then turned into grid state, so each
 * expected text follows from a few known profits. The source list is checked by id and in order,
 * for accounts that are still loading, absent or linked.
 */
#include "app/features/backtester/domain/backtester_state.h"

#include "app/features/backtester/domain/backtester_distributors.h"

#include <gtest/gtest.h>

#include "domain/report/report_fixtures.h"

namespace zedevid {
namespace backtester_state_test {

using zedevid::testing::closedTrade;

TEST(BacktesterFileNames, AreSafeAndCarryTheResolutionCode) {
  // A local time, so the names below are compared through exportTimeStamp itself and hold in any
  // time zone; the UTC case at the end fixes the format, with the milliseconds dropped.
  const DateTime at = DateTime::utc(2024, 5, 1, 13, 45, 12, 345).toLocal();
  EXPECT_EQ(tradeJournalFileName("RSI / MACD #2", Resolution::MINUTE_15, at),
            "RSI___MACD__2_trade_journal_15m_" + exportTimeStamp(at) + ".csv");
  // An empty strategy name falls back to "strategy". The code's case matters: 1M is a month, 15m
  // is minutes.
  EXPECT_EQ(auditBundleFileName("", Resolution::MONTH, at), "strategy_audit_bundle_1M_" + exportTimeStamp(at) + ".json");
  // The dot is replaced too, so the only extension left is the one appended.
  EXPECT_EQ(candleExportFileName("eurusd.csv", Resolution::MINUTE_15), "eurusd_csv_15m.csv");
  EXPECT_EQ(candleExportFileName(std::nullopt, Resolution::DAY), "candles_1d.csv");
  EXPECT_EQ(safeFileName("My strategy.final"), "My_strategy_final");
  // One underscore per character, not per byte: the euro sign takes three bytes in UTF-8 and gives
  // one.
  EXPECT_EQ(safeFileName("US 500: Cash/€"), "US_500__Cash__");
  EXPECT_EQ(exportTimeStamp(DateTime::utc(2024, 5, 1, 13, 45, 12, 345)), "2024-05-01T13-45-12");
}

// Each `i` opens on its own day, so trades with different indexes never share a date.
Trade tradeWithProfit(int i, double profit) {
  const DateTime open = DateTime::utc(2024, 1, 1 + i);
  return closedTrade({DealDirection::BUY, open, open.add(hours(5)), 1.1, 1.1 + profit / 10'000, profit}, i + 1);
}

TEST(BacktesterKpiGridState, ShowsTheHeadlineFiguresOfAReport) {
  const auto none = BacktesterKpiGridState::fromReport(nullptr);
  EXPECT_EQ(none.profitFactorText, "0.00");
  EXPECT_EQ(none.sharpeText, "N/A");
  EXPECT_EQ(none.calmarText, "N/A");
  // Break-even counts as profitable, even without a report.
  EXPECT_TRUE(none.isProfitable);
  EXPECT_EQ(none.totalTrades, 0);

  const BacktestReport empty(10'000, {});
  const auto noTrades = BacktesterKpiGridState::fromReport(&empty);
  EXPECT_EQ(noTrades.profitFactorText, "0.00");
  EXPECT_EQ(noTrades.winningTrades + noTrades.losingTrades, 0);

  const BacktestReport one(10'000, {tradeWithProfit(0, 250)});
  const auto single = BacktesterKpiGridState::fromReport(&one);
  // With a win and no loss the factor has no divisor and shows infinity, while no trades at all
  // shows 0.00.
  EXPECT_EQ(single.profitFactorText, "\u221E");
  EXPECT_EQ(single.sharpeText, "N/A");
  EXPECT_EQ(single.sortinoText, "N/A");
  // On a balance of 10,000, one percent is 100, hence the division.
  EXPECT_DOUBLE_EQ(single.netPnlPercent, one.netPnl() / 100.0);

  // A trade of exactly zero counts as a loss.
  const BacktestReport mixed(10'000, {tradeWithProfit(0, 300), tradeWithProfit(1, -100), tradeWithProfit(2, 0)});
  const auto m = BacktesterKpiGridState::fromReport(&mixed);
  EXPECT_EQ(m.winningTrades, 1);
  EXPECT_EQ(m.losingTrades, 2);
  EXPECT_EQ(m.totalTrades, 3);
  EXPECT_NE(m.sharpeText, "N/A");
  // 300 won over 100 lost; the zero trade raises the count of losses, not their sum.
  EXPECT_EQ(m.profitFactorText, "3.00");

  // A zero starting balance has no percentage, so 0 is expected despite the loss of 70.
  const BacktestReport losing(0, {tradeWithProfit(0, -50), tradeWithProfit(1, -20)});
  const auto l = BacktesterKpiGridState::fromReport(&losing);
  EXPECT_FALSE(l.isProfitable);
  EXPECT_EQ(l.netPnlPercent, 0.0);
}

TEST(BacktesterKpiGridState, ColumnsFollowTheWidth) {
  // Both sides of each threshold: 700 and 1100 already belong to the wider layout.
  const std::pair<int, int> cases[] = {{699, 2}, {700, 3}, {1099, 3}, {1100, 6}, {0, 2}};
  for (const auto& [width, columns] : cases) EXPECT_EQ(kpiGridColumns(width), columns) << width;
}

}  // namespace backtester_state_test
}  // namespace zedevid

namespace zedevid {
namespace {

TEST(BacktesterDistributors, FixedSourcesThenOneEntryPerLinkedBrokerTheyDoNotServe) {
  const auto ids = [](const std::vector<MarketDataDistributor>& list) {
    std::vector<std::string> out;
    for (const auto& d : list) out.push_back(d.id());
    return out;
  };
  const std::vector<std::string> fixed{"yahoo_finance", "binance", "bybit", "kraken", "okx", "coinbase_pro"};
  const struct {
    const char* what;
    // No value means the accounts are still loading and is passed on as null; an empty list means
    // none are linked. Both leave the fixed sources alone.
    std::optional<std::vector<BrokerEnvKey>> linked;
    std::vector<std::string> extra;
  } cases[] = {
      {"still loading", std::nullopt, {}},
      {"none linked", std::vector<BrokerEnvKey>{}, {}},
      {"exchanges only", std::vector<BrokerEnvKey>{{SupportedBroker::binance, false}, {SupportedBroker::bybit, true}}, {}},
      {"demo and live of one broker",
       std::vector<BrokerEnvKey>{{SupportedBroker::igGroup, true}, {SupportedBroker::kraken, false}, {SupportedBroker::igGroup, false}},
       {"igGroup"}},
      {"two brokers in their order",
       std::vector<BrokerEnvKey>{{SupportedBroker::oanda, false}, {SupportedBroker::igGroup, true}},
       {"oanda", "igGroup"}},
  };
  for (const auto& c : cases) {
    const auto list = accessibleDistributors(c.linked ? &*c.linked : nullptr);
    std::vector<std::string> expected = fixed;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(ids(list), expected) << c.what;
    for (std::size_t i = fixed.size(); i < list.size(); ++i) {
      EXPECT_EQ(list[i].category(), DistributorCategory::connectedBroker) << c.what;
    }
  }
  EXPECT_EQ(accessibleDistributors(nullptr)[0].category(), DistributorCategory::publicGlobal);
  EXPECT_EQ(accessibleDistributors(nullptr)[3].broker(), SupportedBroker::kraken);
}

}  // namespace
}  // namespace zedevid
