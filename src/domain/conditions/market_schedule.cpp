#include "domain/conditions/market_schedule.h"

#include <array>
#include <cctype>
#include <nlohmann/json.hpp>

#include "domain/candles/resolution.h"
#include "domain/core/errors.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::array<std::string_view, 6> kCalendarNames{"gold",       "forex",     "crypto",
                                                         "usEquities", "euIndices", "currentMarket"};

constexpr std::int64_t kMarketScheduleUsPerHour = 3'600'000'000LL;
constexpr std::int64_t kMarketScheduleUsPerDay = 24 * kMarketScheduleUsPerHour;

int minuteOfDay(const CalendarFields& f) { return f.hour * 60 + f.minute; }

// The instant of the last Sunday of `month` at 01:00 UTC.
std::int64_t lastSundayOneUtc(int year, int month) {
  const std::int64_t nextFirst = month == 12 ? daysFromCivil(year + 1, 1, 1) : daysFromCivil(year, month + 1, 1);
  const std::int64_t last = nextFirst - 1;
  const std::int64_t weekday = ((last + 3) % 7 + 7) % 7 + 1;  // 1970-01-01 was a Thursday
  return (last - weekday % 7) * kMarketScheduleUsPerDay + kMarketScheduleUsPerHour;
}

// The exchange's local clock: trading sessions are fixed there, not in UTC.
bool goldOpen(const DateTime& utc) {
  const CalendarFields f = newYorkClock(utc).fields();
  const int m = minuteOfDay(f);
  switch (f.weekday) {
    case 6: return false;
    case 7: return m >= 18 * 60;
    case 5: return m < 17 * 60;
    default: return m < 17 * 60 || m >= 18 * 60;  // the daily break, 17:00 to 17:59
  }
}

bool forexOpen(const DateTime& utc) {
  const CalendarFields f = newYorkClock(utc).fields();
  const int m = minuteOfDay(f);
  switch (f.weekday) {
    case 6: return false;
    case 7: return m >= 17 * 60;
    case 5: return m < 17 * 60;
    default: return true;
  }
}

bool usEquitiesOpen(const DateTime& utc) {
  const CalendarFields f = newYorkClock(utc).fields();
  const int m = minuteOfDay(f);
  return f.weekday <= 5 && m >= 9 * 60 + 30 && m <= 16 * 60;
}

bool euIndicesOpen(const DateTime& utc) {
  const CalendarFields f = centralEuropeClock(utc).fields();
  const int m = minuteOfDay(f);
  return f.weekday <= 5 && m >= 8 * 60 && m <= 21 * 60;
}

bool contains(const std::string& text, std::initializer_list<std::string_view> parts) {
  for (std::string_view p : parts) {
    if (text.find(p) != std::string::npos) return true;
  }
  return false;
}

bool currentMarketOpen(const DateTime& utc, std::string_view symbol) {
  std::string upper(symbol);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (contains(upper, {"BTC", "ETH", "SOL", "CRYPTO"})) return true;
  if (contains(upper, {"GOLD", "XAU"})) return goldOpen(utc);
  if (contains(upper, {"US500", "SPX", "NAS", "DJI", "US30", "WALL"})) return usEquitiesOpen(utc);
  if (contains(upper, {"DAX", "FTSE", "CAC", "EU50"})) return euIndicesOpen(utc);
  return forexOpen(utc);
}

int intField(const Json& map, const char* key, int fallback) {
  const auto it = map.find(key);
  if (it == map.end()) return fallback;
  if (!it->is_number_integer()) throw FormatException(std::string("DayTimeRange: ") + key + " is not a whole number");
  return it->get<int>();
}

}  // namespace

MarketCalendar marketCalendarFromString(std::string_view text) {
  for (std::size_t i = 0; i < kCalendarNames.size(); ++i) {
    if (kCalendarNames[i] == text) return static_cast<MarketCalendar>(i);
  }
  return MarketCalendar::gold;
}

std::string_view marketCalendarName(MarketCalendar calendar) { return kCalendarNames[static_cast<std::size_t>(calendar)]; }

