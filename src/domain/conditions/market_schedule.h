#pragma once

// Whether a market, or a per-day schedule the user drew, is open at an instant. Market calendars
// follow the exchange's own clock: New York time for gold, forex and US equities, Central European
// time for the European indices, each with its daylight-saving rules, so a session opens at the
// same local hour on both sides of a clock change. Custom windows and schedules read the instant on
// its own clock (UTC for exchange candles). Pure functions; nothing here fails: a schedule text that
// cannot be read gives the default week and one debug line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

enum class MarketCalendar { gold, forex, crypto, usEquities, euIndices, currentMarket };

// The calendar whose name equals `text` exactly; gold for any other text.
MarketCalendar marketCalendarFromString(std::string_view text);
std::string_view marketCalendarName(MarketCalendar calendar);

// One day's window, minutes inclusive. It wraps (runs past midnight into the next day) when the end
// lies before the start.
struct DayTimeRange {
  bool enabled = true;
  int startHour = 0;
  int startMinute = 0;
  int endHour = 23;
  int endMinute = 59;

  bool wraps() const { return endHour < startHour || (endHour == startHour && endMinute < startMinute); }
  int startMinuteOfDay() const { return startHour * 60 + startMinute; }
  int endMinuteOfDay() const { return endHour * 60 + endMinute; }

  // Missing keys keep the defaults above; a value of another type fails with a `FormatException`.
  static DayTimeRange fromMap(const Json& map);
  DayTimeRange copyWith(std::optional<bool> enabled = std::nullopt, std::optional<int> startHour = std::nullopt,
                        std::optional<int> startMinute = std::nullopt, std::optional<int> endHour = std::nullopt,
                        std::optional<int> endMinute = std::nullopt) const;
  bool operator==(const DayTimeRange&) const = default;
};

// Day number (1 = Monday ... 7 = Sunday) to that day's window.
using DailySchedule = std::map<int, DayTimeRange>;

class MarketScheduleEvaluator {
 public:
  // `symbol` chooses the rule of `currentMarket`.
  static bool isMarketOpen(const DateTime& time, MarketCalendar calendar, std::string_view symbol);
  // Seconds play no part; a wrapping range of the day before covers the early minutes.
  static bool isScheduleOpen(const DateTime& time, const DailySchedule& schedule);
  // Monday to Friday all day, the weekend off, overlaid with the days the text names.
  static DailySchedule parseDailySchedule(std::string_view text);
  static std::string encodeDailySchedule(const DailySchedule& schedule);
};

// Local wall-clock time of an instant in New York and in Central Europe (as a UTC-held value whose
// fields are the local ones).
DateTime newYorkClock(const DateTime& time);
DateTime centralEuropeClock(const DateTime& time);
// Whether Central European summer time is in force: from the last Sunday of March, 01:00 UTC, to
// the last Sunday of October, 01:00 UTC.
bool isCentralEuropeDst(const DateTime& time);

}  // namespace zedevid
