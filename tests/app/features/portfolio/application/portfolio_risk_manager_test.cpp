// The live exposure guard over real trade controllers: registration installs the check the
// simulator asks, announcements recount the book, stopped strategies count nothing, the positions
// source's deals count once, refusals carry their reason, and a backtest, never registered, trades
// the same whatever runs live.

#include "app/features/portfolio/application/portfolio_risk_manager.h"

#include <gtest/gtest.h>

#include "domain/engine/costs/fixed_execution_cost_model.h"
#include "domain/engine/simulation/historical_trade_simulator.h"
#include "domain/engine/simulation/scripted_decisions.h"
#include "domain/engine/trade_controller.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// The id fills both of the trade's first two text arguments, and the symbol is always BTCUSDT, so
// a deal on another market has to be built by hand. Profit stays empty unless the caller gives
// one, which keeps "unknown" apart from 0.
TradeOwner openTrade(std::string id, DealDirection direction, double quantity, double price, std::optional<double> profit = {}) {
  auto t = TradeOwner(new Trade(id, id, "BTCUSDT", "-", price, direction, quantity, DateTime::utc(2024, 1, 1), "L", TradeType::projection));
  t->profit = profit;
  return t;
}

struct LiveChart {
  TradeController controller;
  explicit LiveChart(std::string epic = "BTCUSDT", std::string quote = "USDT", SupportedBroker broker = SupportedBroker::bybit) {
    controller.setEpic(std::move(epic));
    controller.setQuoteCurrency(std::move(quote));
    controller.setBroker(broker);
    controller.setTradingActive(true);
  }
  // The list replaces all active trades rather than adding to them. Opening d2 at 60000 after d1
  // at 45000 therefore leaves a book of 60000, not 105000.
  void open(std::vector<TradeOwner> trades) {
    TradeList list;
    for (auto& t : trades) list.push_back(std::move(t));
    controller.replaceActiveTrades(std::move(list));
  }
  bool asks(DealDirection direction, double quantity, double price) {
    // With no check installed the answer is yes, the same as an allowed order. A test that relies
    // on a "yes" should first assert that a check is present.
    const auto& check = controller.exposureCheck();
    return !check || check(controller.epic(), direction, quantity, price);
  }
};

// Builds the vector with push_back because a braced list hands out const elements, which could
// only be copied, while the owner has to be moved.
std::vector<TradeOwner> one(TradeOwner t) {
  std::vector<TradeOwner> v;
  v.push_back(std::move(t));
  return v;
}

TEST(PortfolioRiskManager, RegisteredTradesAlertAndTheCheckRefusesAGrowthPastTheLimit) {
  // The manager gets this loop, and the test decides when its queued work runs. That makes the gap
  // between a refusal and its publication visible below.
  ManualEventLoop loop;
  PortfolioRiskManager manager(&loop);
  LiveChart chart;
  int published = 0;
  const Subscription s = manager.onChanged().listen([&](const PortfolioRiskState&) { ++published; });
  EXPECT_TRUE(manager.registerController(chart.controller));
  EXPECT_TRUE(manager.registerController(chart.controller));  // twice is once
  ASSERT_TRUE(chart.controller.exposureCheck());

  chart.open(one(openTrade("d1", DealDirection::BUY, 1, 45000)));
  // One unit at 45000 is 90 % of the 50000 limit quoted in the refusal text. Alerts are thus
  // already raised while the check still lets small orders through.
  ASSERT_EQ(manager.state().alerts.size(), 2u);
  EXPECT_EQ(manager.state().alerts[0].title, "High BTC Exposure");
  EXPECT_EQ(manager.state().accounts[0].account, "Bybit");
  // A lower bound, since the test fixes only that listeners hear of the change, not how many times
  // the state is published on the way.
  EXPECT_GE(published, 1);

  // Asking does not book anything. After this approved 4500 the next question still starts from
  // 45000: 45000 + 9000 = 54000, where a remembered order would have given 58500.
  EXPECT_TRUE(chart.asks(DealDirection::BUY, 0.1, 45000));    // 49 500
  EXPECT_FALSE(chart.asks(DealDirection::BUY, 0.2, 45000));   // 54 000
  EXPECT_TRUE(chart.asks(DealDirection::SELL, 0.5, 45000));   // a hedge
  // The check answers at once, but recording the refusal waits for the loop. This is why the state
  // is still empty here, and why a listener attached after the refused order still receives its
  // reason.
  EXPECT_FALSE(manager.state().lastRefusal.has_value());
  std::vector<std::string> shown;
  const Subscription rejections = chart.controller.tradeRejectionsStream().listen([&](const std::string& r) { shown.push_back(r); });
  loop.runPending();
  // Three orders were asked about and one was refused, so exactly one reason arrives; approved
  // orders send nothing.
  ASSERT_EQ(shown.size(), 1u) << "the chart's workspace hears the reason";
  ASSERT_TRUE(manager.state().lastRefusal.has_value());
  EXPECT_EQ(*manager.state().lastRefusal, "BTCUSDT: the BTC exposure of Bybit would reach 54000 USDT, past the limit of 50000");

  // +60 000 long: reducing to +55 000 passes although still above the limit.
  chart.open(one(openTrade("d2", DealDirection::BUY, 1, 60000)));
  // Being over the limit is not enough for a refusal, the order must also enlarge the exposure:
  // 60000 - 5000 = 55000 shrinks it and passes, 60000 + 5000 = 65000 grows it and does not.
  // Otherwise a position over the limit could not be reduced in steps.
  EXPECT_TRUE(chart.asks(DealDirection::SELL, 1, 5000));
  EXPECT_FALSE(chart.asks(DealDirection::BUY, 1, 5000));

  // One call undoes both registrations made above, removes the installed check and takes the
  // chart's deals out of the book.
  EXPECT_TRUE(manager.unregisterController(chart.controller));
  EXPECT_FALSE(chart.controller.exposureCheck());
  EXPECT_TRUE(manager.state().accounts.empty());
  EXPECT_TRUE(manager.unregisterController(chart.controller));  // unknown: ignored
}

