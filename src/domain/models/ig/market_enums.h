#pragma once

// Enumerations of the broker market interface; each value's name is its wire form.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class MarketStatus { CLOSED, EDITS_ONLY, OFFLINE, ON_AUCTION, AUCTION, ON_AUCTION_NO_EDITS, SUSPENDED, TRADEABLE };

enum class InstrumentType {
  BINARY,
  BUNGEE_CAPPED,
  BUNGEE_COMMODITIES,
  BUNGEE_CURRENCIES,
  BUNGEE_INDICES,
  COMMODITIES,
  CRYPTOCURRENCIES,
  CURRENCIES,
  FUTURES,
  INDICES,
  KNOCKOUTS_COMMODITIES,
  KNOCKOUTS_CURRENCIES,
  KNOCKOUTS_INDICES,
  KNOCKOUTS_SHARES,
  OPT_COMMODITIES,
  OPT_CURRENCIES,
  OPT_INDICES,
  OPT_RATES,
  OPT_SHARES,
  RATES,
  SECTORS,
  SHARES,
  SPRINT_MARKET,
  TEST_MARKET,
  UNKNOWN,
};

enum class UnitType { PERCENTAGE, POINTS };
enum class MarketOrderPreference { AVAILABLE_DEFAULT_OFF, AVAILABLE_DEFAULT_ON, NOT_AVAILABLE };
enum class TrailingStopsPreference { AVAILABLE, NOT_AVAILABLE };

template <>
struct EnumTraits<MarketStatus> {
  static constexpr std::string_view typeName = "MarketStatus";
  static constexpr std::array<std::string_view, 8> names{"CLOSED",  "EDITS_ONLY",          "OFFLINE",   "ON_AUCTION",
                                                         "AUCTION", "ON_AUCTION_NO_EDITS", "SUSPENDED", "TRADEABLE"};
};
template <>
struct EnumTraits<InstrumentType> {
  static constexpr std::string_view typeName = "InstrumentType";
  static constexpr std::array<std::string_view, 25> names{
      "BINARY",           "BUNGEE_CAPPED",        "BUNGEE_COMMODITIES", "BUNGEE_CURRENCIES", "BUNGEE_INDICES",
      "COMMODITIES",      "CRYPTOCURRENCIES",     "CURRENCIES",         "FUTURES",           "INDICES",
      "KNOCKOUTS_COMMODITIES", "KNOCKOUTS_CURRENCIES", "KNOCKOUTS_INDICES", "KNOCKOUTS_SHARES", "OPT_COMMODITIES",
      "OPT_CURRENCIES",   "OPT_INDICES",          "OPT_RATES",          "OPT_SHARES",        "RATES",
      "SECTORS",          "SHARES",               "SPRINT_MARKET",      "TEST_MARKET",       "UNKNOWN"};
};
template <>
struct EnumTraits<UnitType> {
  static constexpr std::string_view typeName = "UnitType";
  static constexpr std::array<std::string_view, 2> names{"PERCENTAGE", "POINTS"};
};
template <>
struct EnumTraits<MarketOrderPreference> {
  static constexpr std::string_view typeName = "MarketOrderPreference";
  static constexpr std::array<std::string_view, 3> names{"AVAILABLE_DEFAULT_OFF", "AVAILABLE_DEFAULT_ON",
                                                         "NOT_AVAILABLE"};
};
template <>
struct EnumTraits<TrailingStopsPreference> {
  static constexpr std::string_view typeName = "TrailingStopsPreference";
  static constexpr std::array<std::string_view, 2> names{"AVAILABLE", "NOT_AVAILABLE"};
};

}  // namespace zedevid
