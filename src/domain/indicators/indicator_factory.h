#pragma once

// Builds an indicator from its stored settings by choosing the kind's factory by `IndicatorName`.
// The product is the raw kind: the handler works on its `copyWith()` copy, as for every kind.

#include <memory>

#include "domain/indicators/indicator.h"
#include "domain/indicators/indicator_settings.h"

namespace zedevid {

// Null for a kind that has no implementation yet. The settings' visibility and timeframe are
// applied to the product.
std::unique_ptr<Indicator> createIndicator(const IndicatorSettings& settings);

// Whether `createIndicator` builds the kind.
bool isIndicatorImplemented(IndicatorName name);

}  // namespace zedevid
