#pragma once

// Windows for calculators that hold several of them over the same bars and commit them together:
// each does the arithmetic of the rolling calculator it stands for, bit for bit, with the commit of
// the newest bar apart from the feed that computes it. The owner commits every window when a bar
// opens (a new bar, or a replacement while none is open) and then feeds each window once per add,
// or skips it; committing again without a feed in between changes nothing, so a window the bar does
// not reach may be committed anyway, which is what a gated calculator's commit on its next feed
// gives. Values that are not finite are gaps, as in the calculators. Internal to the oscillators;
// one owner, one thread; copies are deep.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/shifted_squares.h"

namespace zedevid::oscillator_detail {

// The committed values of a window and the shifted squares of a deviation over them are the shared
// rolling pieces themselves; the lanes differ only in when they commit.
using LaneRing = rolling_detail::ValueRing;
using LaneSquares = rolling_detail::ShiftedSquares;

// The sum of the newest `length` values, as `RollingSum` keeps it: the same additions, the same
// re-adds every max(length, 1024) commits.
class SumLane {
 public:
  explicit SumLane(int length)
      : ring_(static_cast<std::size_t>(clampLength(length))),
        resyncInterval_(std::max(ring_.capacity(), rolling_detail::ResyncClock::kMinInterval)) {}

  // True when a held value went into the ring.
  bool commit() {
    if (!pending_) return false;
    pending_ = false;
    ring_.push(held_);
    if (++sinceResync_ >= resyncInterval_) [[unlikely]] {
      sinceResync_ = 0;
      sum_ = ring_.sum();
    } else {
      sum_ = current_;
    }
    return true;
  }
  // The newest bar's value: its window's sum, or a gap (false).
  bool feed(double x) {
    if (!std::isfinite(x)) [[unlikely]] {
      pending_ = false;
      return false;
    }
    current_ = x + (sum_ - ring_.nextOut());  // the ring gives +0.0 while it fills
    held_ = x;
    pending_ = true;
    return true;
  }
  void skip() { pending_ = false; }

  bool pending() const { return pending_; }
  double current() const { return current_; }
  // The value the last feed took (and the last commit pushed), and the committed values.
  double held() const { return held_; }
  const LaneRing& ring() const { return ring_; }
  // The window holds `length` values with the newest one.
  bool full() const { return pending_ && ring_.size() + (ring_.full() ? 0 : 1) == ring_.capacity(); }
  // As `RollingSum::count`: the values in the window, the newest one included when it was fed.
  std::size_t count() const { return pending_ && !ring_.full() ? ring_.size() + 1 : ring_.size(); }
  void clear() { *this = SumLane(static_cast<int>(ring_.capacity())); }

  // The lane as plain values for a loop over many bars, with the arithmetic of `commit`, `feed` and
  // `full`: in locals they stay in registers, where the lane's fields would be stored and reloaded
  // around every write the loop makes through a pointer. `endRun` writes them back.
  struct Run {
    LaneRing::Cursor ring;
    std::size_t resyncInterval;
    std::size_t sinceResync;
    bool pending;
    double held;
    double sum;
    double current;

    bool commit() {
      if (!pending) return false;
      pending = false;
      ring.push(held);
      if (++sinceResync >= resyncInterval) [[unlikely]] {
        sinceResync = 0;
        sum = ring.sum();
      } else {
        sum = current;
      }
      return true;
    }
    bool feed(double x) {
      if (!std::isfinite(x)) [[unlikely]] {
        pending = false;
        return false;
      }
      current = x + (sum - ring.nextOut());
      held = x;
      pending = true;
      return true;
    }
    bool full() const { return pending && ring.size + (ring.full() ? 0 : 1) == ring.capacity; }
  };
  Run beginRun() { return Run{ring_.cursor(), resyncInterval_, sinceResync_, pending_, held_, sum_, current_}; }
  void endRun(const Run& run) {
    ring_.store(run.ring);
    sinceResync_ = run.sinceResync;
    pending_ = run.pending;
    held_ = run.held;
    sum_ = run.sum;
    current_ = run.current;
  }

 private:
  LaneRing ring_;
  std::size_t resyncInterval_;
  std::size_t sinceResync_ = 0;
  bool pending_ = false;
  double held_ = 0.0;
  double sum_ = 0.0;
  double current_ = 0.0;
};

// The simple average and the population deviation of the newest `length` values, as
// `RollingMeanStDev` gives them: its sum and its shifted squares over one ring.
class MeanDeviationLane {
 public:
  explicit MeanDeviationLane(int length) : length_(clampLength(length)), perValue_(1.0 / length_), sum_(length_) {}

