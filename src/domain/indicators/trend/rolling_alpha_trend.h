#pragma once

// The AlphaTrend line: a band below the low and one above the high, `coeff` ATRs (a simple average
// of the true range) away; the line follows the lower band while buying pressure dominates (the
// money-flow index, or the RSI of closes without volume data, at 50 or more) and the upper band
// otherwise, and only ratchets with the trend. Buy and sell flags mark crossings of the line with
// its own value two candles back, alternating strictly. Each new candle commits the previous
// candle's closes, values and direction; live updates recompute from them.
//
// The money-flow index and the RSI have no value while they warm up; a missing value counts as 0,
// that is no buying pressure.

#include <optional>

#include "domain/indicators/oscillators/money_flow_calculators.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

struct AlphaTrendConfig {
  int ap;
  double coeff;
  bool noVolumeData;
};

class RollingAlphaTrend {
 public:
  explicit RollingAlphaTrend(const AlphaTrendConfig& config);

  void add(const FeedIndexInput& input);
  // As `add` of that candle, for a pass that holds it already.
  void add(const Candle& candle, bool isNewCandle);
  bool isInitialized() const { return average_.isInitialized() && value_.has_value(); }
  // Equal values keep the state; any change empties it.
  void reconfigure(const AlphaTrendConfig& config);
  void clear();

  const AlphaTrendConfig& config() const { return config_; }
  std::optional<double> alphaTrend() const { return value_; }
  std::optional<double> alphaTrendLag2() const { return twoBack_; }
  bool isBullish() const { return bullish_; }
  bool isBuySignal() const { return buy_; }
  bool isSellSignal() const { return sell_; }
  int direction() const { return direction_; }

 private:
  AlphaTrendConfig config_;
  RollingSMA average_;
  RollingRsi rsi_;
  RollingMoneyFlowIndex mfi_;
  std::optional<double> previousClose_;
  std::optional<double> lastClose_;
  std::optional<double> value_;
  std::optional<double> oneBack_;
  std::optional<double> twoBack_;
  std::optional<double> threeBack_;
  int committedDirection_ = 0;
  int direction_ = 0;
  bool buy_ = false;
  bool sell_ = false;
  bool bullish_ = false;
};

}  // namespace zedevid
