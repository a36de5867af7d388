/*
 * Runs the absolute change between bars through two averages in turn, scales the result to a band
 * and drags the filter along only when the value gets further away than that band. Direction and
 * the buy and sell flags then follow from which way the filter moved and on which side the value
 * lies. Every add works from the state committed at the last new bar.
 */
#include "domain/indicators/trend/rolling_range_filter.h"

#include <cmath>

namespace zedevid {

// The averages are built from the already clamped period_, which is declared ahead of them. A
// period of 100 gives the second average a length of 199.
RollingRangeFilter::RollingRangeFilter(int period, double multiplier)
    : period_(clampLength(period)),
      multiplier_(multiplier),
      rangeAverage_(period_),
      smoothing_(2 * period_ - 1) {}

void RollingRangeFilter::add(const ValueInput& input) {
  const double x = input.value;
  if (input.isNewCandle) {
    // lastSource_ still holds the finished bar's final value here, so this must come before it is
    // overwritten below.
    previousSource_ = lastSource_;
    committedFilter_ = filter_;
    committedUpward_ = upward_;
    committedDownward_ = downward_;
    committedDirection_ = direction_;
  }
  // Every add starts from the committed bar, so a tick that stops early leaves no trace of an earlier one.
  filter_ = committedFilter_;
  upward_ = committedUpward_;
  downward_ = committedDownward_;
  direction_ = committedDirection_;
  buy_ = sell_ = false;
  lastSource_ = x;
  // The very first bar has nothing to differ from and counts as a change of 0.
  rangeAverage_.add(ValueInput{input.isNewCandle, previousSource_ ? std::fabs(x - *previousSource_) : 0.0});
  // The second average is fed only once the first is warm, so the two warm-up times follow one
  // another.
  if (!rangeAverage_.isInitialized()) return;
  const std::optional<double> range = rangeAverage_.currentValue();
  if (range) smoothing_.add(ValueInput{input.isNewCandle, *range});
  const std::optional<double> smooth = smoothing_.currentValue();
  if (!smoothing_.isInitialized() || !smooth || !std::isfinite(x)) return;

  const double r = *smooth * multiplier_;
  const double prev = committedFilter_.value_or(x);
  double filter;
  if (x > prev) {
    // With the filter at 100 and a band of 3, a value of 102 leaves it at 100 and a value of 105
    // lifts it to 102.
    filter = x - r < prev ? prev : x - r;
  } else {
    filter = x + r > prev ? prev : x + r;
  }
  filter_ = filter;

  // A bar on which the filter stands still keeps both counters, so a run of rises survives flat
  // bars and ends only at a fall.
  if (committedFilter_) {
    const double before = *committedFilter_;
    if (filter > before) {
      upward_ = committedUpward_ + 1.0;
      downward_ = 0.0;
    } else if (filter < before) {
      upward_ = 0.0;
      downward_ = committedDownward_ + 1.0;
    }
  }
  const double src1 = previousSource_.value_or(x);
  const bool longCondition = x > filter && x != src1 && upward_ > 0.0;
  const bool shortCondition = x < filter && x != src1 && downward_ > 0.0;
  direction_ = longCondition ? 1 : shortCondition ? -1 : committedDirection_;
  // Compared with the committed direction, so the flag marks the turn itself; a first long
  // condition after direction 0 raises none.
  buy_ = longCondition && committedDirection_ == -1;
  sell_ = shortCondition && committedDirection_ == 1;
}

std::optional<RangeFilterValue> RollingRangeFilter::currentValue() const {
  if (!rangeAverage_.isInitialized() || !smoothing_.isInitialized() || !filter_) return std::nullopt;
  const std::optional<double> smooth = smoothing_.currentValue();
  if (!smooth) return std::nullopt;
  const double r = *smooth * multiplier_;
  return RangeFilterValue{*filter_, *filter_ + r, buy_, *filter_ - r, sell_};
}

void RollingRangeFilter::reconfigure(const RangeFilterConfig& config) {
  const int length = clampLength(config.length);
  if (length == period_) {
    // The new multiplier shows in the bands at the next read, while the filter itself feels it
    // from the next add.
    multiplier_ = config.multiplier;
    return;
  }
  period_ = length;
  multiplier_ = config.multiplier;
  rangeAverage_.reconfigure(LengthConfig{period_});
  smoothing_.reconfigure(LengthConfig{2 * period_ - 1});
  clear();
}

void RollingRangeFilter::clear() {
  rangeAverage_.clear();
  smoothing_.clear();
  previousSource_.reset();
  lastSource_.reset();
  filter_.reset();
  committedFilter_.reset();
  upward_ = committedUpward_ = downward_ = committedDownward_ = 0.0;
  direction_ = committedDirection_ = 0;
  buy_ = sell_ = false;
}

}  // namespace zedevid
