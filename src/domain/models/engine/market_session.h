#pragma once

// The trading sessions of a day in UTC, each with the factor by which it widens or narrows a
// broker's spread.

#include <array>
#include <string_view>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

enum class MarketSession { londonNyOverlap, europeanSession, usAfternoon, asianSession, rolloverHour, offHours };

template <>
struct EnumTraits<MarketSession> {
  static constexpr std::string_view typeName = "MarketSession";
  static constexpr std::array<std::string_view, 6> names{"londonNyOverlap", "europeanSession", "usAfternoon",
                                                         "asianSession",    "rolloverHour",    "offHours"};
};

// "London / NY Overlap (Peak Liquidity)", ...
std::string_view displayName(MarketSession session);
std::string_view displayNameFr(MarketSession session);
double spreadMultiplier(MarketSession session);

// The session of an instant, read in UTC: closed from Friday 22:00 to Sunday 21:00, otherwise by hour.
MarketSession detectMarketSession(const DateTime& time);

}  // namespace zedevid
