#pragma once

// The calculator of the Volume Weighted Trend: a volume-weighted average of the close over
// `vwmaLength` candles (the basis), an envelope of `atrMultiplier` average true ranges of the same
// length around it, and a direction that turns up when the close ends above the envelope and down
// when it ends below. Everything that carries from candle to candle is committed at each new
// candle, so live updates of the newest candle recompute it from the previous candle's state.

#include <optional>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

struct VolumeWeightedTrendConfig {
  double atrMultiplier;
  int vwmaLength;
};

class RollingVolumeWeightedTrend {
 public:
  RollingVolumeWeightedTrend(int vwmaLength, double atrMultiplier);

  void add(const FeedIndexInput& input);
  // A different length resizes the sums and the ATR; any change clears; no change does nothing.
  void reconfigure(const VolumeWeightedTrendConfig& config);
  void clear();
  // Both sums hold `vwmaLength` values and the ATR has a value.
  bool isInitialized() const;

  std::optional<double> vwmaBasis() const { return basis_; }
  std::optional<double> upperBand() const { return upper_; }
  std::optional<double> lowerBand() const { return lower_; }
  // 1 up, -1 down, 0 none yet.
  int trendDirection() const { return direction_; }

 private:
  struct Levels {
    std::optional<double> basis;
    std::optional<double> upper;
    std::optional<double> lower;
  };

  int vwmaLength_;
  double atrMultiplier_;
  RollingSum cvSum_;
  RollingSum vSum_;
  AverageTrueRange atr_;
  std::optional<double> basis_;
  std::optional<double> upper_;
  std::optional<double> lower_;
  int direction_ = 0;
  int committedDirection_ = 0;
  Levels committed_;
};

}  // namespace zedevid
