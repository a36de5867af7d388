#pragma once

// The first line of the price panel's legend: the market's name, the bar period's short label, the
// account kind, and the open, high, low and close of the hovered candle (the newest when the
// pointer is elsewhere) with its change against the candle before it.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/candles/candles_feed.h"
#include "domain/candles/resolution.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid::chart {

struct MarketAndHlocRowArgs {
  const CandlesFeed* feed = nullptr;
  // Newest first; out of range reads as the newest candle.
  std::int64_t hoverIndex = 0;
  std::string instrumentName;
  Resolution resolution = Resolution::MINUTE;
  SupportedBroker broker = SupportedBroker::binance;
  bool isDemo = true;

  std::optional<Candle> selectedCandle() const;
  // The candle the change is measured against; none makes the candle's own open the reference.
  std::optional<Candle> previousCandle() const;
  // The feed takes no part: the row is built again whenever it is shown.
  bool operator==(const MarketAndHlocRowArgs& o) const {
    return hoverIndex == o.hoverIndex && instrumentName == o.instrumentName && resolution == o.resolution &&
           broker == o.broker && isDemo == o.isDemo;
  }
};

struct MarketAndHlocRowState {
  std::string instrumentName;
  std::string resolutionLabel;
  SupportedBroker broker = SupportedBroker::binance;
  bool isDemo = true;
  bool hasCandle = false;
  std::string openText, highText, lowText, closeText;
  std::string changeText;
  std::string changePercentText;
  bool isUp = true;

  bool operator==(const MarketAndHlocRowState&) const = default;
  static MarketAndHlocRowState compute(const MarketAndHlocRowArgs& args);
};

// "PAPER" for a demo account, "REAL" for a live one, in every language.
const char* environmentBadgeText(bool isDemo);

}  // namespace zedevid::chart
