#include "domain/models/stream/candle_response.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/map_reader.h"

namespace zedevid {
namespace {

[[noreturn]] void failRequired(const MapReader& r, std::string_view key) {
  std::string message(r.recordName());
  message += ": \"";
  message += key;
  message += "\" is required";
  throw TypeError(message);
}

const Json& requireMap(const MapReader& r, std::string_view key) {
  const Json* v = r.optMap({key});
  if (v == nullptr) failRequired(r, key);
  return *v;
}

const Json& requireList(const MapReader& r, std::string_view key) {
  const Json* v = r.optList({key});
  if (v == nullptr) failRequired(r, key);
  return *v;
}

// Each element must be a map.
template <typename T, typename Read>
std::vector<T> readMaps(const MapReader& r, std::string_view key, const Json& list, Read read) {
  std::vector<T> out;
  out.reserve(list.size());
  for (const Json& element : list) {
    if (!element.is_object()) r.fail(key, element, "a list of maps");
    out.push_back(read(element));
  }
  return out;
}

}  // namespace

Json IndicatorData::toMap() const {
  Json values = Json::object();
  for (const auto& [name, value] : values_) values[name] = value ? Json(*value) : Json(nullptr);
  Json m = Json::object();
  m["id"] = id_;
  m["name"] = name_;
  m["values"] = std::move(values);
  return m;
}

IndicatorData IndicatorData::fromMap(const Json& map) {
  const MapReader r(map, "IndicatorData");
  const std::int64_t id = r.requireInt({"id"});
  std::string name = r.requireString({"name"});
  const Json& valuesMap = requireMap(r, "values");
  Values values;
  values.reserve(valuesMap.size());
  for (auto it = valuesMap.begin(); it != valuesMap.end(); ++it) {
    if (it.value().is_null()) {
      values.emplace_back(it.key(), std::nullopt);
    } else if (it.value().is_number()) {
      values.emplace_back(it.key(), it.value().get<double>());
    } else {
      std::string message("IndicatorData: \"values\" entry \"");
      message += it.key();
      message += "\" must be a number or null, got ";
      message += jsonKindName(it.value());
      throw TypeError(message);
    }
  }
  return IndicatorData(id, std::move(name), std::move(values));
}

CandleResponse::CandleResponse(Candle candle) { f_.candle = std::move(candle); }

Json CandleResponse::toMap() const {
  Json m = Json::object();
  m["candle"] = f_.candle.toMap();
  Json indicators = Json::array();
  for (const auto& indicator : f_.indicators) indicators.push_back(indicator.toMap());
  m["indicators"] = std::move(indicators);
  if (f_.conditions) m["conditions"] = f_.conditions->toMap();
  Json metrics = Json::array();
  for (const auto& metric : f_.tradeMetrics) metrics.push_back(metric.toMap());
  m["trade_metrics"] = std::move(metrics);
  if (f_.controllerState) m["controller_state"] = f_.controllerState->toMap();
  return m;
}

CandleResponse CandleResponse::fromMap(const Json& map) {
  const MapReader r(map, "CandleResponse");
  Fields f;
  f.candle = Candle::fromMap(requireMap(r, "candle"));
  f.indicators = readMaps<IndicatorData>(r, "indicators", requireList(r, "indicators"), IndicatorData::fromMap);
  if (const Json* conditions = r.optMap({"conditions"})) {
    f.conditions = ConditionMetAtLastCandleReasonAndComposite::fromMap(*conditions);
  }
  if (const Json* metrics = r.optList({"trade_metrics"})) {
    f.tradeMetrics = readMaps<TradeMetrics>(r, "trade_metrics", *metrics, TradeMetrics::fromMap);
  }
  if (const Json* state = r.optMap({"controller_state"})) f.controllerState = ControllerState::fromMap(*state);
  return CandleResponse(std::move(f));
}

}  // namespace zedevid