TEST(PortfolioRiskManager, StoppedStrategiesCountNothingUntilTheyRun) {
  // Charts outlive the manager or unregister first, as the chart engine's do.
  LiveChart chart;
  PortfolioRiskManager manager;
  // Overrides the helper's default before registration, so the manager first meets this chart as a
  // stopped one.
  chart.controller.setTradingActive(false);
  manager.registerController(chart.controller);
  chart.open(one(openTrade("d1", DealDirection::SELL, 1, 45000)));
  EXPECT_TRUE(manager.state().accounts.empty());
  chart.controller.setTradingActive(true);
  // Announcements make the manager recount, so the changed flag is followed by one before the book
  // is read.
  chart.controller.notify();
  ASSERT_EQ(manager.state().accounts.size(), 1u);
  // Exposure is signed: a sale of one unit at 45000 counts as -45000.
  EXPECT_DOUBLE_EQ(manager.state().accounts[0].exposureOf("BTC"), -45000);
}

TEST(PortfolioRiskManager, AccountsRatesAndPositionsMeetInTheBook) {
  // The EUR account's chart on EUR/USD prices its own pair; the positions source repeats one of
  // its deals and adds one of its own.
  PortfolioRiskManager::Sources sources;
  // An empty optional does not equal the first broker, so it falls to the second account. That
  // account names no currency, and its book is later found under USDT, the quote currency of its
  // deal.
  sources.account = [](std::optional<SupportedBroker> broker) {
    return broker == SupportedBroker::igGroup ? RiskAccount{"IG demo", "EUR"} : RiskAccount{"Bybit demo", ""};
  };
  sources.positions = [] {
    // This deal has the same id, account and size as the one opened on the chart below; the shared
    // identity is what lets the manager count it once. The second deal exists only in this source.
    ExposureTrade same{"fx1", "IG demo", "EUR", "CS.D.EURUSD.CFD.IP", "USD", DealDirection::BUY, 45000, 1.1, std::nullopt};
    ExposureTrade other{"p2", "Bybit demo", "", "ETHUSDT", "USDT", DealDirection::BUY, 1, 2000, std::nullopt};
    return std::vector<ExposureTrade>{same, other};
  };
  LiveChart fx("CS.D.EURUSD.CFD.IP", "USD", SupportedBroker::igGroup);
  PortfolioRiskManager manager(nullptr, sources);
  const std::vector<Candle> bar = testing::dailyCandles({{1.1, 1.1, 1.1, 1.1}});
  // The bar supplies the rate of 1.1 USD per EUR. The deal is worth 45000 × 1.1 = 49500 USD, and
  // dividing by 1.1 brings it back to 45000 in the account's currency.
  fx.controller.feed().addAll(bar);
  manager.registerController(fx.controller);
  auto t = TradeOwner(new Trade("fx1", "fx1", "CS.D.EURUSD.CFD.IP", "-", 1.1, DealDirection::BUY, 45000, DateTime::utc(2024, 1, 1), "L",
                                TradeType::projection));
  fx.open(one(std::move(t)));

  const PortfolioRiskState& state = manager.state();
  ASSERT_EQ(state.accounts.size(), 2u);
  // Accounts are looked up by name and currency joined with a middle dot, written here as its
  // UTF-8 bytes.
  const AccountExposure* eur = state.account("IG demo \xC2\xB7 EUR");
  ASSERT_NE(eur, nullptr);
  // Counting the repeated deal twice would give 90000. The small tolerance allows for rounding in
  // the conversion through 1.1.
  EXPECT_NEAR(eur->exposureOf("EUR"), 45000, 1e-6);
  EXPECT_NEAR(eur->totalExposure, 45000, 1e-6);
  ASSERT_FALSE(state.alerts.empty());
  EXPECT_EQ(state.alerts[0].title, "High EUR Exposure");
  EXPECT_NE(state.account("Bybit demo \xC2\xB7 USDT"), nullptr);
}

