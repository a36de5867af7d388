#include "domain/engine/simulation/historical_trade_simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <tuple>

#include "domain/engine/costs/broker_execution_cost_model.h"
#include "domain/engine/costs/fixed_execution_cost_model.h"
#include "domain/engine/simulation/scripted_decisions.h"

namespace zedevid {
namespace {

using testing::dailyCandles;
using testing::entry;
using testing::ScriptedDecisions;

std::unique_ptr<ExecutionCostModel> flatCosts(double financingPipsPerDay = 0.0) {
  FixedExecutionCostModel::Settings c;
  c.spreadPips = SpreadBracket(1.0, 1.0);
  c.financingPipsPerDay = financingPipsPerDay;
  c.pipSize = 0.01;
  return std::make_unique<FixedExecutionCostModel>(c);
}

SimulationSettings settingsWith(StrategyProperties::Fields p) {
  SimulationSettings s;
  s.properties = StrategyProperties(std::move(p));
  s.epic = "TEST";
  s.pipSize = 0.01;
  return s;
}

StrategyProperties::Fields contractProperties() {
  StrategyProperties::Fields p;
  p.orderSizeType = OrderSizeType::contracts;
  p.commission = 0.0;
  p.slippage = 0;
  return p;
}

TEST(HistoricalTradeSimulator, EmptyAndOneBarHistories) {
  HistoricalTradeSimulator sim(settingsWith(contractProperties()), flatCosts(1.0));
  ScriptedDecisions d;
  d.buys[0] = entry("L");
  const auto none = sim.run({}, d);
  EXPECT_TRUE(none.projectionTrades.empty());
  EXPECT_FALSE(none.report);

  // A single bar fills at its own close, stamped with its close time, and pays no financing.
  const auto one = dailyCandles({{100.0, 101.0, 99.0, 100.5}});
  const auto r = sim.run(one, d);
  ASSERT_EQ(r.projectionTrades.size(), 1u);
  EXPECT_DOUBLE_EQ(r.projectionTrades[0].entryPrice, 100.5);
  EXPECT_EQ(r.projectionTrades[0].openTime, one[0].closeTime());
  EXPECT_DOUBLE_EQ(r.projectionTrades[0].swapCostCash, 0.0);
  EXPECT_EQ(r.report->totalTrades(), 0);
}

TEST(HistoricalTradeSimulator, WithHedgingOnBothSidesOpenAndPyramidingCountsPerSide) {
  const auto candles = dailyCandles({{100, 101, 99, 100}, {100, 101, 99, 100}, {100, 101, 99, 100}, {100, 101, 99, 100}});
  const struct {
    bool hedging;
    std::int64_t pyramiding;
    std::size_t longs;
    std::size_t shorts;
    std::size_t rejected;
  } cases[] = {
      // Hedging off: the long of bar 0 opens, the short of bar 0 is refused, and so are the later ones.
      {false, 0, 1, 0, 2},
      {true, 0, 1, 1, 2},
      // Pyramiding 2 with hedging: two of each side, then one refusal per side.
      {true, 2, 2, 2, 2},
  };
  for (const auto& c : cases) {
    auto p = contractProperties();
    p.hedgingEnabled = c.hedging;
    p.pyramiding = c.pyramiding;
    HistoricalTradeSimulator sim(settingsWith(p), flatCosts());
    ScriptedDecisions d;
    for (std::size_t k = 0; k < 3; ++k) {
      d.buys[k] = entry("L");
      d.sells[k] = entry("S");
    }
    const auto r = sim.run(candles, d);
    std::size_t longs = 0;
    std::size_t shorts = 0;
    for (const Trade& t : r.projectionTrades) (t.direction == DealDirection::BUY ? longs : shorts) += 1;
    EXPECT_EQ(longs, c.longs) << c.hedging << c.pyramiding;
    EXPECT_EQ(shorts, c.shorts) << c.hedging << c.pyramiding;
    EXPECT_EQ(r.rejectedTrades.size(), c.rejected) << c.hedging << c.pyramiding;
  }
}

TEST(HistoricalTradeSimulator, TargetGapFillsAtTheOpenAndExposureGateRefuses) {
  // Bar 2 opens above the long's target: the target fills at that better open.
  const auto candles = dailyCandles({{100, 100.5, 99.5, 100}, {100, 100.4, 99.8, 100.2}, {101, 101.2, 100.9, 101}});
  HistoricalTradeSimulator sim(settingsWith(contractProperties()), flatCosts());
  ScriptedDecisions d;
  d.buys[0] = entry("L", ProtectiveLevel::away(1.0), ProtectiveLevel::away(0.5));
  const auto r = sim.run(candles, d);
  ASSERT_EQ(r.closedTrades.size(), 1u);
  EXPECT_EQ(*r.closedTrades[0].closeReason, "TakeProfitReached");
  EXPECT_DOUBLE_EQ(*r.closedTrades[0].closePrice, 101.0);

  auto s = settingsWith(contractProperties());
  int asked = 0;
  s.exposureCheck = [&](std::string_view epic, DealDirection, double quantity, double) {
    ++asked;
    EXPECT_EQ(epic, "TEST");
    EXPECT_DOUBLE_EQ(quantity, 10.0);
    return false;
  };
  HistoricalTradeSimulator gated(std::move(s), flatCosts());
  const auto refused = gated.run(candles, d);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(refused.closedTrades.empty());
  ASSERT_EQ(refused.rejectedTrades.size(), 1u);
  EXPECT_EQ(*refused.rejectedTrades[0].openReason(), "L");
}

TEST(HistoricalTradeSimulator, FinancingCreditsAreBookedAndWednesdayCountsThree) {
  // A credit of 0.2 pips a day on a stake of 10 is 2 a day, credited to the trade and the capital.
  const auto candles = dailyCandles({{100, 101, 99, 100}, {100, 101, 99, 100}, {100, 101, 99, 100}});
  HistoricalTradeSimulator credited(settingsWith(contractProperties()), flatCosts(-0.2));
  ScriptedDecisions d;
  d.buys[0] = entry("L");
  const auto r = credited.run(candles, d);
  ASSERT_EQ(r.projectionTrades.size(), 1u);
  EXPECT_NEAR(r.projectionTrades[0].swapCostCash, -4.0, 1e-9);

  // The broker model charges three days when the day changes to a Wednesday (3 January 2024).
  auto s = settingsWith(contractProperties());
  s.epic = "EURUSD";
  s.pipSize = 0.0001;
  s.broker = SupportedBroker::igGroup;
  HistoricalTradeSimulator broker(s, std::make_unique<BrokerExecutionCostModel>());
  const auto fx = dailyCandles({{1.1, 1.101, 1.099, 1.1}, {1.1, 1.101, 1.099, 1.1}, {1.1, 1.101, 1.099, 1.1}});
  const auto w = broker.run(fx, d);
  ASSERT_EQ(w.projectionTrades.size(), 1u);
  BrokerExecutionCostModel model;
  const auto category = model.categorizeInstrument(SupportedBroker::igGroup, "EURUSD");
  const double oneDay = model.calculateDailySwapCost(SupportedBroker::igGroup, category, DealDirection::BUY,
                                                     DateTime::utc(2024, 1, 4), 0.0001, 1.1, 10.0);
  const double wednesday = model.calculateDailySwapCost(SupportedBroker::igGroup, category, DealDirection::BUY,
                                                        DateTime::utc(2024, 1, 3), 0.0001, 1.1, 10.0);
  ASSERT_NE(oneDay, 0.0);
  EXPECT_NEAR(wednesday, 3.0 * oneDay, 0.011);
  EXPECT_NEAR(w.projectionTrades[0].swapCostCash, wednesday + oneDay, 1e-9);
}

// Minute candles from 23:57 on 1 January 2024 (UTC): the day changes at the open of bar 3.
std::vector<Candle> minutesAroundMidnight(const std::vector<testing::Ohlc>& bars) {
  std::vector<Candle> out;
  DateTime t = DateTime::utc(2024, 1, 1, 23, 57);
  for (const auto& b : bars) {
    out.emplace_back(t, t.add(minutes(1)), b.open, b.high, b.low, b.close, 1000.0);
    t = t.add(minutes(1));
  }
  return out;
}

// Bars at any spacing, from before 1970 and across weekends: each entry pays the default spread of
// its fill's session as the broker model prices it, and each open trade one night per change of the
// calendar day (UTC) between the steps it was open for.
TEST(HistoricalTradeSimulator, EachStepPaysItsSessionsSpreadAndEachNewDayOneNight) {
  const std::int64_t gapsInMinutes[] = {20, 40, 60, 61, 59, 180, 1560, 10380, 1, 59, 60, 120, 600};
  std::vector<Candle> candles;
  DateTime t = DateTime::utc(1969, 12, 26, 20, 10);  // a Friday evening
  for (std::size_t i = 0; i < 260; ++i) {
    const DateTime next = t.add(minutes(gapsInMinutes[i % std::size(gapsInMinutes)]));
    candles.emplace_back(t, next, 1.1, 1.101, 1.099, 1.1, 1000.0);
    t = next;
  }
  StrategyProperties::Fields p = contractProperties();
  p.pyramiding = 100000;
  ScriptedDecisions d;
  for (std::size_t i = 0; i < candles.size(); ++i) d.buys[i] = entry("L");
  // The time of each step: the next bar's open, the newest bar's close.
  const auto stepTime = [&](std::size_t k) {
    return k + 1 < candles.size() ? candles[k + 1].openTime() : candles[k].closeTime();
  };

  auto s = settingsWith(p);
  s.epic = "EURUSD";
  s.pipSize = 0.0001;
  s.broker = SupportedBroker::igGroup;
  HistoricalTradeSimulator broker(s, std::make_unique<BrokerExecutionCostModel>());
  const auto priced = broker.run(candles, d);
  ASSERT_EQ(priced.projectionTrades.size(), candles.size());
  BrokerExecutionCostModel model;
  std::set<double> spreads;
  for (std::size_t k = 0; k < candles.size(); ++k) {
    const Trade& trade = priced.projectionTrades[k];
    ASSERT_EQ(trade.openTime, stepTime(k)) << k;
    const double expected =
        model.getCostProfile(SupportedBroker::igGroup, "EURUSD", stepTime(k).toUtc()).defaultSpread();
    EXPECT_EQ(trade.entrySpread, expected) << k;
    spreads.insert(expected);
  }
  EXPECT_GE(spreads.size(), 4u);

  HistoricalTradeSimulator flat(settingsWith(p), flatCosts(1.0));
  const auto financed = flat.run(candles, d);
  ASSERT_EQ(financed.projectionTrades.size(), candles.size());
  const auto dayOf = [](const DateTime& time) {
    const CalendarFields f = time.toUtc().fields();
    return std::tuple(f.year, f.month, f.day);
  };
  int changes = 0;
  for (std::size_t i = 0; i < candles.size(); ++i) {
    int nights = 0;
    for (std::size_t k = i + 1; k < candles.size(); ++k) {
      if (dayOf(stepTime(k)) != dayOf(stepTime(k - 1))) ++nights;
    }
    if (i == 0) changes = nights;
    // One pip a day on a stake of 10.
    EXPECT_DOUBLE_EQ(financed.projectionTrades[i].swapCostCash, 10.0 * nights) << i;
  }
  EXPECT_GT(changes, 20);
}

// An exit inside a bar carries that bar's time; the night's financing falls on the trades still open
// after the exits of the day's last bar. A long entered on bar 1 fills at the open of bar 2 (23:59),
// with a stop and a target one point away.
TEST(HistoricalTradeSimulator, InBarExitsCarryTheirBarsTimeAndPayOnlyTheNightsTheyHeld) {
  const testing::Ohlc flat{100, 100.5, 99.5, 100};
  const struct {
    const char* name;
    std::vector<testing::Ohlc> bars;
    std::optional<std::size_t> closeOnBar;
    const char* reason;
    std::size_t exitBar;  // the bar whose open time the exit carries
    double price;
    double financing;
  } cases[] = {
      {"stop in the day's last bar", {flat, flat, {100, 100.2, 98.5, 99}, flat, flat, flat}, std::nullopt,
       "StopLossReached", 2, 99.0, 0.0},
      {"target in the day's last bar", {flat, flat, {100, 101.5, 99.8, 101}, flat, flat, flat}, std::nullopt,
       "TakeProfitReached", 2, 101.0, 0.0},
      {"stop in the new day's first bar", {flat, flat, flat, {99.8, 100, 98.8, 99}, flat, flat}, std::nullopt,
       "StopLossReached", 3, 99.0, 10.0},
      {"stop gap at the new day's open", {flat, flat, flat, {98, 98.5, 97.5, 98}, flat, flat}, std::nullopt,
       "StopLossReached", 3, 98.0, 10.0},
      {"target two bars into the new day", {flat, flat, flat, flat, {100.5, 101.2, 100.4, 101}, flat}, std::nullopt,
       "TakeProfitReached", 4, 101.0, 10.0},
      // A close signal fills at the next bar's open and carries that bar's time.
      {"signal on the day's last bar", {flat, flat, flat, flat, flat, flat}, 2, "Exit", 3, 100.0, 0.0},
      {"signal on the new day's first bar", {flat, flat, flat, flat, flat, flat}, 3, "Exit", 4, 100.0, 10.0},
  };
  for (const auto& c : cases) {
    const auto candles = minutesAroundMidnight(c.bars);
    HistoricalTradeSimulator sim(settingsWith(contractProperties()), flatCosts(1.0));
    ScriptedDecisions d;
    d.buys[1] = entry("L", ProtectiveLevel::away(1.0), ProtectiveLevel::away(1.0));
    if (c.closeOnBar) d.closes[*c.closeOnBar] = CloseSignal{"Exit", std::nullopt, false};
    const auto r = sim.run(candles, d);
    ASSERT_EQ(r.closedTrades.size(), 1u) << c.name;
    const Trade& t = r.closedTrades[0];
    EXPECT_EQ(t.openTime, candles[2].openTime()) << c.name;
    EXPECT_EQ(*t.closeReason, c.reason) << c.name;
    EXPECT_EQ(t.closeTime, candles[c.exitBar].openTime()) << c.name;
    EXPECT_DOUBLE_EQ(*t.closePrice, c.price) << c.name;
    EXPECT_DOUBLE_EQ(t.swapCostCash, c.financing) << c.name;
    // The report carries the same financing.
    EXPECT_NEAR(r.report->netPnl(), t.netProfit(), 1e-9) << c.name;
    EXPECT_NEAR(*t.profit - t.netProfit(), c.financing + t.commissionPaid, 1e-9) << c.name;
  }
}

// A target hit in the file's last bar, a Friday's daily bar that closes on Saturday, is priced at
// that bar as it is when the file goes on to Monday: same spread, same net result. The broker
// table prices the weekend and the weekday sessions apart.
TEST(HistoricalTradeSimulator, AnExitInTheFilesLastBarPaysThatBarsCosts) {
  const testing::Ohlc flat{1.1, 1.1005, 1.0995, 1.1};
  const testing::Ohlc reaches{1.1, 1.1030, 1.0998, 1.102};
  // Monday 1 January 2024 to Friday 5 January; the longer file adds Monday 8 January.
  std::vector<Candle> toFriday = testing::dailyCandles({flat, flat, flat, flat, reaches});
  ASSERT_EQ(toFriday.back().openTime().toUtc().fields().weekday, 5);
  std::vector<Candle> toMonday = toFriday;
  const DateTime monday = DateTime::utc(2024, 1, 8);
  toMonday.emplace_back(monday, monday.add(days(1)), 1.102, 1.1025, 1.1015, 1.102, 1000.0);

  SimulationSettings s = settingsWith(contractProperties());
  s.epic = "EURUSD";
  s.pipSize = 0.0001;
  s.broker = SupportedBroker::igGroup;
  BrokerExecutionCostModel model;
  const auto spreadAt = [&](const DateTime& t) {
    return model.getCostProfile(SupportedBroker::igGroup, "EURUSD", t.toUtc()).defaultSpread();
  };
  // Not vacuous: the Friday bar's close (Saturday) and the Monday open are priced apart.
  ASSERT_NE(spreadAt(toFriday.back().closeTime()), spreadAt(monday));

  std::vector<Trade> trades;
  for (const auto* candles : {&toFriday, &toMonday}) {
    HistoricalTradeSimulator sim(s, std::make_unique<BrokerExecutionCostModel>());
    ScriptedDecisions d;
    // Signalled on Wednesday, filled at Thursday's open; the target is 20 pips away.
    d.buys[2] = entry("L", ProtectiveLevel::none(), ProtectiveLevel::away(0.0020));
    const auto r = sim.run(*candles, d);
    ASSERT_EQ(r.closedTrades.size(), 1u);
    trades.push_back(r.closedTrades[0]);
  }
  const Trade& cut = trades[0];
  const Trade& longer = trades[1];
  EXPECT_EQ(*cut.closeReason, "TakeProfitReached");
  EXPECT_EQ(cut.closeTime, toFriday.back().openTime());
  EXPECT_EQ(cut.closeTime, longer.closeTime);
  EXPECT_DOUBLE_EQ(*cut.closePrice, *longer.closePrice);
  EXPECT_DOUBLE_EQ(cut.spreadCostPips, longer.spreadCostPips);
  EXPECT_DOUBLE_EQ(cut.spreadCostCash, longer.spreadCostCash);
  EXPECT_DOUBLE_EQ(cut.netProfit(), longer.netProfit());
  // Half the entry bar's spread and half the Friday bar's, in pips.
  const double expectedPips = (spreadAt(toFriday[3].openTime()) + spreadAt(toFriday.back().openTime())) / 2.0 / 0.0001;
  EXPECT_NEAR(cut.spreadCostPips, expectedPips, 1e-9);
}

TEST(HistoricalTradeSimulator, ClosePercentageBooksThePartAndMovesTheStopToBreakeven) {
  const auto candles =
      dailyCandles({{100, 100.5, 99.5, 100}, {100, 100.8, 99.9, 100.5}, {100.6, 100.9, 100.4, 100.7}, {100.7, 101, 100.5, 100.8}});
  auto p = contractProperties();
  p.commission = 1.0;
  p.commissionType = CommissionType::perOrder;
  HistoricalTradeSimulator sim(settingsWith(p), flatCosts());
  ScriptedDecisions d;
  d.buys[0] = entry("L", ProtectiveLevel::away(1.0), ProtectiveLevel::none(), 1.0);
  d.closes[1] = CloseSignal{"half", 50.0, true};
  const auto r = sim.run(candles, d);
  ASSERT_EQ(r.projectionTrades.size(), 1u);
  const Trade& t = r.projectionTrades[0];
  // Half of 1 closes at bar 2's open 100.6: (0.6 − 0.01) / 0.01 × 0.5 = 29.5, with its commission.
  ASSERT_EQ(t.partialCloses.size(), 1u);
  EXPECT_NEAR(t.partialCloses[0].profit, 29.5, 1e-9);
  EXPECT_NEAR(t.quantity, 0.5, 1e-12);
  EXPECT_NEAR(t.commissionPaid, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(*t.stopLossPrice, t.entryPrice);
  // The stop it opened with stays as it was.
  ASSERT_TRUE(t.initialStopLossPrice);
  EXPECT_NEAR(*t.initialStopLossPrice, t.entryPrice - 1.0, 1e-9);
}

TEST(HistoricalTradeSimulator, TrailingStopFollowsTheBestPriceAndNeverLoosens) {
  const auto candles = dailyCandles(
      {{100, 100.2, 99.8, 100}, {100, 101, 99.9, 100.9}, {100.9, 101.5, 100.8, 101.4}, {101.4, 101.45, 100.95, 101}});
  auto p = contractProperties();
  p.isTrailingStopEnabled = true;
  p.trailingStopDistance = 50.0;
  HistoricalTradeSimulator sim(settingsWith(p), flatCosts());
  ScriptedDecisions d;
  d.buys[0] = entry("L", ProtectiveLevel::away(2.0));
  const auto r = sim.run(candles, d);
  // After bar 2 the best price is 101.5 and the stop 101.0; bar 3 reaches down to 100.95.
  ASSERT_EQ(r.closedTrades.size(), 1u);
  EXPECT_EQ(*r.closedTrades[0].closeReason, "StopLossReached");
  EXPECT_NEAR(*r.closedTrades[0].closePrice, 101.0, 1e-9);
  // The trade keeps the stop it opened with beside the one that trailed.
  const Trade& t = r.closedTrades[0];
  EXPECT_NEAR(*t.stopLossPrice, 101.0, 1e-9);
  ASSERT_TRUE(t.initialStopLossPrice);
  EXPECT_NEAR(*t.initialStopLossPrice, t.entryPrice - 2.0, 1e-9);
}

// A scripted strategy over a random walk, to compare whole runs.
class RandomDecisions : public SimulationDecisions {
 public:
  explicit RandomDecisions(std::size_t bars) {
    std::mt19937_64 rng(7);
    for (std::size_t k = 0; k < bars; ++k) {
      buy.push_back(rng() % 9 == 0);
      sell.push_back(rng() % 11 == 0);
      close.push_back(rng() % 7 == 0);
    }
  }
  std::optional<EntrySignal> entrySignal(DealDirection direction, const BarRef& bar) override {
    const bool met = direction == DealDirection::BUY ? buy[bar.index] : sell[bar.index];
    if (!met) return std::nullopt;
    return entry(direction == DealDirection::BUY ? "B" : "S", ProtectiveLevel::away(1.5), ProtectiveLevel::away(2.5),
                 1.0);
  }
  std::optional<CloseSignal> closeSignal(const BarRef& bar, const Trade&) override {
    if (!close[bar.index]) return std::nullopt;
    return CloseSignal{"C", std::nullopt, false};
  }
  std::vector<bool> buy, sell, close;
};

std::vector<Candle> randomWalk(std::size_t n) {
  std::mt19937_64 rng(11);
  std::normal_distribution<double> step(0.0, 0.6);
  std::vector<testing::Ohlc> bars;
  double price = 100.0;
  for (std::size_t k = 0; k < n; ++k) {
    const double open = price;
    const double close = std::max(1.0, open + step(rng));
    const double high = std::max(open, close) + std::abs(step(rng));
    const double low = std::max(0.5, std::min(open, close) - std::abs(step(rng)));
    bars.push_back({open, high, low, close});
    price = close + step(rng) * 0.2;
  }
  return dailyCandles(bars);
}

TEST(HistoricalTradeSimulator, ExtendingByNewCandlesGivesTheFullReplaysResult) {
  const auto candles = randomWalk(400);
  auto p = contractProperties();
  p.orderSizeType = OrderSizeType::percentOfEquity;
  p.commission = 0.5;
  p.slippage = 1;
  p.hedgingEnabled = true;
  p.pyramiding = 3;
  p.partialTpPercent = 30.0;
  p.partialTpPips = 80.0;

  HistoricalTradeSimulator incremental(settingsWith(p), flatCosts(0.3));
  RandomDecisions d(candles.size());
  StrategySimulationResult last;
  for (std::size_t n = 1; n <= candles.size(); n += (n < 300 ? 1 : 17)) {
    last = incremental.extend(std::span(candles).first(n), d);
    HistoricalTradeSimulator fresh(settingsWith(p), flatCosts(0.3));
    const auto full = fresh.run(std::span(candles).first(n), d);
    ASSERT_EQ(last.closedTrades.size(), full.closedTrades.size()) << n;
    ASSERT_EQ(last.projectionTrades.size(), full.projectionTrades.size()) << n;
    ASSERT_EQ(last.rejectedTrades.size(), full.rejectedTrades.size()) << n;
    for (std::size_t i = 0; i < full.closedTrades.size(); ++i) {
      EXPECT_EQ(last.closedTrades[i].id, full.closedTrades[i].id) << n;
      EXPECT_EQ(last.closedTrades[i].profit, full.closedTrades[i].profit) << n;
      EXPECT_EQ(last.closedTrades[i].swapCostCash, full.closedTrades[i].swapCostCash) << n;
    }
    for (std::size_t i = 0; i < full.projectionTrades.size(); ++i) {
      EXPECT_EQ(last.projectionTrades[i].id, full.projectionTrades[i].id) << n;
      EXPECT_EQ(last.projectionTrades[i].quantity, full.projectionTrades[i].quantity) << n;
    }
    EXPECT_EQ(last.report->netPnl(), full.report->netPnl()) << n;
  }
  EXPECT_GT(last.report->totalTrades(), 20);

  // A history that does not continue the last one is replayed in full.
  auto changed = candles;
  changed[10] = Candle(changed[10].openTime(), changed[10].closeTime(), 150.0, 151.0, 149.0, 150.5, 1000.0);
  HistoricalTradeSimulator fresh(settingsWith(p), flatCosts(0.3));
  const auto other = incremental.extend(std::span(changed).first(200), d);
  const auto full = fresh.run(std::span(changed).first(200), d);
  EXPECT_EQ(other.report->netPnl(), full.report->netPnl());
}

TEST(HistoricalTradeSimulator, TradeIdsSurviveAnAppendedCandle) {
  const auto candles = randomWalk(120);
  HistoricalTradeSimulator sim(settingsWith(contractProperties()), flatCosts());
  RandomDecisions d(candles.size());
  const auto before = sim.run(std::span(candles).first(100), d);
  const auto after = sim.run(candles, d);
  // Trades closed before the newest bar are settled; the newest bar's own step is provisional.
  std::size_t settled = 0;
  for (const Trade& t : before.closedTrades) {
    if (!t.closeTime->isBefore(candles[99].closeTime())) break;
    EXPECT_EQ(t.id, after.closedTrades[settled].id);
    EXPECT_EQ(t.profit, after.closedTrades[settled].profit);
    ++settled;
  }
  EXPECT_GT(settled, 3u);
}

// A long of five times the equity that loses 30 % takes the account to −5,000: from then on sizing
// on equity opens nothing, where the fallback size used to open a position again.
TEST(HistoricalTradeSimulator, AnExhaustedAccountOpensNoPositionWhenSizingOnEquity) {
  const auto candles = dailyCandles({{100, 100, 100, 100}, {100, 100, 100, 100}, {70, 70, 70, 70}, {70, 80, 60, 70},
                                     {70, 80, 60, 70}, {70, 80, 60, 70}, {70, 80, 60, 70}});
  const struct {
    OrderSizeType type;
    std::size_t trades;
    bool exhausted;
  } cases[] = {
      {OrderSizeType::percentOfEquity, 1, true},
      {OrderSizeType::riskPercent, 1, true},
      // A fixed number of contracts does not read the equity: the run goes on trading, one a bar.
      {OrderSizeType::contracts, 7, false},
  };
  for (const auto& c : cases) {
    auto p = contractProperties();
    p.orderSizeType = c.type;
    p.fallbackOrderSize = 100.0;
    HistoricalTradeSimulator sim(settingsWith(p), flatCosts());
    ScriptedDecisions d;
    // 500 % of equity, or 50 % of equity at risk over a 10-point stop: a 500-unit position either way.
    const ProtectiveLevel stop = c.type == OrderSizeType::riskPercent ? ProtectiveLevel::away(10.0) : ProtectiveLevel::none();
    const double size = c.type == OrderSizeType::riskPercent ? 50.0 : c.type == OrderSizeType::contracts ? 5.0 : 500.0;
    for (std::size_t k = 0; k < candles.size(); ++k) {
      d.buys[k] = entry("L", stop, ProtectiveLevel::none(), size);
      d.closes[k] = CloseSignal{"Exit", std::nullopt, false};
    }
    const auto r = sim.run(candles, d);
    ASSERT_TRUE(r.report) << enumName(c.type);
    ASSERT_GE(r.closedTrades.size(), 1u);
    // 500 units from 100 to 70, to the cent.
    EXPECT_NEAR(*r.closedTrades[0].profit, -15'000.0 - 500 * 0.01, 0.01) << enumName(c.type);
    EXPECT_EQ(r.closedTrades.size() + r.projectionTrades.size(), c.trades) << enumName(c.type);
    EXPECT_EQ(r.report->accountExhaustedAt().has_value(), c.exhausted) << enumName(c.type);
    if (c.exhausted) {
      // The loss is booked at bar 2's open; nothing opens at or after it.
      EXPECT_EQ(*r.report->accountExhaustedAt(), candles[2].openTime());
      for (const Trade& t : r.closedTrades) EXPECT_TRUE(t.openTime.isBefore(candles[2].openTime()));
      EXPECT_TRUE(r.projectionTrades.empty());
    }
    // The money drawdown is the whole loss; as a share of the peak it stops at all of it.
    EXPECT_LE(r.report->maxEquityDrawdownPercent(), 100.0);
  }
}

// Raises the stop flag when the replay reaches one bar, and notes the last bar it stepped.
struct RaisingDecisions : ScriptedDecisions {
  std::shared_ptr<std::atomic<bool>> flag;
  std::optional<std::size_t> raiseAt;
  std::optional<std::size_t> last;
  void beginBar(const BarRef& bar) override {
    last = bar.index;
    if (raiseAt == bar.index) flag->store(true);
  }
};

TEST(HistoricalTradeSimulator, ARaisedStopEndsTheReplayAtItsNextLookAndAnIdleOneChangesNothing) {
  std::vector<testing::Ohlc> bars;
  for (int i = 0; i < 5'000; ++i) {
    const double mid = 100.0 + 5.0 * std::sin(i * 0.05);
    bars.push_back({mid, mid + 1.0, mid - 1.0, mid + 0.5 * std::cos(i * 0.3)});
  }
  const auto candles = dailyCandles(bars);
  const auto script = [](ScriptedDecisions& d) {
    for (std::size_t k = 10; k < 4'990; k += 200) {
      d.buys[k] = entry("L");
      d.closes[k + 50] = CloseSignal{"X", std::nullopt, false};
    }
  };
  HistoricalTradeSimulator plain(settingsWith(contractProperties()), flatCosts(1.0));
  ScriptedDecisions reference;
  script(reference);
  const auto expected = plain.run(candles, reference);
  ASSERT_TRUE(expected.report);
  ASSERT_GT(expected.report->totalTrades(), 20);

  const auto netOf = [](const StrategySimulationResult& r) { return r.report ? r.report->netPnl() : -1.0; };
  const std::size_t lastBar = candles.size() - 1;  // the newest bar is stepped at the end, provisionally
  const struct {
    const char* what;
    std::optional<std::size_t> raiseAt;
    bool raisedBefore;
    std::optional<std::size_t> lastStepped;  // none: the replay ran to its end
  } cases[] = {
      {"never raised", std::nullopt, false, std::nullopt},
      {"raised before the replay", std::nullopt, true, std::nullopt},
      {"raised on the first bar", 0, false, 1'023},
      {"raised between two looks", 1'500, false, 2'047},
      {"raised on a look's last bar", 2'047, false, 2'047},
      {"raised after the last look", 4'500, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HistoricalTradeSimulator sim(settingsWith(contractProperties()), flatCosts(1.0));
    auto flag = std::make_shared<std::atomic<bool>>(c.raisedBefore);
    sim.setStop(flag);
    RaisingDecisions d;
    script(d);
    d.flag = flag;
    d.raiseAt = c.raiseAt;
    const bool stops = c.raisedBefore || c.lastStepped.has_value();
    if (!stops) {
      const auto r = sim.run(candles, d);
      EXPECT_EQ(d.last, lastBar);
      EXPECT_EQ(r.closedTrades.size(), expected.closedTrades.size());
      EXPECT_EQ(netOf(r), netOf(expected)) << "a stop that does not end the replay changes nothing";
      continue;
    }
    EXPECT_THROW(sim.run(candles, d), ReplayStopped);
    EXPECT_EQ(d.last, c.lastStepped);
    // Lowered again, the same simulator replays from the start, with nothing of the stopped run.
    flag->store(false);
    RaisingDecisions again;
    script(again);
    again.flag = flag;
    const auto r = sim.run(candles, again);
    EXPECT_EQ(r.closedTrades.size(), expected.closedTrades.size());
    EXPECT_EQ(netOf(r), netOf(expected));
  }
}

}  // namespace
}  // namespace zedevid
