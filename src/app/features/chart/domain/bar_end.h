#pragma once

// When the bar holding a time closes, by resolution, in UTC: minute and hour blocks start at
// multiples of their length within the hour and the day, weeks on Monday 00:00, months on the
// first. And the countdown label of the time left ("00:59", "01:02:05"; none when nothing is left).

#include <optional>
#include <string>

#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"

namespace zedevid {

DateTime barEnd(const DateTime& time, Resolution resolution);
std::optional<std::string> countdownLabel(Duration remaining);

}  // namespace zedevid
