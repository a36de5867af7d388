/*
 * Converts strategy properties between JSON maps and the value class, and supplies its modified
 * copies and its hash. One static field table, `kProperties`, drives reading, writing and text
 * output, so the three share the same keys. Most entries read a member directly; order-size type,
 * commission type, sizing model and deal tickets go through reader functions with their own
 * fallbacks. `copyWith` and `hash` do not use the table and name the members one by one, so a new
 * property has to be added there as well.
 */
#include "domain/models/strategy/strategy_properties.h"

#include <nlohmann/json.hpp>

#include "domain/core/map_reader.h"
#include "domain/core/text.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"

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

// Text under the snake-case key settles the model even if it names none, because
// `sizingModelFromText` then gives its fallback; the camel-case key and the order-size type are
// not consulted in that case.
PositionSizingModel readSizingModel(const MapReader& r) {
  if (const auto text = optTextForm(r, {"position_sizing_model"})) return sizingModelFromText(*text);
  if (const auto text = optTextForm(r, {"positionSizingModel"})) return sizingModelFromText(*text);
  // Older rows have no model: it follows the stored order-size type.
  const auto orderSize = optTextForm(r, {"order_size_type", "orderSizeType"});
  // "Contracts" and "contracts" both give fixedUnits, as does any other text containing
  // "contract"; "USD", "% of equity" or no stored type give fixedRiskFraction.
  if (orderSize && contains(toLowerAscii(*orderSize), "contract")) return PositionSizingModel::fixedUnits;
  return PositionSizingModel::fixedRiskFraction;
}

// A missing key, a value that is not an array and an array without objects all end in the single
// default ticket. List order is kept. An error thrown by `DealTicketSettings::fromMap` is not
// caught here, so it ends the whole read.
std::vector<DealTicketSettings> readDealTickets(const MapReader& r) {
  std::vector<DealTicketSettings> tickets;
  if (const Json* list = findFirst(r, {"deal_tickets", "dealTickets"}); list && list->is_array()) {
    for (const Json& element : *list) {
      // Elements of another kind are passed over: an array of the number 7 and one object yields
      // one ticket.
      if (element.is_object()) tickets.push_back(DealTicketSettings::fromMap(element));
    }
  }
  // Tested after the loop, so that a list left empty by skipped elements is covered as well as a
  // missing one.
  if (tickets.empty()) tickets.push_back(DealTicketSettings::defaultTicket());
  return tickets;
}

}  // namespace

// The static is built on the first call, which the language guarantees to happen once even with
// several threads, and callers share the same object instead of building a ticket list each time.
const StrategyProperties& StrategyProperties::defaults() {
  static const StrategyProperties properties;
  return properties;
}

