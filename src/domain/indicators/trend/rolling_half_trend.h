#pragma once

// The HalfTrend line: the trend turns up when the average of the last `amplitude` lows rises above
// the lowest `amplitude`-bar highest high seen since it turned down and the close breaks above the
// previous candle's high, and down the other way round; in between the line only moves with the
// trend. The channel lies `channelDeviation` half ATRs (Wilder, 100 bars) around the line.
// Each new candle commits the previous candle's trend and lines; live updates recompute from them.

#include <optional>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

class RollingHalfTrend {
 public:
  RollingHalfTrend(int amplitude, int channelDeviation);

  void add(const FeedIndexInput& input);
  void clear();

  bool isInitialized() const { return initialized_; }
  int trend() const { return trend_; }                       // 0 up, 1 down
  std::optional<double> ht() const { return ht_; }
  std::optional<double> upperChannel() const { return upperChannel_; }
  std::optional<double> lowerChannel() const { return lowerChannel_; }
  bool isBuySignal() const { return buySignal_; }
  bool isSellSignal() const { return sellSignal_; }

 private:
  int amplitude_;
  int channelDeviation_;
  AverageTrueRange atr_;
  RollingSMA highSma_;
  RollingSMA lowSma_;
  RollingHighestHigh highestHigh_;
  RollingLowestLow lowestLow_;
  bool initialized_ = false;
  // The candle being computed.
  int trend_ = 0;
  int nextTrend_ = 0;
  std::optional<double> maxLow_;
  std::optional<double> minHigh_;
  double upLine_ = kNaN;
  double downLine_ = kNaN;
  std::optional<double> upperChannel_;
  std::optional<double> lowerChannel_;
  std::optional<double> ht_;
  bool buySignal_ = false;
  bool sellSignal_ = false;
  // As of the end of the previous candle.
  int committedTrend_ = 0;
  int committedNextTrend_ = 0;
  std::optional<double> committedMaxLow_;
  std::optional<double> committedMinHigh_;
  double committedUpLine_ = kNaN;
  double committedDownLine_ = kNaN;
};

}  // namespace zedevid
