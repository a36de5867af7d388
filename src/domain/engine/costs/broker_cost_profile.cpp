#include "domain/engine/costs/broker_cost_profile.h"

#include <cmath>

#include "domain/core/number_text.h"
#include "domain/engine/costs/notional.h"

namespace zedevid {
namespace {

double roundTo(double value, double scale) { return std::round(value * scale) / scale; }

}  // namespace

double SpreadBracket::mid() const { return roundTo((min_ + max_) / 2.0, 100.0); }

SpreadBracket SpreadBracket::applyMultiplier(double multiplier) const {
  // Written as "<= 0" so that a NaN multiplier gives a NaN bracket rather than hiding the fault.
  if (multiplier <= 0.0) return *this;
  const double min = roundTo(min_ * multiplier, 100.0);
  double max = roundTo(max_ * multiplier, 100.0);
  if (max < min) max = min;
  return SpreadBracket(min < 0.0 ? 0.0 : min, max);
}

std::string SpreadBracket::toString() const {
  std::string out("SpreadBracket(min: ");
  out += formatDouble(min_);
  out += ", max: ";
  out += formatDouble(max_);
  out += ", mid: ";
  out += formatDouble(mid());
  out += ')';
  return out;
}

double CommissionProfile::cost(double price, double quantity, double pipSize) const {
  return commissionCost(commissionType, rate, price, quantity, pipSize);
}

double commissionCost(CommissionType type, double rate, double price, double quantity, double pipSize) {
  if (!(rate > 0.0) || !std::isfinite(price) || !(price > 0.0) || !std::isfinite(quantity) || !(quantity > 0.0)) {
    return 0.0;
  }
  double amount = 0.0;
  switch (type) {
    case CommissionType::percent:
      amount = notionalValue(quantity, price, pipSize) * rate / 100.0;
      break;
    case CommissionType::perOrder:
      amount = rate;
      break;
    case CommissionType::perContract:
      amount = rate * quantity;
      break;
  }
  return roundTo(amount, 10'000.0);
}

double BrokerCostProfile::defaultSpread() const { return roundTo(spreadBracket.mid() * pipSize, 1'000'000.0); }

}  // namespace zedevid
