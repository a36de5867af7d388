#pragma once

// The running sums behind a rolling population standard deviation, shared by the windows that
// draw one. They hold (v - shift) and (v - shift)^2 over the newest length - 1 committed values of
// the owner's ring, with the shift at the window's mean as of the last exact re-add, so that prices
// far from zero lose no digits to cancellation. They are re-added exactly every `length` commits,
// and sooner when the rounding they may carry (bounded by the squares that went through them) is no
// longer small beside the centred sum. A bar whose sums cannot vouch for its value (a spike has just
// left the window) is computed by two passes instead, as is every bar of a window flat to rounding.
// Re-adds depend on committed bars only, so live ticks and a history pass stay identical.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid::rolling_detail {

// The committed values of a full ring copied oldest first into one array, as a run that takes a
// block of bars through a plain array hands them to the sums: no wrap between them.
struct LinearWindow {
  const double* oldest;
  std::size_t size;

  // f(value) from the i-th oldest to the newest, as `ValueRing::forEachFromOldest` calls it.
  template <typename F>
  void forEachFromOldest(std::size_t i, F&& f) const {
    for (std::size_t k = i; k < size; ++k) f(oldest[k]);
  }
};

// The ring's count of committed values, for any form of the ring.
inline std::size_t heldIn(const ValueRing& window) { return window.size(); }
inline std::size_t heldIn(const ValueRing::Cursor& window) { return window.size; }
inline std::size_t heldIn(const LinearWindow& window) { return window.size; }

class ShiftedSquares {
 public:
  // Every `window` passed in is the owner's ring, of capacity `length`: the ring itself, its
  // `Cursor` or its `LinearWindow` in a run of new bars (the same values, so the same sums).
  // Takes the value the owner's bar just pushed into `window` into the sums.
  template <typename Ring>
  void commit(const Ring& window, int length, double v) {
    // The sums hold the newest length - 1 values: a full ring's oldest has just left them. The
    // count held is min(size, length - 1), as the ring holds `length` values.
    const bool full = window.full();
    const auto held = static_cast<double>(static_cast<std::int64_t>(heldIn(window)) - (full ? 1 : 0));
    auto resyncFrom = [&window, length](double newest, std::size_t summed) {
      return resynced(window, length, newest, summed);
    };
    const double d = v - shift_;
    if (full) {
      commitTo<true>(held, length, v, Offset{d, d * d}, window.oldest(), resyncFrom);
    } else {
      commitTo<false>(held, length, v, Offset{d, d * d}, 0.0, resyncFrom);
    }
  }
  // A value less the sums' shift, and its square.
  struct Offset {
    double d;
    double dd;
  };
  Offset offsetOf(double v) const {
    const double d = v - shift_;
    return {d, d * d};
  }
  // One bar past the warm-up: `commit` of v into a full ring of `length` values, whose oldest (the
  // value that has just left the sums) the caller has read already, then `variance` with the
  // forming value x; `held` is length - 1, and `ringOf()` gives the ring for a re-add or a
  // two-pass bar only. `offset` comes in as v's (`offsetOf(v)`) and leaves as x's: the bar before
  // worked it out for the value this bar commits, and the shift moves only in a commit.
  template <typename RingOf>
  double fullBar(double held, int length, double perFullWindow, double v, Offset& offset, double oldest, double x,
                 RingOf&& ringOf) {
    commitTo<true>(held, length, v, offset, oldest, [&ringOf, length](double newest, std::size_t summed) {
      return resynced(ringOf(), length, newest, summed);
    });
    offset = offsetOf(x);
    double centred = 0.0;
    if (vouchedFor(perFullWindow, offset, centred)) [[likely]] return centred * perFullWindow;
    return twoPass(ringOf(), length, x);
  }
  // `fullBar` in two parts, for runs that take a block's variances in a loop of their own, with no
  // chain between bars: `fullBarSums` commits v as `fullBar` does and gives the sums with the
  // forming value x in, and `fullVariance` finishes the bar from them (false where the sums cannot
  // vouch for it, and `twoPassVariance` gives the bar's value).
  struct WithForming {
    double sum;
    double squares;
    double spread;
  };
  template <typename RingOf>
  WithForming fullBarSums(double held, int length, double v, Offset& offset, double oldest, double x,
                          RingOf&& ringOf) {
    commitTo<true>(held, length, v, offset, oldest, [&ringOf, length](double newest, std::size_t summed) {
      return resynced(ringOf(), length, newest, summed);
    });
    offset = offsetOf(x);
    return {sum_ + offset.d, squares_ + offset.dd, spread_ + offset.dd};
  }
  static bool fullVariance(double sum, double squares, double spread, double perFullWindow, double& variance) {
    const double centred = squares - sum * (sum * perFullWindow);
    variance = centred * perFullWindow;
    return spread <= kSpreadLimit * centred && centred > 0.0;
  }
  template <typename Ring>
  static double twoPassVariance(const Ring& window, int length, double x) {
    return twoPass(window, length, x);
  }
  // Re-adds the sums exactly from the newest length - 1 committed values. The sums come back by
  // value, so that a run holding them in registers never hands out their address.
  template <typename Ring>
  void resync(const Ring& window, int length) {
    *this = resynced(window, length, 0.0, kNotSummed);
  }
  // The deviation of those values and the forming value x; `perFullWindow` is 1 / length.
  template <typename Ring>
  double deviation(const Ring& window, int length, double perFullWindow, double x) const {
    return std::sqrt(variance(window, length, perFullWindow, x));
  }
  // What `deviation` takes the square root of, for owners that take it in a loop of their own.
  template <typename Ring>
  double variance(const Ring& window, int length, double perFullWindow, double x) const {
    const std::size_t held = heldIn(window);
    // A full window divides by its length through the reciprocal: no division on the hot path.
    const double perValue =
        held + 1 >= static_cast<std::size_t>(length) ? perFullWindow : 1.0 / static_cast<double>(held + 1);
    double centred = 0.0;
    if (vouchedFor(perValue, offsetOf(x), centred)) [[likely]] return centred * perValue;
    return twoPass(window, length, x);
  }
  void clear() { *this = ShiftedSquares(); }

