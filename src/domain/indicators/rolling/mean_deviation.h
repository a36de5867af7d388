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
#include <cstdint>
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
  void addNewBars(std::size_t count, Value&& value, Sink&& sink) {
    run<false>(count, value, sink);
  }
  // The same run with the deviation's square (its root not taken) in the sink, for owners that
  // take the root in a loop of their own: the run's bars then end before the root's latency.
  template <typename Value, typename Sink>
  void addNewBarsOfVariance(std::size_t count, Value&& value, Sink&& sink) {
    run<true>(count, value, sink);
  }

  int length() const { return length_; }

 private:
  using Bar = rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar>;

  // What an add changes besides the bar (the run in `addNewBars` does the same on locals).
  struct Fields {
    double& sum;
    double& current;
    rolling_detail::ShiftedSquares& squares;
    rolling_detail::Maybe& mean;
    rolling_detail::Maybe& deviation;
  };
  // `keep(sum)` stores a newly committed plain sum, as in `RollingSum::step`.
  template <typename Keep>
  void step(Fields& s, bool isNewCandle, double x, Keep&& keep);

  template <bool kVariance, typename Value, typename Sink>
  void run(std::size_t count, Value& value, Sink& sink);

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

template <typename Keep>
inline void RollingMeanStDev::step(Fields& s, bool isNewCandle, double x, Keep&& keep) {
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

template <bool kVariance, typename Value, typename Sink>
inline void RollingMeanStDev::run(std::size_t count, Value& value, Sink& sink) {
  if (count == 0) return;
  // `step` of a new bar with the bar, its ring and both sets of sums in registers: the ring's
  // positions come in as a cursor, which the shifted sums read as they read the ring. Between bars
  // only one plain sum is live, the held bar's while a value is held (the next commit takes it) and
  // the committed one otherwise, so the run carries one.
  double carried = bar_.pending() ? current_ : sum_;
  double sum = sum_;
  rolling_detail::ShiftedSquares squares = squares_;
  rolling_detail::Maybe mean = mean_;
  rolling_detail::Maybe deviation = deviation_;
  auto run = bar_.beginRun();
  // Past the warm-up, while a value is held and the ring is full, a bar's counts are constant and
  // its oldest value is the one the plain sum drops too: that loop takes neither the ring's tests
  // nor the warm-up's selections. A value that is no number leaves it for the bar by bar loop.
  const std::size_t capacity = run.ring.capacity;
  std::size_t i = 0;
  while (i < count) {
    if (run.pending && run.ring.full()) {
      // The ring's position, the held value and the re-add clock as locals, and the settings read
      // once: only a re-add hands the ring out, as a copy made on its own path.
      double* const slots = run.ring.slots;
      const int length = length_;
      const double divisor = divisor_;
      const double perValue = perValue_;
      // The sums' count of a full ring.
      const auto heldCount = static_cast<double>(static_cast<std::int64_t>(capacity) - 1);
      std::size_t next = run.ring.next;
      double held = run.held;
      rolling_detail::ResyncClock clock = run.resync;
      bool dropped = false;
      for (; i < count; ++i) {
        const double x = value(i);
        const double v = held;
        slots[next] = v;
        next = next + 1 == capacity ? 0 : next + 1;
        auto ring = [slots, capacity, &next] { return rolling_detail::ValueRing::Cursor{slots, capacity, next, capacity}; };
        sum = carried;
        if (clock.tick(capacity)) [[unlikely]] sum = ring().sum();
        const double out = slots[next];
        squares.commitToFull(heldCount, length, v, out, ring);
        if (!std::isfinite(x)) [[unlikely]] {
          // Its bar commits nothing: the bar by bar loop takes the next one.
          dropped = true;
          carried = sum;
          mean.reset();
          deviation.reset();
          sink(i, mean, deviation);
          ++i;
          break;
        }
        carried = x + (sum - out);
        held = x;
        mean = carried / divisor;
        const double variance = squares.varianceOfFull(length, perValue, x, ring);
        if constexpr (kVariance) {
          deviation = variance;
        } else {
          deviation = std::sqrt(variance);
        }
        sink(i, mean, deviation);
      }
      run.ring.next = next;
      run.held = held;
      run.pending = !dropped;
      run.resync = clock;
      continue;
    }
    const double x = value(i);
    bool resyncDue = false;
    sum = carried;
    if (run.commit(resyncDue)) {
      if (resyncDue) sum = run.ring.sum();
      squares.commit(run.ring, length_, run.held);
    }
    if (!std::isfinite(x)) [[unlikely]] {
      run.drop();
      carried = sum;
      mean.reset();
      deviation.reset();
      sink(i, mean, deviation);
      ++i;
      continue;
    }
    carried = x + (sum - run.ring.nextOut());
    run.holdFinite(x);
    if (run.ring.size + 1 >= run.ring.capacity) {
      mean = carried / divisor_;
    } else {
      mean.reset();
    }
    const double variance = squares.variance(run.ring, length_, perValue_, x);
    if constexpr (kVariance) {
      deviation = variance;
    } else {
      deviation = std::sqrt(variance);
    }
    sink(i, mean, deviation);
    ++i;
  }
  bar_.endRun(run);
  sum_ = sum;
  if (run.pending) current_ = carried;
  squares_ = squares;
  mean_ = mean;
  deviation_ = deviation;
  if constexpr (kVariance) {
    if (deviation_) deviation_ = std::sqrt(*deviation_);
  }
}

}  // namespace zedevid
