#pragma once

// Trend-quality oscillators summed from the true range over a window: the vortex lines (upward and
// downward vortex movement over the true range) and the choppiness index (the summed true range
// against the range of the window, on a log scale). Both read the candle at a feed position and the
// candle before it; the oldest candle of the feed contributes high - low and no movement, and never
// has a value.
//
// Both follow the rolling protocol (a new bar commits, a replacement recomputes the newest bar); a
// candle with a price that is no number is a gap: no value, nothing of it enters the windows.
// Single-threaded; copies are deep.

#include <optional>

#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/oscillators/range_oscillators.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/window_sums.h"

namespace zedevid {

struct VortexOutput {
  double vim;
  double vip;
};

class RollingVortex {
 public:
  explicit RollingVortex(int length);

  void add(const FeedIndexInput& input);
  std::optional<VortexOutput> currentValue() const;
  std::optional<double> vip() const { return vip_; }
  std::optional<double> vim() const { return vim_; }
  bool isInitialized() const { return sums_.count() == static_cast<std::size_t>(length_); }
  void reconfigure(const LengthConfig& config);
  void clear();

  int length() const { return length_; }

 private:
  enum Lane : std::size_t { kTrueRange, kPlusMovement, kMinusMovement };

  int length_;
  // The true range and both movements of a bar side by side in one ring.
  rolling_detail::WindowSums<3> sums_;
  rolling_detail::Maybe vip_;
  rolling_detail::Maybe vim_;
};

// 100 x log10(sum of true ranges / (highest high - lowest low)) / log10(length); 0 for a window
// without range. A length below 2 would divide by log10(1) = 0: it is taken as 2.
class RollingChoppiness {
 public:
  static constexpr int kMinLength = 2;

  explicit RollingChoppiness(int length);

  std::optional<double> add(const FeedIndexInput& input) {
    step(input);
    return value_;
  }
  std::optional<double> currentValue() const { return value_; }
  bool isInitialized() const { return trueRanges_.count() == static_cast<std::size_t>(length_); }
  void reconfigure(const LengthConfig& config);
  void clear();

  int length() const { return length_; }
  static int usableLength(int length) { return length < kMinLength ? kMinLength : length; }

 private:
  // Out of line, and `add` returns the value inline: a std::optional built in a callee comes back
  // through a stack slot that stalls the caller's read of it.
  void step(const FeedIndexInput& input);

  int length_;
  // 100 / ln(length): a bar takes one natural log and a multiplication.
  double scale_;
  RangeWindow range_;
  // Committed when the window opens a candle, as `RollingSum` would on its next add.
  oscillator_detail::SumLane trueRanges_;
  rolling_detail::Maybe value_;
};

}  // namespace zedevid
