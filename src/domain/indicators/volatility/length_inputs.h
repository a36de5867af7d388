#pragma once

// Lengths and counts read from saved settings before they size a window or divide: a value below
// the input's minimum (a stored 0 or -5) is raised to it with a load warning naming the kind and
// the input, so a damaged setting is visible in the log rather than silently replaced.

#include <climits>
#include <limits>
#include <string>
#include <string_view>

#include "domain/indicators/setting_checks.h"

namespace zedevid {

inline int checkedLength(std::string_view kind, std::string_view title, int value, int min = 1, int max = INT_MAX) {
  setting_checks::recordRange(kind, title, min, max == INT_MAX ? std::numeric_limits<double>::infinity() : max);
  if (value >= min && value <= max) return value;
  const int taken = value < min ? min : max;
  setting_checks::warnOutOfRange(kind, title, std::to_string(value), std::to_string(taken));
  return taken;
}

// For a kind that draws nothing while a length is below its minimum: warns and says whether the
// length may size a window.
inline bool isUsableLength(std::string_view kind, std::string_view title, int value, int min = 1) {
  if (value >= min) return true;
  setting_checks::warnOutOfRange(kind, title, std::to_string(value), "no value");
  return false;
}

}  // namespace zedevid
