#pragma once

// The line segments and boxes that drawing indicators (divergence lines, order blocks) keep in
// lists of their own, turned into the chart's segment and box graphs. Their bar indices count from
// the oldest candle, which is the chart's row (and point) of that bar.

#include <cstdint>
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

}  // namespace zedevid::chart
