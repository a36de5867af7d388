// A dozen daily candles whose every fill, cost and figure is worked out by hand below.
//
// Costs: pip 0.01, a spread of 1 pip on every bar (0.01 in price), 1 pip of slippage against the
// trader on market fills, 1.5 commission per fill, financing 0.5 pips a day per unit of stake.
// Stakes are 10 per pip. Money is one unit per pip per unit of stake.

#include <gtest/gtest.h>

#include <memory>

#include "domain/engine/costs/fixed_execution_cost_model.h"
#include "domain/engine/simulation/historical_trade_simulator.h"
#include "domain/engine/simulation/scripted_decisions.h"

namespace zedevid {
namespace {

using testing::dailyCandles;
using testing::entry;
using testing::ScriptedDecisions;

constexpr double kReferenceBacktestEps = 1e-6;

DateTime day(int d) { return DateTime::utc(2024, 1, d); }

std::vector<Candle> referenceCandles() {
  return dailyCandles({
      {100.00, 100.50, 99.50, 100.20},  // 0  buy L1
      {100.30, 100.80, 100.00, 100.60},  // 1  A fills at this open
      {101.00, 102.40, 99.20, 101.50},   // 2  A's stop and target both inside the bar
      {101.40, 101.60, 100.90, 101.20},  // 3  sell S1
      {101.30, 101.50, 101.00, 101.40},  // 4  B fills; buy L2 refused (short open)
      {101.40, 101.70, 101.10, 101.60},  // 5  L2 still met: no second record
      {102.00, 102.20, 101.90, 102.10},  // 6  opens above B's stop; buy L3 and sell S2
      {102.20, 102.80, 102.00, 102.60},  // 7  C fills; partial take-profit at +50 pips
      {102.50, 102.70, 102.30, 102.40},  // 8  close reason X
      {102.30, 102.60, 102.10, 102.50},  // 9  buy L4 with a stop above its fill
      {102.40, 102.90, 102.30, 102.80},  // 10 buy L5
      {102.70, 103.00, 102.60, 102.90},  // 11 D fills and is still open at the end
  });
}

ScriptedDecisions referenceDecisions() {
  ScriptedDecisions d;
  d.buys[0] = entry("L1", ProtectiveLevel::away(1.00), ProtectiveLevel::away(2.00));
  d.sells[3] = entry("S1", ProtectiveLevel::away(0.50), ProtectiveLevel::away(1.00));
  d.buys[4] = entry("L2");
  d.buys[5] = entry("L2");
  d.buys[6] = entry("L3", ProtectiveLevel::away(1.00));
  d.sells[6] = entry("S2");
  d.closes[8] = CloseSignal{"X", std::nullopt, false};
  // An indicator level stays where the indicator puts it: here above the long's fill.
  d.buys[9] = entry("L4", ProtectiveLevel::at(102.60));
  d.buys[10] = entry("L5");
  return d;
}

SimulationSettings referenceSettings(IntraBarCollisionPolicy policy) {
  StrategyProperties::Fields p;
  p.initialCapital = 10000.0;
  p.orderSizeType = OrderSizeType::contracts;
  p.commission = 1.5;
  p.commissionType = CommissionType::perOrder;
  p.slippage = 1;
  p.pyramiding = 0;
  p.hedgingEnabled = false;
  p.partialTpPercent = 50.0;
  p.partialTpPips = 50.0;
  SimulationSettings s;
  s.properties = StrategyProperties(p);
  s.epic = "TEST";
  s.pipSize = 0.01;
  s.minDealSize = 0.01;
  s.intraBarCollisionPolicy = policy;
  return s;
}

std::unique_ptr<ExecutionCostModel> referenceCosts() {
  FixedExecutionCostModel::Settings c;
  c.spreadPips = SpreadBracket(1.0, 1.0);
  c.financingPipsPerDay = 0.5;
  c.pipSize = 0.01;
  return std::make_unique<FixedExecutionCostModel>(c);
}

StrategySimulationResult runReference(IntraBarCollisionPolicy policy) {
  HistoricalTradeSimulator sim(referenceSettings(policy), referenceCosts());
  ScriptedDecisions decisions = referenceDecisions();
  const auto candles = referenceCandles();
  return sim.run(candles, decisions);
}

// Trade A: long from bar 0's signal, filled at bar 1's open 100.30 + 1 pip = 100.31; its stop and
// target are 1.00 and 2.00 from that fill (99.31, 102.31), not from the signal close. Bar 2 touches
// both; the policy picks which was reached first.
struct PolicyCase {
  IntraBarCollisionPolicy policy;
  const char* reason;
  double exitPrice;
  double profit;
  double slippagePips;
};

class ReferenceBacktestPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ReferenceBacktestPolicy, FirstTradeExitsByThePolicyAndTheRestIsUnchanged) {
  const PolicyCase& c = GetParam();
  const auto result = runReference(c.policy);
  ASSERT_EQ(result.closedTrades.size(), 3u);

