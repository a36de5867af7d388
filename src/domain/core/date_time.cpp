/*
 * Converts between calendar fields, ISO-8601 text and a signed count of microseconds since
 * 1970-01-01 UTC, which a `DateTime` holds together with a flag for UTC or local reading. UTC
 * fields go through the day-count arithmetic below, local ones through the C library's `mktime`
 * and `localtime_r`, so their results depend on the time zone of the process. Fields outside their
 * usual range roll over into the next larger one. The `try` helpers report an instant out of range
 * as absent, and the wrappers around them throw instead. Divisions that may meet instants before
 * 1970 round down, which keeps the remainders non-negative.
 */
#include "domain/core/date_time.h"

#include <ctime>

#include "domain/core/errors.h"

namespace zedevid {
namespace {

constexpr std::int64_t kDateTimeUsPerSecond = 1'000'000;
constexpr std::int64_t kDateTimeUsPerDay = 86'400 * kDateTimeUsPerSecond;

std::int64_t dateTimeFloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // C++ division truncates towards zero, so a quotient with a remainder and operands of opposite
  // sign is one too high: -1 / 7 gives 0 and becomes -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - dateTimeFloorDiv(a, b) * b; }

// Normalises a month that may lie outside 1..12 into the year.
void normaliseMonth(std::int64_t& year, std::int64_t& month) {
  // Counted from zero so that the division falls on year boundaries: month 0 of 2024 gives m0 =
  // -1, hence month 12 of 2023, and month 13 gives month 1 of 2025.
  const std::int64_t m0 = month - 1;
  year += dateTimeFloorDiv(m0, 12);
  month = floorMod(m0, 12) + 1;
}

// `width` counts digits without the sign, which goes before the zeros: -44 at width 4 gives
// "-0044".
void appendPadded(std::string& out, std::int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back('0');
  out += digits;
}

void appendYear(std::string& out, int year) {
  if (year >= -9999 && year <= 9999) {
    appendPadded(out, year, 4);
  } else {
    // Longer years carry an explicit sign and at least six digits, as in "+012345"; `parseIso`
    // accepts that form.
    out.push_back(year < 0 ? '-' : '+');
    appendPadded(out, year < 0 ? -static_cast<std::int64_t>(year) : year, 6);
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `n` digits at `pos`.
bool readDigits(std::string_view s, std::size_t& pos, int n, std::int64_t& value) {
  // On failure neither `pos` nor `value` changes; `parseRest` relies on this when it tries
  // optional parts.
  if (pos + static_cast<std::size_t>(n) > s.size()) return false;
  std::int64_t v = 0;
  for (int i = 0; i < n; ++i) {
    const char c = s[pos + static_cast<std::size_t>(i)];
    if (!isDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  pos += static_cast<std::size_t>(n);
  value = v;
  return true;
}

// The defaults stand for parts the text leaves out, so a date alone means midnight.
struct ParsedFields {
  std::int64_t year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, micro = 0;
  bool hasZone = false;
  std::int64_t offsetMinutes = 0;
};

// Everything after the year; deterministic once the year's width is fixed.
bool parseRest(std::string_view s, std::size_t pos, ParsedFields& f) {
  auto optChar = [&](char c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  };
  // Both hyphens are optional, so "2024-01-15" and "20240115" read alike. The digits are not
  // checked against the calendar: "2023-02-30" later rolls over to 2 March.
  optChar('-');
  if (!readDigits(s, pos, 2, f.month)) return false;
  optChar('-');
  if (!readDigits(s, pos, 2, f.day)) return false;
  if (pos == s.size()) return true;
  if (s[pos] != ' ' && s[pos] != 'T') return false;
  ++pos;
  if (!readDigits(s, pos, 2, f.hour)) return false;
  // Optional minutes, seconds and fraction, each needing the previous one.
  {
    // The position is put back when no digits follow, so a colon just passed is seen again by the
    // zone check, which rejects it: "T10:" fails, while "T10+02" goes on to its offset.
    std::size_t save = pos;
    optChar(':');
    if (readDigits(s, pos, 2, f.minute)) {
      std::size_t save2 = pos;
      optChar(':');
      if (readDigits(s, pos, 2, f.second)) {
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',') && pos + 1 < s.size() && isDigit(s[pos + 1])) {
          ++pos;
          int count = 0;
          std::int64_t micro = 0;
          while (pos < s.size() && isDigit(s[pos])) {
            // Only six fraction digits count and the rest are passed over, without rounding.
            // Shorter fractions are filled up with zeros below: ".5" becomes 500000 microseconds.
            if (count < 6) {
              micro = micro * 10 + (s[pos] - '0');
              ++count;
            }
            ++pos;
          }
          while (count < 6) {
            micro *= 10;
            ++count;
          }
          f.micro = micro;
        }
      } else {
        pos = save2;
      }
    } else {
      pos = save;
    }
  }
  if (pos == s.size()) return true;
  // Zone designator.
  std::size_t zpos = pos;
  // One space may stand before the designator.
  if (s[zpos] == ' ') ++zpos;
  if (zpos < s.size() && (s[zpos] == 'z' || s[zpos] == 'Z')) {
    f.hasZone = true;
    return zpos + 1 == s.size();
  }
  if (zpos < s.size() && (s[zpos] == '+' || s[zpos] == '-')) {
    const int sign = s[zpos] == '-' ? -1 : 1;
    ++zpos;
    std::int64_t oh = 0, om = 0;
    if (!readDigits(s, zpos, 2, oh)) return false;
    // Offset minutes may be left out or follow with or without a colon: "+02", "+0230" and
    // "+02:30" are all read.
    if (zpos < s.size()) {
      if (s[zpos] == ':') ++zpos;
      if (!readDigits(s, zpos, 2, om)) return false;
    }
    if (zpos != s.size()) return false;
    f.hasZone = true;
    // The sign covers the minutes too: "-05:30" gives -330.
    f.offsetMinutes = sign * (oh * 60 + om);
    return true;
  }
  return false;
}

constexpr std::int64_t kMaxDaysFromEpoch = DateTime::kMaxMillisecondsFromEpoch / 86'400'000;
// Wider than the day range so that the day count below cannot overflow on the way to the check.
constexpr std::int64_t kMaxYears = 300'000;
// Generous bounds for the other fields, which roll over: enough for any sane caller, small enough
// that the sums below stay far inside 64 bits.
constexpr std::int64_t kMaxFieldMagnitude = 10'000'000;

// The microseconds of UTC fields, absent when the instant lies beyond the representable range.
std::optional<std::int64_t> tryUtcMicros(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                                         std::int64_t minute, std::int64_t second, std::int64_t micro) {
  // These bounds come before any arithmetic, because the sums and products further down rely on
  // them.
  for (const std::int64_t v : {month, day, hour, minute, second}) {
    if (v > kMaxFieldMagnitude || v < -kMaxFieldMagnitude) return std::nullopt;
  }
  if (micro > kMaxFieldMagnitude * 1000 || micro < -kMaxFieldMagnitude * 1000) return std::nullopt;
  if (year > kMaxYears || year < -kMaxYears) return std::nullopt;
  normaliseMonth(year, month);
  // Checked again because the months may have moved the year a long way: 10,000,000 months are
  // over 833,000 years.
  if (year > kMaxYears || year < -kMaxYears) return std::nullopt;
  // Counting from the first of the month lets any day number roll over: day 0 is the last day of
  // the month before.
  const std::int64_t d = daysFromCivil(year, static_cast<int>(month), 1) + (day - 1);
  const std::int64_t secondsOfDay = (hour * 60 + minute) * 60 + second;  // within about 4e10
  const std::int64_t totalDays = d + dateTimeFloorDiv(secondsOfDay, 86'400) + dateTimeFloorDiv(micro, kDateTimeUsPerDay);
  // Has to precede the multiplication by microseconds per day, which could overflow for a day
  // count outside this range.
  if (totalDays > kMaxDaysFromEpoch || totalDays < -kMaxDaysFromEpoch) return std::nullopt;
  const std::int64_t us = d * kDateTimeUsPerDay + secondsOfDay * kDateTimeUsPerSecond + micro;
  // The day check lets the last day through whole, yet only its midnight is in range; a time later
  // on that day is refused here.
  if (us > kMaxDaysFromEpoch * kDateTimeUsPerDay || us < -kMaxDaysFromEpoch * kDateTimeUsPerDay) return std::nullopt;
  return us;
}

std::int64_t utcMicros(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second, std::int64_t micro) {
  const auto us = tryUtcMicros(year, month, day, hour, minute, second, micro);
  if (!us) throw RangeError("Date out of range: year " + std::to_string(year));
  return *us;
}

std::optional<std::int64_t> tryLocalMicros(std::int64_t year, std::int64_t month, std::int64_t day,
                                           std::int64_t hour, std::int64_t minute, std::int64_t second,
                                           std::int64_t micro) {
  // The range of UTC fields, with a day of margin for the zone's offset.
  if (!tryUtcMicros(year, month, day, hour, minute, second, micro)) return std::nullopt;
  // The check above worked on copies, so year and month are normalised again here. It also bounds
  // the fields, so that they fit the `int` members of `tm`.
  normaliseMonth(year, month);
  std::tm tm{};
  // `tm` counts years from 1900 and months from 0.
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = static_cast<int>(day);
  tm.tm_hour = static_cast<int>(hour);
  tm.tm_min = static_cast<int>(minute);
  tm.tm_sec = static_cast<int>(second);
  // A negative value leaves it to `mktime` to find out whether daylight saving time applies.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  const std::int64_t secs = static_cast<std::int64_t>(t);
  if (secs > kMaxDaysFromEpoch * 86'400 + 86'400 || secs < -kMaxDaysFromEpoch * 86'400 - 86'400) return std::nullopt;
  // `tm` holds whole seconds only, so the fraction is added afterwards.
  return secs * kDateTimeUsPerSecond + micro;
}

std::int64_t localMicros(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                         std::int64_t minute, std::int64_t second, std::int64_t micro) {
  const auto us = tryLocalMicros(year, month, day, hour, minute, second, micro);
  if (!us) throw RangeError("Date out of range: year " + std::to_string(year));
  return *us;
}

}  // namespace

std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before. For 1970-01-01, y is 1969, era 4, yoe 369, mp 10, doy 306 and doe 135080;
  // 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = dateTimeFloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (m + 9) % 12;
  // Days before month `mp` of the March-based year: 0 for March, 31 for April, 61 for May.
  const std::int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years have 146097 days, and 719468 is the distance from the start of era 0 to
  // 1970-01-01.
  return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = dateTimeFloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out of `doe` so that each year counts 365 days. Day 0 gives doe 135080,
  // and (135080 - 92 + 3 - 0) / 365 is 369, the value `daysFromCivil` started from.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year, undoing the shift in
  // `daysFromCivil`.
  year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
  return DateTime(utcMicros(year, month, day, hour, minute, second,
                            static_cast<std::int64_t>(millisecond) * 1000 + microsecond),
                  true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
  return DateTime(localMicros(year, month, day, hour, minute, second,
                              static_cast<std::int64_t>(millisecond) * 1000 + microsecond),
                  false);
}

DateTime DateTime::now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return DateTime(std::chrono::duration_cast<std::chrono::microseconds>(since).count(), false);
}

namespace {

// ISO-8601 reading shared by `tryParse` and `tryParseUtc`; `localZone` decides how a time without a
// designator is read.
std::optional<DateTime> parseIso(std::string_view s, bool localZone, bool* hasZone) {
  std::size_t start = 0;
  int sign = 1;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    sign = s[0] == '-' ? -1 : 1;
    start = 1;
  }
  // The widest year is tried first, and a width counts only if the rest of the text fits too.
  // "20240115" fails as year 202401 (no day left) and as 20240 (one digit left for the day), then
  // reads as 2024, 01, 15. The fields are fresh for each width, so a failed attempt leaves nothing
  // behind.
  for (int width = 6; width >= 4; --width) {
    std::size_t pos = start;
    ParsedFields f;
    if (!readDigits(s, pos, width, f.year)) continue;
    if (!parseRest(s, pos, f)) continue;
    f.year *= sign;
    // Written only once the text has matched; for text of another form the caller's flag keeps its
    // value.
    if (hasZone != nullptr) *hasZone = f.hasZone;
    // A designator always gives a UTC value. The offset is subtracted through the seconds, which
    // may go negative and roll over: 10:00+02:00 has second -7200 and becomes 08:00 UTC.
    if (f.hasZone || !localZone) {
      // The offset is at most 99:99, far inside the margin the range check leaves.
      const auto us =
          tryUtcMicros(f.year, f.month, f.day, f.hour, f.minute, f.second - f.offsetMinutes * 60, f.micro);
      if (!us) return std::nullopt;
      return DateTime::tryFromMicrosecondsSinceEpoch(*us, true);
    }
    const auto us = tryLocalMicros(f.year, f.month, f.day, f.hour, f.minute, f.second, f.micro);
    if (!us) return std::nullopt;
    return DateTime::tryFromMicrosecondsSinceEpoch(*us, false);
  }
  return std::nullopt;
}

}  // namespace

std::optional<DateTime> DateTime::tryParse(std::string_view s) { return parseIso(s, true, nullptr); }

std::optional<DateTime> DateTime::tryParseUtc(std::string_view s, bool* hasZone) { return parseIso(s, false, hasZone); }

DateTime DateTime::parse(std::string_view text) {
  // An instant out of range ends in the same exception as malformed text, since both come back
  // empty.
  if (auto t = tryParse(text)) return *t;
  throw FormatException("Invalid date format: " + std::string(text));
}

CalendarFields DateTime::fields() const {
  CalendarFields f;
  // Rounding down keeps the fraction non-negative before 1970: -1 microsecond is second -1 with
  // 999 milliseconds and 999 microseconds.
  const std::int64_t secs = dateTimeFloorDiv(us_, kDateTimeUsPerSecond);
  const std::int64_t sub = us_ - secs * kDateTimeUsPerSecond;
  f.millisecond = static_cast<int>(sub / 1000);
  f.microsecond = static_cast<int>(sub % 1000);
  if (utc_) {
    const std::int64_t daysSince = dateTimeFloorDiv(secs, 86'400);
    const std::int64_t secOfDay = secs - daysSince * 86'400;
    civilFromDays(daysSince, f.year, f.month, f.day);
    f.hour = static_cast<int>(secOfDay / 3600);
    f.minute = static_cast<int>((secOfDay / 60) % 60);
    f.second = static_cast<int>(secOfDay % 60);
    // Monday is 1 and Sunday 7: day 0 gives (0 + 3) mod 7 + 1 = 4.
    f.weekday = static_cast<int>(floorMod(daysSince + 3, 7) + 1);  // 1970-01-01 was a Thursday
  } else {
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    f.year = tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    // `tm_wday` has Sunday as 0; the other days already agree with the numbering used for UTC.
    f.weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
  }
  return f;
}

Duration DateTime::timeZoneOffset() const {
  if (utc_) return Duration(0);
  // The offset is looked up for this very instant, so it follows daylight saving time.
  const std::time_t t = static_cast<std::time_t>(dateTimeFloorDiv(us_, kDateTimeUsPerSecond));
  std::tm tm{};
  localtime_r(&t, &tm);
  return seconds(tm.tm_gmtoff);
}

namespace {

// Date, time and fraction: milliseconds always, microseconds when there are any.
void appendFields(std::string& out, const CalendarFields& f, char dateTimeSeparator) {
  appendYear(out, f.year);
  out.push_back('-');
  appendPadded(out, f.month, 2);
  out.push_back('-');
  appendPadded(out, f.day, 2);
  out.push_back(dateTimeSeparator);
  appendPadded(out, f.hour, 2);
  out.push_back(':');
  appendPadded(out, f.minute, 2);
  out.push_back(':');
  appendPadded(out, f.second, 2);
  out.push_back('.');
  appendPadded(out, f.millisecond, 3);
  // The microseconds continue the same fraction: 7 milliseconds and 5 microseconds give ".007005",
  // and 7 milliseconds alone ".007".
  if (f.microsecond != 0) appendPadded(out, f.microsecond, 3);
}

}  // namespace

std::string DateTime::toIso8601String() const {
  std::string out;
  out.reserve(32);
  appendFields(out, fields(), 'T');
  if (utc_) {
    out.push_back('Z');
  } else {
    const std::int64_t offMin = timeZoneOffset().count() / (60 * kDateTimeUsPerSecond);
    out.push_back(offMin < 0 ? '-' : '+');
    // Split after taking the magnitude, so that the sign appears once: -330 minutes gives
    // "-05:30".
    const std::int64_t a = offMin < 0 ? -offMin : offMin;
    appendPadded(out, a / 60, 2);
    out.push_back(':');
    appendPadded(out, a % 60, 2);
  }
  return out;
}

std::string DateTime::toString() const {
  std::string out;
  out.reserve(28);
  appendFields(out, fields(), ' ');
  // A local time gets no designator, so `tryParse` reads the text back in whatever zone is local
  // then; `toIso8601String` writes the offset instead.
  if (utc_) out.push_back('Z');
  return out;
}

}  // namespace zedevid
