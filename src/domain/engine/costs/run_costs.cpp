#include "domain/engine/costs/run_costs.h"

#include "domain/core/number_text.h"
#include "domain/models/broker/currency_inference.h"
#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {
namespace {

// Up to `digits` decimals, without trailing zeros.
std::string shortNumber(double value, int digits) {
  std::string text = toStringAsFixed(value, digits);
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string financingWords(const FinancingRate& rate) {
  switch (rate.kind) {
    case FinancingRate::Kind::none:
      return "none";
    case FinancingRate::Kind::shareOfValuePerNight:
      return shortNumber(rate.value * 100.0, 4) + " % of the position a night";
    case FinancingRate::Kind::shareOfValuePerYear:
      return shortNumber(rate.value * 100.0, 4) + " % of the position a year";
    case FinancingRate::Kind::pipsPerNight:
      return shortNumber(rate.value, 4) + " pips a night";
  }
  return "none";
}

}  // namespace

RunCosts runCostsOf(std::optional<SupportedBroker> broker, std::string_view epic, const StrategyProperties* properties) {
  BrokerExecutionCostModel model;
  RunCosts c;
  c.broker = broker ? *broker : tryDetectFromEpic(epic).value_or(SupportedBroker::igGroup);
  c.category = model.categorizeInstrument(c.broker, epic);
  c.pipSize = CurrencyInference::inferPipSize(epic, c.broker);
  c.spreadPips = BrokerExecutionCostModel::resolveBaseSpreadBracket(c.broker, c.category);
  c.financingLong = financingRate(c.broker, c.category, DealDirection::BUY);
  c.financingShort = financingRate(c.broker, c.category, DealDirection::SELL);
  if (properties != nullptr && properties->commission() > 0.0) {
    c.strategyCommission = true;
    c.commissionType = properties->commissionType();
    c.commissionRate = properties->commission();
  } else {
    const CommissionProfile profile = BrokerExecutionCostModel::resolveCommissionProfile(c.broker, c.category);
    c.commissionType = profile.commissionType;
    c.commissionRate = profile.rate;
    c.commissionDescription = profile.description;
  }
  return c;
}

std::string runCostsLine(const RunCosts& c) {
  std::string line(enumName(c.broker));
  line += " (";
  line += enumName(c.category);
  line += "): spread " + shortNumber(c.spreadPips.min(), 2) + "-" + shortNumber(c.spreadPips.max(), 2) + " pips of " +
          formatDouble(c.pipSize);
  line += "; financing long " + financingWords(c.financingLong) + ", short " + financingWords(c.financingShort);
  line += "; commission ";
  switch (c.commissionType) {
    case CommissionType::percent:
      line += shortNumber(c.commissionRate, 4) + " % of the value";
      break;
    case CommissionType::perOrder:
      line += shortNumber(c.commissionRate, 4) + " an order";
      break;
    case CommissionType::perContract:
      line += shortNumber(c.commissionRate, 4) + " a contract";
      break;
  }
  line += c.strategyCommission ? " (the strategy's)" : " (the broker's)";
  return line;
}

}  // namespace zedevid