  const Trade& a = result.closedTrades[0];
  EXPECT_EQ(a.openReason, "L1");
  EXPECT_EQ(a.openTime, day(2));
  EXPECT_NEAR(a.entryPrice, 100.31, kReferenceBacktestEps);
  EXPECT_NEAR(*a.stopLossPrice, 99.31, kReferenceBacktestEps);
  EXPECT_NEAR(*a.takeProfitPrice, 102.31, kReferenceBacktestEps);
  EXPECT_EQ(*a.closeReason, c.reason);
  // Stamped with bar 2, in which it happened.
  EXPECT_EQ(*a.closeTime, day(3));
  EXPECT_NEAR(*a.closePrice, c.exitPrice, kReferenceBacktestEps);
  // (move − one round-trip spread of 0.01) / pip × stake 10.
  EXPECT_NEAR(*a.profit, c.profit, kReferenceBacktestEps);
  EXPECT_NEAR(a.commissionPaid, 3.0, kReferenceBacktestEps);
  // Open after bar 1's exits, not after bar 2's: one day change, 0.5 pips × 10.
  EXPECT_NEAR(a.swapCostCash, 5.0, kReferenceBacktestEps);
  EXPECT_NEAR(a.slippagePips, c.slippagePips, kReferenceBacktestEps);

