#include "domain/candles/resolution.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid {
namespace {

constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kUsPerMinute = 60 * kUsPerSecond;
constexpr std::int64_t kUsPerHour = 60 * kUsPerMinute;
constexpr std::int64_t kUsPerDay = 24 * kUsPerHour;

// For positive divisors.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return a % b < 0 ? q - 1 : q;
}

constexpr std::int64_t floorTo(std::int64_t us, std::int64_t step) { return floorDiv(us, step) * step; }

struct AliasRow {
  Resolution result;
  std::array<std::string_view, 8> aliases;
  std::size_t count;
};

// Tested in this order, each row in its own order.
constexpr std::array<AliasRow, 15> kAliases{{
    {Resolution::DAY, {"DAY", "D", "1D", "D1"}, 4},
    {Resolution::WEEK, {"WEEK", "W", "1W", "W1"}, 4},
    {Resolution::MONTH, {"MONTH", "1MON", "1MONTH"}, 3},
    {Resolution::SECOND, {"SECOND", "1S", "1SEC", "1SECOND", "S1"}, 5},
    {Resolution::MINUTE, {"1MINUTE", "1MIN", "1 MIN", "MINUTE", "1M", "M1", "1", "M"}, 8},
    {Resolution::MINUTE_2, {"2MINUTE", "2MIN", "2 MIN", "2M", "M2", "2"}, 6},
    {Resolution::MINUTE_3, {"3MINUTE", "3MIN", "3 MIN", "3M", "M3", "3"}, 6},
    {Resolution::MINUTE_5, {"5MINUTE", "5MIN", "5 MIN", "5M", "M5", "5"}, 6},
    {Resolution::MINUTE_10, {"10MINUTE", "10MIN", "10 MIN", "10M", "M10", "10"}, 6},
    {Resolution::MINUTE_15, {"15MINUTE", "15MIN", "15 MIN", "15M", "M15", "15"}, 6},
    {Resolution::MINUTE_30, {"30MINUTE", "30MIN", "30 MIN", "30M", "M30", "30"}, 6},
    {Resolution::HOUR, {"HOUR", "1H", "H1", "1HOUR", "1 HOUR", "60", "H"}, 7},
    {Resolution::HOUR_2, {"2HOUR", "2H", "H2", "2 HOURS", "120"}, 5},
    {Resolution::HOUR_3, {"3HOUR", "3H", "H3", "3 HOURS", "180"}, 5},
    {Resolution::HOUR_4, {"4HOUR", "4H", "H4", "4 HOURS", "240"}, 5},
}};

std::optional<Resolution> fromAlias(std::string_view upper) {
  for (const AliasRow& row : kAliases) {
    for (std::size_t i = 0; i < row.count; ++i) {
      if (row.aliases[i] == upper) return row.result;
    }
  }
  return std::nullopt;
}

// The period whose length is exactly `length`, if any.
std::optional<Resolution> periodOfLength(Duration length) {
  for (Resolution r : enumValues<Resolution>()) {
    if (resolutionDuration(r) == length) return r;
  }
  return std::nullopt;
}

// A unit text ("20MINUTES", "24 hours"): the whole leading number of units names the period of that
// length; without a number, or when no period has that length, the unit's own default.
Resolution fromUnitText(std::string_view upper, Duration unit, Resolution fallback) {
  constexpr std::int64_t kTooLong = 1'000'000'000'000LL;
  std::size_t pos = 0;
  std::int64_t count = 0;
  while (pos < upper.size() && upper[pos] >= '0' && upper[pos] <= '9') {
    if (count < kTooLong) count = count * 10 + (upper[pos] - '0');
    ++pos;
  }
  // Counts too large for a time span are longer than any period.
  if (pos == 0 || count > INT64_MAX / unit.count()) return fallback;
  return periodOfLength(unit * count).value_or(fallback);
}

