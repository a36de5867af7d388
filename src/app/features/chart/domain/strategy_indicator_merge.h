#pragma once

// The indicators a chart shows while a strategy runs on it: the strategy's own first, in its order,
// each taking the place of the chart's indicator with the same id (else the first with the same
// kind) and keeping that one's visibility, then the chart's others in their order.

#include <vector>

#include "domain/models/indicators/indicator_settings.h"

namespace zedevid::chart {

std::vector<IndicatorSettings> mergeStrategyIndicators(const std::vector<IndicatorSettings>& chart,
                                                       const std::vector<IndicatorSettings>& strategy);

}  // namespace zedevid::chart
