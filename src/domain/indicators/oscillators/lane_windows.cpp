/*
 * Recomputes from the window's values what a deviation otherwise keeps up to date: `resync`
 * rebuilds the shifted sums, and `twoPass` works out one deviation directly without touching them.
 */
#include "domain/indicators/oscillators/lane_windows.h"

namespace zedevid::oscillator_detail {

void LaneSquares::resync(const LaneRing& window, int length) {
  sinceResync_ = 0;
  // One place is left for the newest bar: with length 3 and a ring of 10, 20, 30, only 20 and 30
  // count, giving shift 25 and squares 50.
  const std::size_t held = std::min(window.size(), static_cast<std::size_t>(length - 1));
  const std::size_t first = window.size() - held;
  double sum = 0.0;
  for (std::size_t i = first; i < window.size(); ++i) sum += window.fromOldest(i);
  shift_ = held == 0 ? 0.0 : sum / static_cast<double>(held);
  sum_ = 0.0;
  squares_ = 0.0;
  for (std::size_t i = first; i < window.size(); ++i) {
    const double d = window.fromOldest(i) - shift_;
    sum_ += d;
    squares_ += d * d;
  }
  spread_ = squares_;
  // Squares of a few units in the last place of the shift, over a whole window.
  const double ulp = std::abs(shift_) * 0x1.0p-52;
  flatFloor_ = 16.0 * static_cast<double>(length) * ulp * ulp;
}

double LaneSquares::twoPass(const LaneRing& window, int length, double x) {
  // Counts `x` too, so a filling window divides by what it has: 20, 30 and `x` = 40 give mean 30.
  const std::size_t k = std::min(window.size() + 1, static_cast<std::size_t>(length));
  const std::size_t first = window.size() - (k - 1);
  double sum = 0.0;
  for (std::size_t i = first; i < window.size(); ++i) sum += window.fromOldest(i);
  sum += x;
  const double mean = sum / static_cast<double>(k);
  double squares = 0.0;
  for (std::size_t i = first; i < window.size(); ++i) {
    const double d = window.fromOldest(i) - mean;
    squares += d * d;
  }
  const double d = x - mean;
  squares += d * d;
  return std::sqrt(squares / static_cast<double>(k));
}

}  // namespace zedevid::oscillator_detail
