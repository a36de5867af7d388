#pragma once

// The Chandelier Exit trailing stops: a long stop an ATR multiple below the highest close of the
// window and a short stop the same distance above the lowest close, each ratcheted in its own
// direction while the previous close stays on its side, and a direction that turns long when the
// close rises above the previous short stop and short when it falls below the previous long stop.
//
// A new candle commits the previous candle's stops and direction; a replacement recomputes the
// newest candle from them. While the ATR warms up both stops are NaN and the direction stays.

#include <cstdint>
#include <optional>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/trend/nan_extremes.h"

namespace zedevid {

struct ChandelierExitConfig {
  int length;
  double multiplier;
};

class RollingChandelierExit {
 public:
  RollingChandelierExit(int length = 22, double multiplier = 3.0);

  void add(const FeedIndexInput& input);
  // A history pass on a cleared calculator: every candle of `feed`, oldest first, as a new one;
  // sink(candle) after each, the accessors reading as `add` leaves them.
  template <typename Sink>
  void addHistory(const CandlesFeed& feed, Sink&& sink);
  // Any change clears the calculator.
  void reconfigure(const ChandelierExitConfig& config);
  void clear();

  // Stops of the newest candle; NaN while the ATR warms up.
  std::optional<double> longStop() const { return longStop_; }
  std::optional<double> shortStop() const { return shortStop_; }
  int direction() const { return direction_; }
  int previousDirection() const { return previousDirection_; }
  // NaN while the ATR warms up.
  double atr() const { return atr_; }

  int length() const { return length_; }
  double multiplier() const { return multiplier_; }

 private:
  int length_;
  double multiplier_;
  // The newest candle's stops and direction from the committed ones, its close, the close before
  // it and its ATR (the closes' window already took the candle).
  void settle(double close, double previousClose, double atr);

  AverageTrueRange averageTrueRange_;
  // Highest and lowest close of the last `length` candles, once that many were added.
  RollingWindowRange closes_;

  std::optional<double> previousLongStop_;
  std::optional<double> previousShortStop_;
  int previousDirection_ = 1;
  std::optional<double> longStop_;
  std::optional<double> shortStop_;
  int direction_ = 1;
  double atr_ = 0.0;
};

inline void RollingChandelierExit::settle(double close, double previousClose, double atr) {
  atr_ = atr;
  const double highest = closes_.ready() ? closes_.highestValue() : close;
  const double lowest = closes_.ready() ? closes_.lowestValue() : close;
  const double distance = atr_ * multiplier_;

  const double rawLong = highest - distance;
  const double longPrev = previousLongStop_.value_or(rawLong);
  longStop_ = previousClose > longPrev ? rolling_detail::nanMax(rawLong, longPrev) : rawLong;

  const double rawShort = lowest + distance;
  const double shortPrev = previousShortStop_.value_or(rawShort);
  shortStop_ = previousClose < shortPrev ? rolling_detail::nanMin(rawShort, shortPrev) : rawShort;

  if (close > shortPrev) {
    direction_ = 1;
  } else if (close < longPrev) {
    direction_ = -1;
  } else {
    direction_ = previousDirection_;
  }
}

template <typename Sink>
void RollingChandelierExit::addHistory(const CandlesFeed& feed, Sink&& sink) {
  if (feed.isEmpty()) return;
  const auto oldest = static_cast<std::int64_t>(feed.length()) - 1;
  double previousClose = 0.0;
  averageTrueRange_.addNewCandles(feed, oldest, 0,
                                  [&](std::int64_t index, const Candle& candle, RollingReading<double> reading) {
                                    const double close = candle.close();
                                    previousLongStop_ = longStop_;
                                    previousShortStop_ = shortStop_;
                                    previousDirection_ = direction_;
                                    closes_.add(true, close, close);
                                    settle(close, index == oldest ? close : previousClose,
                                           reading.present ? reading.value : kNaN);
                                    previousClose = close;
                                    sink(candle);
                                  });
}

}  // namespace zedevid
