/*
 * Declares the deal, order, position and account enumerations and, for each, an EnumTraits
 * specialisation with its type name and value names. Each names array follows the order of its
 * enumerators, so the two lists have to be changed together. As the names are also the stored
 * form, renaming one changes what earlier data reads as.
 */
#pragma once

// Enumerations of deals, orders, positions and accounts. Stored and transmitted by their exact
// value names; `enumText` gives the log form ("DealDirection.BUY").

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class DealDirection { BUY, SELL, NO_DEAL };
// Shares texts with other enumerations here but not their numbers: ACCEPTED is 5 here and 0 in
// TradeDealStatus, so convert by name and never by cast. OPEN and OPENED are separate values, as
// are CLOSED and FULLY_CLOSED.
enum class DealStatus { AMENDED, CLOSED, DELETED, OPEN, PARTIALLY_CLOSED, ACCEPTED, REJECTED, UNKNOWN, OPENED, FULLY_CLOSED };
enum class TradeDealStatus { ACCEPTED, REJECTED, UNKNOWN };
enum class PositionStatus { OPEN, UPDATED, DELETED };
enum class OrderType { LIMIT, STOP, MARKET, QUOTE };
enum class TimeInForce { GOOD_TILL_CANCELLED, GOOD_TILL_DATE };
enum class AccountStatus { ENABLED };
enum class AccountType { CFD, SPREADBET };

template <>
struct EnumTraits<DealDirection> {
  static constexpr std::string_view typeName = "DealDirection";
  // Position matches value: NO_DEAL is 2 and names[2] is "NO_DEAL".
  static constexpr std::array<std::string_view, 3> names{"BUY", "SELL", "NO_DEAL"};
};
template <>
struct EnumTraits<DealStatus> {
  static constexpr std::string_view typeName = "DealStatus";
  // The size is written out, so a surplus name fails to compile, but a forgotten one compiles and
  // leaves an empty name at the end.
  static constexpr std::array<std::string_view, 10> names{"AMENDED",  "CLOSED",   "DELETED", "OPEN",   "PARTIALLY_CLOSED",
                                                          "ACCEPTED", "REJECTED", "UNKNOWN", "OPENED", "FULLY_CLOSED"};
};
template <>
struct EnumTraits<TradeDealStatus> {
  static constexpr std::string_view typeName = "TradeDealStatus";
  static constexpr std::array<std::string_view, 3> names{"ACCEPTED", "REJECTED", "UNKNOWN"};
};
template <>
struct EnumTraits<PositionStatus> {
  static constexpr std::string_view typeName = "PositionStatus";
  static constexpr std::array<std::string_view, 3> names{"OPEN", "UPDATED", "DELETED"};
};
template <>
struct EnumTraits<OrderType> {
  static constexpr std::string_view typeName = "OrderType";
  static constexpr std::array<std::string_view, 4> names{"LIMIT", "STOP", "MARKET", "QUOTE"};
};
template <>
struct EnumTraits<TimeInForce> {
  static constexpr std::string_view typeName = "TimeInForce";
  static constexpr std::array<std::string_view, 2> names{"GOOD_TILL_CANCELLED", "GOOD_TILL_DATE"};
};
template <>
struct EnumTraits<AccountStatus> {
  static constexpr std::string_view typeName = "AccountStatus";
  static constexpr std::array<std::string_view, 1> names{"ENABLED"};
};
template <>
struct EnumTraits<AccountType> {
  static constexpr std::string_view typeName = "AccountType";
  static constexpr std::array<std::string_view, 2> names{"CFD", "SPREADBET"};
};

}  // namespace zedevid