 private:
  // Rounding the sums may carry stays below this share of the centred sum (about 1e-14 relative).
  static constexpr double kSpreadLimit = 64.0;
  static constexpr std::size_t kNotSummed = static_cast<std::size_t>(-1);

  // Inline, as the rest of the hot path: a call in an owner's run would clobber the registers that
  // hold its state, which the compiler then keeps on the stack for the whole run.
  // `newest` is the oldest-first sum of the `summed` newest committed values, from 0.0: the first
  // pass, when it covers the values the re-add reads.
  // `resyncFrom(newest, summed)` gives the re-added sums, as `resynced` of the owner's ring.
  // `offset` is v's.
  template <bool kFull, typename ResyncFrom>
  void commitTo(double held, int length, double v, Offset offset, double oldest, ResyncFrom&& resyncFrom);
  // The centred sum with the value whose offset is `x`; false when the sums cannot vouch for it.
  bool vouchedFor(double perValue, Offset x, double& centred) const;
  template <typename Ring>
  static ShiftedSquares resynced(const Ring& window, int length, double newest, std::size_t summed);
  // Two passes over the newest k - 1 committed values and x, oldest first: the variance.
  template <typename Ring>
  static double twoPass(const Ring& window, int length, double x);

  double shift_ = 0.0;
  double sum_ = 0.0;        // of (v - shift_) over the newest length - 1 committed values
  double squares_ = 0.0;    // of (v - shift_)^2 over the same values
  double spread_ = 0.0;     // every square added to or taken from `squares_` since the last re-add
  double flatFloor_ = 0.0;  // a spread this small means values equal to rounding
  // Re-adds follow the window's length (and the spread), not the bar's own clock.
  std::size_t sinceResync_ = 0;
  // The values committed since the last re-add but the first, added up oldest first as they come:
  // when the clock calls the next re-add they are the newest length - 1, and its first pass is
  // done, off the chain of dependent additions that a re-add otherwise stalls the run on.
  double sinceSum_ = 0.0;
};

// ---- Hot path, inline for the owners' per-bar loops ----

template <bool kFull, typename ResyncFrom>
inline void ShiftedSquares::commitTo(double held, int length, double v, Offset offset, double oldest,
                                     ResyncFrom&& resyncFrom) {
  sum_ += offset.d;
  squares_ += offset.dd;
  spread_ += offset.dd;
  if constexpr (kFull) {
    const double o = oldest - shift_;
    sum_ -= o;
    squares_ -= o * o;
    spread_ += o * o;
  }
  // The centred sum times the count held, which spares a division.
  const double centredTimesHeld = squares_ * held - sum_ * sum_;
  const std::size_t since = sinceResync_ + 1;
  sinceResync_ = since;
  sinceSum_ = since >= 2 ? sinceSum_ + v : 0.0;
  if (since >= static_cast<std::size_t>(length) ||
      !(spread_ * held <= kSpreadLimit * centredTimesHeld || spread_ <= flatFloor_)) [[unlikely]] {
    *this = resyncFrom(sinceSum_, since - 1);
  }
}

inline bool ShiftedSquares::vouchedFor(double perValue, Offset x, double& centred) const {
  const double s = sum_ + x.d;
  centred = (squares_ + x.dd) - s * (s * perValue);
  const double spread = spread_ + x.dd;
  return spread <= kSpreadLimit * centred && centred > 0.0;
}

template <typename Ring>
inline ShiftedSquares ShiftedSquares::resynced(const Ring& window, int length, double newest, std::size_t summed) {
  ShiftedSquares r;
  const std::size_t held = std::min(heldIn(window), static_cast<std::size_t>(length - 1));
  const std::size_t first = heldIn(window) - held;
  double sum = 0.0;
  if (summed == held) {
    sum = newest;
  } else {
    window.forEachFromOldest(first, [&sum](double v) { sum += v; });
  }
  const double shift = held == 0 ? 0.0 : sum / static_cast<double>(held);
  double centredSum = 0.0;
  double squares = 0.0;
  window.forEachFromOldest(first, [&](double v) {
    const double d = v - shift;
    centredSum += d;
    squares += d * d;
  });
  r.shift_ = shift;
  r.sum_ = centredSum;
  r.squares_ = squares;
  r.spread_ = squares;
  // Squares of a few units in the last place of the shift, over a whole window.
  const double ulp = std::abs(shift) * 0x1.0p-52;
  r.flatFloor_ = 16.0 * static_cast<double>(length) * ulp * ulp;
  return r;
}

template <typename Ring>
inline double ShiftedSquares::twoPass(const Ring& window, int length, double x) {
  const std::size_t k = std::min(heldIn(window) + 1, static_cast<std::size_t>(length));
  const std::size_t first = heldIn(window) - (k - 1);
  double sum = 0.0;
  window.forEachFromOldest(first, [&sum](double v) { sum += v; });
  sum += x;
  const double mean = sum / static_cast<double>(k);
  double squares = 0.0;
  window.forEachFromOldest(first, [&](double v) {
    const double d = v - mean;
    squares += d * d;
  });
  const double d = x - mean;
  squares += d * d;
  return squares / static_cast<double>(k);
}

}  // namespace zedevid::rolling_detail
