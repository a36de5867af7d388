#pragma once

// Small builders shared by the controller-side tests: feeds of hand-made bars and trades.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/engine/trade_list.h"
#include "domain/models/engine/trade.h"

namespace zedevid::testing {

struct Bar {
  double open, high, low, close;
};

// Bars of `minutes` length from `start`, oldest first.
inline std::vector<Candle> makeBars(const std::vector<Bar>& bars, DateTime start, int barMinutes = 15) {
  std::vector<Candle> out;
  out.reserve(bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const DateTime open = start.add(zedevid::minutes(static_cast<std::int64_t>(barMinutes) * static_cast<std::int64_t>(i)));
    out.emplace_back(open, open.add(zedevid::minutes(barMinutes)), bars[i].open, bars[i].high, bars[i].low,
                     bars[i].close, 100.0);
  }
  return out;
}

// `count` flat bars at `price`.
inline std::vector<Candle> flatBars(std::size_t count, DateTime start, double price = 1.1, int barMinutes = 15) {
  return makeBars(std::vector<Bar>(count, Bar{price, price, price, price}), start, barMinutes);
}

inline std::unique_ptr<CandlesFeed> feedOf(const std::vector<Candle>& candles) {
  auto feed = std::make_unique<CandlesFeed>();
  feed->addAll(candles);
  return feed;
}

inline std::unique_ptr<Trade> makeTrade(DealDirection direction, DateTime openTime, double entry = 1.1,
                                        std::optional<double> profit = std::nullopt,
                                        std::optional<DateTime> closeTime = std::nullopt, std::string id = "t") {
  auto t = std::make_unique<Trade>(id, id, "EURUSD", "-", entry, direction, 1.0, openTime, "Entry",
                                   TradeType::projection);
  t->profit = profit;
  if (closeTime) {
    t->closeTime = closeTime;
    t->status = TradeStatus::closed;
  }
  return t;
}

// Closed trades with the given profits, oldest first.
inline TradeList closedWithProfits(const std::vector<std::optional<double>>& profits,
                                   DealDirection direction = DealDirection::BUY) {
  TradeList out;
  const DateTime t0 = DateTime::utc(2024, 1, 1);
  for (const auto& p : profits) out.push_back(makeTrade(direction, t0, 1.1, p, t0.add(zedevid::hours(1))));
  return out;
}

}  // namespace zedevid::testing
