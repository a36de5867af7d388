/*
 * Converts a candle and its indicator values to map form and back. `CandleResponse` uses one field
 * table, `kResponse`, for both directions, while `IndicatorData` is converted by hand, its values
 * being a map whose keys are known only at run time. Input of the wrong shape ends in a
 * `TypeError`, so no partly filled record is returned.
 */
#include "domain/models/stream/candle_response.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/core/map_reader.h"
#include "domain/models/record_fields.h"

namespace zedevid {
namespace {

// Never returns, so a caller may use its pointer right after the null check. The message reads,
// for example, `IndicatorData: "values" is required`.
[[noreturn]] void failRequired(const MapReader& r, std::string_view key) {
  std::string message(r.recordName());
  message += ": \"";
  message += key;
  message += "\" is required";
  throw TypeError(message);
}

const Json& candleResponseRequireMap(const MapReader& r, std::string_view key) {
  const Json* v = r.optMap({key});
  if (v == nullptr) failRequired(r, key);
  return *v;
}

}  // namespace

Json IndicatorData::toMap() const {
  Json values = Json::object();
  // A missing value becomes null rather than a dropped key, so the name survives the round trip.
  // Of two entries with the same name the later one wins.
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
  const Json& valuesMap = candleResponseRequireMap(r, "values");
  Values values;
  values.reserve(valuesMap.size());
  // Entries take the iteration order of the map, and `operator==` is sensitive to that order.
  // Integers are accepted too: 3 is stored as 3.0.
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

// The other fields keep their defaults: empty lists and empty optionals.
CandleResponse::CandleResponse(Candle candle) { f_.candle = std::move(candle); }

namespace {
using CandleResponseFields = CandleResponse::Fields;
// Serves both `toMap` and `fromMap`, so a key or presence rule changed here changes for writing
// and reading together.
const auto kResponse = record::recordFields<CandleResponseFields>(
    "CandleResponse", record::field("candle", &CandleResponseFields::candle), record::field("indicators", &CandleResponseFields::indicators),
    record::field("conditions", &CandleResponseFields::conditions).omittedWhenNull(),
    record::field("trade_metrics", &CandleResponseFields::tradeMetrics).orOwnDefault(),
    record::field("controller_state", &CandleResponseFields::controllerState).omittedWhenNull());
}  // namespace

Json CandleResponse::toMap() const { return kResponse.write(f_); }
CandleResponse CandleResponse::fromMap(const Json& map) { return CandleResponse(kResponse.read(map)); }

}  // namespace zedevid
