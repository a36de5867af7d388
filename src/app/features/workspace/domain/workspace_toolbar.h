#pragma once

// What the workspace toolbar writes: the strategy button's label, the chart date range's label and
// the end of a picked range, and the period list in the order of the enumeration.

#include <array>
#include <optional>
#include <string>

#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"

namespace zedevid {

// "Strategy" without a real attached strategy (none, named "None", or the id "none"), else
// "Strategy | " and the name; the same in every language.
std::string workspaceStrategyLabel(const std::optional<std::string>& name, const std::optional<std::string>& id);
// Whether the menu offers "Detach Strategy".
bool workspaceCanDetachStrategy(const std::optional<std::string>& id);
// "All" (phones) or "All History" unless both ends are set; then "MM/DD - MM/DD" on phones, the
// ISO dates "YYYY-MM-DD - YYYY-MM-DD" on the desktop.
std::string workspaceDateRangeLabel(const std::optional<DateTime>& start, const std::optional<DateTime>& end, bool isMobile);
// A range picked by days ends at 23:59:59 of its last day.
DateTime workspacePickedRangeEnd(const DateTime& lastDay);
// The fifteen periods as the list shows them.
const std::array<Resolution, 15>& workspaceToolbarResolutions();

}  // namespace zedevid
