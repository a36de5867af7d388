#pragma once

// Instants with microsecond resolution that carry a UTC-or-local flag.
//
// Equality and hashing compare the instant and the flag; `isBefore`, `isAfter` and
// `isAtSameMomentAs` compare the instant only. Local calendar fields come from the C library's
// time-zone rules (the TZ environment variable, else the system zone).

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/errors.h"

namespace zedevid {

using Duration = std::chrono::microseconds;

inline constexpr Duration seconds(std::int64_t s) { return Duration(s * 1'000'000); }
inline constexpr Duration minutes(std::int64_t m) { return Duration(m * 60'000'000); }
inline constexpr Duration hours(std::int64_t h) { return Duration(h * 3'600'000'000LL); }
inline constexpr Duration days(std::int64_t d) { return Duration(d * 86'400'000'000LL); }
inline constexpr Duration milliseconds(std::int64_t ms) { return Duration(ms * 1'000); }

// Calendar fields of an instant in some zone. weekday: Monday = 1 ... Sunday = 7.
struct CalendarFields {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int microsecond = 0;
  int weekday = 4;
};

class DateTime {
 public:
  // Instants read from outside text lie within 100,000,000 days of the epoch (about the years
  // -271821 to 275760); farther ones would overflow the microsecond count on the way in.
  static constexpr std::int64_t kMaxMillisecondsFromEpoch = 8'640'000'000'000'000LL;

  // The epoch, in UTC.
  constexpr DateTime() = default;

  static constexpr DateTime fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc = false) {
    return DateTime(us, isUtc);
  }
  // Fails with a `RangeError` beyond `kMaxMillisecondsFromEpoch`.
  static constexpr DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc = false) {
    if (ms > kMaxMillisecondsFromEpoch || ms < -kMaxMillisecondsFromEpoch) {
      throw RangeError("Time out of range: " + std::to_string(ms) + " ms from the epoch");
    }
    return DateTime(ms * 1000, isUtc);
  }
  // Absent beyond `kMaxMillisecondsFromEpoch`.
  static constexpr std::optional<DateTime> tryFromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc = false) {
    if (ms > kMaxMillisecondsFromEpoch || ms < -kMaxMillisecondsFromEpoch) return std::nullopt;
    return DateTime(ms * 1000, isUtc);
  }
  static constexpr std::optional<DateTime> tryFromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc = false) {
    if (us > kMaxMillisecondsFromEpoch * 1000 || us < -kMaxMillisecondsFromEpoch * 1000) return std::nullopt;
    return DateTime(us, isUtc);
  }
  // Fields beyond their range roll over (month 13 is January of the next year). A date beyond
  // `kMaxMillisecondsFromEpoch` fails with a `RangeError`.
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0, int microsecond = 0);
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
  // The current instant as a local time.
  static DateTime now();

  // ISO-8601 reading: "2024-07-10", "2024-07-10 20:59", "2024-07-10T20:59:00.123456Z",
  // "20240710T205900", "2024-07-10T20:59:00+02:00". A zone designator gives a UTC time,
  // none gives a local time. Digits beyond microseconds are ignored.
  static std::optional<DateTime> tryParse(std::string_view text);
  // As `tryParse`, failing with a `FormatException` ("Invalid date format").
  static DateTime parse(std::string_view text);
  // As `tryParse`, but a time without a zone designator is read as UTC and `hasZone` (when given)
  // says whether there was one. Uses no time-zone rules, so it costs no call into the C library.
  static std::optional<DateTime> tryParseUtc(std::string_view text, bool* hasZone = nullptr);

  constexpr std::int64_t microsecondsSinceEpoch() const { return us_; }
  // Floor division, so that instants before the epoch land on the earlier millisecond.
  constexpr std::int64_t millisecondsSinceEpoch() const {
    return us_ >= 0 ? us_ / 1000 : -((-us_ + 999) / 1000);
  }
  constexpr bool isUtc() const { return utc_; }

  DateTime toUtc() const { return DateTime(us_, true); }
  DateTime toLocal() const { return DateTime(us_, false); }

  // Calendar fields in the time's own zone (UTC or local).
  CalendarFields fields() const;
  int year() const { return fields().year; }
  int month() const { return fields().month; }
  int day() const { return fields().day; }
  int hour() const { return fields().hour; }
  int minute() const { return fields().minute; }
  int second() const { return fields().second; }
  int millisecond() const { return fields().millisecond; }
  int microsecond() const { return fields().microsecond; }
  int weekday() const { return fields().weekday; }
  // Offset of the time's zone from UTC at this instant (0 for UTC times).
  Duration timeZoneOffset() const;

  constexpr DateTime add(Duration d) const { return DateTime(us_ + d.count(), utc_); }
  constexpr DateTime subtract(Duration d) const { return DateTime(us_ - d.count(), utc_); }
  // Fails with a `RangeError` when the span does not fit in 64 bits of microseconds (about
  // 292,000 years), as between instants read from the far ends of the calendar.
  constexpr Duration difference(const DateTime& other) const {
    std::int64_t span = 0;
    if (__builtin_sub_overflow(us_, other.us_, &span)) throw RangeError("Time span out of range");
    return Duration(span);
  }

  constexpr bool isBefore(const DateTime& o) const { return us_ < o.us_; }
  constexpr bool isAfter(const DateTime& o) const { return us_ > o.us_; }
  constexpr bool isAtSameMomentAs(const DateTime& o) const { return us_ == o.us_; }
  // Order by instant only.
  constexpr int compareTo(const DateTime& o) const { return us_ < o.us_ ? -1 : (us_ > o.us_ ? 1 : 0); }

  constexpr bool operator==(const DateTime& o) const { return us_ == o.us_ && utc_ == o.utc_; }

  // "2024-07-10T20:59:00.000Z": milliseconds always, microseconds only when not zero, Z for UTC;
  // a local time carries its offset ("+02:00") so that no reader takes it for UTC.
  std::string toIso8601String() const;
  // Log form: "2024-07-10 20:59:00.000Z" (local times without a zone suffix).
  std::string toString() const;

  std::size_t hash() const {
    return std::hash<std::int64_t>{}(us_) ^ (utc_ ? 0x9e3779b97f4a7c15ULL : 0);
  }

 private:
  constexpr DateTime(std::int64_t us, bool utc) : us_(us), utc_(utc) {}

  std::int64_t us_ = 0;
  bool utc_ = true;
};

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
// Inverse of `daysFromCivil`.
void civilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace zedevid

template <>
struct std::hash<zedevid::DateTime> {
  std::size_t operator()(const zedevid::DateTime& t) const noexcept { return t.hash(); }
};
