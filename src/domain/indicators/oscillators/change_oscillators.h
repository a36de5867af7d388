#pragma once

// Oscillators of the change between candles and of where a value sits in its recent window: the
// true strength index, the Chande momentum oscillator, the Fisher transform and Aroon.
//
// All follow the rolling protocol: a new bar commits the previous one, a replacement recomputes the
// newest bar from the committed state, so the newest candle is always compared with the candle
// before it however often it is updated. A bar with a value that is not finite is a gap: no value,
// nothing of it enters the state, and the next bar compares with the last finite one. Nothing is
// given before the windows are full. Single-threaded; copies are deep.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "domain/indicators/oscillators/branch_free_selects.h"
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
  // The next new bar compares with a finite value (an open bar whose value was finite).
  bool followsFinite() const { return barOpen_ && std::isfinite(last_); }
  double last() const { return last_; }
  // As the adds of new bars ending in `last` whose bar before held `previous`, both finite.
  void settle(double previous, double last) {
    barOpen_ = true;
    previous_ = previous;
    last_ = last;
    change_ = last - previous;
  }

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
  // `count` new bars in one call, the i-th worth value(i); sink(i, reading) sees each one's value as
  // `add` gives it, and the state is that of the adds. While each bar follows a finite one with a
  // finite change, the window's sums and counts stay in registers; any other bar goes through `add`.
  template <typename Value, typename Sink>
  void addNewBars(std::size_t count, Value&& value, Sink&& sink);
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

template <typename Value, typename Sink>
void RollingChandeMO::addNewBars(std::size_t count, Value&& value, Sink&& sink) {
  const auto reading = [this] {
    return value_ ? RollingReading<double>{*value_, true} : RollingReading<double>{0.0, false};
  };
  std::size_t i = 0;
  while (i < count) {
    if (!(barOpen_ && pending_ && change_.followsFinite())) {
      step(ValueInput{true, value(i)});
      sink(i, reading());
      ++i;
      continue;
    }
    // The bars of `step`, each committing the one before it, with the state in locals.
    Move* const slots = slots_.data();
    const std::size_t capacity = capacity_;
    const std::size_t resyncAt = std::max(capacity, rolling_detail::ResyncClock::kMinInterval);
    std::size_t next = next_;
    std::size_t size = size_;
    std::size_t since = sinceResync_;
    Move held = held_;
    Move current = current_;
    Move sums = sums_;
    int rises = currentRises_;
    int falls = currentFalls_;
    int committedRises = rises_;
    int committedFalls = falls_;
    double before = 0.0;
    double last = change_.last();
    std::optional<double> v = value_;
    const std::size_t from = i;
    double odd = 0.0;
    for (; i < count; ++i) {
      const double x = value(i);
      const double diff = x - last;
      if (!std::isfinite(diff)) [[unlikely]] {
        odd = x;
        break;
      }
      // `commit`: the held change joins the window.
      slots[next] = held;
      next = next + 1 == capacity ? 0 : next + 1;
      size += size < capacity ? 1 : 0;
      committedRises = rises;
      committedFalls = falls;
      sums = current;
      if (++since >= resyncAt) [[unlikely]] {
        next_ = next;
        size_ = size;
        resync();
        since = 0;
        sums = sums_;
      }
      // Selects, as in `step`: closes rise and fall at random.
      const Move m{rolling_detail::pickIfGreater(0.0, diff, 0.0, diff), rolling_detail::keptAbove(-diff, 0.0)};
      const Move out = slots[next];
      current.gain = m.gain + (sums.gain - out.gain);
      current.loss = m.loss + (sums.loss - out.loss);
      rises = committedRises + (diff > 0.0 ? 1 : 0) - (out.gain > 0.0 ? 1 : 0);
      falls = committedFalls + (diff < 0.0 ? 1 : 0) - (out.loss > 0.0 ? 1 : 0);
      held = m;
      before = last;
      last = x;
      // Initialised once the held change fills the window with the committed ones.
      if (size + 1 < capacity) {
        v.reset();
        sink(i, RollingReading<double>{0.0, false});
        continue;
      }
      double r;
      if (rises == 0 && falls == 0) {
        r = 0.0;
      } else if (falls == 0) {
        r = 100.0;
      } else if (rises == 0) {
        r = -100.0;
      } else {
        const double g = current.gain;
        const double l = current.loss;
        r = g + l == 0.0 ? 0.0 : (g - l) * 100.0 / (g + l);
      }
      v = r;
      sink(i, RollingReading<double>{r, true});
    }
    if (i > from) {
      next_ = next;
      size_ = size;
      sinceResync_ = since;
      held_ = held;
      current_ = current;
      sums_ = sums;
      currentRises_ = rises;
      currentFalls_ = falls;
      rises_ = committedRises;
      falls_ = committedFalls;
      value_ = v;
      change_.settle(before, last);
    }
    if (i < count) {
      // A bar whose change is not finite, through `add`.
      step(ValueInput{true, odd});
      sink(i, reading());
      ++i;
    }
  }
}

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
