#pragma once

// A time zone that turns wall-clock fields into instants without the C library: UTC, a fixed offset,
// or a zone of the system's zone database read once from its file. Reading a candle file through it
// costs no system call per row, and the result does not depend on the machine's own zone.
//
// Database zones use the file's transition table (Debian ships it to 2037); instants after the last
// transition keep its offset.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/date_time.h"

namespace zedevid {

class TimeZone {
 public:
  // UTC.
  TimeZone() = default;
  static TimeZone utc() { return TimeZone(); }
  static TimeZone fixed(Duration offset);
  // "UTC", "Z", an offset ("+02:00", "-0530", "+09") or a database name ("Europe/Paris") looked up
  // under `databaseDirectory`. Absent when the text is none of these or the zone file is unreadable.
  static std::optional<TimeZone> named(std::string_view name,
                                       const std::string& databaseDirectory = "/usr/share/zoneinfo");
  // A zone from the bytes of a zone-database file (the "TZif" format); absent when they are not one.
  static std::optional<TimeZone> fromTzif(std::string name, std::string_view bytes);

  const std::string& name() const { return name_; }
  // Offset from UTC at an instant.
  Duration offsetAt(const DateTime& instant) const;
  // The instant at which the zone's clocks show `wallClock` (the fields of a UTC time). A time that
  // the clocks skip reads with the offset before the change, a time they show twice as its first
  // occurrence. Absent beyond the range of `DateTime`.
  std::optional<DateTime> fromWallClock(const DateTime& wallClock) const;

 private:
  std::int64_t offsetSecondsAt(std::int64_t utcSeconds) const;

  std::string name_ = "UTC";
  // Ascending UTC seconds of the transitions and the offset that starts at each.
  std::vector<std::int64_t> transitions_;
  std::vector<std::int32_t> offsets_;
  std::int32_t initialOffset_ = 0;
};

}  // namespace zedevid
