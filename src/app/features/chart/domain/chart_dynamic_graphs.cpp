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
  out.reserve(segments.size());
  for (const PlotSegment& s : segments) {
    auto pointOf = [&](const std::optional<DateTime>& time, std::int64_t index) {
      if (time && !barTimesMs.empty()) return pointForTime(barTimesMs, time->millisecondsSinceEpoch(), barMs);
      return static_cast<double>(index);
    };
    double p1 = pointOf(s.startTime, s.startIndex);
    double p2 = pointOf(s.endTime, s.endIndex);
    double v1 = s.startPrice;
    double v2 = s.endPrice;
    if (p2 < p1) {
      std::swap(p1, p2);
      std::swap(v1, v2);
    }
    SegmentAt at;
    at.point1 = p1;
    at.value1 = v1;
    at.point2 = p2;
    at.value2 = v2;
    at.stroke = StrokeStyle{s.color ? s.color->value : kDefaultLine, s.width, {}};
    out.push_back(at);
  }
  return out;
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
    at.fill = b.bgColor ? b.bgColor->value : 0u;
    at.border = StrokeStyle{b.borderColor ? b.borderColor->value : 0u, 1.0, {}};
    if (b.text) at.text = b.text->str();
    out.push_back(at);
  }
  return out;
}

}  // namespace zedevid::chart
