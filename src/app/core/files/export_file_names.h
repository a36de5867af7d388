#pragma once

// The pieces of the names the program gives the files it exports (backtest journals, audit
// bundles, chart snapshots).

#include <string>
#include <string_view>

#include "domain/core/date_time.h"

namespace zedevid {

// Every character outside A-Z, a-z, 0-9, "_" and "-" becomes "_".
std::string safeFileName(std::string_view name);
// The local time as ISO-8601 with "-" for ":", cut before the fraction: 2024-05-01T13-45-12.
std::string exportTimeStamp(DateTime localTime);

}  // namespace zedevid
