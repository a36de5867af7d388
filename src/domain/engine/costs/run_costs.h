#pragma once

// What a backtest run is charged, worked out by the same rules the replay applies, so that the
// workbench's results header and the command line name the costs the figures paid.

#include <optional>
#include <string>
#include <string_view>

#include "domain/engine/costs/broker_cost_profile.h"
#include "domain/engine/costs/broker_execution_cost_model.h"
#include "domain/engine/costs/instrument_cost_category.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/strategy/strategy_enums.h"

namespace zedevid {

class StrategyProperties;

struct RunCosts {
  // The broker whose schedule applies, and the class of the symbol there.
  SupportedBroker broker = SupportedBroker::igGroup;
  InstrumentCostCategory category = InstrumentCostCategory::generic;
  // The spread before the session scales it, in pips of `pipSize` price units.
  SpreadBracket spreadPips{0.0, 0.0};
  double pipSize = 1.0;
  FinancingRate financingLong;
  FinancingRate financingShort;
  // The strategy's own commission when it sets a positive one, else the broker's schedule.
  bool strategyCommission = false;
  CommissionType commissionType = CommissionType::percent;
  double commissionRate = 0.0;
  // The broker schedule's own words (English), when it applies.
  std::string_view commissionDescription;
};

// The costs of a run on `epic`: at `broker`, else the broker the symbol suggests, else igGroup
// (as the replay's cost model picks it).
RunCosts runCostsOf(std::optional<SupportedBroker> broker, std::string_view epic, const StrategyProperties* properties);

// The command line's words: "binance (cryptoBtc): spread 0.1-0.5 pips of 1; financing long 0.03 % of
// the position a night, short 0.03 % of the position a night; commission 0.04 % of the value (broker's)".
std::string runCostsLine(const RunCosts& costs);

}  // namespace zedevid
