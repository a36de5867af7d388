#pragma once

// The ready-made comparisons offered for a moving average in the condition picker: it crosses
// above or below another curve of the strategy or the close, or stands above or below a value.
// Each is an ordinary compare row, so the trader can open it and change either side afterwards.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

class Indicator;

// One curve a condition can read: the indicator, its main curve and the name a trader knows it by.
struct ReadyCurve {
  std::int64_t indicatorId = 0;
  IndicatorName name{};
  std::string curveName;
  std::string label;  // "EMA 9"
};

struct ReadyCondition {
  std::string label;  // "Crosses above EMA 21"
  AtomicConditionsString row;
};

// Whether a kind draws one average line over the price (the kinds that get ready conditions).
bool isMovingAverageKind(IndicatorName name);

// The indicator named by its kind and its length, when it has one: "EMA 9", "RSI 14", "MACD".
std::string indicatorInputLabel(const Indicator& indicator);
std::string indicatorInputLabel(const IndicatorSettings& settings);
// The same in a list: a second indicator of the same name gets " (2)", a third " (3)".
std::string indicatorInputLabel(std::span<const IndicatorSettings> list, const IndicatorSettings& settings);

// The indicator as a curve to compare: its first curve, labelled by its inputs.
ReadyCurve readyCurveOf(const Indicator& indicator);

// For `target` (a moving average): crosses above and below each other moving average in `curves`
// and the close, then above and below a value. Nothing for any other kind.
std::vector<ReadyCondition> readyConditionsFor(const ReadyCurve& target, const std::vector<ReadyCurve>& curves,
                                               Language language);

}  // namespace zedevid
