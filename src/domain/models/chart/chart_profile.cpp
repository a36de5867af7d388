#include "domain/models/chart/chart_profile.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/chart/resolution_row_code.h"
#include "domain/models/record_codec.h"

namespace zedevid {

namespace {

// Dates that are missing or do not parse read as `now`.
DateTime rowTime(const MapReader& r, std::string_view key, const DateTime& now) {
  const auto text = optTextForm(r, {key});
  if (!text) return now;
  return DateTime::tryParse(*text).value_or(now);
}

}  // namespace

ChartProfile ChartProfile::fromMap(const Json& map, DateTime now) {
  const MapReader r(map, "ChartProfile");
  Fields f;
  f.id = r.getString({"id"}, "");
  f.userId = r.getString({"user_id"}, "");
  f.name = r.getString({"name"}, "");
  f.marketEpic = r.getString({"market_epic"}, "");
  f.activeStrategyId = r.optString({"active_strategy_id"});
  if (const auto code = optTextForm(r, {"resolution"})) {
    f.resolution = resolutionFromRowCode(*code).value_or(Resolution::MINUTE);
  }
  if (const Json* indicators = r.optList({"indicators"})) {
    for (const Json& element : *indicators) {
      if (!element.is_object()) r.fail("indicators", element, "a list of indicator settings maps");
      f.indicators.push_back(IndicatorSettings::fromMap(element));
    }
  }
  f.isStrategyBuilderVisible = r.getBool({"is_strategy_builder_visible"}, false);
  f.isStrategyViewVisible = r.getBool({"is_strategy_view_visible"}, false);
  f.isStrategyReportVisible = r.getBool({"is_strategy_report_visible"}, false);
  f.strategyReportHeightRatio = r.optDouble({"strategy_report_height_ratio"});
  f.strategyBuilderWidthRatio = r.optDouble({"strategy_builder_width_ratio"});
  if (const Json* heights = r.optList({"chart_panel_heights"})) {
    std::vector<double> values;
    values.reserve(heights->size());
    for (const Json& element : *heights) {
      if (!element.is_number()) r.fail("chart_panel_heights", element, "a list of numbers");
      values.push_back(element.get<double>());
    }
    f.chartPanelHeights = std::move(values);
  }
  f.isDemo = r.getBool({"is_demo"}, true);
  if (const auto broker = r.optString({"broker"})) {
    const auto parsed = tryParseSupportedBroker(*broker);
    if (!parsed) {
      std::string message("ChartProfile: \"broker\" names no known broker: \"");
      message += *broker;
      message += '"';
      throw FormatException(message);
    }
    f.broker = *parsed;
  }
  f.createdAt = rowTime(r, "created_at", now);
  f.updatedAt = rowTime(r, "updated_at", now);
  return ChartProfile(std::move(f));
}

Json ChartProfile::toMap() const {
  Json m = Json::object();
  m["id"] = f_.id;
  m["user_id"] = f_.userId;
  m["name"] = f_.name;
  m["market_epic"] = f_.marketEpic;
  if (f_.activeStrategyId) m["active_strategy_id"] = *f_.activeStrategyId;
  m["resolution"] = resolutionRowCode(f_.resolution);
  Json indicators = Json::array();
  for (const auto& setting : f_.indicators) indicators.push_back(setting.toMap());
  m["indicators"] = std::move(indicators);
  m["is_strategy_builder_visible"] = f_.isStrategyBuilderVisible;
  m["is_strategy_view_visible"] = f_.isStrategyViewVisible;
  m["is_strategy_report_visible"] = f_.isStrategyReportVisible;
  if (f_.strategyReportHeightRatio) m["strategy_report_height_ratio"] = *f_.strategyReportHeightRatio;
  if (f_.strategyBuilderWidthRatio) m["strategy_builder_width_ratio"] = *f_.strategyBuilderWidthRatio;
  if (f_.chartPanelHeights) m["chart_panel_heights"] = *f_.chartPanelHeights;
  m["is_demo"] = f_.isDemo;
  m["broker"] = enumName(f_.broker);
  m["created_at"] = f_.createdAt.toIso8601String();
  m["updated_at"] = f_.updatedAt.toIso8601String();
  return m;
}

}  // namespace zedevid
