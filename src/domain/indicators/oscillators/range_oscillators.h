#pragma once

// Oscillators that place a value within the highest and lowest value of a recent window: the
// stochastic of candle prices, the stochastic of the RSI and Williams %R. `RangeWindow` is the
// window they share (and other oscillators may use): the highest high and lowest low of the newest
// `length` bars in O(1) per bar.
//
// All follow the rolling protocol: a new bar commits the previous one, a replacement recomputes the
// newest bar from the committed state, so any number of live updates leave what one add of the
// final values gives. A bar with a value that is not finite is a gap: no value, nothing of it
// enters a window. Single-threaded; copies are deep.

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/seeded_averages.h"

namespace zedevid {

// The highest high and lowest low of the newest `length` bars, the newest (forming) one included.
// A replacement before any new bar is dropped. The committed length - 1 bars lie in blocks of that
// many commits, as in `BlockExtreme`: a bar goes to the slot of its place in its block, so the
// slots not yet overwritten hold the rest of the previous block, whose suffix extremes were worked
// out when it was complete, and the newer block keeps running extremes. Empty parts hold -inf and
// +inf, so a bar costs two stores and a few selections that compile to min and max whatever the
// prices do, and a rebuild once every length - 1 commits. Of equal values the result is the same
// number as a scan would find.
class RangeWindow {
 public:
  explicit RangeWindow(int length);

  // False when the add was dropped. A pair that is not finite holds nothing for the newest bar.
  bool add(bool isNewCandle, double high, double low) {
    if (isNewCandle) {
      if (pending_) commit();
      barOpen_ = true;
    } else if (!barOpen_) {
      return false;
    }
    pending_ = std::isfinite(high) && std::isfinite(low);
    pendingHigh_ = high;
    pendingLow_ = low;
    return true;
  }
  // The newest bar is held and `length` bars are in the window.
  bool full() const { return pending_ && committed_ + 1 >= length_; }
  bool pending() const { return pending_; }
  // Of a full window. The forming bar wins ties with the committed ones.
  double highest() const { return highestWith(pendingHigh_); }
  double lowest() const { return lowestWith(pendingLow_); }
  // The same with the forming bar's prices as the caller holds them (the ones its last add gave):
  // reading them back from the window would wait on the stores that add just made.
  double highestWith(double high) const {
    const double e = committedHighest();
    return e > high ? e : high;
  }
  double lowestWith(double low) const {
    const double e = committedLowest();
    return e < low ? e : low;
  }
  int length() const { return length_; }
  void clear();

 private:
  struct Slot {
    double high;
    double low;
  };

  void commit() {
    if (committed_ < length_) ++committed_;
    if (window_ == 0) return;
    const double h = pendingHigh_;
    const double l = pendingLow_;
    slots_[at_] = Slot{h, l};
    // The older value wins ties, as in a scan from the oldest.
    newerHigh_ = h > newerHigh_ ? h : newerHigh_;
    newerLow_ = l < newerLow_ ? l : newerLow_;
    if (++at_ == window_) rebuild();
  }
  // The newer block, complete now, becomes the older one.
  void rebuild();
  // Of the committed bars; -inf (+inf) when there are none.
  double committedHighest() const {
    const double older = suffix_[at_].high;
    return newerHigh_ > older ? newerHigh_ : older;
  }
  double committedLowest() const {
    const double older = suffix_[at_].low;
    return newerLow_ < older ? newerLow_ : older;
  }

  int length_;
  std::size_t window_;        // committed bars held: length - 1
  std::vector<Slot> slots_;   // the committed bars by place in their block
  std::vector<Slot> suffix_;  // extremes from each older bar to the older block's end
  std::size_t at_ = 0;        // place of the next commit in its block
  double newerHigh_;
  double newerLow_;
  int committed_ = 0;  // committed bars, counted up to `length`
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingHigh_ = 0.0;
  double pendingLow_ = 0.0;
};

namespace oscillator_detail {

// A simple average read as its running sum times 1 / period: a multiplication where `RollingSMA`
// divides on every bar (the same within an ulp; exact for a period of 1), on a lane its owner
// commits when a bar opens.
class ReciprocalMeanLane {
 public:
  explicit ReciprocalMeanLane(int period) : sum_(period), period_(clampLength(period)), scale_(1.0 / period_) {}

  void commit() { sum_.commit(); }
  // The newest bar's value; the reading has a value once the window is full.
  RollingReading<double> feed(double x) {
    sum_.feed(x);
    return RollingReading<double>{sum_.current() * scale_, sum_.full()};
  }
  void skip() { sum_.skip(); }
  int period() const { return period_; }

