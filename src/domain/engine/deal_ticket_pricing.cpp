#include "domain/engine/deal_ticket_pricing.h"

#include <cmath>
#include <string_view>

#include "domain/engine/indicators_handler.h"
#include "domain/models/broker/currency_inference.h"

namespace zedevid {

namespace {

constexpr double kFallbackPips = 50.0;

struct PlotSource {
  IndicatorName kind;
  std::string_view longSide;
  std::string_view shortSide;
};

std::optional<PlotSource> stopPlot(StopLossType type) {
  switch (type) {
    case StopLossType::atrBands: return PlotSource{IndicatorName::atrBands, "ATR Lower Band", "ATR Upper Band"};
    case StopLossType::chandelierExit: return PlotSource{IndicatorName::chandelierExit, "Long Stop", "Short Stop"};
    case StopLossType::superTrend: return PlotSource{IndicatorName::superTrend, "SuperTrend Lower", "SuperTrend Upper"};
    case StopLossType::parabolicSar: return PlotSource{IndicatorName::parabolicSar, "SAR", "SAR"};
    case StopLossType::fixedPips:
    case StopLossType::none: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<PlotSource> targetPlot(TakeProfitType type) {
  switch (type) {
    case TakeProfitType::atrBands: return PlotSource{IndicatorName::atrBands, "ATR Upper Band", "ATR Lower Band"};
    case TakeProfitType::chandelierExit: return PlotSource{IndicatorName::chandelierExit, "Short Stop", "Long Stop"};
    case TakeProfitType::superTrend:
      return PlotSource{IndicatorName::superTrend, "SuperTrend Upper", "SuperTrend Lower"};
    case TakeProfitType::riskReward:
    case TakeProfitType::fixedPips:
    case TakeProfitType::none: return std::nullopt;
  }
  return std::nullopt;
}

double dealTicketPricingCloseAt(const DealTicketContext& c, std::int64_t index) {
  if (c.feed == nullptr || index < 0 || index >= static_cast<std::int64_t>(c.feed->length())) return 0.0;
  return (*c.feed)[index].close();
}

// The plot value at the candle; an indicator of another timeframe is read at its last candle that
// had closed by then, never at a newer one.
std::optional<double> plotValue(const DealTicketContext& c, const PlotSource& source, bool isLong,
                                std::int64_t index) {
  if (c.indicators == nullptr) return std::nullopt;
  const Indicator* indicator = c.indicators->getIndicatorByName(source.kind);
  if (indicator == nullptr) return std::nullopt;
  std::int64_t at = index;
  if (indicator->feed() != nullptr && indicator->baseFeed() != nullptr && indicator->feed() != indicator->baseFeed()) {
    at = indicator->getMappedIndex(index, true);
    if (at < 0) return std::nullopt;
  }
  const std::optional<double> v = indicator->getValue(at, isLong ? source.longSide : source.shortSide);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

double resolvePipSize(std::optional<double> pipSizeOverride, std::string_view epic,
                      std::optional<SupportedBroker> broker) {
  if (pipSizeOverride && *pipSizeOverride > 0) return *pipSizeOverride;
  return CurrencyInference::inferPipSize(epic, broker);
}

DealTicketSettings getDealTicketForReason(const DealTicketContext& c, const std::optional<std::string>& reasonTicketId) {
  if (c.properties == nullptr) {
    DealTicketSettings::Fields f = DealTicketSettings::defaultTicket().fields();
    f.contractSize = c.contractSize;
    return DealTicketSettings(std::move(f));
  }
  const StrategyProperties& p = *c.properties;
  const std::string& wanted = reasonTicketId ? *reasonTicketId : p.defaultDealTicketId();
  for (const DealTicketSettings& t : p.dealTickets()) {
    if (t.id() == wanted) return t;
  }
  for (const DealTicketSettings& t : p.dealTickets()) {
    if (t.id() == p.defaultDealTicketId()) return t;
  }
  if (!p.dealTickets().empty()) return p.dealTickets().front();
  return DealTicketSettings::defaultTicket();
}

ProtectivePricing priceStopLoss(const DealTicketContext& c, DealDirection direction, std::int64_t index,
                                const DealTicketSettings& ticket) {
  const bool isLong = direction == DealDirection::BUY;
  ProtectivePricing priced;
  switch (ticket.stopLossType()) {
    case StopLossType::none: return priced;
    case StopLossType::fixedPips: priced.distance = ticket.fixedStopLossPips() * c.pipSize; return priced;
    default: priced.level = plotValue(c, *stopPlot(ticket.stopLossType()), isLong, index); break;
  }
  if (!priced.level) priced.distance = c.pipSize > 0 ? kFallbackPips * c.pipSize : dealTicketPricingCloseAt(c, index) * 0.01;
  return priced;
}

namespace {

// The stop level `priced` stands for at the candle: its level, else its distance from the close.
std::optional<double> dealTicketStopLevel(const DealTicketContext& c, DealDirection direction, std::int64_t index,
                                          const ProtectivePricing& priced) {
  if (priced.level) return priced.level;
  if (!priced.distance) return std::nullopt;
  const double close = dealTicketPricingCloseAt(c, index);
  return direction == DealDirection::BUY ? close - *priced.distance : close + *priced.distance;
}

// The target; `stop` is the ticket's stop priced at the same candle, or null to price it here if
// the target needs it.
ProtectivePricing dealTicketTarget(const DealTicketContext& c, DealDirection direction, std::int64_t index,
                                   const DealTicketSettings& ticket, const ProtectivePricing* stop) {
  const bool isLong = direction == DealDirection::BUY;
  const double close = dealTicketPricingCloseAt(c, index);
  const double ratio = ticket.riskRewardRatio();
  ProtectivePricing priced;
  switch (ticket.takeProfitType()) {
    case TakeProfitType::none: return priced;
    case TakeProfitType::fixedPips: priced.distance = ticket.fixedTakeProfitPips() * c.pipSize; return priced;
    case TakeProfitType::riskReward: break;
    default:
      priced.level = plotValue(c, *targetPlot(ticket.takeProfitType()), isLong, index);
      if (priced.level) return priced;
      break;
  }
  // A multiple of the stop distance; the fall-back's pips without a stop.
  const std::optional<double> stopLevel =
      dealTicketStopLevel(c, direction, index, stop != nullptr ? *stop : priceStopLoss(c, direction, index, ticket));
  if (!stopLevel || close == 0) {
    priced.distance = c.pipSize > 0 ? ratio * kFallbackPips * c.pipSize : ratio * close * 0.01;
  } else {
    priced.distance = std::abs(close - *stopLevel) * ratio;
  }
  return priced;
}

}  // namespace

ProtectivePricing priceTakeProfit(const DealTicketContext& c, DealDirection direction, std::int64_t index,
                                  const DealTicketSettings& ticket) {
  return dealTicketTarget(c, direction, index, ticket, nullptr);
}

ProtectivePair priceProtection(const DealTicketContext& c, DealDirection direction, std::int64_t index,
                               const DealTicketSettings& ticket) {
  ProtectivePair out;
  out.stop = priceStopLoss(c, direction, index, ticket);
  out.target = dealTicketTarget(c, direction, index, ticket, &out.stop);
  return out;
}

std::optional<double> getStopLoss(const DealTicketContext& c, DealDirection direction, std::int64_t index,
                                  const DealTicketSettings& ticket) {
  return dealTicketStopLevel(c, direction, index, priceStopLoss(c, direction, index, ticket));
}

std::optional<double> getTakeProfit(const DealTicketContext& c, DealDirection direction, std::int64_t index,
                                    const DealTicketSettings& ticket) {
  const ProtectivePricing priced = priceTakeProfit(c, direction, index, ticket);
  if (priced.level) return priced.level;
  if (!priced.distance) return std::nullopt;
  const double close = dealTicketPricingCloseAt(c, index);
  return direction == DealDirection::BUY ? close + *priced.distance : close - *priced.distance;
}

}  // namespace zedevid
