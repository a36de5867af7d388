/*
 * Maps a pointer position to a data row and that row to a local-time badge, and separately places
 * the scissors and badge from plain geometry. `replayBadgeText` chains the first two steps and
 * returns an empty text when no row is found.
 */
#include "app/features/chart/domain/replay_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/features/chart/domain/chart_formats.h"

namespace zedevid::chart {

std::optional<std::int64_t> replayBarAt(const Chart& chart, double x) {
  if (chart.panels().empty()) return std::nullopt;
  const auto& area = chart.panels().front().graphArea;
  const auto& range = chart.pointViewport().range();
  if (!range || area.width <= 0) return std::nullopt;
  const auto rows = static_cast<std::int64_t>(chart.data().rowCount());
  if (rows == 0) return std::nullopt;
  const double point = xToPoint(x, *range, area.left, area.width);
  // `std::clamp` would let a NaN through, and converting it to an integer below is undefined.
  if (!std::isfinite(point)) return std::nullopt;
  // Points count from the data's first index, rows from zero: with a first index of 100, point
  // 102.5 rounds to 103 and gives row 3.
  const double row = std::round(point) - static_cast<double>(chart.data().firstPointIndex());
  return static_cast<std::int64_t>(std::clamp(row, 0.0, static_cast<double>(rows - 1)));
}

std::string formatReplayBadge(const CalendarFields& local, Language language) {
  // The axis's full label reads "Tue 5 Mar '24 14:30"; the badge pads the day.
  std::string label = formatTimeLabel(local, TimeLabelFormat::fullTime, language);
  if (local.day < 10) {
    // The surrounding spaces keep the search off digits inside the year or the time. Inserting one
    // past the match turns " 5 " into " 05 ".
    const std::string unpadded = " " + std::to_string(local.day) + " ";
    if (const auto at = label.find(unpadded); at != std::string::npos) label.insert(at + 1, "0");
  }
  return "Re: " + label;
}

std::string replayBadgeText(const Chart& chart, double x, Language language) {
  const auto row = replayBarAt(chart, x);
  if (!row) return {};
  const std::int64_t ms = chart.data().pointValue(static_cast<std::size_t>(*row));
  return formatReplayBadge(DateTime::fromMillisecondsSinceEpoch(ms, true).toLocal().fields(), language);
}

ReplayCutMarks replayCutMarks(double x, double y, const Rect& graphArea, double layerWidth) {
  ReplayCutMarks marks;
  marks.shade = x < layerWidth;
  // A panel shorter than the two margins keeps the scissors at the top one.
  const double clampedY = std::max(graphArea.top + 20, std::min(y, graphArea.bottom() - 40));
  marks.scissorsLeft = x - 9;
  marks.scissorsTop = clampedY - 9;
  // At x = 50 the badge would start at -25, so it is held at 8.
  marks.badgeLeft = std::max(8.0, x - 75);
  return marks;
}

}  // namespace zedevid::chart
