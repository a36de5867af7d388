#pragma once

// Costs that do not depend on the broker or the hour: one spread bracket in pips, one commission
// schedule and a flat financing rate. For runs whose costs must be checked by hand and for what-if
// studies (a zero model gives a run without friction).

#include <optional>

#include "domain/engine/costs/execution_cost_model.h"

namespace zedevid {

class FixedExecutionCostModel final : public ExecutionCostModel {
 public:
  struct Settings {
    SpreadBracket spreadPips{0.0, 0.0};
    CommissionProfile commission;
    // Pips per day for each unit of quantity held over a day change; negative for a credit. The
    // same for both directions.
    double financingPipsPerDay = 0.0;
    // The pip size of the profile; inferred from the symbol and broker when absent.
    std::optional<double> pipSize;
  };

  FixedExecutionCostModel() = default;
  explicit FixedExecutionCostModel(Settings settings) : settings_(settings) {}

  const Settings& settings() const { return settings_; }

  // The session is still detected (reports break costs down by it), but does not scale the spread.
  BrokerCostProfile getCostProfile(std::optional<SupportedBroker> broker, std::string_view epic,
                                   const DateTime& time) override;
  double calculateDailySwapCost(SupportedBroker broker, InstrumentCostCategory category, DealDirection direction,
                                const DateTime& time, double pipSize, double price, double quantity) const override;
  std::unique_ptr<ExecutionCostModel> clone() const override;

 private:
  Settings settings_;
};

}  // namespace zedevid
