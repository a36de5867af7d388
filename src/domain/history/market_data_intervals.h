#pragma once

// The one interval table of the market-data services, shared by live streams and history: which
// interval a source is asked for when a chart wants a resolution. A source that offers the
// resolution's own length is asked for it; otherwise for the longest interval it offers that
// divides the resolution, and the caller combines those bars into bars of the resolution (history
// resamples, live feeds bucket). When no offered interval divides it, the source cannot serve the
// resolution. So a candle delivered for a resolution always has that resolution's length.

#include <optional>
#include <string>

#include "domain/candles/resolution.h"
#include "domain/core/date_time.h"

namespace zedevid {

enum class MarketDataSource {
  binance,       // spot REST klines and kline streams
  bybit,         // v5 REST klines and public kline streams
  financeChart,  // the finance chart service
  tbank,         // the broker's invest market-data service
};

struct SourceInterval {
  std::string name;  // as the source writes it ("1h", "60", "60m", "CANDLE_INTERVAL_HOUR")
  Duration length;   // a calendar month counts as the month resolution's length
  // Whether bars of this interval must be combined into the resolution's bars.
  bool combined = false;
};

std::optional<SourceInterval> sourceInterval(MarketDataSource source, Resolution resolution);

// One page of klines of an exchange's REST interface.
struct KlinePageRequest {
  std::string symbol;
  std::string interval;  // the exchange's name ("60", "D")
  Duration barLength;
  int limit = 1000;  // clamped to 1..1000
  std::optional<DateTime> start;
  std::optional<DateTime> end;
};


}  // namespace zedevid
