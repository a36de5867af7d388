#pragma once

// Where the replay's start bar is cut: the bar under the pointer on the main panel, the time badge
// that names it, and where the scissors and the badge sit so they stay inside the chart.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/features/chart/domain/chart_model.h"

namespace zedevid::chart {

// The row (oldest first) under `x` on the main panel: rounded half away from zero and clamped to
// the rows. None while the main panel is missing or not laid out, or without rows.
std::optional<std::int64_t> replayBarAt(const Chart& chart, double x);

// "Re: " and the bar's local time as "Tue 05 Mar '24 14:30" with the language's names.
std::string formatReplayBadge(const CalendarFields& local, Language language);
// The badge of the bar under `x`; empty without a bar.
std::string replayBadgeText(const Chart& chart, double x, Language language);

struct ReplayCutMarks {
  bool shade = false;       // the bars right of the line are darkened
  double scissorsLeft = 0;  // the 18 px scissors box
  double scissorsTop = 0;
  double badgeLeft = 0;
};
// The pointer at (x, y) over a layer `layerWidth` wide above the main panel's `graphArea`.
ReplayCutMarks replayCutMarks(double x, double y, const Rect& graphArea, double layerWidth);

}  // namespace zedevid::chart
