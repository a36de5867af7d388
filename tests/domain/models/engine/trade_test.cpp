#include "domain/models/engine/trade.h"

#include <gtest/gtest.h>

#include "domain/core/json.h"

namespace zedevid {
namespace {

constexpr double kEps = 1e-9;
constexpr double kPip = 0.0001;

Trade makeTrade(DealDirection direction, double entry = 1.1, double quantity = 2.0,
                std::optional<double> stop = std::nullopt) {
  return Trade("t1", "t1", "EURUSD", "-", entry, direction, quantity, DateTime::utc(2024, 3, 4, 9), "Entry",
               TradeType::projection, 0.0, 0.0, stop);
}

TEST(Trade, StartsOpenWithItsEntryAsBothExtremes) {
  const Trade t = makeTrade(DealDirection::BUY);
  EXPECT_EQ(t.status, TradeStatus::running);
  EXPECT_EQ(t.highestPrice, 1.1);
  EXPECT_EQ(t.lowestPrice, 1.1);
  EXPECT_FALSE(t.profit || t.closePrice || t.maxPips || t.stopLossPrice || t.closeTime);
  EXPECT_FALSE(t.partialTpTaken);
  EXPECT_TRUE(t.partialCloses.empty());
  EXPECT_EQ(t.grossProfit(), 0.0);
  EXPECT_EQ(t.netProfit(), 0.0);
  EXPECT_EQ(enumText(t.status), "TradeStatus.running");
  EXPECT_EQ(enumText(IntraBarCollisionPolicy::microstep4Point), "IntraBarCollisionPolicy.microstep4Point");
}

// The spread is paid once on the way in and once on the way out: half the entry bar's spread and half
// the valuing bar's, the valuing bar's standing for both when the entry's is not known.
TEST(Trade, UpdateMetricsChargesTheRoundTripSpread) {
  struct Case {
    const char* name;
    DealDirection direction;
    std::optional<double> entrySpread;
    double price;
    double pips, spreadPips, spreadCash, profit;
  } cases[] = {
      {"buy, one spread", DealDirection::BUY, std::nullopt, 1.1010, 10, 2, 4, 16},
      {"buy, wider entry spread", DealDirection::BUY, 0.0004, 1.1010, 10, 3, 6, 14},
      {"buy at a loss", DealDirection::BUY, std::nullopt, 1.0990, -10, 2, 4, -24},
      {"sell, one spread", DealDirection::SELL, std::nullopt, 1.0990, 10, 2, 4, 16},
      {"sell, free entry", DealDirection::SELL, 0.0, 1.1010, -10, 1, 2, -22},
  };
  for (const auto& c : cases) {
    Trade t = makeTrade(c.direction);
    t.entrySpread = c.entrySpread;
    t.updateMetrics(0.0002, 2.0, c.price, kPip);
    EXPECT_EQ(t.closePrice, c.price) << c.name;
    EXPECT_NEAR(*t.profitPips, c.pips, kEps) << c.name;
    EXPECT_NEAR(t.spreadCostPips, c.spreadPips, kEps) << c.name;
    EXPECT_NEAR(t.spreadCostCash, c.spreadCash, kEps) << c.name;
    EXPECT_NEAR(*t.profit, c.profit, kEps) << c.name;
    EXPECT_NEAR(t.grossProfit(), c.profit + c.spreadCash, kEps) << c.name;
  }
}

TEST(Trade, UpdateMetricsFollowsExtremes) {
  Trade t = makeTrade(DealDirection::BUY, 1.1, 1.0, 1.0990);
  t.entrySpread = 0.0;
  for (double price : {1.1005, 1.0995, 1.1020, 1.1010}) t.updateMetrics(0.0, 1.0, price, kPip);
  EXPECT_EQ(t.highestPrice, 1.1020);
  EXPECT_EQ(t.lowestPrice, 1.0995);
  EXPECT_NEAR(*t.maxPips, 20, kEps);
  EXPECT_NEAR(*t.minPips, -5, kEps);
  EXPECT_NEAR(*t.maxProfit, 20, kEps);
  EXPECT_NEAR(*t.minProfit, -5, kEps);
  EXPECT_NEAR(*t.maxRRR, 2, kEps);
  EXPECT_NEAR(*t.minRRR, -0.5, kEps);
  EXPECT_NEAR(*t.profitPips, 10, kEps);

  // Without a pip size only the price and the quantity-free figures move.
  Trade flat = makeTrade(DealDirection::BUY, 1.1, 1.0, 1.0990);
  flat.updateMetrics(0.0002, 1.0, 1.1030, 0.0);
  EXPECT_EQ(flat.closePrice, 1.1030);
  EXPECT_EQ(flat.highestPrice, 1.1030);
  EXPECT_FALSE(flat.profit || flat.profitPips || flat.maxPips || flat.maxProfit);
  EXPECT_EQ(flat.spreadCostCash, 0.0);
  EXPECT_NEAR(*flat.maxRRR, 3, kEps);
}

TEST(Trade, RiskRewardNeedsARisk) {
  EXPECT_FALSE(makeTrade(DealDirection::BUY).calculateRiskRewardRatio(1.2));
  EXPECT_FALSE(makeTrade(DealDirection::BUY, 1.1, 1.0, 1.1).calculateRiskRewardRatio(1.2));
  EXPECT_NEAR(*makeTrade(DealDirection::BUY, 1.1, 1.0, 1.0990).calculateRiskRewardRatio(1.1020), 2, kEps);
  EXPECT_NEAR(*makeTrade(DealDirection::SELL, 1.1, 1.0, 1.1010).calculateRiskRewardRatio(1.1020), -2, kEps);
}

TEST(Trade, TrailingStopNeverLoosens) {
  struct Case {
    DealDirection direction;
    std::optional<double> stop;
    double offered;
    std::optional<double> expected;
  } cases[] = {
      {DealDirection::BUY, 1.10, 1.09, 1.10},         {DealDirection::BUY, 1.10, 1.11, 1.11},
      {DealDirection::BUY, std::nullopt, 1.09, 1.09}, {DealDirection::SELL, 1.10, 1.11, 1.10},
      {DealDirection::SELL, 1.10, 1.09, 1.09},        {DealDirection::NO_DEAL, 1.10, 1.2, 1.10},
  };
  for (const auto& c : cases) {
    Trade t = makeTrade(c.direction, 1.1, 1.0, c.stop);
    t.updateTrailingStopPrice(c.offered);
    EXPECT_EQ(t.stopLossPrice, c.expected) << enumName(c.direction) << " offered " << c.offered;
    EXPECT_EQ(t.initialStopLossPrice, c.stop) << "the opening stop never moves";
  }
}

TradeFill fill(DateTime time, double price, double spread, double commission, double slippagePips = 0.0) {
  TradeFill f;
  f.time = time;
  f.price = price;
  f.spread = spread;
  f.pipSize = kPip;
  f.commission = commission;
  f.slippagePips = slippagePips;
  return f;
}

// A partial close books the profit, spread and commission of the part it takes off, and what the trade
// then reports as net agrees with every amount the capital moved by.
TEST(Trade, PartialAndFinalCloseBookEverything) {
  Trade t("h", "h", "EURUSD", "-", 1.1, DealDirection::BUY, 2.0, DateTime::utc(2024, 3, 4, 9), "Entry",
          TradeType::projection, 0.5, 0.0, 1.0950, std::nullopt, 0.0002);
  double capital = -0.5;

  const auto part = t.bookPartialClose({1.0, 1.0, false}, fill(DateTime::utc(2024, 3, 4, 12), 1.1020, 0.0002, 0.3));
  ASSERT_TRUE(part);
  EXPECT_NEAR(part->profit, 18, kEps);  // 20 pips less 2 pips of spread on 1 unit
  EXPECT_NEAR(part->spreadCostCash, 2, kEps);
  EXPECT_EQ(part->quantity, 1.0);
  capital += part->profit - part->commission;
  EXPECT_EQ(t.quantity, 1.0);
  EXPECT_NEAR(t.realizedPartialProfit, 18, kEps);
  EXPECT_NEAR(t.partialSpreadCostCash, 2, kEps);
  EXPECT_NEAR(t.partialSpreadCostPips, 2, kEps);
  EXPECT_NEAR(t.commissionPaid, 0.8, kEps);
  ASSERT_EQ(t.partialCloses.size(), 1u);
  EXPECT_FALSE(t.isClosed());

  t.swapCostCash += 1.2;  // one financing day on the rest
  capital -= 1.2;

  const double last = t.close(fill(DateTime::utc(2024, 3, 5, 10), 1.1030, 0.0004, 0.4, 0.5), "TakeProfitReached");
  capital += last - 0.4;
  EXPECT_NEAR(last, 27, kEps);  // 30 pips less a 3-pip round trip on the last unit
  EXPECT_TRUE(t.isClosed());
  EXPECT_EQ(t.closeReason, "TakeProfitReached");
  EXPECT_EQ(t.closeTime, DateTime::utc(2024, 3, 5, 10));
  EXPECT_NEAR(*t.profit, 45, kEps);
  EXPECT_NEAR(t.commissionPaid, 1.2, kEps);
  EXPECT_NEAR(t.slippagePips, 0.5, kEps);
  EXPECT_NEAR(t.grossProfit(), 50, kEps);  // 20 + 30 pips of move on one unit each
  EXPECT_NEAR(t.netProfit(), 42.6, kEps);
  EXPECT_NEAR(t.netProfit(), capital, kEps);
}

TEST(Trade, PartialCloseThatIsNoPartBooksNothing) {
  for (const PartialCloseResolution r :
       {PartialCloseResolution{2.0, 0.0, true}, PartialCloseResolution{0.0, 2.0, false}}) {
    Trade t = makeTrade(DealDirection::BUY);
    EXPECT_FALSE(t.bookPartialClose(r, fill(DateTime::utc(2024, 3, 4, 12), 1.1020, 0.0002, 0.3))) << r.toString();
    EXPECT_EQ(t.quantity, 2.0);
    EXPECT_EQ(t.commissionPaid, 0.0);
    EXPECT_FALSE(t.closePrice);
  }
  EXPECT_EQ((PartialCloseResolution{0.5, 0.5, false}).toString(),
            "PartialCloseResolution(toClose: 0.5, remaining: 0.5, fullClose: false)");
}

TEST(Trade, CloseValuesAnEmptyQuantityAsOneAndCanBeReopened) {
  Trade t = makeTrade(DealDirection::SELL, 1.1, 0.0);
  t.entrySpread = 0.0;
  EXPECT_NEAR(t.close(fill(DateTime::utc(2024, 3, 4, 12), 1.0990, 0.0, 0.0), "StopLossReached"), 10, kEps);
  t.reopen();
  EXPECT_EQ(t.status, TradeStatus::running);
  EXPECT_FALSE(t.closeTime || t.closeReason);
}

TEST(Trade, MetricsCarryTheRunningFigures) {
  Trade t = makeTrade(DealDirection::BUY, 1.1, 2.0, 1.0990);
  t.updateMetrics(0.0002, 2.0, 1.1010, kPip);
  t.close(fill(DateTime::utc(2024, 3, 4, 12), 1.1005, 0.0002, 0.0), "Exit");
  const TradeMetrics m = t.toMetrics();
  EXPECT_EQ(m.tradeId(), "t1");
  EXPECT_EQ(m.entryPrice(), 1.1);
  EXPECT_EQ(m.direction(), DealDirection::BUY);
  EXPECT_EQ(m.profit(), t.profit);
  EXPECT_EQ(m.maxEuros(), t.maxProfit);
  EXPECT_EQ(m.minEuros(), t.minProfit);
  EXPECT_EQ(m.maxRRR(), t.maxRRR);
  EXPECT_EQ(m.entryTime(), t.openTime);
  EXPECT_EQ(m.closeTime(), t.closeTime);
  EXPECT_TRUE(m.isClosed());
  EXPECT_FALSE(m.isRejected());
  EXPECT_EQ(m.closeReason(), "Exit");
  EXPECT_EQ(TradeMetrics::fromMap(m.toMap()), m);

  const TradeMetrics refused = rejectedEntryMetrics(DealDirection::SELL, DateTime::utc(2024, 3, 4, 9), "Breakout");
  EXPECT_EQ(encodeJson(refused.toMap()),
            R"({"tradeId":null,"entryPrice":null,"direction":"SELL","profit":null,"profitPips":null,)"
            R"("maxPips":null,"minPips":null,"maxRRR":null,"minRRR":null,"maxEuros":null,"minEuros":null,)"
            R"("entryTime":"2024-03-04T09:00:00.000Z","closeTime":null,"isClosed":false,"isRejected":true,)"
            R"("openReason":"Breakout","closeReason":null})");
}

}  // namespace
}  // namespace zedevid
