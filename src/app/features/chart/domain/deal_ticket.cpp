/*
 * Works out what a deal ticket means in prices and money, whether it may be sent, and the request
 * that sends it. dealTicketUnits first finds the point and tick size, then ticketProtectionOf
 * turns the stop and the limit into a level and a distance in price units. The calculation, the
 * check and the request all go through these two and all take the ask as a buy's entry and the bid
 * as a sell's, so what is shown, refused and sent rests on the same numbers. The request builder
 * does not run the check itself. Nothing is remembered here between calls.
 */
#include "app/features/chart/domain/deal_ticket.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/features/chart/domain/deal_ticket_texts.h"
#include "domain/core/number_text.h"
#include "domain/engine/deal_ticket_pricing.h"
#include "domain/models/broker/broker_vocabulary.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

namespace wst = deal_ticket_texts;

namespace {

// NaN and infinity are not whole, so they cannot reach the whole-number format through this test.
bool ticketIsWhole(double value) { return std::isfinite(value) && value == std::trunc(value); }

std::string ticketFixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Text without a point is returned untouched, otherwise "100" would shrink to "1". A tiny negative
// value that rounds to "-0.000000" ends as "0".
std::string ticketStripZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0") text = "0";
  return text;
}

std::string ticketWholeText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", value);
  return buffer;
}

// The leading number of an instrument's text ("0.0001 USD", "1,5"), none when there is none.
std::optional<double> ticketLeadingNumber(std::string_view text) {
  // Anything before the first digit or point is skipped, and the first other character after it
  // ends the number, so a currency name behind the value does no harm.
  std::string cleaned;
  for (char c : text) {
    if (c == ',') c = '.';
    if ((c >= '0' && c <= '9') || c == '.') cleaned.push_back(c);
    else if (!cleaned.empty()) break;
  }
  if (cleaned.empty()) return std::nullopt;
  const auto value = tryParseDouble(cleaned);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// Missing, unreadable or non-positive sizes count as 1, which makes the quantity itself the number
// of units held and keeps the money figures from collapsing to zero.
double ticketContractSize(const Instrument* instrument) {
  if (instrument == nullptr) return 1.0;
  const auto size = ticketLeadingNumber(instrument->contractSize());
  return size && *size > 0 ? *size : 1.0;
}

// Returns the code, then the symbol. The instrument's default currency wins, then its first one;
// only without listed currencies is the code inferred from the epic and the broker.
std::pair<std::string, std::string> ticketCurrencyOf(SupportedBroker broker, const Instrument* instrument, std::string_view epic) {
  if (instrument != nullptr && !instrument->currencies().empty()) {
    const Currency* chosen = &instrument->currencies().front();
    for (const auto& c : instrument->currencies()) {
      if (c.isDefault()) {
        chosen = &c;
        break;
      }
    }
    // Some instruments carry "E" for the euro. An empty symbol is looked up from the code instead.
    std::string symbol = chosen->symbol() == "E" ? "€" : chosen->symbol();
    if (symbol.empty()) symbol = CurrencyInference::symbolForCurrency(chosen->code());
    return {chosen->code(), symbol};
  }
  const std::string code = CurrencyInference::inferQuoteCurrency(epic, broker);
  return {code, CurrencyInference::symbolForCurrency(code)};
}

// Takes the nearest multiple of the step: 1.08304 at 0.0001 is 10830.4 steps, rounded to 10830,
// hence 1.083. A step that is not positive leaves the price alone.
double ticketRoundToStep(double price, double step) {
  if (!(step > 0) || !std::isfinite(price)) return price;
  const double steps = std::round(price / step);
  // Through the shortest text, so that 1.083 is 1.083 and not 1.0830000000000002.
  const double rounded = steps * step;
  // Ten decimals are enough for the finest tick dealTicketUnits produces, 1e-10.
  const auto back = tryParseDouble(ticketFixed(rounded, 10));
  return back ? *back : rounded;
}

// A stop or a limit in both forms, however the ticket states it.
struct TicketProtection {
  double level = 0.0;     // 0 when there is no price
  double distance = 0.0;  // price units
};

TicketProtection ticketProtectionOf(DealDistanceType type, double distanceValue, double levelValue, double entry, bool below,
                        const DealTicketUnits& units) {
  TicketProtection p;
  if (type == DealDistanceType::level) {
    // A typed level is kept as it is, not rounded to the tick. The distance is absolute and loses
    // the side, so a level on the wrong side has to be caught separately, as checkDealTicketOrder
    // does.
    p.level = entry > 0 ? levelValue : 0.0;
    p.distance = entry > 0 && levelValue > 0 ? std::abs(entry - levelValue) : 0.0;
    return p;
  }
  p.distance = units.toPrice(type, distanceValue);
  // Without an entry the distance still stands, but the level stays 0.
  if (entry > 0) p.level = ticketRoundToStep(below ? entry - p.distance : entry + p.distance, units.tickSize);
  return p;
}

}  // namespace

