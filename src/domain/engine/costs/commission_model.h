#pragma once

// What a fill pays in commission, in the trade's money: the strategy's own schedule when it sets
// one, else the broker profile's.

#include "domain/engine/costs/broker_cost_profile.h"

namespace zedevid {

class StrategyProperties;

class CommissionModel {
 public:
  // Without properties, or with a commission that is not positive, the broker profile's applies.
  CommissionModel(const StrategyProperties* properties, double pipSize);

  // The strategy's own commission of `quantity` at `price`; 0 without one.
  double strategyCommission(double price, double quantity) const;
  // The strategy's commission when it sets one, else the profile's.
  double commission(const BrokerCostProfile& profile, double price, double quantity) const;

 private:
  bool hasOwn_ = false;
  CommissionType type_ = CommissionType::percent;
  double rate_ = 0.0;
  double pipSize_;
};

}  // namespace zedevid
