#pragma once

// The resolution codes of chart profile and drawing rows ("4HOUR", "15MINUTE", "1MINUTE"), which
// differ from the value names that indicator settings store ("HOUR_4", "MINUTE_15", "MINUTE").

#include <optional>
#include <string_view>

#include "domain/candles/resolution.h"

namespace zedevid {

std::string_view resolutionRowCode(Resolution resolution);
// The short label traders read ("1s", "15m", "4h", "1d", "1w", "1M").
std::string_view resolutionShortLabel(Resolution resolution);
// Exact match on a row code; absent for anything else (value names included).
std::optional<Resolution> resolutionFromRowCode(std::string_view code);

}  // namespace zedevid
