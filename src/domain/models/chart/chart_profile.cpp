#include "domain/models/chart/chart_profile.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/chart/resolution_row_code.h"
#include "domain/models/record_codec.h"
#include "domain/models/record_fields.h"

namespace zedevid {

namespace {
using ChartProfileFields = ChartProfile::Fields;

// Dates that do not parse read as missing.
std::optional<DateTime> readRowTime(const MapReader& r, std::string_view key) {
  const auto text = optTextForm(r, {key});
  return text ? DateTime::tryParse(*text) : std::nullopt;
}
// A code no resolution has reads as one minute.
Resolution readResolution(const MapReader& r, std::string_view key) {
  const auto code = optTextForm(r, {key});
  return code ? resolutionFromRowCode(*code).value_or(Resolution::MINUTE) : ChartProfileFields().resolution;
}
Json resolutionJson(Resolution resolution) { return resolutionRowCode(resolution); }
std::vector<IndicatorSettings> readIndicators(const MapReader& r, std::string_view key) {
  std::vector<IndicatorSettings> out;
  if (const Json* indicators = r.optList({key})) {
    for (const Json& element : *indicators) {
      if (!element.is_object()) r.fail(key, element, "a list of indicator settings maps");
      out.push_back(IndicatorSettings::fromMap(element));
    }
  }
  return out;
}
Json indicatorsJson(const std::vector<IndicatorSettings>& settings) {
  Json out = Json::array();
  for (const auto& setting : settings) out.push_back(setting.toMap());
  return out;
}
std::optional<std::vector<double>> readHeights(const MapReader& r, std::string_view key) {
  const Json* heights = r.optList({key});
  if (heights == nullptr) return std::nullopt;
  std::vector<double> values;
  values.reserve(heights->size());
  for (const Json& element : *heights) {
    if (!element.is_number()) r.fail(key, element, "a list of numbers");
    values.push_back(element.get<double>());
  }
  return values;
}
std::optional<SupportedBroker> readBroker(const MapReader& r, std::string_view key) {
  const auto broker = r.optString({key});
  if (!broker) return std::nullopt;
  const auto parsed = tryParseSupportedBroker(*broker);
  if (!parsed) {
    std::string message("ChartProfile: \"broker\" names no known broker: \"");
    message += *broker;
    message += '"';
    throw FormatException(message);
  }
  return parsed;
}

const auto kChartProfileProfile = record::recordFields<ChartProfileFields>(
    "ChartProfile", record::field("id", &ChartProfileFields::id).orOwnDefault(), record::field("user_id", &ChartProfileFields::userId).orOwnDefault(),
    record::field("name", &ChartProfileFields::name).orOwnDefault(), record::field("market_epic", &ChartProfileFields::marketEpic).orOwnDefault(),
    record::field("active_strategy_id", &ChartProfileFields::activeStrategyId).omittedWhenNull(),
    record::field("resolution", &ChartProfileFields::resolution).reads(readResolution).writes(resolutionJson),
    record::field("indicators", &ChartProfileFields::indicators).reads(readIndicators).writes(indicatorsJson),
    record::field("is_strategy_builder_visible", &ChartProfileFields::isStrategyBuilderVisible).orOwnDefault(),
    record::field("is_strategy_view_visible", &ChartProfileFields::isStrategyViewVisible).orOwnDefault(),
    record::field("is_strategy_report_visible", &ChartProfileFields::isStrategyReportVisible).orOwnDefault(),
    record::field("strategy_report_height_ratio", &ChartProfileFields::strategyReportHeightRatio).omittedWhenNull(),
    record::field("strategy_builder_width_ratio", &ChartProfileFields::strategyBuilderWidthRatio).omittedWhenNull(),
    record::field("chart_panel_heights", &ChartProfileFields::chartPanelHeights).reads(readHeights).omittedWhenNull(),
    record::field("is_demo", &ChartProfileFields::isDemo).orOwnDefault(),
    record::field("broker", &ChartProfileFields::broker).reads(readBroker).orOwnDefault(),
    record::field("created_at", &ChartProfileFields::createdAt).reads(readRowTime).orOwnDefault(),
    record::field("updated_at", &ChartProfileFields::updatedAt).reads(readRowTime).orOwnDefault());
}  // namespace

// Dates that are missing or do not parse read as `now`.
ChartProfile ChartProfile::fromMap(const Json& map, DateTime now) {
  ChartProfileFields start;
  start.createdAt = now;
  start.updatedAt = now;
  return ChartProfile(kChartProfileProfile.read(map, std::move(start)));
}

Json ChartProfile::toMap() const { return kChartProfileProfile.write(f_); }

}  // namespace zedevid