TEST(PortfolioRiskManager, ABacktestTradesTheSameWhateverRunsLive) {
  const auto candles = testing::dailyCandles({{100, 101, 99, 100}, {100, 101, 99, 100.5}, {100.5, 102, 100, 101}, {101, 101, 100, 100.5}});
  testing::ScriptedDecisions decisions;
  decisions.buys[0] = testing::entry("L");
  decisions.buys[2] = testing::entry("L");
  // Every call builds new settings, a new cost model and a new simulator over the same candles and
  // decisions, so the exposure check is the only thing that differs between runs.
  const auto run = [&](const TradeController::ExposureCheck& check) {
    SimulationSettings s;
    StrategyProperties::Fields p;
    p.orderSizeType = OrderSizeType::contracts;
    p.pyramiding = 2;
    s.properties = StrategyProperties(p);
    s.epic = "BTCUSDT";
    s.exposureCheck = check;
    FixedExecutionCostModel::Settings costs;
    costs.pipSize = 0.01;
    HistoricalTradeSimulator sim(std::move(s), std::make_unique<FixedExecutionCostModel>(costs));
    return sim.run(candles, decisions);
  };
  TradeController backtest;
  backtest.setEpic("BTCUSDT");
  // This controller is never registered, so no check was installed on it and the simulator
  // receives an empty one, both here and beside the live chart.
  const auto alone = run(backtest.exposureCheck());

  LiveChart live;
  PortfolioRiskManager manager;
  manager.registerController(live.controller);
  // Leaves just 10 USDT below the limit. One more unit at about 100 would reach roughly 50090, so
  // a live book leaking into the backtest would show up as refusals.
  live.open(one(openTrade("big", DealDirection::BUY, 1, 49990)));
  const auto beside = run(backtest.exposureCheck());
  ASSERT_EQ(alone.projectionTrades.size() + alone.closedTrades.size(), beside.projectionTrades.size() + beside.closedTrades.size());
  // Keeps the comparison meaningful: two runs without trades would also be equal.
  EXPECT_FALSE(alone.projectionTrades.empty());
  EXPECT_EQ(beside.rejectedTrades.size(), alone.rejectedTrades.size());
  for (std::size_t i = 0; i < alone.projectionTrades.size(); ++i) {
    // Prices and quantities are compared exactly, without a tolerance, because the same input
    // through the same steps must give identical numbers.
    EXPECT_EQ(alone.projectionTrades[i].entryPrice, beside.projectionTrades[i].entryPrice);
    EXPECT_EQ(alone.projectionTrades[i].quantity, beside.projectionTrades[i].quantity);
  }
  // The same run with the live chart's check is refused: the guard is there, the backtest never asks it.
  const auto guarded = run(live.controller.exposureCheck());
  EXPECT_GT(guarded.rejectedTrades.size(), alone.rejectedTrades.size());
}

}  // namespace
}  // namespace zedevid
