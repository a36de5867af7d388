#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "domain/engine/costs/broker_execution_cost_model.h"
#include "domain/engine/costs/fixed_execution_cost_model.h"
#include "domain/engine/costs/notional.h"

namespace zedevid {

void PrintTo(InstrumentCostCategory c, std::ostream* os) { *os << enumName(c); }
void PrintTo(MarketSession s, std::ostream* os) { *os << enumName(s); }
void PrintTo(const SpreadBracket& b, std::ostream* os) { *os << b.toString(); }

namespace {

using B = SupportedBroker;
using Cat = InstrumentCostCategory;

TEST(BrokerExecutionCostModel, ClassifiesSymbols) {
  struct Case {
    B broker;
    const char* epic;
    Cat expected;
  } cases[] = {
      {B::igGroup, "CS.D.EURUSD.CFD.IP", Cat::forexMajorEurUsd},
      {B::igGroup, "BTCUSDT", Cat::cryptoBtc},
      {B::oanda, "BTCUSDT", Cat::cryptoBtc},
      {B::igGroup, "XAUUSDT", Cat::cryptoAltcoin},  // the crypto test comes before the metals
      {B::binance, "ETHUSD", Cat::cryptoEth},
      {B::binance, "XAUUSD", Cat::cryptoAltcoin},
      {B::igGroup, "XAUUSD", Cat::metalGold},
      {B::igGroup, " xag/usd ", Cat::metalSilver},
      {B::igGroup, "BRENT", Cat::energyOil},
      {B::igGroup, "US500", Cat::indexUs500},
      {B::igGroup, "WALLSTREET", Cat::indexUs30},
      {B::igGroup, "NAS100", Cat::indexNas100},
      {B::igGroup, "GER40", Cat::indexDax40},
      {B::igGroup, "JP225", Cat::indexOther},
      {B::tradovate, "ES", Cat::futuresIndex},
      {B::tradovate, "CL", Cat::futuresStandard},
      {B::alpaca, "AAPL", Cat::equityUs},
      {B::igGroup, "GBPUSD", Cat::forexMajorGbpUsd},
      {B::igGroup, "USDJPY", Cat::forexMajorUsdJpy},
      {B::igGroup, "AUDUSD", Cat::forexMajorAudUsd},
      {B::igGroup, "USDCHF", Cat::forexMajorOther},
      {B::igGroup, "USDCAD", Cat::forexMajorOther},  // holds "USDC", yet no stablecoin
      {B::igGroup, "BTC/USDC", Cat::cryptoBtc},
      {B::igGroup, "ETHUSDC-PERP", Cat::cryptoEth},
      {B::igGroup, "SOL-USDT", Cat::cryptoAltcoin},
      {B::igGroup, "GBPJPY", Cat::forexCross},
      {B::igGroup, "USDZAR", Cat::forexExotic},
      {B::igGroup, "NZDCAD", Cat::forexCross},  // any other pair of majors
      {B::igGroup, "ACME", Cat::generic},
  };
  BrokerExecutionCostModel model;
  for (const auto& c : cases) {
    EXPECT_EQ(model.categorizeInstrument(c.broker, c.epic), c.expected) << c.epic << " at " << enumName(c.broker);
    EXPECT_EQ(classifyInstrument(c.broker, c.epic), c.expected) << c.epic;
  }
  EXPECT_TRUE(isForex(Cat::forexExotic));
  EXPECT_FALSE(isForex(Cat::metalGold));
  EXPECT_TRUE(isIndex(Cat::indexOther));
  EXPECT_FALSE(isIndex(Cat::cryptoBtc));
}

TEST(BrokerExecutionCostModel, RemembersUpToItsCapacity) {
  BrokerExecutionCostModel model;
  for (std::size_t i = 0; i < BrokerExecutionCostModel::kCategoryCacheCapacity + 20; ++i) {
    std::string epic("SYM");
    epic += std::to_string(i);
    model.categorizeInstrument(B::igGroup, epic);
  }
  EXPECT_EQ(model.cachedCategoryCount(), BrokerExecutionCostModel::kCategoryCacheCapacity);
  // Once full, symbols are still classified, afresh.
  EXPECT_EQ(model.categorizeInstrument(B::igGroup, "EURUSD"), Cat::forexMajorEurUsd);
  EXPECT_EQ(model.categorizeInstrument(B::igGroup, "EURUSD"), Cat::forexMajorEurUsd);
  EXPECT_EQ(model.cachedCategoryCount(), BrokerExecutionCostModel::kCategoryCacheCapacity);
  EXPECT_EQ(model.clone()->getCostProfile(B::igGroup, "EURUSD", DateTime::utc(2024, 1, 2)).category,
            Cat::forexMajorEurUsd);
}

TEST(BrokerExecutionCostModel, DetectsSessionsInUtc) {
  struct Case {
    DateTime time;
    MarketSession expected;
  } cases[] = {
      {DateTime::utc(2024, 3, 8, 21, 59), MarketSession::rolloverHour},  // Friday
      {DateTime::utc(2024, 3, 8, 22, 0), MarketSession::offHours},
      {DateTime::utc(2024, 3, 9, 12, 0), MarketSession::offHours},  // Saturday
      {DateTime::utc(2024, 3, 10, 20, 59), MarketSession::offHours},
      {DateTime::utc(2024, 3, 10, 21, 0), MarketSession::rolloverHour},  // Sunday
      {DateTime::utc(2024, 3, 11, 0, 0), MarketSession::asianSession},   // Monday
      {DateTime::utc(2024, 3, 12, 6, 59), MarketSession::asianSession},
      {DateTime::utc(2024, 3, 12, 7, 0), MarketSession::europeanSession},
      {DateTime::utc(2024, 3, 12, 12, 0), MarketSession::londonNyOverlap},
      {DateTime::utc(2024, 3, 12, 16, 0), MarketSession::usAfternoon},
      {DateTime::utc(2024, 3, 12, 22, 30), MarketSession::rolloverHour},
      {DateTime::utc(2024, 3, 12, 23, 0), MarketSession::asianSession},
      {DateTime::utc(1969, 12, 31, 23, 30), MarketSession::asianSession},  // before the epoch, a Wednesday
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BrokerExecutionCostModel::detectSession(c.time), c.expected) << c.time.toString();
  }
  EXPECT_EQ(displayName(MarketSession::londonNyOverlap), "London / NY Overlap (Peak Liquidity)");
  EXPECT_EQ(displayNameFr(MarketSession::offHours), "Week-end / Heures hors marché");
  EXPECT_EQ(spreadMultiplier(MarketSession::rolloverHour), 3.2);
}

TEST(BrokerExecutionCostModel, ScalesTheBracketBySession) {
  BrokerExecutionCostModel model;
  const auto overlap = model.getCostProfile(B::igGroup, "CS.D.EURUSD.CFD.IP", DateTime::utc(2024, 3, 12, 13));
  EXPECT_EQ(overlap.category, Cat::forexMajorEurUsd);
  EXPECT_EQ(overlap.session, MarketSession::londonNyOverlap);
  EXPECT_EQ(overlap.spreadBracket, SpreadBracket(0.6, 1.11));
  EXPECT_EQ(overlap.pipSize, 0.0001);
  EXPECT_EQ(overlap.commissionProfile.rate, 0.0);
  EXPECT_EQ(overlap.commissionProfile.description, "0.00 $ (Included in floating spread)");
  EXPECT_NEAR(overlap.defaultSpread(), 0.000086, 1e-12);  // mid 0.855 rounds to 0.86 pips

  const auto rollover = model.getCostProfile(B::igGroup, "CS.D.EURUSD.CFD.IP", DateTime::utc(2024, 3, 12, 21));
  EXPECT_EQ(rollover.spreadBracket, SpreadBracket(2.24, 4.16));

  // Without a broker the symbol's shape decides, then igGroup.
  EXPECT_EQ(model.getCostProfile(std::nullopt, "ACME", DateTime::utc(2024, 3, 12, 13)).broker, B::igGroup);
}

TEST(SpreadBracket, MultipliesAndRounds) {
  const SpreadBracket base(0.7, 1.3);
  EXPECT_EQ(base.toString(), "SpreadBracket(min: 0.7, max: 1.3, mid: 1.0)");
  EXPECT_EQ(base.applyMultiplier(0.0), base);
  EXPECT_EQ(base.applyMultiplier(-2.0), base);
  EXPECT_EQ(base.applyMultiplier(1.45), SpreadBracket(1.01, 1.89));
  EXPECT_EQ(SpreadBracket(-0.5, 1.0).applyMultiplier(2.0), SpreadBracket(0.0, 2.0));
  EXPECT_EQ(SpreadBracket(1.0, 0.5).applyMultiplier(1.0), SpreadBracket(1.0, 1.0));
  const auto nan = base.applyMultiplier(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(nan.min()) && std::isnan(nan.max()));
}

TEST(BrokerExecutionCostModel, PicksTheBrokersBaseBracketAndCommission) {
  struct Case {
    B broker;
    Cat category;
    SpreadBracket bracket;
    double rate;
    CommissionType type;
  } cases[] = {
      {B::interactiveBrokers, Cat::forexMajorEurUsd, {0.1, 0.4}, 2.0, CommissionType::perContract},
      {B::interactiveBrokers, Cat::futuresIndex, {0.25, 0.75}, 0.85, CommissionType::perContract},
      {B::interactiveBrokers, Cat::equityUs, {1.0, 3.0}, 0.005, CommissionType::perContract},
      {B::interactiveBrokers, Cat::metalGold, {1.5, 3.0}, 0.005, CommissionType::perContract},
      {B::igGroup, Cat::metalGold, {2.5, 4.5}, 0.0, CommissionType::percent},
      {B::oanda, Cat::metalGold, {2.8, 5.2}, 0.0, CommissionType::percent},
      {B::igGroup, Cat::generic, {1.2, 2.5}, 0.1, CommissionType::percent},
      {B::igGroup, Cat::equityUs, {1.0, 3.0}, 0.1, CommissionType::percent},
      {B::fxcm, Cat::forexMajorGbpUsd, {1.3, 2.2}, 0.0, CommissionType::percent},
      {B::bybit, Cat::cryptoBtc, {0.1, 0.5}, 0.04, CommissionType::percent},
      {B::binance, Cat::cryptoEth, {0.05, 0.25}, 0.075, CommissionType::percent},
      {B::kraken, Cat::cryptoAltcoin, {0.1, 0.8}, 0.25, CommissionType::percent},
      {B::alpaca, Cat::equityUs, {1.0, 3.0}, 0.0, CommissionType::perOrder},
      {B::cqg, Cat::futuresStandard, {0.25, 0.75}, 1.85, CommissionType::perContract},
      {B::zerodha, Cat::generic, {1.2, 2.5}, 20.0, CommissionType::perOrder},
      {B::futuMoomoo, Cat::equityUs, {1.0, 3.0}, 0.0049, CommissionType::perContract},
      {B::tinkoff, Cat::forexExotic, {4.0, 12.0}, 0.04, CommissionType::percent},
      {B::interactiveBrokers, Cat::forexExotic, {2.5, 6.0}, 2.0, CommissionType::perContract},
  };
  for (const auto& c : cases) {
    const auto label = std::string(enumName(c.broker)) + " " + std::string(enumName(c.category));
    EXPECT_EQ(BrokerExecutionCostModel::resolveBaseSpreadBracket(c.broker, c.category), c.bracket) << label;
    const auto profile = BrokerExecutionCostModel::resolveCommissionProfile(c.broker, c.category);
    EXPECT_EQ(profile.rate, c.rate) << label;
    EXPECT_EQ(profile.commissionType, c.type) << label;
    EXPECT_FALSE(profile.description.empty() || profile.descriptionFr.empty()) << label;
  }
}

// A quantity is a stake per pip, so costs quoted on the position's value go through the pip size:
// 2 per pip of EURUSD is 20,000 units, worth 22,000 at 1.1.
TEST(ExecutionCosts, CommissionIsInTheTradesMoney) {
  struct Case {
    CommissionType type;
    double rate, price, quantity, pipSize, expected;
  } cases[] = {
      {CommissionType::percent, 0.04, 100.0, 3.0, 1.0, 0.12},
      {CommissionType::percent, 0.04, 1.1, 2.0, 0.0001, 8.8},
      {CommissionType::percent, 0.1, 190.0, 1.0, 0.01, 19.0},
      {CommissionType::percent, 0.04, 100.0, 3.0, 0.0, 0.12},  // no pip size: the quantity is units
      {CommissionType::perOrder, 20.0, 1.1, 2.0, 0.0001, 20.0},
      {CommissionType::perContract, 0.85, 1.1, 3.0, 0.0001, 2.55},
      {CommissionType::percent, 0.0, 1.1, 2.0, 0.0001, 0.0},
      {CommissionType::percent, 0.04, 0.0, 2.0, 0.0001, 0.0},
      {CommissionType::perOrder, 20.0, 1.1, std::numeric_limits<double>::quiet_NaN(), 0.0001, 0.0},
      {CommissionType::percent, 0.04, 1.23456, 1.0, 0.0001, 4.9382},  // four decimals
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(commissionCost(c.type, c.rate, c.price, c.quantity, c.pipSize), c.expected, 1e-9)
        << enumName(c.type) << " " << c.rate << " " << c.quantity;
  }
  EXPECT_EQ(notionalUnits(2.0, 0.0001), 20000.0);
  EXPECT_EQ(notionalValue(2.0, 1.1, 0.0001), 22000.0);
}

TEST(ExecutionCosts, FinancingChargesAndCredits) {
  const DateTime wednesday = DateTime::utc(2024, 3, 13, 0);
  const DateTime thursday = DateTime::utc(2024, 3, 14, 0);
  struct Case {
    const char* name;
    B broker;
    Cat category;
    DealDirection direction;
    DateTime time;
    double pipSize, price, quantity, expected;
  } cases[] = {
      // Half a pip a day on 2 per pip, three days on a Wednesday.
      {"forex, Wednesday", B::igGroup, Cat::forexMajorEurUsd, DealDirection::BUY, wednesday, 0.0001, 1.1, 2.0, 3.0},
      {"forex, one day", B::igGroup, Cat::forexCross, DealDirection::SELL, thursday, 0.0001, 1.1, 2.0, 1.0},
      {"long USDJPY earns", B::igGroup, Cat::forexMajorUsdJpy, DealDirection::BUY, thursday, 0.01, 150.0, 1.0, -0.2},
      {"short USDJPY pays", B::igGroup, Cat::forexMajorUsdJpy, DealDirection::SELL, thursday, 0.01, 150.0, 1.0, 1.4},
      {"gold long", B::igGroup, Cat::metalGold, DealDirection::BUY, thursday, 0.01, 2000.0, 3.0, 3.6},
      {"gold short", B::igGroup, Cat::metalGold, DealDirection::SELL, thursday, 0.01, 2000.0, 3.0, 1.8},
      {"crypto", B::binance, Cat::cryptoBtc, DealDirection::BUY, thursday, 1.0, 40000.0, 0.5, 6.0},
      {"index", B::igGroup, Cat::indexUs500, DealDirection::SELL, thursday, 1.0, 5000.0, 2.0, 1.23},
      {"equity", B::alpaca, Cat::equityUs, DealDirection::BUY, thursday, 0.01, 190.0, 1.0, 2.86},
      {"futures broker", B::cqg, Cat::metalGold, DealDirection::BUY, wednesday, 0.01, 2000.0, 3.0, 0.0},
  };
  const BrokerExecutionCostModel model;
  for (const auto& c : cases) {
    EXPECT_NEAR(model.calculateDailySwapCost(c.broker, c.category, c.direction, c.time, c.pipSize, c.price, c.quantity),
                c.expected, 1e-9)
        << c.name;
  }
}

TEST(FixedExecutionCostModel, ChargesItsSettingsEverywhere) {
  FixedExecutionCostModel::Settings settings;
  settings.spreadPips = SpreadBracket(1.0, 1.0);
  settings.commission = CommissionProfile{2.5, CommissionType::perOrder, "flat", "forfait"};
  settings.financingPipsPerDay = -0.25;
  settings.pipSize = 0.01;
  FixedExecutionCostModel model(settings);
  const auto p = model.getCostProfile(std::nullopt, "EURUSD", DateTime::utc(2024, 3, 12, 21));
  EXPECT_EQ(p.spreadBracket, SpreadBracket(1.0, 1.0));  // the session does not widen it
  EXPECT_EQ(p.session, MarketSession::rolloverHour);
  EXPECT_EQ(p.pipSize, 0.01);
  EXPECT_EQ(p.commissionProfile.cost(1.1, 3.0, 0.01), 2.5);
  EXPECT_NEAR(p.defaultSpread(), 0.01, 1e-12);
  EXPECT_NEAR(model.calculateDailySwapCost(p.broker, p.category, DealDirection::BUY, DateTime::utc(2024, 3, 13), 0.01,
                                           1.1, 4.0),
              -1.0, 1e-12);
  const auto copy = model.clone();
  EXPECT_EQ(copy->getCostProfile(std::nullopt, "EURUSD", DateTime::utc(2024, 3, 12, 9)).commissionProfile,
            settings.commission);

  // Without settings: a run without friction, pip size from the symbol.
  FixedExecutionCostModel zero;
  const auto z = zero.getCostProfile(B::igGroup, "EURUSD", DateTime::utc(2024, 3, 12, 9));
  EXPECT_EQ(z.defaultSpread(), 0.0);
  EXPECT_EQ(z.pipSize, 0.0001);
  EXPECT_EQ(z.commissionProfile.cost(1.1, 3.0, z.pipSize), 0.0);
}

}  // namespace
}  // namespace zedevid
