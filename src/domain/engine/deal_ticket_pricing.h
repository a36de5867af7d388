#pragma once

// How a trade opened by a reason sets its protective stop and its target: the reason's deal ticket
// (else the strategy's default ticket) says whether the levels come from an indicator plot (ATR
// bands, Chandelier Exit, SuperTrend, Parabolic SAR), a fixed distance in pips, a multiple of the
// stop distance, or nothing. A level that should exist but cannot be read (no such indicator, still
// warming up) falls back to 50 pips from the close, or 1 % of the close without a pip size, so that
// no trade goes out unprotected by accident.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/candles/candles_feed.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/deal_enums.h"
#include "domain/models/strategy/deal_ticket_settings.h"
#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {

class IndicatorsHandler;

// The pip size of a controller: the override when it is a positive number, else the one inferred
// from the symbol.
double resolvePipSize(std::optional<double> pipSizeOverride, std::string_view epic,
                      std::optional<SupportedBroker> broker);

struct DealTicketContext {
  // Absent: the built-in default ticket with the controller's contract size.
  const StrategyProperties* properties = nullptr;
  double contractSize = 1.0;
  double pipSize = 0.0;
  const CandlesFeed* feed = nullptr;
  IndicatorsHandler* indicators = nullptr;
};

// The ticket a reason names (`reasonTicketId`), else the properties' default, else the first
// ticket, else the built-in default.
DealTicketSettings getDealTicketForReason(const DealTicketContext& context,
                                          const std::optional<std::string>& reasonTicketId);

// A stop or target as a ticket prices it at a candle: a level read from an indicator, or a distance
// from the price (fixed pips, a multiple of the stop distance, or the fall-back when the
// indicator gives no level there). Neither for the type `none`.
struct ProtectivePricing {
  std::optional<double> level;
  std::optional<double> distance;
};
ProtectivePricing priceStopLoss(const DealTicketContext& context, DealDirection direction, std::int64_t index,
                                const DealTicketSettings& ticket);
ProtectivePricing priceTakeProfit(const DealTicketContext& context, DealDirection direction, std::int64_t index,
                                  const DealTicketSettings& ticket);
// Both, the stop priced once (a risk/reward target measures from it): the same as the two above.
struct ProtectivePair {
  ProtectivePricing stop;
  ProtectivePricing target;
};
ProtectivePair priceProtection(const DealTicketContext& context, DealDirection direction, std::int64_t index,
                               const DealTicketSettings& ticket);

// Levels at candle `index` (0 = newest) for a trade of `direction`; BUY takes the long side, every
// other direction the short side. None only for the types `none` (and a risk/reward target whose
// stop is of type none reads the pip fallback instead).
std::optional<double> getStopLoss(const DealTicketContext& context, DealDirection direction, std::int64_t index,
                                  const DealTicketSettings& ticket);
std::optional<double> getTakeProfit(const DealTicketContext& context, DealDirection direction, std::int64_t index,
                                    const DealTicketSettings& ticket);

}  // namespace zedevid