std::string_view dealTicketLabel(DealStopType type) {
  switch (type) {
    case DealStopType::normal: return "Normal";
    case DealStopType::guaranteed: return "Guaranteed";
    case DealStopType::trailing: return "Trailing";
  }
  // Reached only by a value outside the enumerators; the other two labels end the same way.
  return "Normal";
}

std::string_view dealTicketLabel(DealDistanceType type) {
  switch (type) {
    case DealDistanceType::level: return "Level";
    case DealDistanceType::pts: return "Pts";
    case DealDistanceType::pips: return "Pips";
    case DealDistanceType::ticks: return "Ticks";
  }
  return "Pts";
}

std::string_view dealTicketLabel(DealQuantityType type) {
  switch (type) {
    case DealQuantityType::contracts: return "Contracts";
    case DealQuantityType::units: return "Units";
    case DealQuantityType::shares: return "Shares";
    case DealQuantityType::lots: return "Lots";
    case DealQuantityType::notional: return "Notional";
  }
  return "Contracts";
}

// Writes the field that the distance type selects and leaves the other with its earlier value. The
// ticket it is called on does not change.
DealTicketState DealTicketState::withStopValue(double value) const {
  DealTicketState next = *this;
  if (stopDistanceType == DealDistanceType::level) next.stopLevel = value;
  else next.stopDistance = value;
  return next;
}

DealTicketState DealTicketState::withLimitValue(double value) const {
  DealTicketState next = *this;
  if (limitDistanceType == DealDistanceType::level) next.limitLevel = value;
  else next.limitDistance = value;
  return next;
}

namespace DealTicketUtils {

// Smaller prices get more decimals: 5 from 1 upwards, 6 from 0.01, 8 below that. So 1.08430 reads
// "1.0843" and 0.000012 keeps its digits, where 5 decimals would have left 0.00001.
std::string formatPrice(double value) {
  if (!std::isfinite(value)) return "--";
  if (ticketIsWhole(value)) return ticketWholeText(value);
  const double a = std::abs(value);
  const int decimals = a >= 1 ? 5 : (a >= 0.01 ? 6 : 8);
  return ticketStripZeros(ticketFixed(value, decimals));
}

std::string formatQuantity(double value) {
  if (!std::isfinite(value)) return "--";
  if (ticketIsWhole(value)) return ticketWholeText(value);
  return ticketStripZeros(ticketFixed(value, 6));
}

// From 1 upwards a fraction always shows two decimals, as in "12.50", while a whole 12 stays "12".
// Below 1 the trailing zeros are cut.
std::string formatValue(double value) {
  if (!std::isfinite(value)) return "--";
  if (ticketIsWhole(value)) return ticketWholeText(value);
  const double a = std::abs(value);
  if (a >= 1) return ticketFixed(value, 2);
  return ticketStripZeros(ticketFixed(value, a >= 0.01 ? 4 : 6));
}

// A decimal comma is accepted and outer blanks are ignored. Empty, unreadable and non-finite text
// gives the fallback, which may itself be NaN.
double parseDouble(std::string_view text, double fallback) {
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', '.');
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return fallback;
  const auto last = s.find_last_not_of(" \t\r\n");
  s = s.substr(first, last - first + 1);
  const auto value = tryParseDouble(s);
  if (!value || !std::isfinite(*value)) return fallback;
  return *value;
}

std::optional<std::string> stepInputValue(std::string_view text, bool up, double minimum, double step) {
  if (!(step > 0) || !std::isfinite(step)) return std::nullopt;
  // NaN as the fallback tells unreadable text apart from a typed zero.
  double current = parseDouble(text, std::nan(""));
  // Unreadable text starts from the minimum: with a minimum of 1 and a step of 0.5, up gives
  // "1.50" and down is held at "1".
  if (std::isnan(current)) current = minimum;
  if (!std::isfinite(current)) return std::nullopt;
  double next = up ? current + step : current - step;
  if (next < minimum) next = minimum;
  return formatValue(next);
}

}  // namespace DealTicketUtils

