#pragma once

// Oscillators of the change between candles and of where a value sits in its recent window: the
// true strength index, the Chande momentum oscillator, the Fisher transform and Aroon.
//
// All follow the rolling protocol: a new bar commits the previous one, a replacement recomputes the
// newest bar from the committed state, so the newest candle is always compared with the candle
// before it however often it is updated. A bar with a value that is not finite is a gap: no value,
// nothing of it enters the state, and the next bar compares with the last finite one. Nothing is
// given before the windows are full. Single-threaded; copies are deep.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/oscillators/range_oscillators.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/rolling/window_sums.h"

namespace zedevid {

// The change of a value against the last finite value of an earlier bar.
class BarChange {
 public:
  // False when the add was dropped (a replacement before any new bar).
  bool add(bool isNewCandle, double value);
  // Absent on the first bar and on gaps.
  std::optional<double> change() const { return change_; }
  void clear();

 private:
  bool barOpen_ = false;
  double last_ = kNaN;
  rolling_detail::Maybe previous_;
  rolling_detail::Maybe change_;
};

struct TsiConfig {
  int longLength;
  int shortLength;
  int signalLength;
};

struct TsiOutput {
  std::optional<double> signal;
  std::optional<double> tsi;
};

// 100 x EMA(EMA(change, long), short) / EMA(EMA(|change|, long), short), with an EMA signal; every
// EMA seeded with the mean of its first values. No value while the divisor is 0.
class RollingTsi {
 public:
  RollingTsi(int longLength, int shortLength, int signalLength);

  void add(const ValueInput& input);
  TsiOutput currentValue() const { return TsiOutput{signal_, tsi_}; }
  std::optional<double> tsi() const { return tsi_; }
  std::optional<double> signal() const { return signal_; }
  bool isInitialized() const { return ema2Pc_.initialized() && ema2AbsPc_.initialized(); }
  void reconfigure(const TsiConfig& config);
  void clear();

 private:
  static oscillator_detail::SeededLane ema(int length) {
    const int period = clampLength(length);
    return oscillator_detail::SeededLane(period, rolling_detail::EmaWeight::of(period));
  }

  // The five EMAs as lanes committed together when a candle opens, each fed once its source has a
  // value: what the gated averages give, without a gate and a bar flag per average.
  BarChange change_;
  oscillator_detail::SeededLane ema1Pc_;
  oscillator_detail::SeededLane ema2Pc_;
  oscillator_detail::SeededLane ema1AbsPc_;
  oscillator_detail::SeededLane ema2AbsPc_;
  oscillator_detail::SeededLane signalEma_;
  rolling_detail::Maybe tsi_;
  rolling_detail::Maybe signal_;
};

// 100 x (sum of gains - sum of losses) / (sum of gains + sum of losses) over `length` changes; 0
// when nothing moved.
class RollingChandeMO {
 public:
  explicit RollingChandeMO(int length);

  std::optional<double> add(const ValueInput& input) {
    step(input);
    return value_;
  }
  std::optional<double> currentValue() const { return value_; }
  bool isInitialized() const { return count() == slots_.size(); }
  void reconfigure(const LengthConfig& config);
  void clear();

  int length() const { return length_; }

 private:
  struct Move {
    double gain;
    double loss;
  };

  // Out of line, and `add` returns the value inline (see `RollingChoppiness::step`).
  void step(const ValueInput& input);
  // The held change joins the window; its oldest leaves a full one.
  void commit();
  // Re-adds the sums from the oldest change.
  void resync();
  std::size_t count() const { return pending_ && size_ < capacity_ ? size_ + 1 : size_; }

