#include "domain/indicators/rolling/shifted_squares.h"

namespace zedevid::rolling_detail {

namespace {

std::size_t shiftedSquaresToSize(int n) { return static_cast<std::size_t>(n); }

}  // namespace

ShiftedSquares ShiftedSquares::resynced(const ValueRing& window, int length) {
  ShiftedSquares r;
  const std::size_t held = std::min(window.size(), shiftedSquaresToSize(length - 1));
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

double ShiftedSquares::twoPass(const ValueRing& window, int length, double x) {
  const std::size_t k = std::min(window.size() + 1, shiftedSquaresToSize(length));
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
