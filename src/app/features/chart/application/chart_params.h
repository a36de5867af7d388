#pragma once

// The key of one chart: which broker account, market, bar period, price side and date window it
// shows. The indicator list and history size travel with the key but take no part in equality, so
// changing the workspace's indicators updates the chart rather than making a second one.

#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/indicators/indicator_settings.h"

namespace zedevid {

struct ChartParams {
  SupportedBroker broker = SupportedBroker::binance;
  bool isDemo = true;
  std::string epic;
  Resolution resolution = Resolution::MINUTE;
  CandleType candleType = CandleType::mid;
  std::vector<IndicatorSettings> indicators;
  int count = 1000;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  // Set on the workspace's own chart; like the indicators and the count, not part of the key.
  bool fromWorkspace = false;

  bool operator==(const ChartParams& o) const {
    auto sameTime = [](const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
      return a.has_value() == b.has_value() && (!a || a->isAtSameMomentAs(*b));
    };
    return broker == o.broker && isDemo == o.isDemo && epic == o.epic && resolution == o.resolution &&
           candleType == o.candleType && sameTime(startDate, o.startDate) && sameTime(endDate, o.endDate);
  }
};

// Capacity of a chart's feed and rows: the broker's retention, else 50,000 candles.
std::size_t chartFeedCapacity(SupportedBroker broker);
// The resolution code stored with a market's drawings ("1MINUTE", "4HOUR").
std::string_view drawingResolutionCode(Resolution resolution);

}  // namespace zedevid