// A level is a price and not a distance, hence 0. Points and pips share one size.
double DealTicketUnits::toPrice(DealDistanceType type, double value) const {
  switch (type) {
    case DealDistanceType::level: return 0.0;
    case DealDistanceType::pts:
    case DealDistanceType::pips: return value * pointSize;
    case DealDistanceType::ticks: return value * tickSize;
  }
  return 0.0;
}

// Undoes toPrice for points, pips and ticks: 0.0020 at a point size of 0.0001 is 20. A level comes
// back unchanged, so for that type the two are not inverses. A size of zero gives 0 instead of a
// division by zero.
double DealTicketUnits::fromPrice(DealDistanceType type, double price) const {
  switch (type) {
    case DealDistanceType::level: return price;
    case DealDistanceType::pts:
    case DealDistanceType::pips: return pointSize > 0 ? price / pointSize : 0.0;
    case DealDistanceType::ticks: return tickSize > 0 ? price / tickSize : 0.0;
  }
  return 0.0;
}

DealTicketUnits dealTicketUnits(SupportedBroker broker, const Instrument* instrument, std::string_view epic,
                                double referencePrice) {
  DealTicketUnits units;
  // The instrument's own pip text, when it holds a number, goes into the resolution along with the
  // epic and the broker.
  const std::optional<double> pip = instrument != nullptr ? ticketLeadingNumber(instrument->onePipMeans()) : std::nullopt;
  units.pointSize = resolvePipSize(pip, epic, broker);
  // A currency pair quotes a fraction of its pip (0.00001 for EURUSD); other markets step by the
  // decimals their price is written with.
  const bool pair = CurrencyInference::isForex(epic);
  // For a pair the reference price is withheld, so a round quote such as 1.1 cannot lower its
  // precision.
  const int decimals = CurrencyInference::inferPrecision(
      epic, !pair && referencePrice > 0 ? std::optional<double>(referencePrice) : std::nullopt);
  // Two decimals give a tick of 0.01. The clamp keeps the tick between 1e-10 and 1, so rounding to
  // it and dividing by it always work.
  units.tickSize = std::pow(10.0, -std::clamp(decimals, 0, 10));
  return units;
}

std::string DealTicketOrderCalculation::riskRewardRatioStr() const {
  // No limit, no reward to weigh: "0.0:1" would read as a trade that cannot win.
  if (limitDistance <= 0) return "--";
  // Both distances are in price units, so they divide directly: a limit of 30 over a stop of 20
  // reads "1.5:1". Without a stop there is nothing to divide by and the sign for infinity is
  // shown.
  if (!(stopDistance <= 0)) return ticketFixed(limitDistance / stopDistance, 1) + ":1";
  return "∞";
}

DealTicketOrderCalculation DealTicketOrderCalculation::compute(SupportedBroker broker, const Instrument* instrument,
                                                               const DealTicketState& s, double ask, double bid) {
  DealTicketOrderCalculation c;
  const std::string epic = instrument != nullptr ? instrument->epic() : std::string();
  std::tie(c.currencyCode, c.currencySymbol) = ticketCurrencyOf(broker, instrument, epic);
  const bool buy = s.direction == TradeDirection::buy;
  c.entryPrice = buy ? ask : bid;
  c.units = dealTicketUnits(broker, instrument, epic, c.entryPrice);
  // The limit gets the opposite flag because it lies on the other side of the entry from the stop.
  const TicketProtection stop = ticketProtectionOf(s.stopDistanceType, s.stopDistance, s.stopLevel, c.entryPrice, buy, c.units);
  const TicketProtection limit = ticketProtectionOf(s.limitDistanceType, s.limitDistance, s.limitLevel, c.entryPrice, !buy, c.units);
  c.stopLevel = stop.level;
  c.limitLevel = limit.level;
  c.stopDistance = stop.distance;
  c.limitDistance = limit.distance;
  // Money per unit of price: the units the order holds.
  const double units = s.quantity * ticketContractSize(instrument);
  // With a quantity of 2, a contract size of 10 and a stop distance of 5, the loss is 5 * 20 =
  // 100. No currency conversion takes place.
  c.maxLoss = c.stopDistance * units;
  c.maxGain = c.limitDistance * units;
  // An entry of 0 means there is no quote, and a dash is shown rather than a level of 0.
  c.stopLevelText = c.entryPrice == 0 ? "--" : DealTicketUtils::formatPrice(c.stopLevel);
  c.limitLevelText = c.entryPrice == 0 ? "--" : DealTicketUtils::formatPrice(c.limitLevel);
  c.valuePerPointText = DealTicketUtils::formatPrice(units * c.units.pointSize);
  c.notionalText = DealTicketUtils::formatPrice(units * c.entryPrice);
  return c;
}

