#include "domain/models/strategy/strategy_properties.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"

namespace zedevid {
namespace {

// Case-insensitive match on the exact name; underscores are not removed, so a snake-case name falls
// back to fixedRiskFraction.
PositionSizingModel sizingModelFromText(const std::string& text) {
  const std::string lower = toLowerAscii(text);
  for (PositionSizingModel model : enumValues<PositionSizingModel>()) {
    if (toLowerAscii(enumName(model)) == lower) return model;
  }
  return PositionSizingModel::fixedRiskFraction;
}

PositionSizingModel readSizingModel(const MapReader& r) {
  if (const auto text = optTextForm(r, {"position_sizing_model"})) return sizingModelFromText(*text);
  if (const auto text = optTextForm(r, {"positionSizingModel"})) return sizingModelFromText(*text);
  // Older rows have no model: it follows the stored order-size type.
  const auto orderSize = optTextForm(r, {"order_size_type", "orderSizeType"});
  if (orderSize && contains(toLowerAscii(*orderSize), "contract")) return PositionSizingModel::fixedUnits;
  return PositionSizingModel::fixedRiskFraction;
}

std::vector<DealTicketSettings> readDealTickets(const MapReader& r) {
  std::vector<DealTicketSettings> tickets;
  if (const Json* list = findFirst(r, {"deal_tickets", "dealTickets"}); list && list->is_array()) {
    for (const Json& element : *list) {
      if (element.is_object()) tickets.push_back(DealTicketSettings::fromMap(element));
    }
  }
  if (tickets.empty()) tickets.push_back(DealTicketSettings::defaultTicket());
  return tickets;
}

}  // namespace

const StrategyProperties& StrategyProperties::defaults() {
  static const StrategyProperties properties;
  return properties;
}

StrategyProperties StrategyProperties::fromMap(const Json& map) {
  const MapReader r(map, "StrategyProperties");
  const Fields d;
  Fields f;
  f.initialCapital = r.getDouble({"initial_capital", "initialCapital"}, d.initialCapital);
  f.baseCurrency = r.getString({"base_currency", "baseCurrency"}, d.baseCurrency);
  f.defaultOrderSize = r.getDouble({"default_order_size", "defaultOrderSize"}, d.defaultOrderSize);
  if (const auto type = optTextForm(r, {"order_size_type", "orderSizeType"}))
    f.orderSizeType = orderSizeTypeFromName(*type);
  f.pyramiding = optTruncatedInt(r, {"pyramiding"}).value_or(d.pyramiding);
  f.commission = r.getDouble({"commission"}, d.commission);
  if (const auto type = optTextForm(r, {"commission_type", "commissionType"})) {
    f.commissionType = commissionTypeFromName(*type);
  }
  f.verifyPriceForLimitOrders = optTruncatedInt(r, {"verify_price_for_limit_orders", "verifyPriceForLimitOrders"})
                                    .value_or(d.verifyPriceForLimitOrders);
  f.slippage = optTruncatedInt(r, {"slippage"}).value_or(d.slippage);
  f.marginLong = r.getDouble({"margin_long", "marginLong"}, d.marginLong);
  f.marginShort = r.getDouble({"margin_short", "marginShort"}, d.marginShort);
  f.isTrailingStopEnabled = r.getBool({"is_trailing_stop_enabled", "isTrailingStopEnabled"}, d.isTrailingStopEnabled);
  f.isWalkForwardEnabled = r.getBool({"is_walk_forward_enabled", "isWalkForwardEnabled"}, d.isWalkForwardEnabled);
  f.walkForwardWindowSize =
      optTruncatedInt(r, {"walk_forward_window_size", "walkForwardWindowSize"}).value_or(d.walkForwardWindowSize);
  f.walkForwardStepSize =
      optTruncatedInt(r, {"walk_forward_step_size", "walkForwardStepSize"}).value_or(d.walkForwardStepSize);
  f.isRiskEngineEnabled = r.getBool({"is_risk_engine_enabled", "isRiskEngineEnabled"}, d.isRiskEngineEnabled);
  f.hedgingEnabled = r.getBool({"hedging_enabled", "hedgingEnabled"}, d.hedgingEnabled);
  f.isBasketExecutionEnabled =
      r.getBool({"is_basket_execution_enabled", "isBasketExecutionEnabled"}, d.isBasketExecutionEnabled);
  f.dealTickets = readDealTickets(r);
  f.defaultDealTicketId = r.getString({"default_deal_ticket_id", "defaultDealTicketId"}, d.defaultDealTicketId);
  f.trailingStopDistance = r.optDouble({"trailing_stop_distance", "trailingStopDistance"});
  f.trailingStopActivationPips = r.optDouble({"trailing_stop_activation_pips", "trailingStopActivationPips"});
  f.partialTpPercent = r.optDouble({"partial_tp_percent", "partialTpPercent"});
  f.partialTpPips = r.optDouble({"partial_tp_pips", "partialTpPips"});
  f.fallbackOrderSize = r.getDouble({"fallback_order_size", "fallbackOrderSize"}, d.fallbackOrderSize);
  f.positionSizingModel = readSizingModel(r);
  f.positionSizingAtrMultiplier = r.optDouble({"position_sizing_atr_multiplier", "positionSizingAtrMultiplier"});
  f.isMarketImpactEnabled = r.getBool({"is_market_impact_enabled", "isMarketImpactEnabled"}, d.isMarketImpactEnabled);
  f.marketImpactCoefficient =
      r.getDouble({"market_impact_coefficient", "marketImpactCoefficient"}, d.marketImpactCoefficient);
  f.maxParticipationRateCap =
      r.getDouble({"max_participation_rate_cap", "maxParticipationRateCap"}, d.maxParticipationRateCap);
  return StrategyProperties(std::move(f));
}

Json StrategyProperties::toMap() const {
  Json m = Json::object();
  m["initial_capital"] = f_.initialCapital;
  m["base_currency"] = f_.baseCurrency;
  m["default_order_size"] = f_.defaultOrderSize;
  m["order_size_type"] = enumName(f_.orderSizeType);
  m["pyramiding"] = f_.pyramiding;
  m["commission"] = f_.commission;
  m["commission_type"] = enumName(f_.commissionType);
  m["verify_price_for_limit_orders"] = f_.verifyPriceForLimitOrders;
  m["slippage"] = f_.slippage;
  m["margin_long"] = f_.marginLong;
  m["margin_short"] = f_.marginShort;
  m["is_trailing_stop_enabled"] = f_.isTrailingStopEnabled;
  m["is_walk_forward_enabled"] = f_.isWalkForwardEnabled;
  m["walk_forward_window_size"] = f_.walkForwardWindowSize;
  m["walk_forward_step_size"] = f_.walkForwardStepSize;
  m["is_risk_engine_enabled"] = f_.isRiskEngineEnabled;
  m["hedging_enabled"] = f_.hedgingEnabled;
  m["is_basket_execution_enabled"] = f_.isBasketExecutionEnabled;
  m["position_sizing_model"] = enumName(f_.positionSizingModel);
  m["position_sizing_atr_multiplier"] = optionalJson(f_.positionSizingAtrMultiplier);
  m["is_market_impact_enabled"] = f_.isMarketImpactEnabled;
  m["market_impact_coefficient"] = f_.marketImpactCoefficient;
  m["max_participation_rate_cap"] = f_.maxParticipationRateCap;
  Json tickets = Json::array();
  for (const auto& ticket : f_.dealTickets) tickets.push_back(ticket.toMap());
  m["deal_tickets"] = std::move(tickets);
  m["default_deal_ticket_id"] = f_.defaultDealTicketId;
  m["trailing_stop_distance"] = optionalJson(f_.trailingStopDistance);
  m["trailing_stop_activation_pips"] = optionalJson(f_.trailingStopActivationPips);
  m["partial_tp_percent"] = optionalJson(f_.partialTpPercent);
  m["partial_tp_pips"] = optionalJson(f_.partialTpPips);
  m["fallback_order_size"] = f_.fallbackOrderSize;
  return m;
}

StrategyProperties StrategyProperties::copyWith(const StrategyPropertiesChanges& c) const {
  Fields f = f_;
  if (c.initialCapital) f.initialCapital = *c.initialCapital;
  if (c.baseCurrency) f.baseCurrency = *c.baseCurrency;
  if (c.defaultOrderSize) f.defaultOrderSize = *c.defaultOrderSize;
  if (c.orderSizeType) f.orderSizeType = *c.orderSizeType;
  if (c.pyramiding) f.pyramiding = *c.pyramiding;
  if (c.commission) f.commission = *c.commission;
  if (c.commissionType) f.commissionType = *c.commissionType;
  if (c.verifyPriceForLimitOrders) f.verifyPriceForLimitOrders = *c.verifyPriceForLimitOrders;
  if (c.slippage) f.slippage = *c.slippage;
  if (c.marginLong) f.marginLong = *c.marginLong;
  if (c.marginShort) f.marginShort = *c.marginShort;
  if (c.isTrailingStopEnabled) f.isTrailingStopEnabled = *c.isTrailingStopEnabled;
  if (c.isWalkForwardEnabled) f.isWalkForwardEnabled = *c.isWalkForwardEnabled;
  if (c.walkForwardWindowSize) f.walkForwardWindowSize = *c.walkForwardWindowSize;
  if (c.walkForwardStepSize) f.walkForwardStepSize = *c.walkForwardStepSize;
  if (c.isRiskEngineEnabled) f.isRiskEngineEnabled = *c.isRiskEngineEnabled;
  if (c.hedgingEnabled) f.hedgingEnabled = *c.hedgingEnabled;
  if (c.isBasketExecutionEnabled) f.isBasketExecutionEnabled = *c.isBasketExecutionEnabled;
  if (c.dealTickets) f.dealTickets = *c.dealTickets;
  if (c.defaultDealTicketId) f.defaultDealTicketId = *c.defaultDealTicketId;
  if (c.trailingStopDistance) f.trailingStopDistance = *c.trailingStopDistance;
  if (c.trailingStopActivationPips) f.trailingStopActivationPips = *c.trailingStopActivationPips;
  if (c.partialTpPercent) f.partialTpPercent = *c.partialTpPercent;
  if (c.partialTpPips) f.partialTpPips = *c.partialTpPips;
  if (c.fallbackOrderSize) f.fallbackOrderSize = *c.fallbackOrderSize;
  if (c.positionSizingModel) f.positionSizingModel = *c.positionSizingModel;
  if (c.positionSizingAtrMultiplier) f.positionSizingAtrMultiplier = *c.positionSizingAtrMultiplier;
  if (c.isMarketImpactEnabled) f.isMarketImpactEnabled = *c.isMarketImpactEnabled;
  if (c.marketImpactCoefficient) f.marketImpactCoefficient = *c.marketImpactCoefficient;
  if (c.maxParticipationRateCap) f.maxParticipationRateCap = *c.maxParticipationRateCap;
  return StrategyProperties(std::move(f));
}

std::size_t StrategyProperties::hash() const {
  const std::hash<double> hd;
  const std::hash<bool> hb;
  std::size_t seed = hd(f_.initialCapital);
  hashCombine(seed, std::hash<std::string>{}(f_.baseCurrency));
  hashCombine(seed, hd(f_.defaultOrderSize));
  hashCombine(seed, static_cast<std::size_t>(f_.orderSizeType));
  hashCombine(seed, static_cast<std::size_t>(f_.pyramiding));
  hashCombine(seed, hd(f_.commission));
  hashCombine(seed, static_cast<std::size_t>(f_.commissionType));
  hashCombine(seed, static_cast<std::size_t>(f_.verifyPriceForLimitOrders));
  hashCombine(seed, static_cast<std::size_t>(f_.slippage));
  hashCombine(seed, hd(f_.marginLong));
  hashCombine(seed, hd(f_.marginShort));
  hashCombine(seed, hb(f_.isTrailingStopEnabled));
  hashCombine(seed, hb(f_.isWalkForwardEnabled));
  hashCombine(seed, static_cast<std::size_t>(f_.walkForwardWindowSize));
  hashCombine(seed, static_cast<std::size_t>(f_.walkForwardStepSize));
  hashCombine(seed, hb(f_.isRiskEngineEnabled));
  hashCombine(seed, hb(f_.hedgingEnabled));
  hashCombine(seed, hb(f_.isBasketExecutionEnabled));
  for (const auto& ticket : f_.dealTickets) hashCombine(seed, ticket.hash());
  hashCombine(seed, std::hash<std::string>{}(f_.defaultDealTicketId));
  hashCombine(seed, hashOptional(f_.trailingStopDistance));
  hashCombine(seed, hashOptional(f_.trailingStopActivationPips));
  hashCombine(seed, hashOptional(f_.partialTpPercent));
  hashCombine(seed, hashOptional(f_.partialTpPips));
  hashCombine(seed, hd(f_.fallbackOrderSize));
  hashCombine(seed, static_cast<std::size_t>(f_.positionSizingModel));
  hashCombine(seed, hashOptional(f_.positionSizingAtrMultiplier));
  hashCombine(seed, hb(f_.isMarketImpactEnabled));
  hashCombine(seed, hd(f_.marketImpactCoefficient));
  hashCombine(seed, hd(f_.maxParticipationRateCap));
  return seed;
}

}  // namespace zedevid
