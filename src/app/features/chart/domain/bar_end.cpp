/*
 * Finds a bar's end by cutting the UTC calendar fields down to the bar's start and adding its
 * length; months step to the next first day instead, as their length varies. The label turns a
 * remaining duration into whole seconds and then into text.
 */
#include "app/features/chart/domain/bar_end.h"

#include <cstdio>

namespace zedevid {

namespace {

DateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return DateTime::utc(year, month, day, hour, minute, second);
}

}  // namespace

DateTime barEnd(const DateTime& time, Resolution resolution) {
  const CalendarFields f = time.toUtc().fields();
  // Integer division cuts to the block's start: for 10:37 and 15 minutes, 37 / 15 * 15 = 30, and
  // the end is 10:45. A time exactly on 10:45 belongs to the next bar and gives 11:00.
  auto minuteBlock = [&](int n) { return at(f.year, f.month, f.day, f.hour, f.minute / n * n).add(minutes(n)); };
  // The length is added as a duration, so the last block runs over midnight: 22:10 with 4 hours
  // starts at 20:00 and ends at 00:00 the next day.
  auto hourBlock = [&](int n) { return at(f.year, f.month, f.day, f.hour / n * n).add(hours(n)); };
  switch (resolution) {
    case Resolution::SECOND:
      return at(f.year, f.month, f.day, f.hour, f.minute, f.second).add(seconds(1));
    case Resolution::MINUTE:
      return minuteBlock(1);
    case Resolution::MINUTE_2:
      return minuteBlock(2);
    case Resolution::MINUTE_3:
      return minuteBlock(3);
    case Resolution::MINUTE_5:
      return minuteBlock(5);
    case Resolution::MINUTE_10:
      return minuteBlock(10);
    case Resolution::MINUTE_15:
      return minuteBlock(15);
    case Resolution::MINUTE_30:
      return minuteBlock(30);
    case Resolution::HOUR:
      return hourBlock(1);
    case Resolution::HOUR_2:
      return hourBlock(2);
    case Resolution::HOUR_3:
      return hourBlock(3);
    case Resolution::HOUR_4:
      return hourBlock(4);
    case Resolution::DAY:
      return at(f.year, f.month, f.day).add(days(1));
    case Resolution::WEEK:
      // Monday counts as 1 and Sunday as 7: a Wednesday adds 5 days, a Monday 7, a Sunday 1, each
      // reaching the next Monday.
      return at(f.year, f.month, f.day).add(days(8 - f.weekday));
    case Resolution::MONTH:
      return f.month == 12 ? at(f.year + 1, 1, 1) : at(f.year, f.month + 1, 1);
  }
  return time;
}

std::optional<std::string> countdownLabel(Duration remaining) {
  // The count is in microseconds and the fraction is cut, so 59.9 seconds show as 00:59 and less
  // than one second gives no label.
  const std::int64_t total = remaining.count() / 1'000'000;
  if (remaining.count() <= 0 || total <= 0) return std::nullopt;
  // For 3725 seconds: h = 1, m = 62 % 60 = 2, s = 5, shown as 01:02:05. Hours are not wrapped into
  // days, so 100 hours show as 100:00:00.
  const std::int64_t h = total / 3600, m = total / 60 % 60, s = total % 60;
  char text[32];
  if (h > 0) {
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(h), static_cast<long long>(m),
                  static_cast<long long>(s));
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(m), static_cast<long long>(s));
  }
  return std::string(text);
}

}  // namespace zedevid