// Without an instrument, or without a usable price or quantity, it returns early with just the
// currency symbol filled in and the amounts at their defaults.
DealTicketFeesBreakdown DealTicketFeesBreakdown::calculate(SupportedBroker broker, TradeDirection direction,
                                                           const Instrument* instrument,
                                                           const MarketSnapshotData* snapshot, double quantity,
                                                           double ask, double bid, BrokerExecutionCostModel& costs,
                                                           const DateTime& now) {
  DealTicketFeesBreakdown f;
  const std::string epic = instrument != nullptr ? instrument->epic() : std::string();
  f.currencySymbol = ticketCurrencyOf(broker, instrument, epic).second;
  if (instrument == nullptr) return f;
  const bool buy = direction == TradeDirection::buy;
  double price = buy ? ask : bid;
  double spread = ask > 0 && bid > 0 ? std::abs(ask - bid) : 0.0;
  // When the live side is missing, price and spread are both taken from the snapshot, so they
  // never describe two different quotes.
  if (!(price > 0) && snapshot != nullptr) {
    price = buy ? snapshot->offer().toDouble() : snapshot->bid().toDouble();
    const double o = snapshot->offer().toDouble();
    const double b = snapshot->bid().toDouble();
    spread = o > 0 && b > 0 ? std::abs(o - b) : 0.0;
  }
  // The negated comparisons turn away NaN as well as zero and negative values.
  if (!(price > 0) || !std::isfinite(price) || !(quantity > 0) || !std::isfinite(quantity)) return f;

  const DealTicketUnits units = dealTicketUnits(broker, instrument, epic, price);
  const double contractSize = ticketContractSize(instrument);
  const double heldUnits = quantity * contractSize;
  const double stakePerPip = heldUnits * units.pointSize;
  const double notional = heldUnits * price;
  f.notional = notional;

  // A percentage factor applies to the notional: 5 on 10000 is 500. In another unit the factor is
  // an amount per unit held. Failing a factor, the first deposit band counts as a percentage, and
  // with neither the margin stays unset.
  if (const auto& factor = instrument->marginFactor()) {
    f.margin = instrument->marginFactorUnit() == UnitType::PERCENTAGE ? notional * factor->toDouble() / 100.0
                                                                      : heldUnits * factor->toDouble();
  } else if (!instrument->marginDepositBands().empty()) {
    f.margin = notional * instrument->marginDepositBands().front().margin().toDouble() / 100.0;
  }

  const BrokerCostProfile profile = costs.getCostProfile(broker, epic, now);
  // A quote without its own spread pays the broker's usual one for the hour.
  if (!(spread > 0)) spread = profile.spreadBracket.mid() * units.pointSize;
  const double commission = profile.commissionProfile.cost(price, stakePerPip, units.pointSize);
  // Each side of the trade pays half the spread: 0.0002 on 10000 units is 1.00, plus the
  // commission. Closing is taken to cost the same, which is why the total doubles this figure.
  const double opening = spread / 2.0 * heldUnits + commission;
  f.openingCost = opening;
  f.closingCost = opening;
  const BrokerVocabulary& vocabulary = BrokerVocabulary::forBroker(broker);
  // One day's financing, or 0 for a broker that charges none, so that the total can still be
  // summed.
  const double funding =
      vocabulary.hasOvernightFinancing
          ? costs.calculateDailySwapCost(broker, profile.category, buy ? DealDirection::BUY : DealDirection::SELL, now,
                                         units.pointSize, price, stakePerPip)
          : 0.0;
  f.overnightFunding = funding;
  f.totalCost = opening * 2.0 + funding;
  f.totalPercent = notional > 0 ? *f.totalCost / notional * 100.0 : 0.0;
  return f;
}