namespace {
using StrategyPropertiesFields = StrategyProperties::Fields;

// `M` is deduced from the member pointer, so one helper serves doubles, texts, flags and whole
// numbers alike.
template <typename M>
auto strategyPropertiesLenientField(std::string_view snake, std::string_view camel, M StrategyPropertiesFields::*member) {
  return record::storedField(snake, camel, member).orOwnDefault();
}
// Whole numbers also as reals, cut to their whole part.
auto truncatedField(std::string_view snake, std::string_view camel, std::int64_t StrategyPropertiesFields::*member) {
  // A stored 2.9 is read as 2.
  return strategyPropertiesLenientField(snake, camel, member).truncated();
}
// Looks up both spellings itself, so the key argument goes unused. Absent text takes the `Fields`
// default, but unknown text takes the fallback inside `orderSizeTypeFromName`; both are
// percentOfEquity, and changing one does not change the other.
OrderSizeType readOrderSizeType(const MapReader& r, std::string_view) {
  const auto type = optTextForm(r, {"order_size_type", "orderSizeType"});
  return type ? orderSizeTypeFromName(*type) : StrategyPropertiesFields().orderSizeType;
}
// Has the same two separate paths: absent text gives the `Fields` default, while unknown text
// gives percent from `commissionTypeFromName`. Both "per contract" and "per_contract" give
// perContract.
CommissionType readCommissionType(const MapReader& r, std::string_view) {
  const auto type = optTextForm(r, {"commission_type", "commissionType"});
  return type ? commissionTypeFromName(*type) : StrategyPropertiesFields().commissionType;
}
// Adapts `readSizingModel` to the two-argument form passed to `reads`; the key is ignored because
// the reader tries several keys in a set order.
PositionSizingModel readSizingModelField(const MapReader& r, std::string_view) { return readSizingModel(r); }
std::vector<DealTicketSettings> readDealTicketsField(const MapReader& r, std::string_view) {
  return readDealTickets(r);
}

// Each entry ties a stored key to a member pointer. The three enumerations and the ticket list
// attach a reader with `reads`, as they need more than a plain lookup. The five `std::optional`
// members use `field` with `alsoReading` rather than the helper with defaults, since empty is a
// valid state for them. Entries do not follow the order of `Fields` throughout, so match them by
// member, not by position.
const auto kProperties = record::recordFields<StrategyPropertiesFields>(
    "StrategyProperties", strategyPropertiesLenientField("initial_capital", "initialCapital", &StrategyPropertiesFields::initialCapital),
    strategyPropertiesLenientField("base_currency", "baseCurrency", &StrategyPropertiesFields::baseCurrency),
    strategyPropertiesLenientField("default_order_size", "defaultOrderSize", &StrategyPropertiesFields::defaultOrderSize),
    record::field("order_size_type", &StrategyPropertiesFields::orderSizeType).reads(readOrderSizeType),
    truncatedField("pyramiding", "", &StrategyPropertiesFields::pyramiding), strategyPropertiesLenientField("commission", "", &StrategyPropertiesFields::commission),
    record::field("commission_type", &StrategyPropertiesFields::commissionType).reads(readCommissionType),
    truncatedField("verify_price_for_limit_orders", "verifyPriceForLimitOrders", &StrategyPropertiesFields::verifyPriceForLimitOrders),
    truncatedField("slippage", "", &StrategyPropertiesFields::slippage), strategyPropertiesLenientField("margin_long", "marginLong", &StrategyPropertiesFields::marginLong),
    strategyPropertiesLenientField("margin_short", "marginShort", &StrategyPropertiesFields::marginShort),
    strategyPropertiesLenientField("is_trailing_stop_enabled", "isTrailingStopEnabled", &StrategyPropertiesFields::isTrailingStopEnabled),
    strategyPropertiesLenientField("is_walk_forward_enabled", "isWalkForwardEnabled", &StrategyPropertiesFields::isWalkForwardEnabled),
    truncatedField("walk_forward_window_size", "walkForwardWindowSize", &StrategyPropertiesFields::walkForwardWindowSize),
    truncatedField("walk_forward_step_size", "walkForwardStepSize", &StrategyPropertiesFields::walkForwardStepSize),
    strategyPropertiesLenientField("is_risk_engine_enabled", "isRiskEngineEnabled", &StrategyPropertiesFields::isRiskEngineEnabled),
    strategyPropertiesLenientField("hedging_enabled", "hedgingEnabled", &StrategyPropertiesFields::hedgingEnabled),
    strategyPropertiesLenientField("is_basket_execution_enabled", "isBasketExecutionEnabled", &StrategyPropertiesFields::isBasketExecutionEnabled),
    record::field("position_sizing_model", &StrategyPropertiesFields::positionSizingModel).reads(readSizingModelField),
    record::field("position_sizing_atr_multiplier", &StrategyPropertiesFields::positionSizingAtrMultiplier)
        .alsoReading("positionSizingAtrMultiplier"),
    strategyPropertiesLenientField("is_market_impact_enabled", "isMarketImpactEnabled", &StrategyPropertiesFields::isMarketImpactEnabled),
    strategyPropertiesLenientField("market_impact_coefficient", "marketImpactCoefficient", &StrategyPropertiesFields::marketImpactCoefficient),
    strategyPropertiesLenientField("max_participation_rate_cap", "maxParticipationRateCap", &StrategyPropertiesFields::maxParticipationRateCap),
    record::field("deal_tickets", &StrategyPropertiesFields::dealTickets).reads(readDealTicketsField),
    strategyPropertiesLenientField("default_deal_ticket_id", "defaultDealTicketId", &StrategyPropertiesFields::defaultDealTicketId),
    record::field("trailing_stop_distance", &StrategyPropertiesFields::trailingStopDistance).alsoReading("trailingStopDistance"),
    record::field("trailing_stop_activation_pips", &StrategyPropertiesFields::trailingStopActivationPips)
        .alsoReading("trailingStopActivationPips"),
    record::field("partial_tp_percent", &StrategyPropertiesFields::partialTpPercent).alsoReading("partialTpPercent"),
    record::field("partial_tp_pips", &StrategyPropertiesFields::partialTpPips).alsoReading("partialTpPips"),
    strategyPropertiesLenientField("fallback_order_size", "fallbackOrderSize", &StrategyPropertiesFields::fallbackOrderSize));
}  // namespace

// Keys are written in snake case and read in either case; every key may be missing.
StrategyProperties StrategyProperties::fromMap(const Json& map) { return StrategyProperties(kProperties.read(map)); }
// Uses the table that `fromMap` reads with, so a key written here is one that can be read back.
Json StrategyProperties::toMap() const { return kProperties.write(f_); }
void StrategyProperties::writeJson(JsonTextWriter& out) const { kProperties.writeText(out, f_); }

// Starts from a full copy and overwrites the members whose change holds a value. The tests ask
// whether the optional is filled, not what it holds: a change of false for `isRiskEngineEnabled`
// or 0.0 for `commission` is applied. The current object stays as it was.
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
  // Replaces the whole list; tickets are not merged. An empty list is stored as given, since the
  // step that fills in a default ticket belongs to `readDealTickets`.
  if (c.dealTickets) f.dealTickets = *c.dealTickets;
  if (c.defaultDealTicketId) f.defaultDealTicketId = *c.defaultDealTicketId;
  // For this and the next three members both sides are optional, so an empty change means keep,
  // not clear. To clear one, copy `fields()`, reset the member and construct a new object from the
  // copy.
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
  // The local copy is not needed any more, so its strings and ticket list are moved into the
  // result.
  return StrategyProperties(std::move(f));
}

// Has to agree with `operator==`: equal objects must give equal hashes. It mixes in the same
// members that `Fields` compares; using a value here that the comparison ignores would break that
// rule.
std::size_t StrategyProperties::hash() const {
  const std::hash<double> hd;
  const std::hash<bool> hb;
  std::size_t seed = hd(f_.initialCapital);
  hashCombine(seed, std::hash<std::string>{}(f_.baseCurrency));
  hashCombine(seed, hd(f_.defaultOrderSize));
  hashCombine(seed, static_cast<std::size_t>(f_.orderSizeType));
  // A negative number wraps to a large unsigned one, for example -1 to the highest `std::size_t`;
  // equal numbers still give equal input.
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
  // Tickets are mixed in list order, in line with the order-sensitive comparison of vectors; an
  // empty list leaves the seed unchanged.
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
