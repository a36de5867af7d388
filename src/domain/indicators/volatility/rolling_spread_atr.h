#pragma once

// Classes a candle's total spread (high - low) and body spread (|open - close|) against the average
// true range: above 4.0 ATR ultraHigh, 1.8 veryHigh, 1.2 high, 0.8 normal, 0.4 low, else veryLow
// (ratios configurable; a spread exactly on a boundary falls into the lower class).

#include <cmath>
#include <cstdint>
#include <optional>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"
#include "domain/indicators/volatility/spread_enums.h"

namespace zedevid {

struct SpreadAtrConfig {
  int lengthSpreadMA;
  double ratioHighSpread;
  double ratioLowSpread;
  double ratioNormalSpread;
  double ratioUltraHighSpread;
  double ratioVeryHighSpread;
  double ratioVeryLowSpread;
  bool operator==(const SpreadAtrConfig&) const = default;
};

struct SpreadAtrReading {
  // Absent while the ATR warms up, and so are both classes: a spread measured against no ATR has no
  // class.
  std::optional<double> atr;
  double spreadBody = 0.0;
  std::optional<SpreadBody> spreadBodyType;
  double spreadTotal = 0.0;
  std::optional<SpreadTotal> spreadTotalType;
};

class RollingSpreadAtr {
 public:
  explicit RollingSpreadAtr(const SpreadAtrConfig& config);

  void add(const FeedIndexInput& input);
  // Clears, then adds every candle of `feed` as a new one, oldest first, calling `each(index)` after
  // the candle at newest-first `index` was added: the ATR over the candles in order, in its run form.
  template <typename Each>
  void addHistory(const CandlesFeed& feed, Each&& each) {
    clear();
    if (feed.isEmpty()) return;
    averageTrueRange_.addNewCandles(feed, static_cast<std::int64_t>(feed.length()) - 1, 0,
                                    [&](std::int64_t index, const Candle& candle, RollingReading<double> atr) {
                                      take(candle, atr);
                                      each(index);
                                    });
  }
  SpreadAtrReading currentValue() const {
    SpreadAtrReading r;
    r.atr = atr_.get();
    r.spreadBody = spreadBody_;
    r.spreadTotal = spreadTotal_;
    if (atr_) {
      r.spreadBodyType = static_cast<SpreadBody>(bodyClass_);
      r.spreadTotalType = static_cast<SpreadTotal>(totalClass_);
    }
    return r;
  }
  // An unchanged configuration keeps the state; any change clears it.
  void reconfigure(const SpreadAtrConfig& config);
  void clear();

  const SpreadAtrConfig& config() const { return config_; }

  // The class of `spread` against `atr`: the first ratio (ultra high down to low) whose multiple of
  // the ATR the spread exceeds strictly, else veryLow. The very-low ratio enters no comparison.
  template <typename E>
  static E classify(double spread, double atr, const SpreadAtrConfig& config) {
    return static_cast<E>(classIndex(spread, atr, config));
  }

 private:
  // The candle's spreads and classes against the ATR the average gave for it.
  void take(const Candle& candle, rolling_detail::Maybe atr) {
    atr_ = atr;
    spreadTotal_ = candle.high() - candle.low();
    spreadBody_ = std::abs(candle.open() - candle.close());
    if (atr_) {
      bodyClass_ = classIndex(spreadBody_, *atr_, config_);
      totalClass_ = classIndex(spreadTotal_, *atr_, config_);
    }
  }
  // In the order of the enumerations (0 = ultraHigh).
  static int classIndex(double spread, double atr, const SpreadAtrConfig& config);

  SpreadAtrConfig config_;
  AverageTrueRange averageTrueRange_;
  // The candle's classes are worked out once per add, not at every read.
  rolling_detail::Maybe atr_;
  int bodyClass_ = 0;
  int totalClass_ = 0;
  double spreadTotal_ = 0.0;
  double spreadBody_ = 0.0;
};

}  // namespace zedevid
