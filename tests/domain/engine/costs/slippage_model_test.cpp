#include "domain/engine/costs/slippage_model.h"

#include <gtest/gtest.h>

#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {
namespace {

constexpr double kEps = 1e-9;

TEST(SlippageModel, SlippageMovesAgainstTheTrader) {
  StrategyProperties::Fields f;
  f.slippage = 2;
  const StrategyProperties properties(f);
  const FixedSlippageModel q(&properties, 0.0001);
  const struct {
    DealDirection direction;
    bool isEntry;
    double expected;
  } cases[] = {{DealDirection::BUY, true, 1.1002},
               {DealDirection::BUY, false, 1.0998},
               {DealDirection::SELL, true, 1.0998},
               {DealDirection::SELL, false, 1.1002}};
  for (const auto& c : cases) EXPECT_NEAR(q.fillPrice({c.direction, c.isEntry, 1.1000}), c.expected, kEps);
  EXPECT_DOUBLE_EQ(q.fillPrice({DealDirection::BUY, true, -1.0}), -1.0);
  // Never at or below one pip.
  EXPECT_DOUBLE_EQ(q.fillPrice({DealDirection::BUY, false, 0.0001}), 0.0001);
}

TEST(SlippageModel, MarketImpactWeighsTheOrdersUnitsAgainstTheVolume) {
  StrategyProperties::Fields f;
  f.slippage = 0;
  f.isMarketImpactEnabled = true;
  f.marketImpactCoefficient = 0.1;
  f.maxParticipationRateCap = 0.25;
  const StrategyProperties properties(f);
  const MarketImpactSlippageModel q(&properties, 0.0001);
  // A stake of 1 per pip is 10000 units; against a volume of 1,000,000 that is 1 % participation.
  // Range 20 pips: 0.1 × 20 × √0.01 = 0.2 pips.
  EXPECT_NEAR(q.fillPrice({DealDirection::BUY, true, 1.1, 1.0, 0.0020, 1'000'000.0}), 1.1 + 0.2 * 0.0001,
              1e-12);
  // The participation is capped: 0.1 × 20 × √0.25 = 1 pip.
  EXPECT_NEAR(q.fillPrice({DealDirection::SELL, true, 1.1, 1.0, 0.0020, 10.0}), 1.1 - 0.0001, 1e-12);
  // No volume: no impact.
  EXPECT_DOUBLE_EQ(q.fillPrice({DealDirection::BUY, true, 1.1, 1.0, 0.0020, 0.0}), 1.1);
}

}  // namespace
}  // namespace zedevid
