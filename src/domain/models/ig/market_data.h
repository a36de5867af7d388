#pragma once

// The short summary row of a market, as market search, the default symbol lists and the backtest
// workbench produce it and the workspace and chart windows hold their active market. Read only.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/market_enums.h"
#include "domain/models/number_value.h"

namespace zedevid {

class MarketData {
 public:
  struct Fields {
    std::optional<NumberValue> bid;
    Duration delayTime{0};
    std::string epic;
    std::string expiry;
    std::optional<NumberValue> high;
    std::string instrumentName;
    InstrumentType instrumentType = InstrumentType::UNKNOWN;
    std::optional<NumberValue> low;
    MarketStatus marketStatus = MarketStatus::CLOSED;
    NumberValue netChange;
    std::optional<NumberValue> offer;
    NumberValue percentageChange;
    std::int64_t scalingFactor = 1;
    bool streamingPricesAvailable = false;
    DateTime updateTime;
    DateTime updateTimeUTC;
    std::optional<SupportedBroker> broker;
  };
  explicit MarketData(Fields fields) : f_(std::move(fields)) {}
  const Fields& fields() const { return f_; }
  const std::optional<NumberValue>& bid() const { return f_.bid; }
  Duration delayTime() const { return f_.delayTime; }
  const std::string& epic() const { return f_.epic; }
  const std::string& expiry() const { return f_.expiry; }
  const std::optional<NumberValue>& high() const { return f_.high; }
  const std::string& instrumentName() const { return f_.instrumentName; }
  InstrumentType instrumentType() const { return f_.instrumentType; }
  const std::optional<NumberValue>& low() const { return f_.low; }
  MarketStatus marketStatus() const { return f_.marketStatus; }
  NumberValue netChange() const { return f_.netChange; }
  const std::optional<NumberValue>& offer() const { return f_.offer; }
  NumberValue percentageChange() const { return f_.percentageChange; }
  std::int64_t scalingFactor() const { return f_.scalingFactor; }
  bool streamingPricesAvailable() const { return f_.streamingPricesAvailable; }
  const DateTime& updateTime() const { return f_.updateTime; }
  const DateTime& updateTimeUTC() const { return f_.updateTimeUTC; }
  const std::optional<SupportedBroker>& broker() const { return f_.broker; }

  // "updateTimeUTC" is a clock text "h:m:s" put on the local date of `now`; "updateTime" is such a
  // text or epoch milliseconds (a local time). "delayTime" is an integer count of minutes. A
  // "broker" text that names no broker leaves the broker empty. Unknown market status or instrument
  // type names fail with an `ArgumentError`, unreadable clock parts with a `FormatException`, a
  // clock text of fewer than three parts with a `RangeError`.
  static MarketData fromMap(const Json& map, DateTime now = DateTime::now());

  // An absent broker keeps the current one.
  MarketData copyWith(std::optional<SupportedBroker> broker) const;
  std::string toString() const;

 private:
  Fields f_;
};

}  // namespace zedevid
