#pragma once

// What the historical replay asks of a cost model: the cost profile of a fill and the financing of a
// position held over a day. The broker table model is the default; a fixed model serves hand-checked
// runs and what-if studies. A model may keep caches, so each thread uses its own (see `clone`).

#include <memory>
#include <optional>
#include <string_view>

#include "domain/core/date_time.h"
#include "domain/engine/costs/broker_cost_profile.h"
#include "domain/models/deal_enums.h"

namespace zedevid {

class ExecutionCostModel {
 public:
  virtual ~ExecutionCostModel() = default;

  // The profile of a fill of `epic` at `time`; without a broker the model picks one.
  virtual BrokerCostProfile getCostProfile(std::optional<SupportedBroker> broker, std::string_view epic,
                                           const DateTime& time) = 0;

  // Financing of one trade for the day that starts at `time`, in money: positive is a charge, negative
  // a credit. `quantity` is the trade's stake per pip.
  virtual double calculateDailySwapCost(SupportedBroker broker, InstrumentCostCategory category,
                                        DealDirection direction, const DateTime& time, double pipSize, double price,
                                        double quantity) const = 0;

  // A fresh model with the same settings and empty caches, for another thread.
  virtual std::unique_ptr<ExecutionCostModel> clone() const = 0;
};

}  // namespace zedevid
