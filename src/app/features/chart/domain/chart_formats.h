#pragma once

// The chart's number and time conventions: price precision and the value-axis width that fits it,
// the text colour of a coloured axis tab, and the time-axis labels (which pattern for which visible
// span, day and month names in the app's language, times in local time).

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"

namespace zedevid::chart {

// Decimals of a market's prices: 2 from 100 up, 3 below 100, 4 below 10, 5 below 1, 6 below 0.01,
// 8 below 0.0001 (the symbol's own rule when there is no price yet).
int pricePrecision(const std::string& epic, std::optional<double> lastClose);
// 68 pixels below 5 decimals, 78 from 5 to 7, 88 from 8 up.
double valueAxisWidthFor(int precision);

// WCAG relative luminance of an ARGB colour (alpha ignored), 0 .. 1.
double relativeLuminance(std::uint32_t argb);
// Black text on a tab whose luminance is above 0.5, else white (0.5 itself reads white).
std::uint32_t textColorForLuminance(double luminance);
std::uint32_t tabTextColor(std::uint32_t background);

enum class TimeLabelFormat { fullTime, hourMin, dayMonthHourMin, dayMonth };

// The tick-label pattern for a visible span between the first and last visible bar, for a label
// at local `label`: 7 days or more "d MMM"; 36 hours or more "d MMM HH:mm", or "d MMM" at midnight;
// otherwise "HH:mm".
TimeLabelFormat tickLabelFormat(std::int64_t spanMs, const CalendarFields& label);

// "Mon 5 Feb '24 13:30", "13:30", "5 Feb 13:30", "5 Feb" with the language's names.
std::string formatTimeLabel(const CalendarFields& local, TimeLabelFormat format, Language language);

// The short label of a bar period: "1m", "15m", "1h", "4h", "1d", "1w", "1M"; SECOND is "second".
std::string formatResolutionLabel(Resolution resolution);

}  // namespace zedevid::chart
