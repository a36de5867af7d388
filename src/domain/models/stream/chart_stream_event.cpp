/*
 * Turns chart stream events into tagged maps and back. `ChartStreamEvent::fromJson` picks the
 * event kind from the keys and hands the whole map to that kind's own `fromJson`; `toJson` goes
 * the other way through the variant. Each written map carries a "type" that the decoder
 * recognises, so an encoded event comes back as the same kind.
 */
#include "domain/models/stream/chart_stream_event.h"

#include "domain/core/errors.h"
#include "domain/core/map_reader.h"
#include "domain/models/record_codec.h"

namespace zedevid {

NewCandleEvent NewCandleEvent::fromJson(const Json& map) { return NewCandleEvent{CandleResponse::fromMap(map)}; }

Json NewCandleEvent::toJson() const {
  Json m = Json::object();
  m["type"] = "new_candle";
  Json fields = response.toMap();
  // The fields land beside "type", so no response key may be called "type" or "error": the first
  // would replace the tag, the second would make the decoder choose an error event.
  for (auto& [key, value] : fields.items()) m[key] = std::move(value);
  return m;
}

IndicatorsUpdatedEvent IndicatorsUpdatedEvent::fromJson(const Json& map) {
  const MapReader r(map, "IndicatorsUpdatedEvent");
  const Json* history = r.optList({"history"});
  if (history == nullptr) r.fail("history", Json(nullptr), "a list of maps");
  IndicatorsUpdatedEvent event;
  event.history.reserve(history->size());
  for (const Json& element : *history) {
    // Only the kind of each element is checked; a map that is no valid candle record still passes
    // here. An empty list is accepted.
    if (!element.is_object()) r.fail("history", element, "a list of maps");
    event.history.push_back(element);
  }
  return event;
}

Json IndicatorsUpdatedEvent::toJson() const {
  Json m = Json::object();
  m["type"] = "indicators_updated";
  m["history"] = Json(history);
  return m;
}

IndicatorUpdatedEvent IndicatorUpdatedEvent::fromJson(const Json& map) {
  const MapReader r(map, "IndicatorUpdatedEvent");
  const Json* indicator = r.optMap({"indicator"});
  if (indicator == nullptr) r.fail("indicator", Json(nullptr), "a map");
  return IndicatorUpdatedEvent{*indicator};
}

Json IndicatorUpdatedEvent::toJson() const {
  Json m = Json::object();
  m["type"] = "indicator_updated";
  m["indicator"] = indicator;
  return m;
}

ErrorStreamEvent ErrorStreamEvent::fromJson(const Json& map) {
  const MapReader r(map, "ErrorStreamEvent");
  return ErrorStreamEvent{optTextForm(r, {"message", "error"}).value_or("Unknown error")};
}

Json ErrorStreamEvent::toJson() const {
  Json m = Json::object();
  m["type"] = "error";
  m["message"] = message;
  return m;
}

ChartStreamEvent ChartStreamEvent::fromJson(const Json& map) {
  const MapReader r(map, "ChartStreamEvent");
  // Comes before the "type" test, so {"type": "new_candle", "error": "x"} decodes as an error
  // event. The presence of the key decides, even when its value is null.
  if (map.contains("error")) return ErrorStreamEvent::fromJson(map);
  if (!map.contains("type")) {
    if (map.contains("candle")) return NewCandleEvent::fromJson(map);
    throw FormatException("Unknown ChartStreamEvent format");
  }
  // The key is known to exist here, which the const `operator[]` needs. A value that is not a
  // string matches none of the names and reaches the exception at the end.
  const Json& type = map["type"];
  if (type == "new_candle") return NewCandleEvent::fromJson(map);
  if (type == "indicators_updated") return IndicatorsUpdatedEvent::fromJson(map);
  if (type == "indicator_updated") return IndicatorUpdatedEvent::fromJson(map);
  if (type == "error") return ErrorStreamEvent::fromJson(map);
  std::string message("Unknown ChartStreamEvent type: ");
  message += jsonTextForm(type);
  throw FormatException(message);
}

Json ChartStreamEvent::toJson() const {
  return std::visit([](const auto& event) { return event.toJson(); }, value_);
}

}  // namespace zedevid
