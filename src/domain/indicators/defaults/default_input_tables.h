#pragma once

// The default input tables, one function per kind, grouped by indicator family. The indicator
// classes' own `defaultInputs` return these lists.

#include <vector>

#include "domain/indicators/input_indicator.h"

namespace zedevid::default_inputs {

// Moving-average and trend-following kinds.
std::vector<InputIndicator> simpleMovingAverage();
std::vector<InputIndicator> exponentialMovingAverage();
std::vector<InputIndicator> superTrend();
std::vector<InputIndicator> chandelierExit();

// Oscillators.
std::vector<InputIndicator> relativeStrengthIndex();
std::vector<InputIndicator> macd();
std::vector<InputIndicator> awesomeOscillator();

// Volatility, channel and volume kinds.
std::vector<InputIndicator> atr();
std::vector<InputIndicator> atrBands();
std::vector<InputIndicator> spreadAtrIndicator();

// Market-structure kinds.
std::vector<InputIndicator> pivotPointHighLow();

}  // namespace zedevid::default_inputs
