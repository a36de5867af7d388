/*
 * Converts between a deal ticket and the text fields it is edited in. buildSavedTicket reads the
 * typed numbers with dtfReadOr, brings distances to pips and rounds or clamps the results, using
 * the size rule from ticketSizeRuleOf.
 */
#include "app/features/strategy_editor/domain/deal_ticket_form.h"

#include <cctype>
#include <cmath>

#include "app/features/strategy_editor/domain/deal_ticket_texts.h"
#include "domain/core/number_text.h"
#include "domain/models/ig/market_detail.h"
#include "domain/utils/financial_precision.h"

namespace zedevid {

TicketSizeRule ticketSizeRuleOf(const MarketDetail& detail) {
  TicketSizeRule rule;
  // An absent, zero, negative or non-finite minimum leaves both defaults at 0.01.
  if (const auto& min = detail.dealingRules().minDealSize(); min && std::isfinite(min->value()) && min->value() > 0) {
    rule.minimum = min->value();
    rule.step = min->value();
  }
  return rule;
}

double distanceToPips(double typed, DealDistanceUnitType unit, double pipSize) {
  // The guard prevents a division by zero; without a positive pip size the number passes
  // unchanged. At pip size 0.0001, a price distance of 0.005 becomes 50.
  if (unit == DealDistanceUnitType::price && pipSize > 0) return typed / pipSize;
  return typed;
}

double pipsToDistance(double pips, DealDistanceUnitType unit, double pipSize) {
  if (unit == DealDistanceUnitType::price && pipSize > 0) return pips * pipSize;
  return pips;
}

// Reading stops at the first character that does not fit: "1.2.3" gives "1.2", "-5" gives "".
// "1,5" gives "1.5" in French but "1" in English.
std::string filterTicketNumber(std::string_view text, Language language) {
  const bool comma = language == Language::fr || language == Language::ru;
  std::string out;
  bool point = false;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      out += c;
    } else if ((c == '.' || (comma && c == ',')) && !point) {
      point = true;
      out += '.';
    } else {
      break;  // the leading part that reads as digits with one point
    }
  }
  return out;
}

namespace {

double dtfReadOr(const std::string& text, double fallback) {
  const auto value = tryParseDouble(text);
  return value && std::isfinite(*value) ? *value : fallback;
}

}  // namespace

DealTicketSettings buildSavedTicket(const DealTicketSettings& edited, const TicketFormValues& values,
                                    const TicketSizeRule& rule, DealDistanceUnitType unit, double pipSize) {
  // Starting from the edited ticket's fields keeps those the form does not set, such as the id.
  DealTicketSettings::Fields f = edited.fields();
  std::string name = values.name;
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.erase(name.begin());
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  f.name = name;
  f.stopLossType = values.stopLossType;
  f.takeProfitType = values.takeProfitType;
  f.isTrailingStopEnabled = values.trailing;
  f.contractSize = FinancialPrecision::clampOrderSize(dtfReadOr(values.size, 1.0), rule.minimum, rule.step);
  // The defaults are expressed in the typed unit because the same conversion back to pips follows;
  // they end as 50 and 75 pips.
  const double slDefault = pipsToDistance(50.0, unit, pipSize);
  const double tpDefault = pipsToDistance(75.0, unit, pipSize);
  f.fixedStopLossPips = FinancialPrecision::roundToPip(distanceToPips(dtfReadOr(values.fixedStopLoss, slDefault), unit, pipSize));
  f.fixedTakeProfitPips =
      FinancialPrecision::roundToPip(distanceToPips(dtfReadOr(values.fixedTakeProfit, tpDefault), unit, pipSize));
  // 1.567 becomes 156.7, rounds to 157 and is stored as 1.57.
  f.riskRewardRatio = std::round(dtfReadOr(values.riskReward, 1.5) * 100.0) / 100.0;
  return DealTicketSettings(std::move(f));
}

DealTicketSettings newDealTicket(std::size_t existing, Language language, std::int64_t nowMs) {
  DealTicketSettings::Fields f;
  f.id = "ticket_" + std::to_string(nowMs);
  // With two existing tickets the name is "Ticket 3".
  f.name = (language == Language::ru ? "Тикет " : "Ticket ") + std::to_string(existing + 1);
  return DealTicketSettings(std::move(f));
}

}  // namespace zedevid
