#pragma once

// The Chandelier Exit trailing stops: a long stop an ATR multiple below the highest close of the
// window and a short stop the same distance above the lowest close, each ratcheted in its own
// direction while the previous close stays on its side, and a direction that turns long when the
// close rises above the previous short stop and short when it falls below the previous long stop.
//
// A new candle commits the previous candle's stops and direction; a replacement recomputes the
// newest candle from them. While the ATR warms up both stops are NaN and the direction stays.

#include <optional>

#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

struct ChandelierExitConfig {
  int length;
  double multiplier;
};

class RollingChandelierExit {
 public:
  RollingChandelierExit(int length = 22, double multiplier = 3.0);

  void add(const FeedIndexInput& input);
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
  AverageTrueRange averageTrueRange_;
  // Highest and lowest close of the last `length` candles, once that many were added.
  RollingHighestHigh highestClose_;
  RollingLowestLow lowestClose_;

  std::optional<double> previousLongStop_;
  std::optional<double> previousShortStop_;
  int previousDirection_ = 1;
  std::optional<double> longStop_;
  std::optional<double> shortStop_;
  int direction_ = 1;
  double atr_ = 0.0;
};

}  // namespace zedevid
