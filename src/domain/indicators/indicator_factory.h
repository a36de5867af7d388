#pragma once

// Builds an indicator kind from its stored settings by `IndicatorName`: the kind's factory with the
// settings' id and input values, then the settings' visibility and timeframe. The product is the raw
// kind: the engine works on its `copyWith()`, as with every indicator.

#include <cstdint>
#include <memory>
#include <vector>

#include "domain/indicators/indicator.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

// Whether `createIndicator` can build the kind yet.
bool canCreateIndicator(IndicatorName name);

// The kind's factory product for `id` and `inputs`; an `UnsupportedError` for a kind without a class
// yet, a `TypeError` when a factory that reads its inputs meets a value of the wrong kind.
std::unique_ptr<Indicator> createRawIndicator(IndicatorName name, std::int64_t id,
                                              const std::vector<InputIndicator>& inputs);

// As `createRawIndicator`, then the stored visibility and timeframe, which have the last word over
// anything the kind's own inputs set.
std::unique_ptr<Indicator> createIndicator(const IndicatorSettings& settings);

}  // namespace zedevid
