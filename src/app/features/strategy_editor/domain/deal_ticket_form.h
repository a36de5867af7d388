#pragma once

// What the deal-ticket dialog reads and writes besides its texts: the instrument's order-size
// minimum and step, the broker's distance unit turned into the pips the engine stores (the engine
// reads a fixed distance as pips × pip size), the numeric fields' typing filter and the saved
// ticket's normalised numbers.

#include <optional>
#include <string>
#include <string_view>

#include "app/core/l10n/language.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/strategy/deal_distance_unit_type.h"
#include "domain/models/strategy/deal_ticket_settings.h"

namespace zedevid {

class MarketDetail;

struct TicketSizeRule {
  double minimum = 0.01;
  double step = 0.01;
  bool operator==(const TicketSizeRule&) const = default;
};

// The instrument's minimum deal size, also its step; 0.01 when the market states none.
TicketSizeRule ticketSizeRuleOf(const MarketDetail& detail);

// A fixed distance typed in `unit`, as stored pips; and back for the field. A price distance is
// divided by the pip size, pips, points and ticks are taken as pips.
double distanceToPips(double typed, DealDistanceUnitType unit, double pipSize);
double pipsToDistance(double pips, DealDistanceUnitType unit, double pipSize);

// The part of a typed number the numeric fields keep: digits with at most one decimal point
// ("12a" gives "12"); French and Russian screens also take a decimal comma, kept as a point.
std::string filterTicketNumber(std::string_view text, Language language);

// The number fields of the dialog as typed (in the broker's unit), read and normalised into the
// ticket: the size clamped to the instrument's rule, distances to a tenth of a pip, the ratio to
// a hundredth; an unreadable text takes the default of each field.
struct TicketFormValues {
  std::string name;
  std::string size;
  std::string fixedStopLoss;
  std::string fixedTakeProfit;
  std::string riskReward;
  StopLossType stopLossType = StopLossType::atrBands;
  TakeProfitType takeProfitType = TakeProfitType::atrBands;
  bool trailing = false;
};
DealTicketSettings buildSavedTicket(const DealTicketSettings& edited, const TicketFormValues& values,
                                    const TicketSizeRule& rule, DealDistanceUnitType unit, double pipSize);

// The new ticket the add button proposes: "Ticket N" ("Тикет N" in Russian), size 1.0, ATR bands
// 50/75, R:R 1.5, named by the number of tickets before it.
DealTicketSettings newDealTicket(std::size_t existing, Language language, std::int64_t nowMs);

}  // namespace zedevid
