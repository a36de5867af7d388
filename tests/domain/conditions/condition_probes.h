#pragma once

// The rows every condition class is checked with by the shared property tests (causality, live
// feed, capacity): one row per class the factory builds, with parameters that make the class vary
// over the probe candles, the indicators those rows read and the engine state they ask about.

#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/reason_composite_map.h"
#include "domain/models/indicators/indicator_settings.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {

struct Probe {
  std::string label;
  AtomicConditionsString row;
};

// One row per class of every family the factory builds, then windows, shifts and operand shapes.
std::vector<Probe> probes();

// The fixture strategy's indicators and the extra ones the probe rows read by id.
std::vector<IndicatorSettings> indicatorRows();
ReasonCompositeMap reasonsRows();

// The same engine state over any prefix of `candles`: trade answers by candle time, fixed trades,
// the probe indicators and reasons.
void prepare(FakeConditionEngine& engine, const std::vector<Candle>& candles);

// The synthetic series with volumes that rise, fall and spike, so that the volume classes vary.
std::vector<Candle> candlesWithVolumes();

}  // namespace zedevid::testing
