#pragma once

// Candle periods, named as the broker interface names them, with their fixed lengths, short labels,
// the lenient parser for the many ways users, files and exchanges write a period, and the anchoring
// of an instant to the open time of its bar.

#include <array>
#include <optional>
#include <string_view>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

// Declaration order is the order of the list of all values; the names are the stored forms.
enum class Resolution {
  DAY,
  HOUR,
  HOUR_2,
  HOUR_3,
  HOUR_4,
  MINUTE,
  MINUTE_10,
  MINUTE_15,
  MINUTE_2,
  MINUTE_3,
  MINUTE_30,
  MINUTE_5,
  MONTH,
  SECOND,
  WEEK,
};

template <>
struct EnumTraits<Resolution> {
  static constexpr std::string_view typeName = "Resolution";
  static constexpr std::array<std::string_view, 15> names{
      "DAY",       "HOUR",     "HOUR_2",    "HOUR_3",   "HOUR_4", "MINUTE", "MINUTE_10", "MINUTE_15",
      "MINUTE_2",  "MINUTE_3", "MINUTE_30", "MINUTE_5", "MONTH",  "SECOND", "WEEK"};
};

// Lenient reading of a period text ("5m", "M5", "5 min", "4 hours", "1D", "240"); absent when
// nothing matches. Upper-case "1M" and "M" mean a month, lower-case "1m" and "m" a minute.
std::optional<Resolution> parseResolution(std::string_view text);

// Fixed length of a period; a month counts 30 days.
Duration resolutionDuration(Resolution resolution);

// Every period, shortest first (a second up to a month): the order a trader picks one in.
const std::array<Resolution, 15>& resolutionsByDuration();

// Display label: "1m", "15m", "4h", "1d", "1w", "1M", "1s".
std::string_view shortLabel(Resolution resolution);

// Open time (UTC) of the bar of `resolution` that holds `time`. With `isForexOrCfd`, daily and
// four-hour bars start at 17:00 New York time.
DateTime anchorCandleTime(Resolution resolution, const DateTime& time, bool isForexOrCfd = false);

// Whether the instant falls in US Eastern daylight-saving time (current US rules).
bool isUsEasternDst(const DateTime& time);

}  // namespace zedevid
