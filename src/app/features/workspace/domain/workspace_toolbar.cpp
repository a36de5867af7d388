/*
 * Turns a strategy, a date range and a picked last day into what the toolbar shows or applies,
 * with plain functions that keep no state beyond one constant period list.
 */
#include "app/features/workspace/domain/workspace_toolbar.h"

#include <cstdio>

namespace zedevid {

std::string workspaceStrategyLabel(const std::optional<std::string>& name, const std::optional<std::string>& id) {
  // A missing id does not equal "none", so a named strategy without an id still shows its name.
  if (!name || name->empty() || *name == "None" || id == std::optional<std::string>("none")) return "Strategy";
  return "Strategy | " + *name;
}

bool workspaceCanDetachStrategy(const std::optional<std::string>& id) { return id && *id != "none"; }

std::string workspaceDateRangeLabel(const std::optional<DateTime>& start, const std::optional<DateTime>& end, bool isMobile) {
  if (!start || !end) return isMobile ? "All" : "All History";
  if (isMobile) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d - %02d/%02d", start->month(), start->day(), end->month(), end->day());
    return text;
  }
  return start->toIso8601String().substr(0, 10) + " - " + end->toIso8601String().substr(0, 10);
}

// 86399 is 24 * 3600 - 1, so the result is 23:59:59 only when lastDay is at midnight; a later time
// of day runs into the next day.
DateTime workspacePickedRangeEnd(const DateTime& lastDay) { return lastDay.add(seconds(86399)); }

const std::array<Resolution, 15>& workspaceToolbarResolutions() {
  static const std::array<Resolution, 15> list = {
      Resolution::DAY,       Resolution::HOUR,      Resolution::HOUR_2,    Resolution::HOUR_3,   Resolution::HOUR_4,
      Resolution::MINUTE,    Resolution::MINUTE_10, Resolution::MINUTE_15, Resolution::MINUTE_2, Resolution::MINUTE_3,
      Resolution::MINUTE_30, Resolution::MINUTE_5,  Resolution::MONTH,     Resolution::SECOND,   Resolution::WEEK};
  return list;
}

}  // namespace zedevid
