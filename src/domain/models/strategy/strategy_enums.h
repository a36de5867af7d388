#pragma once

// Enumerations of strategy properties and deal tickets. All are stored by value name. The order-size,
// commission, stop-loss and take-profit kinds carry a display label and are read leniently from rows,
// files and AI-written JSON (any letter case, with or without "_" and blanks, or by label), falling
// back to a default; the price domain is read strictly.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class OrderSizeType { percentOfEquity, usd, contracts, riskPercent };
enum class CommissionType { percent, perOrder, perContract };
enum class StopLossType { atrBands, chandelierExit, superTrend, parabolicSar, fixedPips, none };
enum class TakeProfitType { atrBands, chandelierExit, superTrend, riskReward, fixedPips, none };
// Which side of the quote a strategy's prices refer to.
enum class PriceDomain { ask, bid, mid };

template <>
struct EnumTraits<OrderSizeType> {
  static constexpr std::string_view typeName = "OrderSizeType";
  static constexpr std::array<std::string_view, 4> names{"percentOfEquity", "usd", "contracts", "riskPercent"};
};
template <>
struct EnumTraits<CommissionType> {
  static constexpr std::string_view typeName = "CommissionType";
  static constexpr std::array<std::string_view, 3> names{"percent", "perOrder", "perContract"};
};
template <>
struct EnumTraits<StopLossType> {
  static constexpr std::string_view typeName = "StopLossType";
  static constexpr std::array<std::string_view, 6> names{"atrBands",     "chandelierExit", "superTrend",
                                                         "parabolicSar", "fixedPips",      "none"};
};
template <>
struct EnumTraits<TakeProfitType> {
  static constexpr std::string_view typeName = "TakeProfitType";
  static constexpr std::array<std::string_view, 6> names{"atrBands",   "chandelierExit", "superTrend",
                                                         "riskReward", "fixedPips",      "none"};
};
template <>
struct EnumTraits<PriceDomain> {
  static constexpr std::string_view typeName = "PriceDomain";
  static constexpr std::array<std::string_view, 3> names{"ask", "bid", "mid"};
};

// "% of equity", "USD", "Contracts", "Risk % of equity".
std::string_view label(OrderSizeType type);
// "%", "per order", "per contract".
std::string_view label(CommissionType type);
// "ATR Bands", "Chandelier Exit", "SuperTrend", "Parabolic SAR", "Fixed Pips", "None (Market)".
std::string_view label(StopLossType type);
// "ATR Bands", "Chandelier Exit", "SuperTrend", "Risk Reward Ratio", "Fixed Pips", "None".
std::string_view label(TakeProfitType type);

// Lenient readers that always give a value (percentOfEquity, percent, atrBands, atrBands otherwise).
// For order sizes and commissions "%" counts as "percent".
OrderSizeType orderSizeTypeFromName(std::string_view text);
CommissionType commissionTypeFromName(std::string_view text);
StopLossType stopLossTypeFromName(std::string_view text);
TakeProfitType takeProfitTypeFromName(std::string_view text);

// Exact names only; any other text fails with an `ArgumentError`.
PriceDomain priceDomainFromJson(std::string_view text);

}  // namespace zedevid
