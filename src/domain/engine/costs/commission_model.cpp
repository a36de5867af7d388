#include "domain/engine/costs/commission_model.h"

#include <cmath>

#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {
namespace {

bool positive(double v) { return std::isfinite(v) && v > 0.0; }

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

}  // namespace

CommissionModel::CommissionModel(const StrategyProperties* properties, double pipSize) : pipSize_(pipSize) {
  if (properties != nullptr && properties->commission() > 0.0) {
    hasOwn_ = true;
    type_ = properties->commissionType();
    rate_ = properties->commission();
  }
}

double CommissionModel::strategyCommission(double price, double quantity) const {
  if (!hasOwn_ || !positive(price) || !positive(quantity)) return 0.0;
  return round4(commissionCost(type_, rate_, price, quantity, pipSize_));
}

double CommissionModel::commission(const BrokerCostProfile& profile, double price, double quantity) const {
  if (hasOwn_) return strategyCommission(price, quantity);
  if (!positive(price) || !positive(quantity) || !(profile.commissionProfile.rate > 0.0)) return 0.0;
  return round4(commissionCost(profile.commissionProfile.commissionType, profile.commissionProfile.rate, price,
                               quantity, pipSize_));
}

}  // namespace zedevid
