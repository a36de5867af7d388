#pragma once

// The range filter: the close smoothed into a stepped line that moves only when the close leaves a
// band of one smoothed average range around the previous filter value. The range is the absolute
// change of the close, averaged by an EMA of the period and smoothed again by an EMA of twice the
// period less one. Upward and downward counters count the bars the filter rose or fell in a row;
// a long condition (close above a rising filter) after a short one gives a buy flag, and the other
// way round a sell flag. Each new bar commits the previous bar's filter, counters and direction;
// live updates recompute the newest bar from them.

#include <optional>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

struct RangeFilterConfig {
  int length;
  double multiplier;
};

struct RangeFilterValue {
  double filter;
  double highBand;
  bool buy;
  double lowBand;
  bool sell;
};

class RollingRangeFilter {
 public:
  RollingRangeFilter(int period, double multiplier);

  void add(const ValueInput& input);
  // Absent until both averages are warm and a filter value exists.
  std::optional<RangeFilterValue> currentValue() const;
  // A new multiplier alone keeps the state; a new length restarts.
  void reconfigure(const RangeFilterConfig& config);
  void clear();

  int period() const { return period_; }
  double multiplier() const { return multiplier_; }
  double upward() const { return upward_; }
  double downward() const { return downward_; }
  int direction() const { return direction_; }

 private:
  int period_;
  double multiplier_;
  RollingEMA rangeAverage_;
  RollingEMA smoothing_;
  std::optional<double> previousSource_;
  std::optional<double> lastSource_;
  std::optional<double> filter_;
  std::optional<double> committedFilter_;
  double upward_ = 0.0;
  double committedUpward_ = 0.0;
  double downward_ = 0.0;
  double committedDownward_ = 0.0;
  int direction_ = 0;
  int committedDirection_ = 0;
  bool buy_ = false;
  bool sell_ = false;
};

}  // namespace zedevid
