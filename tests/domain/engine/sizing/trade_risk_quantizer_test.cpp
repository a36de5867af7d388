#include "domain/engine/sizing/trade_risk_quantizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "domain/engine/sizing/position_sizing_engine.h"

namespace zedevid {
namespace {

constexpr double kTradeRiskQuantizerEps = 1e-9;

TradeRiskQuantizer quantizer(StrategyProperties::Fields fields, double pipSize = 0.0001, double minDealSize = 0.01) {
  return TradeRiskQuantizer({StrategyProperties(std::move(fields)), pipSize, minDealSize, 0.0});
}

TEST(TradeRiskQuantizer, QuantizesDownToTheStepAndNeverBelowOneStep) {
  const auto q = quantizer({});
  const struct {
    double in;
    double out;
  } cases[] = {{0.0149, 0.01}, {0.005, 0.01}, {1.25, 1.25}, {std::nan(""), 0.01},
               {-3.0, 0.01},   {2.999999, 2.99}, {std::numeric_limits<double>::infinity(), 0.01}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(q.quantizeQuantity(c.in), c.out) << c.in;
  EXPECT_EQ(TradeRiskQuantizer::getStepDecimals(0.025), 3);
  EXPECT_EQ(TradeRiskQuantizer::getStepDecimals(2.0), 0);
  EXPECT_EQ(TradeRiskQuantizer::getStepDecimals(0.1), 1);
  EXPECT_EQ(TradeRiskQuantizer::getStepDecimals(1e-7), 7);
}

// Every size is a stake per pip; sizes named as a share of equity or a cash amount are the value of
// the position and go through the price and the pip size.
TEST(TradeRiskQuantizer, SizesAreStakesWhoseMoneyMatchesThePositionTheyName) {
  const struct {
    const char* name;
    OrderSizeType type;
    double contractSize;
    std::optional<double> stop;
    double price;
    double pip;
    double expected;
  } cases[] = {
      // 10 % of 10000 at 1.25 is 800 units; a pip of 0.0001 on 800 units is worth 0.08.
      {"percent of equity", OrderSizeType::percentOfEquity, 10.0, std::nullopt, 1.25, 0.0001, 800.0 * 0.0001},
      // 500 in cash at 1.25 is 400 units.
      {"cash amount", OrderSizeType::usd, 500.0, std::nullopt, 1.25, 0.0001, 400.0 * 0.0001},
      {"contracts", OrderSizeType::contracts, 3.0, std::nullopt, 1.25, 0.0001, 3.0},
      // 1 % of 10000 at risk over a stop 0.05 pips away (raised to 0.1 pip): 1000 per pip.
      {"risk percent, tiny stop", OrderSizeType::riskPercent, 1.0, 1.250005, 1.25, 0.0001, 1000.0},
      // 1 % over 50 pips: 2 per pip, so the stop loses exactly 100.
      {"risk percent", OrderSizeType::riskPercent, 1.0, 1.2450, 1.25, 0.0001, 2.0},
  };
  for (const auto& c : cases) {
    StrategyProperties::Fields f;
    f.orderSizeType = c.type;
    const auto q = quantizer(f, c.pip);
    OrderSizingInputs in;
    in.contractSize = c.contractSize;
    in.stopPrice = c.stop;
    EXPECT_NEAR(q.calculateRawOrderQuantity(DealDirection::BUY, in, 10000.0, c.price), c.expected, 1e-9) << c.name;
  }

  // A 10 % position in EURUSD that moves 1 % makes 1 % of the position: 10 on 1000.
  StrategyProperties::Fields f;
  f.orderSizeType = OrderSizeType::percentOfEquity;
  const auto q = quantizer(f, 0.0001, 0.0001);
  OrderSizingInputs in;
  in.contractSize = 10.0;
  const double stake = q.calculateOrderQuantity(DealDirection::BUY, in, 10000.0, 1.25);
  EXPECT_NEAR(stake * (0.0125 / 0.0001), 10.0, 1e-9);
}

TEST(TradeRiskQuantizer, FallsBackOnUnusableInputs) {
  StrategyProperties::Fields f;
  f.fallbackOrderSize = 0.7;
  f.orderSizeType = OrderSizeType::riskPercent;
  const auto q = quantizer(f);
  OrderSizingInputs noStop;
  EXPECT_DOUBLE_EQ(q.calculateRawOrderQuantity(DealDirection::BUY, noStop, 10000.0, 1.1), 0.7);
  EXPECT_DOUBLE_EQ(q.calculateRawOrderQuantity(DealDirection::BUY, noStop, 10000.0, 0.0), 0.7);
  // Without properties the ticket's size is the stake.
  const TradeRiskQuantizer bare({std::nullopt, 0.0001, 0.01, 0.0});
  OrderSizingInputs in;
  in.contractSize = 4.0;
  EXPECT_DOUBLE_EQ(bare.calculateRawOrderQuantity(DealDirection::SELL, in, 10000.0, 1.1), 4.0);
}

// Sizing on equity gives nothing to an account at or below zero (the fallback size would open a
// position larger than any before); sizes that do not read the equity keep trading.
TEST(TradeRiskQuantizer, AnExhaustedAccountOpensNothingWhenSizingOnEquity) {
  const struct {
    OrderSizeType type;
    double equity;
    double expected;
  } cases[] = {
      {OrderSizeType::percentOfEquity, 0.0, 0.0},
      {OrderSizeType::percentOfEquity, -5.0, 0.0},
      {OrderSizeType::percentOfEquity, std::nan(""), 0.0},
      {OrderSizeType::riskPercent, -5.0, 0.0},
      {OrderSizeType::riskPercent, 0.0, 0.0},
      {OrderSizeType::contracts, -5.0, 2.0},
      {OrderSizeType::usd, -5.0, 2.0 / 1.1 * 0.0001},
      // Positive equity with no stop to size risk on keeps the fallback.
      {OrderSizeType::riskPercent, 10000.0, 0.7},
  };
  for (const auto& c : cases) {
    StrategyProperties::Fields f;
    f.fallbackOrderSize = 0.7;
    f.orderSizeType = c.type;
    const auto q = quantizer(f);
    OrderSizingInputs in;
    in.contractSize = 2.0;
    EXPECT_NEAR(q.calculateRawOrderQuantity(DealDirection::BUY, in, c.equity, 1.1), c.expected, 1e-12)
        << enumName(c.type) << " " << c.equity;
    EXPECT_EQ(q.opensNothingAt(c.equity), c.expected == 0.0) << enumName(c.type) << " " << c.equity;
    if (c.expected == 0.0) EXPECT_EQ(q.calculateOrderQuantity(DealDirection::BUY, in, c.equity, 1.1), 0.0);
  }
}

TEST(TradeRiskQuantizer, PartialClosesSplitOnTheStep) {
  const auto q = quantizer({});
  const struct {
    std::optional<double> percent;
    std::optional<double> requested;
    double quantity;
    PartialCloseResolution expected;
  } cases[] = {
      {50.0, std::nullopt, 0.02, {0.01, 0.01, false}},
      {50.0, std::nullopt, 0.01, {0.01, 0.0, true}},
      {std::nullopt, 0.5, 1.0, {0.5, 0.5, false}},
      {std::nullopt, 1.5, 1.0, {1.0, 0.0, true}},
      {0.0, std::nullopt, 1.0, {0.0, 1.0, false}},
      {50.0, std::nullopt, -1.0, {0.0, 0.0, false}},
      // The quantity wins over the percentage.
      {10.0, 0.3, 1.0, {0.3, 0.7, false}},
  };
  for (const auto& c : cases) {
    const auto r = q.resolvePartialClose(c.percent, c.requested, c.quantity);
    EXPECT_NEAR(r.toClose, c.expected.toClose, kTradeRiskQuantizerEps) << r.toString();
    EXPECT_NEAR(r.remaining, c.expected.remaining, kTradeRiskQuantizerEps) << r.toString();
    EXPECT_EQ(r.fullClose, c.expected.fullClose) << r.toString();
  }
}

TEST(PositionSizingEngine, ModelsAndCaps) {
  PositionSizingParams base;
  base.equity = 10000.0;
  base.riskPercent = 1.0;
  base.stopDistancePips = 50.0;
  base.entryPrice = 1.1;
  base.pipSize = 0.0001;
  base.marginPercent = 3.333;

  auto fixedRisk = base;
  // 1 % of 10000 over 50 pips.
  EXPECT_DOUBLE_EQ(PositionSizingEngine::calculate(fixedRisk).quantity, 2.0);

  auto atr = base;
  atr.model = PositionSizingModel::volatilityTargetAtr;
  atr.atrPips = 20.0;
  atr.atrMultiplier = 2.5;
  EXPECT_DOUBLE_EQ(PositionSizingEngine::calculate(atr).quantity, 2.0);

  // Fewer than five trades: win rate 0.5 and payoff 1.5 give (0.5 − 0.5 / 1.5) / 2 ≈ 0.083, capped
  // at 0.05: 500 over 50 pips.
  auto kelly = base;
  kelly.model = PositionSizingModel::halfKelly;
  EXPECT_DOUBLE_EQ(PositionSizingEngine::calculate(kelly).quantity, 10.0);
  // A losing record sizes the minimum.
  kelly.winRate = 0.2;
  kelly.payoffRatio = 1.0;
  EXPECT_DOUBLE_EQ(PositionSizingEngine::calculate(kelly).quantity, 0.01);

  // The margin cap weighs the stake's units: 70 % of 10000 at 3.333 % margin carries 191,000-odd
  // units at 1.1, a stake of 19.09 per pip.
  auto capped = base;
  capped.riskPercent = 5.0;
  capped.stopDistancePips = 1.0;
  EXPECT_DOUBLE_EQ(PositionSizingEngine::calculate(capped).quantity, 19.09);
  auto none = base;
  none.equity = 0.0;
  EXPECT_DOUBLE_EQ(PositionSizingEngine::calculate(none).quantity, 0.0);
}

TEST(WinStatistics, NeedsFiveTradesAndALoss) {
  WinStatistics w;
  for (double p : {10.0, -5.0, 20.0, 0.0}) w.add(p);
  EXPECT_FALSE(w.winRate());
  w.add(-15.0);
  EXPECT_DOUBLE_EQ(*w.winRate(), 0.4);
  EXPECT_DOUBLE_EQ(*w.payoffRatio(), 15.0 / 10.0);
  WinStatistics allWins;
  for (int i = 0; i < 5; ++i) allWins.add(1.0);
  EXPECT_FALSE(allWins.payoffRatio());
}

}  // namespace
}  // namespace zedevid