  const double net = c.profit - 3.0 - 5.0;
  EXPECT_NEAR(result.report->netPnl(), net - 743.0 + 273.0, kReferenceBacktestEps);
  EXPECT_NEAR(result.closedTrades[1].profit.value_or(0), -730.0, kReferenceBacktestEps);
  EXPECT_NEAR(result.closedTrades[2].profit.value_or(0), 280.0, kReferenceBacktestEps);
}

INSTANTIATE_TEST_SUITE_P(
    EachPolicy, ReferenceBacktestPolicy,
    ::testing::Values(
        // The stop first: 99.31 slips to 99.30; (99.30 − 100.31 − 0.01) / 0.01 × 10 = −1020.
        PolicyCase{IntraBarCollisionPolicy::conservative, "StopLossReached", 99.30, -1020.0, 2.0},
        // The target, exactly: (2.00 − 0.01) / 0.01 × 10 = 1990; only the entry slipped.
        PolicyCase{IntraBarCollisionPolicy::optimistic, "TakeProfitReached", 102.31, 1990.0, 1.0},
        // A rising bar runs open, low, high, close: a long meets its stop first.
        PolicyCase{IntraBarCollisionPolicy::candleFlow, "StopLossReached", 99.30, -1020.0, 2.0},
        // The high (1.40 from the open) is nearer than the low (1.80): the target first.
        PolicyCase{IntraBarCollisionPolicy::microstep4Point, "TakeProfitReached", 102.31, 1990.0, 1.0}));

TEST(ReferenceBacktest, GapThroughTheStopFillsAtTheOpen) {
  const auto result = runReference(IntraBarCollisionPolicy::conservative);
  // Trade B: short from bar 3, filled at 101.30 − 1 pip = 101.29, stop 101.79, target 100.29. Bar 6
  // opens at 102.00, beyond the stop: the stop fills at that open plus 1 pip, 102.01.
  const Trade& b = result.closedTrades[1];
  EXPECT_EQ(b.direction, DealDirection::SELL);
  EXPECT_EQ(b.openTime, day(5));
  EXPECT_NEAR(b.entryPrice, 101.29, kReferenceBacktestEps);
  EXPECT_NEAR(*b.stopLossPrice, 101.79, kReferenceBacktestEps);
  EXPECT_NEAR(*b.takeProfitPrice, 100.29, kReferenceBacktestEps);
  EXPECT_EQ(*b.closeReason, "StopLossReached");
  EXPECT_EQ(*b.closeTime, day(7));
  EXPECT_NEAR(*b.closePrice, 102.01, kReferenceBacktestEps);
  // (101.29 − 102.01 − 0.01) / 0.01 × 10.
  EXPECT_NEAR(*b.profit, -730.0, kReferenceBacktestEps);
  EXPECT_NEAR(b.commissionPaid, 3.0, kReferenceBacktestEps);
  // Open after the exits of bars 4 and 5; stopped at bar 6's open.
  EXPECT_NEAR(b.swapCostCash, 10.0, kReferenceBacktestEps);
  // One pip on the entry and one on the exit against the open, none counted for the gap itself.
  EXPECT_NEAR(b.slippagePips, 2.0, kReferenceBacktestEps);
}

TEST(ReferenceBacktest, PartialTakeProfitBooksItsOwnProfitCommissionAndFinancing) {
  const auto result = runReference(IntraBarCollisionPolicy::conservative);
  // Trade C: long from bar 6, filled at 102.20 + 1 pip = 102.21. Bar 7 reaches +50 pips (102.71):
  // half the stake (5) closes there, (0.50 − 0.01) / 0.01 × 5 = 245, with its own 1.5 commission.
  // Bar 8's close reason closes the other 5 at bar 9's open 102.30 − 1 pip = 102.29:
  // (0.08 − 0.01) / 0.01 × 5 = 35.
  const Trade& c = result.closedTrades[2];
  EXPECT_EQ(c.openReason, "L3");
  EXPECT_NEAR(c.entryPrice, 102.21, kReferenceBacktestEps);
  ASSERT_EQ(c.partialCloses.size(), 1u);
  EXPECT_EQ(c.partialCloses[0].time, day(8));
  EXPECT_NEAR(c.partialCloses[0].quantity, 5.0, kReferenceBacktestEps);
  EXPECT_NEAR(c.partialCloses[0].price, 102.71, kReferenceBacktestEps);
  EXPECT_NEAR(c.partialCloses[0].profit, 245.0, kReferenceBacktestEps);
  EXPECT_NEAR(c.partialCloses[0].commission, 1.5, kReferenceBacktestEps);
  EXPECT_NEAR(c.realizedPartialProfit, 245.0, kReferenceBacktestEps);
  EXPECT_NEAR(c.quantity, 5.0, kReferenceBacktestEps);
  EXPECT_EQ(*c.closeReason, "X");
  EXPECT_EQ(*c.closeTime, day(10));
  EXPECT_NEAR(*c.closePrice, 102.29, kReferenceBacktestEps);
  EXPECT_NEAR(*c.profit, 280.0, kReferenceBacktestEps);
  // Entry, partial and final fill.
  EXPECT_NEAR(c.commissionPaid, 4.5, kReferenceBacktestEps);
  // One day on the half still open after bar 7's partial exit (2.50); closed among bar 8's exits,
  // at the next open, before that night.
  EXPECT_NEAR(c.swapCostCash, 2.5, kReferenceBacktestEps);
  EXPECT_NEAR(c.netProfit(), 273.0, kReferenceBacktestEps);
}

TEST(ReferenceBacktest, RefusedEntriesAreRecordedOncePerSignal) {
  const auto result = runReference(IntraBarCollisionPolicy::conservative);
  // L2 is refused on bar 4 while the short is open and still met on bar 5: one record. On bar 6 the
  // long L3 opens, so S2 of the same bar is refused (hedging off). L4's stop lies above its fill.
  ASSERT_EQ(result.rejectedTrades.size(), 3u);
  const struct {
    DealDirection direction;
    DateTime time;
    const char* reason;
  } expected[] = {{DealDirection::BUY, day(6), "L2"}, {DealDirection::SELL, day(8), "S2"},
                  {DealDirection::BUY, day(11), "L4"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const TradeMetrics& r = result.rejectedTrades[i];
    EXPECT_TRUE(r.isRejected());
    EXPECT_FALSE(r.isClosed());
    EXPECT_EQ(r.direction(), expected[i].direction) << i;
    EXPECT_EQ(*r.entryTime(), expected[i].time) << i;
    EXPECT_EQ(*r.openReason(), expected[i].reason) << i;
  }
}

TEST(ReferenceBacktest, OpenTradesStayOutOfTheReport) {
  const auto result = runReference(IntraBarCollisionPolicy::conservative);
  // Trade D: long from bar 10, filled at bar 11's open 102.70 + 1 pip; open at the end.
  ASSERT_EQ(result.projectionTrades.size(), 1u);
  const Trade& d = result.projectionTrades[0];
  EXPECT_EQ(d.openReason, "L5");
  EXPECT_NEAR(d.entryPrice, 102.71, kReferenceBacktestEps);
  EXPECT_EQ(d.id, "hist_long_" + std::to_string(day(12).millisecondsSinceEpoch()) + "_0");
  EXPECT_FALSE(d.isClosed());

  const BacktestReport& r = *result.report;
  EXPECT_EQ(r.totalTrades(), 3);
  // Before commission and financing: −1020 − 730 + 280.
  EXPECT_NEAR(r.totalPnl(), -1470.0, kReferenceBacktestEps);
  EXPECT_NEAR(r.totalCommission(), 10.5, kReferenceBacktestEps);
  EXPECT_NEAR(r.totalSwapCost(), 17.5, kReferenceBacktestEps);
  EXPECT_NEAR(r.netPnl(), -1498.0, kReferenceBacktestEps);
  EXPECT_NEAR(r.winRate(), 1.0 / 3.0, kReferenceBacktestEps);
  EXPECT_NEAR(r.grossProfit(), 280.0, kReferenceBacktestEps);
  EXPECT_NEAR(r.grossLoss(), 1750.0, kReferenceBacktestEps);
  EXPECT_NEAR(r.profitFactor(), 280.0 / 1750.0, kReferenceBacktestEps);
  EXPECT_EQ(r.longTradesCount(), 2);
  EXPECT_EQ(r.shortTradesCount(), 1);
  // The net long and short figures are after every cost and add up to the net result.
  EXPECT_NEAR(r.netPnlLong(), -1028.0 + 273.0, kReferenceBacktestEps);
  EXPECT_NEAR(r.netPnlShort(), -743.0, kReferenceBacktestEps);
  // The tested range is the candles', not the trades'.
  EXPECT_EQ(r.range()->start, day(1));
  EXPECT_EQ(r.range()->end, day(13));
  const auto equity = r.equityCurve();
  ASSERT_EQ(equity.size(), 4u);
  EXPECT_NEAR(equity.back(), 10000.0 - 1498.0, kReferenceBacktestEps);
}

TEST(ReferenceBacktest, EntriesFillAtTheNextOpenAndNoBarDecidesAfterItself) {
  HistoricalTradeSimulator sim(referenceSettings(IntraBarCollisionPolicy::conservative), referenceCosts());
  ScriptedDecisions decisions = referenceDecisions();
  const auto candles = referenceCandles();
  const auto result = sim.run(candles, decisions);
  for (const Trade& t : result.closedTrades) {
    // Every fill is a later bar's open plus the slippage, stamped with that bar's open time.
    bool found = false;
    for (std::size_t k = 1; k < candles.size(); ++k) {
      if (candles[k].openTime() == t.openTime) {
        const double slip = t.direction == DealDirection::BUY ? 0.01 : -0.01;
        EXPECT_NEAR(t.entryPrice, candles[k].open() + slip, kReferenceBacktestEps) << t.openReason;
        found = true;
      }
    }
    EXPECT_TRUE(found) << t.openReason;
  }
  EXPECT_EQ(decisions.asked.size(), candles.size());
}

}  // namespace
}  // namespace zedevid
