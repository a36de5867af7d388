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
  // `count` new bars in one call, the i-th worth value(i); sink(i, meanReading(),
  // deviationReading()) after each. Bit for bit the figures of `add`, with the sums in registers
  // for the whole run (see `RollingSum::addNewBars`).
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);

  int length() const { return length_; }

 private:
  using Bar = rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar>;

  // What an add changes besides the bar: the fields themselves for `add`, locals for a run.
  template <typename Sum, typename Squares, typename Reading>
  struct StateOf {
    Sum sum;
    Sum current;
    Squares squares;
    Reading mean;
    Reading deviation;
  };
  using Fields = StateOf<double&, rolling_detail::ShiftedSquares&, rolling_detail::Maybe&>;
  using Locals = StateOf<double, rolling_detail::ShiftedSquares, rolling_detail::Maybe>;
  // `keep(sum)` stores a newly committed plain sum, as in `RollingSum::step`.
  template <typename State, typename Keep>
  void step(State& s, bool isNewCandle, double x, Keep&& keep);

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

template <typename State, typename Keep>
inline void RollingMeanStDev::step(State& s, bool isNewCandle, double x, Keep&& keep) {
  bar_.open(isNewCandle, [&](double v, bool resyncDue) {
    s.sum = resyncDue ? bar_.ring().sum() : s.current;
    keep(s.sum);
    s.squares.commit(bar_.ring(), length_, v);
  });
  if (!std::isfinite(x)) [[unlikely]] {
    bar_.drop();
    s.mean.reset();
    s.deviation.reset();
    return;
  }
  const rolling_detail::ValueRing& window = bar_.ring();
  // As `RollingSum::add`: a filling ring gives +0.0 for the value that leaves.
  s.current = x + (s.sum - window.nextOut());
  bar_.holdFinite(x);
  // A full window: the held value and the committed ones make `length`.
  if (window.size() + 1 >= window.capacity()) {
    s.mean = s.current / divisor_;
  } else {
    s.mean.reset();
  }
  s.deviation = s.squares.deviation(window, length_, perValue_, x);
}

inline void RollingMeanStDev::add(const ValueInput& input) {
  // The committed sum in a register, as in `RollingSum::add`.
  double sum = sum_;
  Fields s{sum, current_, squares_, mean_, deviation_};
  step(s, input.isNewCandle, input.value, [this](double committed) { sum_ = committed; });
}

template <typename Value, typename Sink>
inline void RollingMeanStDev::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  Locals s{sum_, current_, squares_, mean_, deviation_};
  for (std::size_t i = 0; i < count; ++i) {
    step(s, true, value(i), [](double) {});
    sink(i, s.mean, s.deviation);
  }
  sum_ = s.sum;
  current_ = s.current;
  squares_ = s.squares;
  mean_ = s.mean;
  deviation_ = s.deviation;
}

}  // namespace zedevid