DayTimeRange DayTimeRange::fromMap(const Json& map) {
  if (!map.is_object()) throw FormatException("DayTimeRange: not an object");
  DayTimeRange r;
  if (const auto it = map.find("enabled"); it != map.end()) {
    if (!it->is_boolean()) throw FormatException("DayTimeRange: enabled is not a flag");
    r.enabled = it->get<bool>();
  }
  r.startHour = intField(map, "startHour", 0);
  r.startMinute = intField(map, "startMinute", 0);
  r.endHour = intField(map, "endHour", 23);
  r.endMinute = intField(map, "endMinute", 59);
  return r;
}

DayTimeRange DayTimeRange::copyWith(std::optional<bool> e, std::optional<int> sh, std::optional<int> sm,
                                    std::optional<int> eh, std::optional<int> em) const {
  return DayTimeRange{e.value_or(enabled), sh.value_or(startHour), sm.value_or(startMinute), eh.value_or(endHour),
                      em.value_or(endMinute)};
}

bool MarketScheduleEvaluator::isMarketOpen(const DateTime& time, MarketCalendar calendar, std::string_view symbol) {
  const DateTime utc = time.toUtc();
  switch (calendar) {
    case MarketCalendar::gold: return goldOpen(utc);
    case MarketCalendar::forex: return forexOpen(utc);
    case MarketCalendar::crypto: return true;
    case MarketCalendar::usEquities: return usEquitiesOpen(utc);
    case MarketCalendar::euIndices: return euIndicesOpen(utc);
    case MarketCalendar::currentMarket: return currentMarketOpen(utc, symbol);
  }
  return false;
}

bool MarketScheduleEvaluator::isScheduleOpen(const DateTime& time, const DailySchedule& schedule) {
  const CalendarFields f = time.fields();
  const int m = minuteOfDay(f);
  if (const auto it = schedule.find(f.weekday); it != schedule.end() && it->second.enabled) {
    const DayTimeRange& r = it->second;
    if (r.wraps() ? m >= r.startMinuteOfDay() : (m >= r.startMinuteOfDay() && m <= r.endMinuteOfDay())) return true;
  }
  const int before = f.weekday == 1 ? 7 : f.weekday - 1;
  const auto it = schedule.find(before);
  return it != schedule.end() && it->second.enabled && it->second.wraps() && m <= it->second.endMinuteOfDay();
}

DailySchedule MarketScheduleEvaluator::parseDailySchedule(std::string_view text) {
  DailySchedule schedule;
  for (int d = 1; d <= 7; ++d) schedule[d] = DayTimeRange{d <= 5, 0, 0, 23, 59};
  if (text.empty()) return schedule;
  try {
    const Json json = Json::parse(text);
    if (!json.is_object()) throw FormatException("not a JSON object");
    for (const auto& [key, value] : json.items()) {
      int day = 0;
      try {
        std::size_t used = 0;
        day = std::stoi(key, &used);
        if (used != key.size()) continue;
      } catch (const std::exception&) {
        continue;
      }
      if (day < 1 || day > 7) continue;
      schedule[day] = DayTimeRange::fromMap(value);
    }
  } catch (const std::exception& e) {
    AppLog::d(std::string("Failed to decode daily schedule JSON: ") + e.what(), "MarketSchedule");
  }
  return schedule;
}

std::string MarketScheduleEvaluator::encodeDailySchedule(const DailySchedule& schedule) {
  Json json = Json::object();
  for (const auto& [day, r] : schedule) {
    json[std::to_string(day)] = Json{{"enabled", r.enabled},
                                     {"startHour", r.startHour},
                                     {"startMinute", r.startMinute},
                                     {"endHour", r.endHour},
                                     {"endMinute", r.endMinute}};
  }
  return json.dump();
}

DateTime newYorkClock(const DateTime& time) {
  const DateTime utc = time.toUtc();
  return utc.subtract(hours(isUsEasternDst(utc) ? 4 : 5));
}

bool isCentralEuropeDst(const DateTime& time) {
  const std::int64_t us = time.microsecondsSinceEpoch();
  const int year = time.toUtc().year();
  return us >= lastSundayOneUtc(year, 3) && us < lastSundayOneUtc(year, 10);
}

DateTime centralEuropeClock(const DateTime& time) {
  const DateTime utc = time.toUtc();
  return utc.add(hours(isCentralEuropeDst(utc) ? 2 : 1));
}

}  // namespace zedevid
