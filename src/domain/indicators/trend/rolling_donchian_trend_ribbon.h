#pragma once

// The trends of the Donchian Trend Ribbon: for each of ten levels k, a close above the highest high
// of the `dlen` - k candles before it turns the level up, a close below their lowest low turns it
// down, anything else keeps it. Level 0 (the longest window) is the main trend. A new candle
// commits the trends of the previous one; live updates recompute from them.

#include <array>

#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

class RollingDonchianTrendRibbon {
 public:
  static constexpr std::size_t kLevels = 10;
  using Trends = std::array<int, kLevels>;

  explicit RollingDonchianTrendRibbon(int dlen);

  void add(const HighLowCloseInput& input);
  // A different length resizes the windows and clears.
  void reconfigure(int dlen);
  void clear();
  // `dlen` + 1 closes are held.
  bool isInitialized() const { return closes_.count() >= static_cast<std::size_t>(dlen_) + 1; }

  int maintrend() const { return output_[0]; }
  // 1 up, -1 down, 0 not decided, per level; all 0 while warming up.
  const Trends& trends() const { return output_; }

 private:
  int dlen_;
  RollingBuffer highs_;
  RollingBuffer lows_;
  RollingBuffer closes_;
  Trends current_{};
  Trends committed_{};
  Trends output_{};
};

}  // namespace zedevid
