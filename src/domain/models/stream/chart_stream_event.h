#pragma once

// The events of a chart subscription: a live candle with its state, a history of candle records with
// indicator values, the value history of one indicator, or a stream error. Main windows produce them
// directly; workspace sub-windows receive their map form inside the "new_candle" window message.

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "domain/core/json.h"
#include "domain/models/stream/candle_response.h"

namespace zedevid {

struct NewCandleEvent {
  CandleResponse response;

  // `CandleResponse::fromMap` of the same map.
  static NewCandleEvent fromJson(const Json& map);
  // "type": "new_candle", then every key of the response at the top level.
  Json toJson() const;
};

struct IndicatorsUpdatedEvent {
  // Map forms of candle responses, passed through undecoded.
  std::vector<Json> history;

  // "history" must be a list of maps (`TypeError` otherwise).
  static IndicatorsUpdatedEvent fromJson(const Json& map);
  Json toJson() const;
};

struct IndicatorUpdatedEvent {
  // An indicator setting id under "id" and that indicator's value history under "history".
  Json indicator;

  // "indicator" must be a map (`TypeError` otherwise).
  static IndicatorUpdatedEvent fromJson(const Json& map);
  Json toJson() const;
};

struct ErrorStreamEvent {
  std::string message;

  // The text form of "message", else of "error", else "Unknown error".
  static ErrorStreamEvent fromJson(const Json& map);
  Json toJson() const;
};

class ChartStreamEvent {
 public:
  using Value = std::variant<NewCandleEvent, IndicatorsUpdatedEvent, IndicatorUpdatedEvent, ErrorStreamEvent>;

  // Any one of the four events.
  template <typename Event>
  requires std::is_constructible_v<Value, Event> ChartStreamEvent(Event event) : value_(std::move(event)) {}

  // Decides by keys: "error" present gives an error event; without "type", a map with "candle" is a
  // bare candle record; otherwise by "type". Unknown shapes and types fail with a `FormatException`
  // ("Unknown ChartStreamEvent format", "Unknown ChartStreamEvent type: " and the type); values of
  // the wrong kind fail with a `TypeError`.
  static ChartStreamEvent fromJson(const Json& map);
  // The map form of the window message.
  Json toJson() const;

  const Value& value() const { return value_; }
  template <typename T>
  const T* as() const {
    return std::get_if<T>(&value_);
  }

 private:
  Value value_;
};

}  // namespace zedevid