  int length_;
  BarChange change_;
  // The committed changes of the window as gains and losses. As in `ValueRing`, the slot the next
  // commit writes holds the oldest change of a full window and zeros in a filling one, so every
  // bar takes the same arithmetic. The sums run as a `RollingSum` of each would (the same
  // additions, re-added from the oldest every max(length, 1024) commits); rises and falls are
  // counted in whole numbers, so a window without moves on one side is told apart from running
  // sums that lost their low bits.
  std::vector<Move> slots_;
  std::size_t capacity_;
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  std::size_t sinceResync_ = 0;
  Move sums_{0.0, 0.0};
  int rises_ = 0;
  int falls_ = 0;
  // The newest bar's change, when finite, and the window's sums and counts with it.
  bool barOpen_ = false;
  bool pending_ = false;
  Move held_{0.0, 0.0};
  Move current_{0.0, 0.0};
  int currentRises_ = 0;
  int currentFalls_ = 0;
  rolling_detail::Maybe value_;
};

struct FisherOutput {
  std::optional<double> fisher;
  std::optional<double> trigger;
};

// The Fisher transform of a value normalised to its `length`-bar range and smoothed, with the
// previous candle's transform as trigger. The trigger has no value on the first transformed candle.
class RollingFisherTransform {
 public:
  explicit RollingFisherTransform(int length);

  void add(const ValueInput& input);
  FisherOutput currentValue() const { return FisherOutput{fisher_, trigger_}; }
  std::optional<double> fisher() const { return fisher_; }
  std::optional<double> trigger() const { return trigger_; }
  bool isInitialized() const { return window_.full(); }
  void reconfigure(const LengthConfig& config);
  void clear();

  int length() const { return window_.length(); }
  double normalized() const { return normalized_; }

 private:
  RangeWindow window_;
  bool barOpen_ = false;
  // As of the last finite bar before the newest one.
  double previousNormalized_ = 0.0;
  double previousFish_ = 0.0;
  bool previousHasFisher_ = false;
  // The newest bar's.
  double normalized_ = 0.0;
  double fish_ = 0.0;
  rolling_detail::Maybe fisher_;
  rolling_detail::Maybe trigger_;
};

struct AroonOutput {
  std::optional<double> aroonDown;
  std::optional<double> aroonUp;
};

// 100 x (length - age of the highest high) / length over the newest `length` + 1 candles (of equal
// highs the newest counts), and likewise with the lowest low.
class RollingAroon {
 public:
  explicit RollingAroon(int length);

  void add(const HighLowInput& input);
  AroonOutput currentValue() const { return AroonOutput{aroonDown_, aroonUp_}; }
  std::optional<double> aroonUp() const { return aroonUp_; }
  std::optional<double> aroonDown() const { return aroonDown_; }
  bool isInitialized() const { return pending_ && olderCount_ + newerCount_ == slots_.size(); }
  void reconfigure(const LengthConfig& config);
  void clear();

  int length() const { return length_; }

 private:
  // A committed candle's high and low, or the most extreme of a run of them with the commit
  // numbers of the candles they came from. The numbers are doubles (exact below 2^53) so that
  // every selection between them is a mask, like the prices'.
  struct Slot {
    double high;
    double low;
  };
  struct Best {
    double high;
    double low;
    double highAt;
    double lowAt;
  };

  std::size_t next(std::size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
  static Best emptyBlock() {
    return Best{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 0};
  }
  void commit();
  // The newer block, the whole window now, becomes the older one.
  void rebuild();

  int length_;
  // The `length` committed candles before the newest one, split as in `BlockExtreme`: an older
  // block with the extremes from each of its candles to its end, and a newer block with running
  // extremes. Of equal values the newest counts throughout.
  std::vector<Slot> slots_;
  std::vector<Best> suffix_;
  std::size_t olderStart_ = 0;
  std::size_t olderCount_ = 0;
  std::size_t newerEnd_ = 0;
  std::size_t newerCount_ = 0;
  Best newer_ = emptyBlock();
  std::int64_t commits_ = 0;
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingHigh_ = 0.0;
  double pendingLow_ = 0.0;
  rolling_detail::Maybe aroonUp_;
  rolling_detail::Maybe aroonDown_;
};

}  // namespace zedevid
