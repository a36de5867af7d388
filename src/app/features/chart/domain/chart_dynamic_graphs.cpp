/*
 * Maps indicator segments and boxes to chart points. `SegmentPlacer` remembers the key and point
 * of each segment end, so a repeated call searches the bar times only for ends that changed. The
 * overload taking a data source works out whether those times still hold, delegates to the other,
 * then notes the source's identity and revision for next time.
 */
#include "app/features/chart/domain/chart_dynamic_graphs.h"

#include <algorithm>
#include <string>

namespace zedevid::chart {

namespace {
constexpr std::uint32_t kDefaultLine = 0xFFFFFFFF;
}  // namespace

std::vector<SegmentAt> segmentsOf(std::span<const PlotSegment> segments, std::span<const std::int64_t> barTimesMs,
                                  std::int64_t barMs) {
  std::vector<SegmentAt> out;
  // A temporary placer has no memory, so every timed end is searched.
  SegmentPlacer().place(segments, barTimesMs, barMs, false, out);
  return out;
}

void SegmentPlacer::place(std::span<const PlotSegment> segments, std::span<const std::int64_t> barTimesMs,
                          std::int64_t barMs, bool timesKept, std::vector<SegmentAt>& out, std::size_t kept) {
  // Remembered points are worthless against other bar times; clearing them also makes `known` 0,
  // so the loop starts at segment 0.
  if (!timesKept) ends_.clear();
  const std::size_t known = ends_.size();
  // With 42 segments, 40 kept and 80 known ends, work starts at segment 40. If `out` no longer has
  // the size last written, all segments are rewritten, still reusing remembered points.
  const std::size_t from = out.size() == written_ ? std::min({kept, segments.size(), known / 2}) : 0;
  ends_.resize(2 * segments.size());
  out.resize(segments.size());
  const bool searchable = !barTimesMs.empty();
  auto pointOf = [&](std::size_t e, const std::optional<DateTime>& time, std::int64_t index) {
    End& end = ends_[e];
    const bool timed = time && searchable;
    const std::int64_t at = timed ? time->millisecondsSinceEpoch() : index;
    if (e < known && end.timed == timed && end.at == at) return end.point;
    end.timed = timed;
    end.at = at;
    // An end without a time, or any end when there are no bars, takes its index as the point.
    end.point = timed ? pointForTime(barTimesMs, at, barMs) : static_cast<double>(index);
    return end.point;
  };
  for (std::size_t i = from; i < segments.size(); ++i) {
    const PlotSegment& s = segments[i];
    double p1 = pointOf(2 * i, s.startTime, s.startIndex);
    double p2 = pointOf(2 * i + 1, s.endTime, s.endIndex);
    double v1 = s.startPrice;
    double v2 = s.endPrice;
    // Ends at 12 (price 1.5) and 7 (price 1.2) become 7 (1.2) to 12 (1.5). The swap touches only
    // local copies, so `ends_` stays in the order given.
    if (p2 < p1) {
      std::swap(p1, p2);
      std::swap(v1, v2);
    }
    SegmentAt& at = out[i];
    at.point1 = p1;
    at.value1 = v1;
    at.point2 = p2;
    at.value2 = v2;
    at.stroke.argb = s.color ? s.color->value : kDefaultLine;
    at.stroke.width = s.width;
    at.stroke.dash.clear();
  }
  written_ = segments.size();
}

void SegmentPlacer::place(std::span<const PlotSegment> segments, const ChartDataSource& data, std::int64_t barMs,
                          std::vector<SegmentAt>& out, std::size_t kept) {
  // Must be decided before `placed_` is overwritten below, since it compares the source with the
  // previous call's.
  const bool timesKept =
      placed_ && placed_->identity == data.identity() && data.rowsRewrittenSince(placed_->revision).has_value();
  place(segments, data.pointValues(), barMs, timesKept, out, kept);
  placed_ = Placed{data.identity(), data.revision()};
}

std::vector<BoxAt> boxesOf(const std::vector<PlotBox>& boxes) {
  std::vector<BoxAt> out;
  out.reserve(boxes.size());
  for (const PlotBox& b : boxes) {
    BoxAt at;
    at.point1 = static_cast<double>(std::min(b.startIndex, b.endIndex));
    at.point2 = static_cast<double>(std::max(b.startIndex, b.endIndex));
    at.value1 = b.top;
    at.value2 = b.bottom;
    // A missing colour becomes 0, whose zero alpha is fully transparent.
    at.fill = b.bgColor ? b.bgColor->value : 0u;
    at.border = StrokeStyle{b.borderColor ? b.borderColor->value : 0u, 1.0, {}};
    if (b.text) at.text = b.text->str();
    out.push_back(at);
  }
  return out;
}

}  // namespace zedevid::chart
