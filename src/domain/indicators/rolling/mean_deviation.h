#pragma once

// The simple average and the population standard deviation of one window computed together, for
// the bands that draw both (Bollinger's): one ring of committed values, one forming bar, and the
// sums of both statistics following the same commits. The arithmetic is that of `RollingSum` and
// `RollingStDev` (whose `ShiftedSquares` it shares), so the figures are theirs bit for bit, re-adds
// included: the plain sum is re-added on the forming bar's clock, the shifted sums every `length`
// commits or when their rounding bound grows. One owner, one thread; copies are deep.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/shifted_squares.h"

namespace zedevid {

// As a `RollingSMA` and a `RollingStDev` of the same length fed the same values give them.
// The average has a value once the window is full, the deviation from the first bar.
class RollingMeanStDev {
 public:
  explicit RollingMeanStDev(int length);

  void add(const ValueInput& input);
  std::optional<double> mean() const { return mean_; }
  std::optional<double> deviation() const { return deviation_; }
  // The same values as plain pairs, for owners reading them right after the add.
  rolling_detail::Maybe meanReading() const { return mean_; }
  rolling_detail::Maybe deviationReading() const { return deviation_; }
  bool isInitialized() const { return bar_.count() == static_cast<std::size_t>(length_); }
  void clear();

  int length() const { return length_; }

 private:
  using Bar = rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar>;

  void commit(double v, bool sumResyncDue);

  int length_;
  double divisor_;  // the length
  double perValue_;
  Bar bar_;
  // The average's sums over the ring, as `RollingSum` keeps them.
  double sum_ = 0.0;
  double current_ = 0.0;
  // The deviation's sums, as `RollingStDev` keeps them.
  rolling_detail::ShiftedSquares squares_;
  rolling_detail::Maybe mean_;
  rolling_detail::Maybe deviation_;
};

// ---- Hot path, inline for the owners' per-bar loops ----

inline void RollingMeanStDev::commit(double v, bool sumResyncDue) {
  sum_ = sumResyncDue ? bar_.ring().sum() : current_;
  squares_.commit(bar_.ring(), length_, v);
}

inline void RollingMeanStDev::add(const ValueInput& input) {
  double sum = sum_;
  bar_.open(input.isNewCandle, [&](double v, bool resyncDue) {
    commit(v, resyncDue);
    sum = sum_;
  });
  const double x = input.value;
  if (!std::isfinite(x)) [[unlikely]] {
    bar_.drop();
    mean_.reset();
    deviation_.reset();
    return;
  }
  const rolling_detail::ValueRing& window = bar_.ring();
  // As `RollingSum::add`: a filling ring gives +0.0 for the value that leaves.
  current_ = x + (sum - window.nextOut());
  bar_.holdFinite(x);
  // A full window: the held value and the committed ones make `length`.
  if (window.size() + 1 >= window.capacity()) {
    mean_ = current_ / divisor_;
  } else {
    mean_.reset();
  }
  deviation_ = squares_.deviation(window, length_, perValue_, x);
}

}  // namespace zedevid
