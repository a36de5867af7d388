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
  // Takes the log distance the window just committed into the sums.
  void commit(double v);
  void resync();
  // Today's correlation by two passes over the window, centred first.
  double twoPass() const;

  // Rounding the sums may carry stays below this share of the centred sum of squares.
  static constexpr double kSpreadLimit = 64.0;
  // The sums are re-added after this many windows of commits at the latest: the spread test above
  // is what bounds their rounding, and a walk over the window at every window's end cost a tenth
  // of the bar.
  static constexpr std::size_t kResyncWindows = 8;

  int convergenceFactor_;
  double perFactor_;  // 1 / convergenceFactor
  int length_;
  // The centred sum of squares of the positions 0 .. length - 1, n (n^2 - 1) / 12, worked out once.
  double positions_;
  double perLength_;  // 1 / length
  double older_;      // length - 1, the newest bar's position
  double perOlder_;   // 1 / the ring's capacity
  // The newest length - 1 committed log distances, oldest first. Their bar numbers run one by
  // one up to the newest bar's (gaps take no number), so only their values are kept.
  rolling_detail::ValueRing committed_;
  // Over the committed values, each less `shift_` (the window's mean at the last re-add): their
  // sum, the sum weighted by the position in the window (0 = oldest) and the sum of squares; the
  // values that are no numbers count apart and add nothing. Re-added every eight windows of commits and
  // sooner when the squares that went through them dwarf the centred sum.
  double shift_ = 0.0;
  double sum_ = 0.0;
  double weighted_ = 0.0;
  double squares_ = 0.0;
  double spread_ = 0.0;
  std::size_t notNumbers_ = 0;
  std::size_t sinceResync_ = 0;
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
