#include "domain/engine/costs/commission_model.h"

#include <gtest/gtest.h>

#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {
namespace {

TEST(CommissionModel, CommissionIsInTheTradesMoney) {
  const struct {
    CommissionType type;
    double rate;
    double pip;
    double price;
    double quantity;
    double expected;
  } cases[] = {
      // A pip size of 1 counts the stake as units: 0.04 % of 100 × 3.
      {CommissionType::percent, 0.04, 1.0, 100.0, 3.0, 0.12},
      // A stake of 1 per pip in EURUSD is 10000 units at 1.1: 0.04 % of 11000.
      {CommissionType::percent, 0.04, 0.0001, 1.1, 1.0, 4.4},
      {CommissionType::perOrder, 2.5, 0.0001, 1.1, 7.0, 2.5},
      {CommissionType::perContract, 0.5, 0.0001, 1.1, 3.0, 1.5},
  };
  for (const auto& c : cases) {
    StrategyProperties::Fields f;
    f.commission = c.rate;
    f.commissionType = c.type;
    const StrategyProperties properties(f);
    EXPECT_NEAR(CommissionModel(&properties, c.pip).strategyCommission(c.price, c.quantity), c.expected, 1e-9);
  }
  // Without a commission of its own the strategy pays the broker's.
  StrategyProperties::Fields none;
  none.commission = 0.0;
  BrokerCostProfile profile;
  profile.commissionProfile.rate = 1.25;
  profile.commissionProfile.commissionType = CommissionType::perOrder;
  const StrategyProperties noneProperties(none);
  EXPECT_DOUBLE_EQ(CommissionModel(&noneProperties, 0.0001).commission(profile, 1.1, 1.0), 1.25);
}

}  // namespace
}  // namespace zedevid
