#pragma once

// The stored description of one indicator on a chart or in a strategy: its kind, id, visibility,
// timeframe and input values. Travels as JSON inside chart profiles, strategy records and window
// messages.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "domain/candles/resolution.h"
#include "domain/core/json.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid {

class IndicatorSettings {
 public:
  std::int64_t id = 0;
  IndicatorName indicatorName = IndicatorName::macd;
  std::vector<InputIndicator> inputIndicators;
  bool isVisible = true;
  std::optional<Resolution> timeframe;

  // Visible, no timeframe.
  static IndicatorSettings createDefault(std::int64_t id, IndicatorName indicatorName,
                                         std::vector<InputIndicator> inputs);

  // Keys "id", "indicatorName", "isVisible", "timeframe", "inputIndicators" (an object keyed by
  // input title, in list order; a repeated title keeps its first place and the later input).
  Json toMap() const;
  // The compact text of `toMap`, written without building the map.
  void writeJson(JsonTextWriter& out) const;
  // Lenient: an unknown kind reads as macd, an unreadable id as 100, an unknown timeframe as none.
  // Fails with a `TypeError` when the visibility is not a boolean or an input fails to read.
  static IndicatorSettings fromMap(const Json& map);

  // A new list of the kind's default inputs.
  static std::vector<InputIndicator> getIndicatorSettingsByIndicatorName(IndicatorName indicatorName);

  // Same kind, timeframe and input values by title (numbers by value, colours by number,
  // enumeration values by name); ids, visibility, groups, bounds and options do not count.
  bool hasSameConfiguration(const IndicatorSettings& other) const;

  IndicatorListEntry listEntry() const { return IndicatorListEntry{id, indicatorName}; }
};

// The label of `settings` within `list` (the list label rule of the name catalogue).
std::string getDisplayName(std::span<const IndicatorSettings> list, const IndicatorSettings& settings);

}  // namespace zedevid
