#pragma once

// A live candle with the state computed for it: indicator values, the reasons met on it, the running
// trade figures and the engine's flags. The record that the main window relays to workspace
// sub-windows inside the "new_candle" message.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/core/json_fwd.h"
#include "domain/models/engine/condition_met_at_last_candle.h"
#include "domain/models/engine/controller_state.h"
#include "domain/models/engine/trade_metrics.h"

namespace zedevid {

// The values of one indicator at a candle, by curve or plot name.
class IndicatorData {
 public:
  using Values = std::vector<std::pair<std::string, std::optional<double>>>;

  IndicatorData(std::int64_t id, std::string name, Values values)
      : id_(id), name_(std::move(name)), values_(std::move(values)) {}

  // The indicator setting's id.
  std::int64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  const Values& values() const { return values_; }

  // {"id", "name", "values"}.
  Json toMap() const;
  // "id" a whole number, "name" a text, "values" a map of numbers or nulls; anything else fails with
  // a `TypeError`.
  static IndicatorData fromMap(const Json& map);

  bool operator==(const IndicatorData&) const = default;

 private:
  std::int64_t id_;
  std::string name_;
  Values values_;
};

class CandleResponse {
 public:
  struct Fields {
    Candle candle;
    std::vector<IndicatorData> indicators;
    std::optional<ConditionMetAtLastCandleReasonAndComposite> conditions;
    std::vector<TradeMetrics> tradeMetrics;
    std::optional<ControllerState> controllerState;
  };

  explicit CandleResponse(Fields fields) : f_(std::move(fields)) {}
  // The candle alone, as the direct exchange streams deliver it.
  explicit CandleResponse(Candle candle);

  const Fields& fields() const { return f_; }
  const Candle& candle() const { return f_.candle; }
  const std::vector<IndicatorData>& indicators() const { return f_.indicators; }
  const std::optional<ConditionMetAtLastCandleReasonAndComposite>& conditions() const { return f_.conditions; }
  const std::vector<TradeMetrics>& tradeMetrics() const { return f_.tradeMetrics; }
  const std::optional<ControllerState>& controllerState() const { return f_.controllerState; }

  // "candle", "indicators", "conditions" (when present), "trade_metrics", "controller_state" (when
  // present).
  Json toMap() const;
  // "candle" must be a map and "indicators" a list of maps; the others may be missing or null. A
  // value of the wrong kind fails with a `TypeError`.
  static CandleResponse fromMap(const Json& map);

 private:
  Fields f_;
};

}  // namespace zedevid