  void commit() {
    if (sum_.commit()) squares_.commit(sum_.ring(), length_, sum_.held());
  }
  // The newest bar's value; false for a gap.
  bool feed(double x) { return sum_.feed(x); }
  void skip() { sum_.skip(); }

  // After a feed that took its value: the window holds `length` values with the newest one.
  bool full() const { return sum_.ring().full() || sum_.ring().size() + 1 == sum_.ring().capacity(); }
  // After a feed that took its value: the average (for a full window) and the deviation.
  double mean() const { return sum_.current() / length_; }
  double deviation() const { return squares_.deviation(sum_.ring(), length_, perValue_, sum_.held()); }
  // What `mean` divides by the length and what `deviation` takes the square root of, for owners
  // that finish a run of bars in a loop of their own.
  double sum() const { return sum_.current(); }
  double variance() const { return squares_.variance(sum_.ring(), length_, perValue_, sum_.held()); }
  bool pending() const { return sum_.pending(); }
  int length() const { return length_; }
  void clear() { *this = MeanDeviationLane(length_); }

 private:
  int length_;
  double perValue_;
  SumLane sum_;  // the average's sum over the ring the shifted squares follow
  LaneSquares squares_;
};

// An exponential average seeded with the simple average of its first `period` values, as
// `RollingEMA`, with its commit apart from its feed.
class SeededLane {
 public:
  SeededLane(int period, double alpha) : period_(period), alpha_(alpha), oneMinusAlpha_(1.0 - alpha) {}

  // The value the newest bar leaves for the next one. Committing again without a feed in between
  // changes nothing.
  double commit() {
    const double committed = gap_ ? committed_ : value_;
    committed_ = committed;
    if (!gap_ && committedSeedCount_ < period_) [[unlikely]] {
      committedSeedSum_ = seedSum_;
      committedSeedCount_ = seedCount_;
    }
    return committed;
  }
  double committed() const { return committed_; }
  // `commit` for an average that has a value on the newest bar and whose seed is committed: that
  // value, given, becomes the committed one.
  void commitValue(double value) { committed_ = value; }
  bool seeded() const { return committedSeedCount_ >= period_; }
  // As `RollingEMA::isInitialized`: the seed is complete with the newest bar, or before it when
  // that bar gave nothing.
  bool initialized() const { return (gap_ ? committedSeedCount_ : seedCount_) >= period_; }
  int period() const { return period_; }
  // Computes the newest bar from `committed`; true when the average has a value.
  bool feed(double x, double committed) {
    if (committedSeedCount_ < period_) [[unlikely]] return seed(x);
    const double v = alpha_ * x + oneMinusAlpha_ * committed;
    gap_ = !std::isfinite(v);
    if (!gap_) value_ = v;
    return !gap_;
  }
  // The newest bar gives this average nothing.
  void skip() { gap_ = true; }
  double value() const { return value_; }
  // For a committed state past the seed: the value `feed` would compute, and taking it.
  double next(double x, double committed) const { return alpha_ * x + oneMinusAlpha_ * committed; }
  void set(double v) {
    value_ = v;
    gap_ = false;
  }

 private:
  bool seed(double x) {
    const double sum = committedSeedSum_ + x;
    gap_ = !std::isfinite(sum);
    if (gap_) return false;
    seedSum_ = sum;
    seedCount_ = committedSeedCount_ + 1;
    if (seedCount_ == period_) value_ = sum / period_;
    return seedCount_ >= period_;
  }

  int period_;
  double alpha_;
  double oneMinusAlpha_;
  double committed_ = 0.0;
  double committedSeedSum_ = 0.0;
  int committedSeedCount_ = 0;
  double value_ = 0.0;
  double seedSum_ = 0.0;
  int seedCount_ = 0;
  bool gap_ = true;
};

// The highest of the newest `window` pushed highs and the lowest of their lows, over one ring. The
// ring holds the block being filled, with running extremes of its values, and what is left of the
// block before it, with the extremes from each of its slots to its end, worked out once that block
// was full. Of equal values the oldest is taken, as a scan from the oldest that replaces only on
// strictly better values (and `BlockRange`) would. A window of 0 holds nothing. Values are finite.
class PairExtremes {
 public:
  explicit PairExtremes(std::size_t window)
      : window_(window),
        full_(window == 0),
        highs_(std::max<std::size_t>(window, 1)),
        lows_(std::max<std::size_t>(window, 1)),
        // A window of 0 reads its one suffix slot, which then never wins.
        highSuffix_(std::max<std::size_t>(window, 1), -kInfinity),
        lowSuffix_(std::max<std::size_t>(window, 1), kInfinity) {}

