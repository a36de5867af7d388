#include "domain/report/backtest_export_service.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "support/fixtures.h"
#include "report_fixtures.h"

namespace zedevid {
namespace {

using testing::closedTrade;

std::vector<Trade> journalTrades() {
  std::vector<Trade> trades;
  Trade closed = closedTrade({DealDirection::BUY, DateTime::utc(2024, 1, 1, 8), DateTime::utc(2024, 1, 2, 8, 30, 59),
                              1.1, 1.105, 500, 10, 5, 20, 2, 5, 0.5, 0.5},
                             1, "RSI < 30, trend up", "Take \"profit\"");
  trades.push_back(std::move(closed));
  Trade open("T2", "=HYPERLINK(\"x\")", "EURUSD", "-", 1.09876543, DealDirection::SELL, 2.5, DateTime::utc(2024, 1, 3, 14),
             "-1 ATR breakout", TradeType::projection, 4);
  trades.push_back(std::move(open));
  return trades;
}

BacktestAuditMetadata metadata() {
  BacktestAuditMetadata m;
  m.strategyId = "s-1";
  m.strategyName = "Mean reversion";
  m.epic = "EURUSD";
  m.resolution = "HOUR";
  m.broker = "igGroup";
  m.startDate = DateTime::utc(2024, 1, 1);
  m.endDate = DateTime::utc(2024, 2, 1);
  m.slippagePips = 1;
  m.commissionPerTrade = 2.5;
  m.pyramiding = 1;
  return m;
}

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

const DateTime kExportedAt = DateTime::utc(2024, 3, 1, 12);

TEST(BacktestExportService, TradeJournalIsExact) {
  const BacktestReport r(10'000, journalTrades());
  // The open trade has no close time, close price, pips or close reason; its deal reference and its
  // reason would start a spreadsheet formula and are disarmed.
  EXPECT_EQ(BacktestExportService::generateTradeJournalCsv(r),
            "dealReference,epic,direction,openTime,entryPrice,closeTime,closePrice,quantity,netProfit,profitPips,"
            "grossProfit,commissionPaid,spreadCostCash,spreadCostPips,swapCostCash,slippagePips,totalFriction,"
            "openReason,closeReason,durationMinutes\n"
            "T1,EURUSD,BUY,2024-01-01T08:00:00.000Z,1.10000,2024-01-02T08:30:59.000Z,1.10500,1.0000,485.00,50.0,"
            "525.00,10.00,25.00,2.5,5.00,0.5,40.00,\"RSI < 30, trend up\",\"Take \"\"profit\"\"\",1470\n"
            "\"'=HYPERLINK(\"\"x\"\")\",EURUSD,SELL,2024-01-03T14:00:00.000Z,1.09877,,1.09877,2.5000,-4.00,0.0,0.00,"
            "4.00,0.00,0.0,0.00,0.0,4.00,'-1 ATR breakout,,0\n");
  EXPECT_EQ(BacktestExportService::generateTradeJournalCsv(BacktestReport(10'000, {})),
            "dealReference,epic,direction,openTime,entryPrice,closeTime,closePrice,quantity,netProfit,profitPips,"
            "grossProfit,commissionPaid,spreadCostCash,spreadCostPips,swapCostCash,slippagePips,totalFriction,"
            "openReason,closeReason,durationMinutes\n");
}

TEST(BacktestExportService, JournalTextFieldsAreEscapedAndDisarmed) {
  struct Case {
    const char* reason;
    const char* field;
  } cases[] = {
      {"EMA cross", "EMA cross"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"=1+1", "'=1+1"},
      {"+SUM(A1)", "'+SUM(A1)"},
      {"-2", "'-2"},
      {"@cmd", "'@cmd"},
      {"=a,b", "\"'=a,b\""},
      {"a=b", "a=b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::vector<Trade> trades;
    trades.push_back(closedTrade({DealDirection::BUY, DateTime::utc(2024, 1, 1), DateTime::utc(2024, 1, 1, 1), 1.1,
                                  1.1, 0},
                                 1, c.reason, "Stop"));
    const std::string csv = BacktestExportService::generateTradeJournalCsv(BacktestReport(1000, trades));
    std::string expectedTail(",");
    expectedTail += c.field;
    expectedTail += ",Stop,60\n";
    EXPECT_TRUE(csv.ends_with(expectedTail)) << c.reason << "\n" << csv;
  }
}

TEST(BacktestExportService, AuditBundleIsExactAndSealed) {
  const BacktestReport r(10'000, journalTrades());
  const std::string json = BacktestExportService::generateAuditBundleJson(r, metadata(), kExportedAt);
  // The fixture's digest is recomputed without this code by check_digest.py beside it.
  EXPECT_EQ(json, ::zedevid::testing::readTextFile(::zedevid::testing::fixturePath("exports/audit_bundle_two_trades.json")));

  const Json bundle = BacktestExportService::generateAuditBundleMap(r, metadata(), kExportedAt);
  EXPECT_EQ(keysOf(bundle), (std::vector<std::string>{"schemaVersion", "exportedAt", "provenance", "capitalAndFriction",
                                                      "executiveMetrics", "institutionalRiskRatios",
                                                      "sessionExecutionMatrix", "trades", "notes",
                                                      "cryptographicSeal"}));
  Json unsealed = bundle;
  unsealed.erase("cryptographicSeal");
  EXPECT_EQ(bundle["cryptographicSeal"]["digest"], sha256Hex(encodeJson(unsealed)));
  EXPECT_EQ(bundle["cryptographicSeal"]["digest"], "2d54735dc8f900e28e6cfcb1922a737ffb059ec503624eb207d3cfd1ec844cdb");

  // Any change to the content breaks the seal.
  unsealed["trades"][0]["netProfit"] = 486.0;
  EXPECT_NE(bundle["cryptographicSeal"]["digest"], sha256Hex(encodeJson(unsealed)));
}

TEST(BacktestExportService, InfiniteFiguresBecomeNullWithANote) {
  // Only gains, rising steadily: profit factor and recovery factor are both infinite.
  std::vector<Trade> trades;
  for (int i = 0; i < 2; ++i) {
    trades.push_back(closedTrade({DealDirection::BUY, DateTime::utc(2024, 1, 1 + i), DateTime::utc(2024, 1, 1 + i, 5),
                                  1.1, 1.2, 100},
                                 i + 1));
  }
  const BacktestReport r(1000, trades);
  ASSERT_EQ(r.profitFactor(), std::numeric_limits<double>::infinity());
  ASSERT_EQ(r.recoveryFactor(), std::numeric_limits<double>::infinity());
  const Json bundle = BacktestExportService::generateAuditBundleMap(r, metadata(), kExportedAt);
  EXPECT_TRUE(bundle["executiveMetrics"]["profitFactor"].is_null());
  EXPECT_TRUE(bundle["executiveMetrics"]["recoveryFactor"].is_null());
  EXPECT_EQ(bundle["notes"], Json::parse(R"(["executiveMetrics.profitFactor is +Infinity; written as null",
                                             "executiveMetrics.recoveryFactor is +Infinity; written as null"])"));
  // The text form decodes again.
  EXPECT_NO_THROW(decodeJson(BacktestExportService::generateAuditBundleJson(r, metadata(), kExportedAt)));
}

TEST(BacktestExportService, MonteCarloFiguresOnlyWhenPresent) {
  const BacktestReport r(10'000, {});
  BacktestAuditMetadata m = metadata();
  Json bundle = BacktestExportService::generateAuditBundleMap(r, m, kExportedAt);
  EXPECT_FALSE(bundle.contains("monteCarloAnalysis"));
  EXPECT_FALSE(bundle.contains("notes"));
  EXPECT_EQ(keysOf(bundle["provenance"]),
            (std::vector<std::string>{"platform", "datasetSha256", "engineVersion", "strategyId", "strategyName",
                                      "epic", "resolution", "broker", "startDate", "endDate", "slippagePips",
                                      "commissionPerTrade", "intraBarCollisionPolicy", "pyramiding"}));
  EXPECT_TRUE(bundle["trades"].is_array() && bundle["trades"].empty());
  EXPECT_EQ(bundle["executiveMetrics"]["performanceGrade"], "N/A");
  ASSERT_EQ(bundle["sessionExecutionMatrix"].size(), 6u);
  for (const auto& [key, row] : bundle["sessionExecutionMatrix"].items()) {
    EXPECT_EQ(row["tradeCount"], 0) << key;
    EXPECT_EQ(row["avgCostPerTrade"], 0.0) << key;
  }

  m.monteCarloSimulations = 1000;
  bundle = BacktestExportService::generateAuditBundleMap(r, m, kExportedAt);
  EXPECT_EQ(bundle["monteCarloAnalysis"],
            Json::parse(R"({"simulations":1000,"drawdown95Percent":null,"profitProbabilityPercent":null})"));
  EXPECT_EQ(keysOf(bundle["provenance"]).back(), "monteCarloSimulations");

  m.monteCarloDrawdown95 = 12.5;
  m.monteCarloProfitProbability = 81.0;
  bundle = BacktestExportService::generateAuditBundleMap(r, m, kExportedAt);
  EXPECT_EQ(encodeJson(bundle["monteCarloAnalysis"]),
            R"({"simulations":1000,"drawdown95Percent":12.5,"profitProbabilityPercent":81.0})");
  const auto keys = keysOf(bundle["provenance"]);
  EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
            (std::vector<std::string>{"monteCarloSimulations", "monteCarloDrawdown95", "monteCarloProfitProbability"}));
}

}  // namespace
}  // namespace zedevid
