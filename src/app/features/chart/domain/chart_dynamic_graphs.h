#pragma once

// The line segments and boxes that drawing indicators (divergence lines, order blocks) keep in
// lists of their own, turned into the chart's segment and box graphs. Their bar indices count from
// the oldest candle, which is the chart's row (and point) of that bar.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/features/chart/domain/chart_model.h"
#include "domain/indicators/plot.h"

namespace zedevid::chart {

// The ends go left to right, each keeping its price; an end with a time lands on the bar nearest to
// it among `barTimesMs` (ascending).
std::vector<SegmentAt> segmentsOf(std::span<const PlotSegment> segments, std::span<const std::int64_t> barTimesMs,
                                  std::int64_t barMs);
std::vector<BoxAt> boxesOf(const std::vector<PlotBox>& boxes);

// As `segmentsOf`, keeping where each segment's ends landed: while the bar times stay those of the
// last call (a live tick rewrites its bar in place), an end anchored as before takes its point again
// without a search, so a tick costs a compare per segment rather than two searches of the history.
class SegmentPlacer {
 public:
  // `timesKept`: `barTimesMs` holds the times of the previous call. `kept`: how many leading segments
  // are, unchanged, those of the previous call; while the times are kept too and `out` is as that
  // call left it, they are not looked at again, so a tick costs what its newest segments need.
  void place(std::span<const PlotSegment> segments, std::span<const std::int64_t> barTimesMs, std::int64_t barMs,
             bool timesKept, std::vector<SegmentAt>& out, std::size_t kept = 0);
  // On the rows of `data`, whose revisions tell whether its times are those of the last call.
  void place(std::span<const PlotSegment> segments, const ChartDataSource& data, std::int64_t barMs,
             std::vector<SegmentAt>& out, std::size_t kept = 0);
  // The number the caller gave the segments of the last call (0 before any), for it to learn next
  // time how many of them are kept.
  std::uint64_t segmentsVersion() const { return segmentsVersion_; }
  void setSegmentsVersion(std::uint64_t version) { segmentsVersion_ = version; }

 private:
  // What an end's point depends on besides the bar times, and the point it gave.
  struct End {
    std::int64_t at = 0;  // its time in ms, else its index
    bool timed = false;
    double point = 0;
  };
  std::vector<End> ends_;  // two a segment, start then end, as given
  std::size_t written_ = 0;  // segments the last call put in its `out`
  std::uint64_t segmentsVersion_ = 0;
  struct Placed {
    std::uint64_t identity = 0;
    std::uint64_t revision = 0;
  };
  std::optional<Placed> placed_;  // the rows of the last call
};

}  // namespace zedevid::chart
