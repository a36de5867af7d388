#pragma once

// The squeeze index: an upper and a lower envelope that follow the price and converge on it by a
// `convergenceFactor`-th of their gap per candle, the log of their distance, and -50 x the
// correlation of that series with the bar number over `length` candles + 50. High when the
// envelopes have been closing in.
//
// The rolling protocol holds: a new bar commits the envelopes, a replacement recomputes them from
// the previous candle's. A price that is no number is a gap: no value, nothing of it is kept.
// Single-threaded; copies are deep.

#include <cstdint>
#include <optional>

#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct SqueezeIndexInput {
  bool isNewCandle;
  double src;
};

struct SqueezeIndexConfig {
  int convergenceFactor;
  int length;
};

class RollingSqueezeIndex {
 public:
  RollingSqueezeIndex(int convergenceFactor = 50, int length = 20);

  void add(const SqueezeIndexInput& input);
  // NaN where the window's log distances are not all numbers or do not vary.
  std::optional<double> currentValue() const { return value_; }
  bool isInitialized() const { return pending_ && committed_.size() + 1 >= static_cast<std::size_t>(length_); }
  void reconfigure(const SqueezeIndexConfig& config);
  void clear();

  int convergenceFactor() const { return convergenceFactor_; }
  int length() const { return length_; }
  double upperEnvelope() const { return max_; }
  double lowerEnvelope() const { return min_; }

 private:
  int convergenceFactor_;
  int length_;
  // The newest length - 1 committed log distances and their bar numbers.
  rolling_detail::ValueRing committed_;
  rolling_detail::ValueRing committedBars_;
  bool barOpen_ = false;
  bool pending_ = false;
  double pendingDiff_ = 0.0;
  // As of the previous candle, then the newest one's.
  double prevMax_ = 0.0;
  double prevMin_ = 0.0;
  std::int64_t prevBarIndex_ = -1;
  double max_ = 0.0;
  double min_ = 0.0;
  std::int64_t barIndex_ = -1;
  rolling_detail::Maybe value_;
};

}  // namespace zedevid
