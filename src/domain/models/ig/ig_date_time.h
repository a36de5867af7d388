#pragma once

// The lenient reader of broker time stamps: ISO-8601 texts and the broker's "2024/01/15 10:30:00"
// form; a time without a zone is taken as UTC.

#include <optional>
#include <string_view>

#include "domain/core/date_time.h"

namespace zedevid {

// A UTC time, or absent for empty or unreadable text (a date without a time is unreadable).
std::optional<DateTime> parseIgDateTime(std::optional<std::string_view> text);

}  // namespace zedevid