// An absent or non-finite amount becomes the "unknown" text in the user's language, without a
// symbol.
std::string dealTicketMoneyText(const std::optional<double>& amount, const std::string& symbol, Language language) {
  if (!amount || !std::isfinite(*amount)) return wst::kUnknown.str(language);
  return ticketFixed(*amount, 2) + " " + symbol;
}

DealTicketLimits DealTicketLimits::fromDetail(SupportedBroker broker, const MarketDetail* detail) {
  DealTicketLimits l;
  // The broker's default comes first, so it holds both without market details and when they carry
  // no distance rule.
  l.minStopDistance = defaultMinStopDistancePoints(broker);
  if (detail == nullptr) {
    l.initialQuantity = 1.0;
    return l;
  }
  const auto& rules = detail->dealingRules();
  if (rules.minDealSize() && rules.minDealSize()->value() > 0) l.minQuantity = rules.minDealSize()->value();
  l.quantityStep = rules.minStepDistance() && rules.minStepDistance()->value() > 0 ? rules.minStepDistance()->value()
                                                                                  : l.minQuantity;
  if (rules.minNormalStopOrLimitDistance()) l.minStopDistance = rules.minNormalStopOrLimitDistance()->value();
  // The size a ticket opens with: the smallest the market takes.
  l.initialQuantity = l.minQuantity;
  return l;
}

std::string dealTicketNumberText(double value) { return formatDouble(value); }

// The first rule broken decides the message, so the order of the tests matters: connection,
// quantity, stop, then limit. None means the order passes. The state pointer is read at once and
// must not be null. Only the connection refusal carries true as its second value.
std::optional<DealTicketRefusal> checkDealTicketOrder(const DealTicketCheck& c, Language language) {
  const DealTicketState& s = *c.state;
  if (c.connectionDown) return DealTicketRefusal{wst::kReconnecting.str(language), true};
  // Written as a negation so that a NaN quantity is refused too.
  if (!(s.quantity >= c.minQuantity) || !std::isfinite(s.quantity)) {
    return DealTicketRefusal{wst::kQuantityBelow.str(language) + dealTicketNumberText(c.minQuantity), false};
  }
  const bool buy = s.direction == TradeDirection::buy;
  const double entry = buy ? c.ask : c.bid;
  const std::string minimum = dealTicketNumberText(c.minStopDistance);
  // The minimum is stated in points, so every distance is brought to points before comparing. The
  // 1e-9 allowance in those comparisons keeps a distance typed exactly at the minimum from being
  // refused when the division lands a hair below it.
  const auto points = [&](double priceDistance) { return c.units.fromPrice(DealDistanceType::pts, priceDistance); };
  const bool trailing = s.stopType == DealStopType::trailing;
  // The stop as a level, for the checks on its side of the entry.
  const TicketProtection stop = ticketProtectionOf(s.stopDistanceType, s.stopDistance, s.stopLevel, entry, buy, c.units);
  if (c.minStopDistance > 0) {
    // A distance can be measured without a quote; a level needs the entry, and its test is skipped
    // while there is none. Trailing stops have to meet this minimum as well.
    if (s.stopDistanceType != DealDistanceType::level) {
      if (points(c.units.toPrice(s.stopDistanceType, s.stopDistance)) < c.minStopDistance - 1e-9) {
        return DealTicketRefusal{wst::kStopDistanceMinA.str(language) + minimum + wst::kPointsSuffix.str(language), false};
      }
    } else if (entry > 0 && points(std::abs(entry - s.stopLevel)) < c.minStopDistance - 1e-9) {
      return DealTicketRefusal{wst::kStopLevelMinA.str(language) + minimum + wst::kAwaySuffix.str(language), false};
    }
  }
  // A trailing stop skips the tests on its side of the entry, as its request carries a distance
  // and no level.
  if (!trailing) {
    if (s.stopDistanceType == DealDistanceType::level && !(s.stopLevel > 0)) {
      return DealTicketRefusal{wst::kStopLevelPositive.str(language), false};
    }
    const double level = s.stopDistanceType == DealDistanceType::level ? s.stopLevel : stop.level;
    // Equality is refused too: a buy's stop at the ask itself would have no distance. The side is
    // only tested once that quote exists.
    if (buy && c.ask > 0 && level >= c.ask) return DealTicketRefusal{wst::kBuyStopBelowAsk.str(language), false};
    if (!buy && c.bid > 0 && level <= c.bid) return DealTicketRefusal{wst::kSellStopAboveBid.str(language), false};
  }
  // The limit is optional, and a value of 0 skips the minimum test.
  const double limitValue = s.limitValue();
  if (c.minStopDistance > 0 && limitValue > 0) {
    if (s.limitDistanceType != DealDistanceType::level) {
      if (points(c.units.toPrice(s.limitDistanceType, s.limitDistance)) < c.minStopDistance - 1e-9) {
        return DealTicketRefusal{wst::kLimitDistanceMinA.str(language) + minimum + wst::kPointsSuffix.str(language), false};
      }
    } else if (entry > 0 && points(std::abs(entry - s.limitLevel)) < c.minStopDistance - 1e-9) {
      return DealTicketRefusal{wst::kLimitLevelMinA.str(language) + minimum + wst::kAwaySuffix.str(language), false};
    }
  }
  // Only a typed level can be on the wrong side; a limit given as a distance is placed on the
  // right one by ticketProtectionOf.
  if (s.limitDistanceType == DealDistanceType::level && s.limitLevel > 0) {
    if (buy && c.ask > 0 && s.limitLevel <= c.ask) return DealTicketRefusal{wst::kBuyLimitAboveAsk.str(language), false};
    if (!buy && c.bid > 0 && s.limitLevel >= c.bid) return DealTicketRefusal{wst::kSellLimitBelowBid.str(language), false};
  }
  return std::nullopt;
}

