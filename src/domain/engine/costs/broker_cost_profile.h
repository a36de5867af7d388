#pragma once

// What a fill costs at a broker for one instrument and hour: the session-scaled spread bracket, the
// commission schedule and the pip size that turns pips into prices.

#include <string>
#include <string_view>

#include "domain/engine/costs/instrument_cost_category.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/engine/market_session.h"
#include "domain/models/strategy/strategy_enums.h"

namespace zedevid {

// A range of spreads, in pips.
class SpreadBracket {
 public:
  constexpr SpreadBracket(double min, double max) : min_(min), max_(max) {}

  constexpr double min() const { return min_; }
  constexpr double max() const { return max_; }
  // (min + max) / 2, to two decimals.
  double mid() const;

  // Both ends scaled by `multiplier` and rounded to two decimals; a multiplier of 0 or less keeps
  // the bracket as it is.
  SpreadBracket applyMultiplier(double multiplier) const;

  // "SpreadBracket(min: 0.7, max: 1.3, mid: 1.0)".
  std::string toString() const;

  bool operator==(const SpreadBracket&) const = default;

 private:
  double min_;
  double max_;
};

// A broker's commission schedule. The minimums some labels name are not applied.
struct CommissionProfile {
  double rate = 0.0;
  CommissionType commissionType = CommissionType::percent;
  std::string_view description;
  std::string_view descriptionFr;

  // The commission of one fill of `quantity` at `price`, in money (see `commissionCost`).
  double cost(double price, double quantity, double pipSize) const;

  bool operator==(const CommissionProfile&) const = default;
};

// The commission of one fill, to four decimals; 0 for a rate of 0 or less or a price or quantity that
// is not a positive number. A percent rate applies to the position's value, and a quantity is a stake
// per pip, so that value is quantity / pipSize units at `price` (see `notionalValue`).
double commissionCost(CommissionType type, double rate, double price, double quantity, double pipSize);

struct BrokerCostProfile {
  SupportedBroker broker = SupportedBroker::igGroup;
  InstrumentCostCategory category = InstrumentCostCategory::generic;
  MarketSession session = MarketSession::europeanSession;
  // Already scaled by the session.
  SpreadBracket spreadBracket{0.0, 0.0};
  CommissionProfile commissionProfile;
  double pipSize = 1.0;

  // The spread a bar without quotes is charged, in price units: the bracket's mid in pips times the
  // pip size, to six decimals.
  double defaultSpread() const;
};

}  // namespace zedevid