  void push(double high, double low) {
    if (window_ == 0) return;
    highs_[next_] = high;
    lows_[next_] = low;
    newerHigh_ = high > newerHigh_ ? high : newerHigh_;
    newerLow_ = low < newerLow_ ? low : newerLow_;
    if (++next_ == window_) [[unlikely]] rebuild();
  }
  // The window holds `window` values (always, for a window of 0).
  bool full() const { return full_; }
  // The highest of the window's highs and `high`, the lowest of its lows and `low`. An empty
  // block's extremes are infinities of the losing sign, so they never win.
  void with(double high, double low, double& highest, double& lowest) const {
    double h = newerHigh_;
    double l = newerLow_;
    if (full_) [[likely]] {
      const double olderHigh = highSuffix_[next_];
      const double olderLow = lowSuffix_[next_];
      h = h > olderHigh ? h : olderHigh;
      l = l < olderLow ? l : olderLow;
    }
    highest = high > h ? high : h;
    lowest = low < l ? low : l;
  }
  void clear() {
    next_ = 0;
    full_ = window_ == 0;
    newerHigh_ = -kInfinity;
    newerLow_ = kInfinity;
  }

 private:
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();

  // The block just filled becomes the older one.
  void rebuild() {
    next_ = 0;
    full_ = true;
    newerHigh_ = -kInfinity;
    newerLow_ = kInfinity;
    std::size_t i = window_ - 1;
    double high = highs_[i];
    double low = lows_[i];
    highSuffix_[i] = high;
    lowSuffix_[i] = low;
    while (i-- > 0) {
      const double h = highs_[i];
      const double l = lows_[i];
      high = high > h ? high : h;  // the older value wins ties
      low = low < l ? low : l;
      highSuffix_[i] = high;
      lowSuffix_[i] = low;
    }
  }

  std::size_t window_;
  std::size_t next_ = 0;  // slot of the next value, from the start of the block being filled
  bool full_;
  double newerHigh_ = -kInfinity;  // extremes of the block being filled
  double newerLow_ = kInfinity;
  std::vector<double> highs_;
  std::vector<double> lows_;
  std::vector<double> highSuffix_;  // by slot: extreme from that slot to the older block's end
  std::vector<double> lowSuffix_;
};

// The highest high and the lowest low of the newest `length` bars, as `RollingWindowRange` gives
// them: the committed bars in `PairExtremes` and the newest one beside them. A bar whose high or
// low is not finite is a gap.
class RangeLane {
 public:
  explicit RangeLane(int length) : extremes_(static_cast<std::size_t>(clampLength(length)) - 1) {}

  void commit() {
    if (!pending_) return;
    pending_ = false;
    extremes_.push(pendingHigh_, pendingLow_);
  }
  // `commit` for a lane that holds a bar.
  void commitHeld() { extremes_.push(pendingHigh_, pendingLow_); }
  // Takes the newest bar; true when the window is full with it (the extremes are read only then).
  bool feed(double high, double low) {
    pendingHigh_ = high;
    pendingLow_ = low;
    pending_ = std::isfinite(high) && std::isfinite(low);
    extremes_.with(high, low, highest_, lowest_);
    return pending_ && extremes_.full();
  }
  void skip() { pending_ = false; }
  // The extremes of the committed bars with a finite bar, and holding that bar.
  void with(double high, double low, double& highest, double& lowest) const { extremes_.with(high, low, highest, lowest); }
  void hold(double high, double low) {
    pendingHigh_ = high;
    pendingLow_ = low;
    pending_ = true;
  }
  double highest() const { return highest_; }
  double lowest() const { return lowest_; }
  void clear() {
    extremes_.clear();
    pending_ = false;
  }

 private:
  PairExtremes extremes_;  // over the newest length - 1 committed bars
  bool pending_ = false;
  double pendingHigh_ = 0.0;
  double pendingLow_ = 0.0;
  double highest_ = 0.0;
  double lowest_ = 0.0;
};

}  // namespace zedevid::oscillator_detail
