#include "domain/engine/costs/fixed_execution_cost_model.h"

#include <cmath>

#include "domain/models/broker/currency_inference.h"

namespace zedevid {

BrokerCostProfile FixedExecutionCostModel::getCostProfile(std::optional<SupportedBroker> broker, std::string_view epic,
                                                          const DateTime& time) {
  BrokerCostProfile p;
  p.broker = broker ? *broker : tryDetectFromEpic(epic).value_or(SupportedBroker::igGroup);
  p.category = InstrumentCostCategory::generic;
  p.session = detectMarketSession(time);
  p.spreadBracket = settings_.spreadPips;
  p.commissionProfile = settings_.commission;
  p.pipSize = settings_.pipSize ? *settings_.pipSize : CurrencyInference::inferPipSize(epic, p.broker);
  return p;
}

double FixedExecutionCostModel::calculateDailySwapCost(SupportedBroker, InstrumentCostCategory, DealDirection,
                                                       const DateTime&, double, double, double quantity) const {
  return std::round(settings_.financingPipsPerDay * quantity * 100.0) / 100.0;
}

std::unique_ptr<ExecutionCostModel> FixedExecutionCostModel::clone() const {
  return std::make_unique<FixedExecutionCostModel>(settings_);
}

}  // namespace zedevid
