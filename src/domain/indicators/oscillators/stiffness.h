#pragma once

// Stiffness: the share, in percent, of the last `stiffnessLength` candles whose close was above its
// own lower bound (the mean of the last `movingAverageLength` closes minus 0.2 population standard
// deviations), smoothed by an EMA of `stiffnessSmoothingLength`. Counts before `stiffnessLength`
// bounds exist cover only the bounds there are and only fill the count window; the first count of a
// full window feeds the average.
//
// Each committed candle keeps whether it closed above its bound, with a running count of them, so
// a bar costs O(1): the newest bar is ranked live against the committed counts. The mean and the
// deviation come from sums centred on a value of the window, re-added every window length: a flat
// window gives its price and 0 exactly. A close that is no number is a gap. Single-threaded; copies
// are deep.

#include <optional>
#include <vector>

#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct StiffnessConfig {
  int movingAverageLength = 100;
  int stiffnessLength = 60;
  int stiffnessSmoothingLength = 3;

  bool operator==(const StiffnessConfig&) const = default;
};

class RollingStiffness {
 public:
  explicit RollingStiffness(const StiffnessConfig& config = {});

  void add(const ValueInput& input);
  std::optional<double> currentValue() const { return value_; }
  // A changed length resizes its windows in place, keeping their newest values; the value is absent
  // until the next add.
  void reconfigure(const StiffnessConfig& config);
  void clear();

  const StiffnessConfig& config() const { return config_; }

 private:
  void commit();
  void resync();

  StiffnessConfig config_;
  // The newest movingAverageLength - 1 committed closes, with sums of their distances from `shift_`.
  rolling_detail::ValueRing closes_;
  double shift_ = 0.0;
  double sum_ = 0.0;
  double squares_ = 0.0;
  std::size_t sinceResync_ = 0;
  // Of the newest stiffnessLength - 1 committed bounds, 1 where the close was above, and their sum.
  rolling_detail::ValueRing above_;
  int aboveCount_ = 0;
  // i x 100 / stiffnessLength for each count i, worked out once: a load where the bar would wait
  // on a division.
  std::vector<double> shares_;
  // Committed counts, up to stiffnessLength.
  int counts_ = 0;
  // Committed with the bar, fed once a count exists: what a gated EMA gives.
  oscillator_detail::SeededLane smoother_;
  bool barOpen_ = false;
  // The newest bar: its close, and whether it has a bound, a count and a close above the bound.
  bool pending_ = false;
  double pendingClose_ = 0.0;
  bool pendingBound_ = false;
  bool pendingAbove_ = false;
  rolling_detail::Maybe value_;
};

}  // namespace zedevid