CreatePositionRequest buildDealTicketRequest(SupportedBroker broker, const Instrument* instrument, std::string_view epic,
                                             const DealTicketState& s, double ask, double bid) {
  CreatePositionRequest::Fields f;
  f.currencyCode = ticketCurrencyOf(broker, instrument, epic).first;
  f.direction = s.direction == TradeDirection::buy ? DealDirection::BUY : DealDirection::SELL;
  f.epic = std::string(epic);
  f.expiry = instrument != nullptr ? instrument->expiry() : std::string();
  // Both must hold: the broker supports it and the ticket is not marked isCompenser.
  f.forceOpen = supportsForceOpen(broker) && !s.isCompenser;
  f.guaranteedStop = broker == SupportedBroker::igGroup && s.stopType == DealStopType::guaranteed;
  f.orderType = OrderType::MARKET;
  f.size = NumberValue::real(s.quantity);
  const bool buy = s.direction == TradeDirection::buy;
  const double entry = buy ? ask : bid;
  const DealTicketUnits units = dealTicketUnits(broker, instrument, epic, entry);
  // One broker is sent distances in points; the others get the level calculated from the entry.
  const bool distances = broker == SupportedBroker::igGroup;
  const TicketProtection stop = ticketProtectionOf(s.stopDistanceType, s.stopDistance, s.stopLevel, entry, buy, units);
  const TicketProtection limit = ticketProtectionOf(s.limitDistanceType, s.limitDistance, s.limitLevel, entry, !buy, units);
  const double stopPoints = units.fromPrice(DealDistanceType::pts, stop.distance);
  // Trailing is tested first and always goes out as a distance in points, even when the ticket
  // gives a level; that level is then measured from the entry, which needs a quote.
  if (s.stopType == DealStopType::trailing) {
    f.trailingStop = true;
    f.trailingStopDistance = stopPoints;
    f.trailingStopIncrement = 1.0;
  } else if (s.stopDistanceType == DealDistanceType::level) {
    f.stopLevel = NumberValue::real(s.stopLevel);
  } else if (distances) {
    // Ticks and pips leave as points: 20 ticks of 0.00001 are 0.0002, which at a point size of
    // 0.0001 is 2 points.
    f.stopDistance = NumberValue::real(units.fromPrice(DealDistanceType::pts, units.toPrice(s.stopDistanceType, s.stopDistance)));
  } else {
    // This level comes from the entry and is already rounded to the tick.
    f.stopLevel = NumberValue::real(stop.level);
  }
  // Without a limit value neither limit field is filled.
  if (s.limitValue() > 0) {
    if (s.limitDistanceType == DealDistanceType::level) {
      f.limitLevel = NumberValue::real(s.limitLevel);
    } else if (distances) {
      f.limitDistance = NumberValue::real(units.fromPrice(DealDistanceType::pts, limit.distance));
    } else {
      f.limitLevel = NumberValue::real(limit.level);
    }
  }
  return CreatePositionRequest(std::move(f));
}

}  // namespace zedevid
