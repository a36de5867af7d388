#pragma once

// Lengths, periods, counts and multipliers that reach the kinds from saved settings or from an
// input edit. A stored 0 or -5 must never divide by zero or size a window, and it must not turn
// silently into some default either: a value out of its range is taken as the nearest value in
// range and a warning names the kind, the input and the value. Used by the factories and by the
// input callbacks alike, so the settings shown are the settings computed.

#include <optional>
#include <string_view>
#include <vector>

#include "domain/models/indicators/indicator_name.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid::setting_checks {

// The range a kind's checks hold an input to, by the kind and the input's title: least and most
// (infinite when open). Known once the kind has been built or an input of it edited; absent for an
// input no check reads.
struct CheckedRange {
  double least;
  double most;
};
std::optional<CheckedRange> checkedRange(IndicatorName kind, std::string_view title);
// Notes a check's range; `kind` is the kind's value name, display name or abbreviation.
void recordRange(std::string_view kind, std::string_view title, double least, double most);

// The one load warning for an input out of range: `given` was stored, `taken` is what is computed.
void warnOutOfRange(std::string_view kind, std::string_view title, std::string_view given, std::string_view taken);

// `value`, or `least` (with a warning) when it is below.
int atLeast(int value, int least, IndicatorName kind, std::string_view title);
// A length, period or count: `value`, or 1 (with a warning) when it is below 1.
int checkedLength(int value, IndicatorName kind, std::string_view title);
// `value` inside [least, most], else the nearer end (with a warning).
int within(int value, int least, int most, IndicatorName kind, std::string_view title);
// `value`, or `least` (with a warning) when it is below or no number.
double atLeast(double value, double least, IndicatorName kind, std::string_view title);

// Warns for each saved number outside the bounds of the row of its title in `rows` (the input
// then clamps it); saved inputs of other kinds and rows without bounds pass in silence.
void warnOutOfBounds(const std::vector<InputIndicator>& rows, const std::vector<InputIndicator>& saved,
                     IndicatorName kind);

}  // namespace zedevid::setting_checks
