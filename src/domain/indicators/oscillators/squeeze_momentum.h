#pragma once

// Squeeze momentum: Bollinger bands against Keltner channels tell whether the market is in a
// squeeze (the bands inside the channels), has fired (outside) or neither, and a linear-regression
// momentum of the close against the middle of its range and mean is drawn beside them.
//
// Every part follows the rolling protocol with the input's flag, so a live update replaces the
// newest value everywhere; a price that is no number is a gap in every part. The parts are windows
// of this class, committed together when a bar opens (`lane_windows.h`), each with the arithmetic
// of the calculator it stands for; the squeeze state is worked out by the add that reads the
// windows. Single-threaded; copies are deep.

#include <optional>

#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct SqueezeMomentumInput {
  double close;
  double high;
  bool isNewCandle;
  double low;
  double open;
  std::optional<double> prevClose;
};

struct SqueezeMomentumConfig {
  int bbLength;
  double bbMult;
  int kcLength;
  double kcMult;
  bool useTrueRange;
};

// Exactly one of the three states holds.
struct SqueezeMomentumOutput {
  bool noSqz;
  bool sqzOff;
  bool sqzOn;
  std::optional<double> value;
};

namespace squeeze_momentum_detail {

// The least-squares line through the window (x = index from the oldest) read at the newest bar, as
// `RollingLsma` with no offset gives it: the same sums, the same re-adds, and the full window's
// divisions done as products with reciprocals worked out once (within a few units of the last
// place of its figures). Its commit is apart from its feed, as the windows of `lane_windows.h`.
class RegressionLine {
 public:
  explicit RegressionLine(int length);

  void commit();
  // The newest bar's value; a value that is not finite is a gap.
  void feed(double x);
  void skip() { pending_ = false; }
  bool hasValue() const { return pending_; }
  double value() const { return value_; }
  void clear();

 private:
  int length_;
  oscillator_detail::LaneRing ring_;
  std::size_t resyncInterval_;
  std::size_t sinceResync_ = 0;
  bool pending_ = false;
  double held_ = 0.0;
  double sumValues_ = 0.0;
  double sumIndexValues_ = 0.0;
  double fullSumIndexes_;
  double perFullDenominator_;  // 0 for a window of one value, whose line is the value itself
  double perLength_;
  double currentSumValues_ = 0.0;
  double currentSumIndexValues_ = 0.0;
  double value_ = 0.0;
};

}  // namespace squeeze_momentum_detail

class RollingSqueezeMomentum {
 public:
  explicit RollingSqueezeMomentum(const SqueezeMomentumConfig& config);

  void add(const SqueezeMomentumInput& input);
  SqueezeMomentumOutput currentValue() const {
    const bool noSqz = !sqzOn_ && !sqzOff_;
    return SqueezeMomentumOutput{noSqz, sqzOff_, sqzOn_, value_};
  }
  // Stores the configuration and clears, even when nothing changed.
  void reconfigure(const SqueezeMomentumConfig& config);
  void clear();

  const SqueezeMomentumConfig& config() const { return config_; }

 private:
  SqueezeMomentumConfig config_;
  bool barOpen_ = false;
  // The Bollinger basis and deviation over one ring.
  oscillator_detail::MeanDeviationLane bb_;
  // The channel's averages as sums times 1 / kcLength. The channel's basis is the Bollinger
  // average when both lengths agree (the same average of the same closes, so `kcBasis_` is then not
  // fed).
  oscillator_detail::SumLane kcBasis_;
  oscillator_detail::SumLane kcRange_;
  double perKcLength_;
  // The highest high and the lowest low over one window.
  oscillator_detail::RangeLane highLow_;
  squeeze_momentum_detail::RegressionLine momentum_;
  bool sharedBasis_;
  // The newest bar's state.
  bool sqzOn_ = false;
  bool sqzOff_ = false;
  rolling_detail::Maybe value_;
};

// ---- Hot path, inline for the per-bar loop ----

namespace squeeze_momentum_detail {

inline void RegressionLine::commit() {
  if (!pending_) return;
  pending_ = false;
  ring_.push(held_);
  if (++sinceResync_ >= resyncInterval_) [[unlikely]] {
    sinceResync_ = 0;
    rolling_detail::indexWeightedSums(ring_, sumValues_, sumIndexValues_);
  } else {
    sumValues_ = currentSumValues_;
    sumIndexValues_ = currentSumIndexValues_;
  }
}

inline void RegressionLine::feed(double x) {
  held_ = x;
  pending_ = std::isfinite(x);
  if (!pending_) [[unlikely]] return;
  const oscillator_detail::LaneRing& window = ring_;
  if (window.full()) [[likely]] {
    const double f = window.nextOut();  // the oldest, the ring being full
    currentSumIndexValues_ = sumIndexValues_ - (sumValues_ - f) + (length_ - 1) * x;
    currentSumValues_ = sumValues_ - f + x;
    const double slope = (currentSumIndexValues_ * length_ - fullSumIndexes_ * currentSumValues_) * perFullDenominator_;
    const double intercept = (currentSumValues_ - fullSumIndexes_ * slope) * perLength_;
    value_ = perFullDenominator_ == 0.0 ? x : intercept + slope * (length_ - 1);
    return;
  }
  currentSumValues_ = sumValues_ + x;
  currentSumIndexValues_ = sumIndexValues_ + static_cast<double>(window.size()) * x;
  const double e = static_cast<double>(window.size() + 1);
  const double sx = e * (e - 1) / 2;
  const double d = e * (e * (e - 1) * (2 * e - 1) / 6) - sx * sx;
  if (d == 0.0) {
    value_ = x;
    return;
  }
  const double slope = (currentSumIndexValues_ * e - sx * currentSumValues_) / d;
  const double intercept = (currentSumValues_ - sx * slope) / e;
  value_ = intercept + slope * (e - 1);
}

}  // namespace squeeze_momentum_detail

}  // namespace zedevid
