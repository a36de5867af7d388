#pragma once

// The trends of the Donchian Trend Ribbon: for each of ten levels k, a close above the highest high
// of the `dlen` - k candles before it turns the level up, a close below their lowest low turns it
// down, anything else keeps it. Level 0 (the longest window) is the main trend. A new candle
// commits the trends of the previous one; live updates recompute from them.
//
// The windows are nested: the shortest one's extremes come from monotonic queues over the committed
// candles (O(1) amortised per candle), and each longer level adds one older candle to them, so a bar
// costs the ten levels whatever the length.

#include <array>

#include "domain/indicators/rolling/rolling_buffer.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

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
  // Clears, with the trends a pass elsewhere reached as the ones the next candles start from: the
  // candles added next warm the windows up and then go on from those trends.
  void restartFrom(const Trends& trends);
  int length() const { return dlen_; }
  // Candles in the shortest level's window (the deepest level when `dlen` is below ten).
  static int shortestWindow(int dlen);
  // `dlen` + 1 closes are held.
  bool isInitialized() const { return closes_.count() >= static_cast<std::size_t>(dlen_) + 1; }

  int maintrend() const { return output_[0]; }
  // 1 up, -1 down, 0 not decided, per level; all 0 while warming up.
  const Trends& trends() const { return output_; }

 private:
  int dlen_;
  // Over the committed candles (all but the newest); a NaN enters as the value that never wins, so
  // that, as in a scan from the newest, it never replaces a number.
  rolling_detail::SlidingExtreme<rolling_detail::Greater> recentHighs_;
  rolling_detail::SlidingExtreme<rolling_detail::Less> recentLows_;
  RollingBuffer highs_;
  RollingBuffer lows_;
  RollingBuffer closes_;
  Trends current_{};
  Trends committed_{};
  Trends output_{};
};

}  // namespace zedevid
