/*
 * Turns the strategy enumerations into display labels and reads them back from loosely written
 * text. The label tables are indexed by enumerator value, and the four lenient readers hand their
 * table and a fallback to one shared template, which compares normalised text with both names and
 * labels. The price domain bypasses that path and throws on unknown text.
 */
#include "domain/models/strategy/strategy_enums.h"

#include <cstddef>
#include <string>

#include "domain/core/errors.h"
#include "domain/core/text.h"

namespace zedevid {
namespace {

// Entries stand in enumerator order, because `label` indexes by value and `lenientFromName` casts
// the index back to the enumeration; swapping two entries would change both directions.
constexpr std::array<std::string_view, 4> kOrderSizeLabels{"% of equity", "USD", "Contracts", "Risk % of equity"};
constexpr std::array<std::string_view, 3> kCommissionLabels{"%", "per order", "per contract"};
constexpr std::array<std::string_view, 6> kStopLossLabels{"ATR Bands",     "Chandelier Exit", "SuperTrend",
                                                          "Parabolic SAR", "Fixed Pips",      "None (Market)"};
constexpr std::array<std::string_view, 6> kTakeProfitLabels{"ATR Bands",         "Chandelier Exit", "SuperTrend",
                                                            "Risk Reward Ratio", "Fixed Pips",      "None"};

// Lower case without "_" and blanks; with `percentSign`, "%" becomes "percent".
std::string strategyEnumsNormalised(std::string_view text, bool percentSign) {
  std::string out;
  for (char c : toLowerAscii(text)) {
    if (c == '_' || c == ' ') continue;
    if (c == '%' && percentSign) {
      out += "percent";
    } else {
      out += c;
    }
  }
  return out;
}

// The first match wins, and empty text matches nothing, so it gives `fallback`. With
// `percentSign`, "Risk % of equity" becomes "riskpercentofequity" and matches the label, while
// "RISK_PERCENT" becomes "riskpercent" and matches the name.
template <typename E, std::size_t N>
E lenientFromName(std::string_view text, const std::array<std::string_view, N>& labels, bool percentSign, E fallback) {
  const std::string wanted = strategyEnumsNormalised(text, percentSign);
  for (std::size_t i = 0; i < N; ++i) {
    const auto value = static_cast<E>(i);
    if (replaceAll(toLowerAscii(enumName(value)), "_", "") == wanted || strategyEnumsNormalised(labels[i], percentSign) == wanted) {
      return value;
    }
  }
  return fallback;
}

}  // namespace

std::string_view label(OrderSizeType type) { return kOrderSizeLabels[static_cast<std::size_t>(type)]; }
std::string_view label(CommissionType type) { return kCommissionLabels[static_cast<std::size_t>(type)]; }
std::string_view label(StopLossType type) { return kStopLossLabels[static_cast<std::size_t>(type)]; }
std::string_view label(TakeProfitType type) { return kTakeProfitLabels[static_cast<std::size_t>(type)]; }

OrderSizeType orderSizeTypeFromName(std::string_view text) {
  return lenientFromName(text, kOrderSizeLabels, true, OrderSizeType::percentOfEquity);
}
CommissionType commissionTypeFromName(std::string_view text) {
  return lenientFromName(text, kCommissionLabels, true, CommissionType::percent);
}
StopLossType stopLossTypeFromName(std::string_view text) {
  return lenientFromName(text, kStopLossLabels, false, StopLossType::atrBands);
}
TakeProfitType takeProfitTypeFromName(std::string_view text) {
  return lenientFromName(text, kTakeProfitLabels, false, TakeProfitType::atrBands);
}

// There is no normalising and no fallback: "Ask" throws, with the text quoted in the message,
// instead of silently becoming some side of the quote.
PriceDomain priceDomainFromJson(std::string_view text) {
  if (const auto value = enumFromName<PriceDomain>(text)) return *value;
  std::string message("Unknown PriceDomain: \"");
  message += text;
  message += '"';
  throw ArgumentError(message);
}

}  // namespace zedevid