std::optional<Resolution> fromMinutes(std::int64_t minutesCount) {
  switch (minutesCount) {
    case 1:
      return Resolution::MINUTE;
    case 2:
      return Resolution::MINUTE_2;
    case 3:
      return Resolution::MINUTE_3;
    case 5:
      return Resolution::MINUTE_5;
    case 10:
      return Resolution::MINUTE_10;
    case 15:
      return Resolution::MINUTE_15;
    case 30:
      return Resolution::MINUTE_30;
    case 60:
      return Resolution::HOUR;
    case 120:
      return Resolution::HOUR_2;
    case 180:
      return Resolution::HOUR_3;
    case 240:
      return Resolution::HOUR_4;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Resolution> parseResolution(std::string_view text) {
  const std::string_view trimmed = trim(text);
  const std::string t = toUpperAscii(trimmed);

  if (auto byName = enumFromName<Resolution>(t)) return byName;
  if (auto alias = fromAlias(t)) {
    // Upper-case M is a month, lower-case m a minute.
    if (*alias == Resolution::MINUTE && (trimmed == "1M" || trimmed == "M")) return Resolution::MONTH;
    return alias;
  }
  if (contains(t, "SECOND")) return fromUnitText(t, seconds(1), Resolution::SECOND);
  if (contains(t, "MINUTE")) return fromUnitText(t, minutes(1), Resolution::MINUTE);
  if (contains(t, "HOUR")) return fromUnitText(t, hours(1), Resolution::HOUR);
  if (contains(t, "DAY")) return fromUnitText(t, days(1), Resolution::DAY);
  if (contains(t, "WEEK")) return fromUnitText(t, days(7), Resolution::WEEK);
  if (contains(t, "MONTH")) return fromUnitText(t, days(30), Resolution::MONTH);
  if (auto n = tryParseInt(t)) return fromMinutes(*n);
  return std::nullopt;
}

Duration resolutionDuration(Resolution resolution) {
  switch (resolution) {
    case Resolution::DAY:
      return days(1);
    case Resolution::HOUR:
      return hours(1);
    case Resolution::HOUR_2:
      return hours(2);
    case Resolution::HOUR_3:
      return hours(3);
    case Resolution::HOUR_4:
      return hours(4);
    case Resolution::MINUTE:
      return minutes(1);
    case Resolution::MINUTE_10:
      return minutes(10);
    case Resolution::MINUTE_15:
      return minutes(15);
    case Resolution::MINUTE_2:
      return minutes(2);
    case Resolution::MINUTE_3:
      return minutes(3);
    case Resolution::MINUTE_30:
      return minutes(30);
    case Resolution::MINUTE_5:
      return minutes(5);
    case Resolution::MONTH:
      return days(30);
    case Resolution::SECOND:
      return seconds(1);
    case Resolution::WEEK:
      return days(7);
  }
  return minutes(1);
}

const std::array<Resolution, 15>& resolutionsByDuration() {
  static const std::array<Resolution, 15> sorted = [] {
    std::array<Resolution, 15> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<Resolution>(i);
    std::stable_sort(out.begin(), out.end(),
                     [](Resolution a, Resolution b) { return resolutionDuration(a) < resolutionDuration(b); });
    return out;
  }();
  return sorted;
}

std::string_view shortLabel(Resolution resolution) {
  switch (resolution) {
    case Resolution::DAY:
      return "1d";
    case Resolution::HOUR:
      return "1h";
    case Resolution::HOUR_2:
      return "2h";
    case Resolution::HOUR_3:
      return "3h";
    case Resolution::HOUR_4:
      return "4h";
    case Resolution::MINUTE:
      return "1m";
    case Resolution::MINUTE_10:
      return "10m";
    case Resolution::MINUTE_15:
      return "15m";
    case Resolution::MINUTE_2:
      return "2m";
    case Resolution::MINUTE_3:
      return "3m";
    case Resolution::MINUTE_30:
      return "30m";
    case Resolution::MINUTE_5:
      return "5m";
    case Resolution::MONTH:
      return "1M";
    case Resolution::SECOND:
      return "1s";
    case Resolution::WEEK:
      return "1w";
  }
  return "1m";
}

DateTime anchorCandleTime(Resolution resolution, const DateTime& time, bool isForexOrCfd) {
  const std::int64_t us = time.microsecondsSinceEpoch();
  const std::int64_t day = floorDiv(us, kUsPerDay);
  const std::int64_t dayStart = day * kUsPerDay;
  const std::int64_t hourOfDay = (us - dayStart) / kUsPerHour;
  auto utcAt = [](std::int64_t micros) { return DateTime::fromMicrosecondsSinceEpoch(micros, true); };

  switch (resolution) {
    case Resolution::WEEK: {
      const std::int64_t weekday = ((day + 3) % 7 + 7) % 7 + 1;  // 1970-01-01 was a Thursday
      return utcAt((day - (weekday - 1)) * kUsPerDay);
    }
    case Resolution::MONTH: {
      int y = 1970, m = 1, d = 1;
      civilFromDays(day, y, m, d);
      return utcAt(daysFromCivil(y, m, 1) * kUsPerDay);
    }
    case Resolution::DAY:
      if (isForexOrCfd) {
        const std::int64_t startHour = isUsEasternDst(time) ? 21 : 22;
        const std::int64_t openDay = hourOfDay < startHour ? day - 1 : day;
        return utcAt(openDay * kUsPerDay + startHour * kUsPerHour);
      }
      return utcAt(dayStart);
    case Resolution::HOUR_4:
      if (isForexOrCfd) {
        const std::int64_t startHour = isUsEasternDst(time) ? 21 : 22;
        const std::int64_t sinceOpen = (hourOfDay - startHour % 4 + 4) % 4;
        // A negative hour lands on the previous UTC day.
        return utcAt(dayStart + (hourOfDay - sinceOpen) * kUsPerHour);
      }
      return utcAt(floorTo(us, 4 * kUsPerHour));
    // Every other period divides the day (and the hour), so its bars are epoch-aligned multiples.
    // Constant steps let the compiler avoid a division per candle.
    case Resolution::SECOND:
      return utcAt(floorTo(us, kUsPerSecond));
    case Resolution::MINUTE:
      return utcAt(floorTo(us, kUsPerMinute));
    case Resolution::MINUTE_2:
      return utcAt(floorTo(us, 2 * kUsPerMinute));
    case Resolution::MINUTE_3:
      return utcAt(floorTo(us, 3 * kUsPerMinute));
    case Resolution::MINUTE_5:
      return utcAt(floorTo(us, 5 * kUsPerMinute));
    case Resolution::MINUTE_10:
      return utcAt(floorTo(us, 10 * kUsPerMinute));
    case Resolution::MINUTE_15:
      return utcAt(floorTo(us, 15 * kUsPerMinute));
    case Resolution::MINUTE_30:
      return utcAt(floorTo(us, 30 * kUsPerMinute));
    case Resolution::HOUR:
      return utcAt(floorTo(us, kUsPerHour));
    case Resolution::HOUR_2:
      return utcAt(floorTo(us, 2 * kUsPerHour));
    case Resolution::HOUR_3:
      return utcAt(floorTo(us, 3 * kUsPerHour));
  }
  return utcAt(floorTo(us, resolutionDuration(resolution).count()));
}

bool isUsEasternDst(const DateTime& time) {
  const std::int64_t us = time.microsecondsSinceEpoch();
  const std::int64_t day = floorDiv(us, kUsPerDay);
  int year = 1970, month = 1, dayOfMonth = 1;
  civilFromDays(day, year, month, dayOfMonth);
  if (month < 3 || month > 11) return false;
  if (month > 3 && month < 11) return true;
  const std::int64_t firstOfMonth = daysFromCivil(year, month, 1);
  const std::int64_t w = ((firstOfMonth + 3) % 7 + 7) % 7 + 1;  // Monday = 1; 1970-01-01 was a Thursday
  const std::int64_t firstSunday = 1 + (7 - w) % 7;
  if (month == 3) {
    // From the second Sunday, 02:00 standard time (07:00 UTC).
    return us >= (firstOfMonth + firstSunday + 6) * kUsPerDay + 7 * kUsPerHour;
  }
  // Until the first Sunday of November, 02:00 daylight time (06:00 UTC).
  return us < (firstOfMonth + firstSunday - 1) * kUsPerDay + 6 * kUsPerHour;
}

}  // namespace zedevid