 private:
  SumLane sum_;
  int period_;
  double scale_;
};

}  // namespace oscillator_detail

struct StochasticConfig {
  int dSmoothing;
  int kLength;
  int kSmoothing;
};

struct StochasticOutput {
  std::optional<double> d;
  std::optional<double> k;
};

// %K: an SMA of (close - lowest low) / (highest high - lowest low) x 100 over `kLength` candles;
// %D: an SMA of %K. A window whose highest high equals its lowest low feeds neither average and
// shows the previous candle's %K and %D again.
class RollingStochastic {
 public:
  RollingStochastic(int kLength = 14, int kSmoothing = 1, int dSmoothing = 3);

  void add(const HighLowCloseInput& input);
  StochasticOutput currentValue() const { return StochasticOutput{d_, k_}; }
  std::optional<double> k() const { return k_; }
  std::optional<double> d() const { return d_; }
  bool isInitialized() const { return range_.full(); }
  // Any changed length clears everything; unchanged lengths do nothing.
  void reconfigure(const StochasticConfig& config);
  void clear();

  int kLength() const { return range_.length(); }
  int kSmoothing() const { return kAverage_.period(); }
  int dSmoothing() const { return dAverage_.period(); }

 private:
  RangeWindow range_;
  // Committed together when a candle opens; %D is fed once %K has a value.
  oscillator_detail::ReciprocalMeanLane kAverage_;
  oscillator_detail::ReciprocalMeanLane dAverage_;
  bool barOpen_ = false;
  // As they stood after the previous candle.
  rolling_detail::Maybe committedK_;
  rolling_detail::Maybe committedD_;
  rolling_detail::Maybe k_;
  rolling_detail::Maybe d_;
};

struct StochasticRsiConfig {
  int dSmoothing;
  int kSmoothing;
  int rsiLength;
  int stochLength;
};

// The stochastic of the RSI: (RSI - lowest RSI) / (highest RSI - lowest RSI) x 100 over
// `stochLength` RSI values (0 for equal values), K its SMA over `kSmoothing`, D K's SMA over
// `dSmoothing`.
class RollingStochasticRsi {
 public:
  RollingStochasticRsi(int dSmoothing, int kSmoothing, int rsiLength, int stochLength);

  void add(const ValueInput& input);
  StochasticOutput currentValue() const { return StochasticOutput{d_, k_}; }
  std::optional<double> k() const { return k_; }
  std::optional<double> d() const { return d_; }
  bool isInitialized() const { return moves_.isInitialized() && range_.full(); }
  void reconfigure(const StochasticRsiConfig& config);
  void clear();

  int rsiLength() const { return rsiLength_; }
  int stochLength() const { return range_.length(); }

 private:
  // Wilder's RSI of the input, as `RollingRsi` computes it, with its gain and loss averages side by
  // side; absent while it warms up and on gaps.
  RollingReading<double> addToRsi(const ValueInput& input);

  int rsiLength_;
  // The RSI's state: the average gain and loss, the last finite value before the newest bar and
  // the newest bar's, when finite.
  rolling_detail::SeededAverages<2> moves_;
  rolling_detail::Maybe previousValue_;
  rolling_detail::Maybe lastValue_;
  bool barOpen_ = false;
  RangeWindow range_;
  // Committed together when a candle opens; K is fed once the window is full, D once K has a value.
  oscillator_detail::ReciprocalMeanLane kAverage_;
  oscillator_detail::ReciprocalMeanLane dAverage_;
  bool rangeFed_ = false;  // the window took an RSI on the newest bar
  rolling_detail::Maybe k_;
  rolling_detail::Maybe d_;
};

// (close - highest high) x 100 / (highest high - lowest low) over `length` candles, from -100 to 0;
// 0 for a window whose highest high equals its lowest low.
class RollingWilliamsR {
 public:
  explicit RollingWilliamsR(int length);

  std::optional<double> add(const HighLowCloseInput& input) {
    step(input);
    return value_;
  }
  std::optional<double> currentValue() const { return value_; }
  bool isInitialized() const { return range_.full(); }
  void reconfigure(const LengthConfig& config);
  void clear();

  int length() const { return range_.length(); }

 private:
  // Out of line, and `add` returns the value inline (see `RollingChoppiness::step`).
  void step(const HighLowCloseInput& input);

  RangeWindow range_;
  rolling_detail::Maybe value_;
};

}  // namespace zedevid
