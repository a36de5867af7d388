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

class ShiftedSquares {
 public:
  // Every `window` passed in is the owner's ring, of capacity `length`.
  // Takes the value the owner's bar just pushed into `window` into the sums.
  void commit(const ValueRing& window, int length, double v);
  // Re-adds the sums exactly from the newest length - 1 committed values. The sums come back by
  // value, so that a run holding them in registers never hands out their address.
  void resync(const ValueRing& window, int length) { *this = resynced(window, length); }
  // The deviation of those values and the forming value x; `perFullWindow` is 1 / length.
  double deviation(const ValueRing& window, int length, double perFullWindow, double x) const;
  void clear() { *this = ShiftedSquares(); }

 private:
  // Rounding the sums may carry stays below this share of the centred sum (about 1e-14 relative).
  static constexpr double kSpreadLimit = 64.0;

  // Inline, as the rest of the hot path: a call in an owner's run would clobber the registers that
  // hold its state, which the compiler then keeps on the stack for the whole run.
  static ShiftedSquares resynced(const ValueRing& window, int length);
  // Two passes over the newest k - 1 committed values and x, oldest first.
  static double twoPass(const ValueRing& window, int length, double x);

  double shift_ = 0.0;
  double sum_ = 0.0;        // of (v - shift_) over the newest length - 1 committed values
  double squares_ = 0.0;    // of (v - shift_)^2 over the same values
  double spread_ = 0.0;     // every square added to or taken from `squares_` since the last re-add
  double flatFloor_ = 0.0;  // a spread this small means values equal to rounding
  // Re-adds follow the window's length (and the spread), not the bar's own clock.
  std::size_t sinceResync_ = 0;
};

// ---- Hot path, inline for the owners' per-bar loops ----

inline void ShiftedSquares::commit(const ValueRing& window, int length, double v) {
  const double d = v - shift_;
  sum_ += d;
  squares_ += d * d;
  spread_ += d * d;
  // The sums hold the newest length - 1 values: a full ring's oldest has just left them.
  const bool full = window.full();
  if (full) {
    const double o = window.oldest() - shift_;
    sum_ -= o;
    squares_ -= o * o;
    spread_ += o * o;
  }
  // The centred sum times the count held, which spares a division. The ring holds `length`
  // values, so that count is min(size, length - 1).
  const auto held = static_cast<double>(static_cast<std::int64_t>(window.size()) - (full ? 1 : 0));
  const double centredTimesHeld = squares_ * held - sum_ * sum_;
  if (++sinceResync_ >= static_cast<std::size_t>(length) ||
      !(spread_ * held <= kSpreadLimit * centredTimesHeld || spread_ <= flatFloor_)) [[unlikely]] {
    resync(window, length);
  }
}

inline double ShiftedSquares::deviation(const ValueRing& window, int length, double perFullWindow, double x) const {
  const std::size_t held = window.size();
  // A full window divides by its length through the reciprocal: no division on the hot path.
  const double perValue =
      held + 1 >= static_cast<std::size_t>(length) ? perFullWindow : 1.0 / static_cast<double>(held + 1);
  const double d = x - shift_;
  const double dd = d * d;
  const double s = sum_ + d;
  const double centred = (squares_ + dd) - s * (s * perValue);
  const double spread = spread_ + dd;
  if (spread <= kSpreadLimit * centred && centred > 0.0) [[likely]] return std::sqrt(centred * perValue);
  return twoPass(window, length, x);
}

inline ShiftedSquares ShiftedSquares::resynced(const ValueRing& window, int length) {
  ShiftedSquares r;
  const std::size_t held = std::min(window.size(), static_cast<std::size_t>(length - 1));
  const std::size_t first = window.size() - held;
  double sum = 0.0;
  window.forEachFromOldest(first, [&sum](double v) { sum += v; });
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

inline double ShiftedSquares::twoPass(const ValueRing& window, int length, double x) {
  const std::size_t k = std::min(window.size() + 1, static_cast<std::size_t>(length));
  const std::size_t first = window.size() - (k - 1);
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
  return std::sqrt(squares / static_cast<double>(k));
}

}  // namespace zedevid::rolling_detail
