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

#include <cstddef>
#include <optional>
#include <vector>

#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

// The highest high and lowest low of the newest `length` bars, the newest (forming) one included.
// A replacement before any new bar is dropped. The extremes are asked only of a full window, whose
// committed part fills every slot: a branch-free scan of the slots is cheaper at oscillator lengths
// than a monotonic queue, whose pops the branch predictor cannot guess on a random walk.
class RangeWindow {
 public:
  explicit RangeWindow(int length);

  // False when the add was dropped. A pair that is not finite holds nothing for the newest bar.
  bool add(bool isNewCandle, double high, double low);
  // The newest bar is held and `length` bars are in the window.
  bool full() const { return pending_ && committed_ + 1 >= length_; }
  bool pending() const { return pending_; }
  // Of a full window.
  double highest() const;
  double lowest() const;
  int length() const { return length_; }
  void clear();

 private:
  int length_;
  // The newest length - 1 committed bars, in ring order.
  std::vector<double> highs_;
  std::vector<double> lows_;
  std::size_t next_ = 0;
  int committed_ = 0;  // committed bars, counted up to `length`
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingHigh_ = 0.0;
  double pendingLow_ = 0.0;
};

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
  RollingSMA kAverage_;
  RollingSMA dAverage_;
  rolling_detail::GatedFeed kGate_;
  rolling_detail::GatedFeed dGate_;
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
  bool isInitialized() const { return rsi_.isInitialized() && range_.full(); }
  void reconfigure(const StochasticRsiConfig& config);
  void clear();

  int rsiLength() const { return rsiLength_; }
  int stochLength() const { return range_.length(); }

 private:
  int rsiLength_;
  RollingRsi rsi_;
  RangeWindow range_;
  RollingSMA kAverage_;
  RollingSMA dAverage_;
  bool rangeFed_ = false;  // the window took an RSI on the newest bar
  rolling_detail::GatedFeed kGate_;
  rolling_detail::GatedFeed dGate_;
  rolling_detail::Maybe k_;
  rolling_detail::Maybe d_;
};

// (close - highest high) x 100 / (highest high - lowest low) over `length` candles, from -100 to 0;
// 0 for a window whose highest high equals its lowest low.
class RollingWilliamsR {
 public:
  explicit RollingWilliamsR(int length);

  std::optional<double> add(const HighLowCloseInput& input);
  std::optional<double> currentValue() const { return value_; }
  bool isInitialized() const { return range_.full(); }
  void reconfigure(const LengthConfig& config);
  void clear();

  int length() const { return range_.length(); }

 private:
  RangeWindow range_;
  rolling_detail::Maybe value_;
};

}  // namespace zedevid
