#pragma once

// The Aura signal: an alpha line that follows a band below the low while the money flow is at 50 or
// more and a band above the high otherwise, ratcheting with its trend; an ATR trailing stop; the sign
// of a CCI; and a vote of the RSI, the 14-candle money flow, the ADX and a 50-candle EMA, all gated
// by a volume above its 20-candle average. The trend turns up on a buy condition and down on a sell
// condition. Each new candle commits the previous candle's alpha line, stop and trend; live updates
// recompute from them.
//
// Both reference closes (of the true range and of the stop) are the previous candle's close in the
// feed, on new candles and live updates alike, so live updates equal a recompute. The alpha line has
// no value before its first candle, so it never starts from 0 as if that were a price. The money
// flow and the RSI have no value while they warm up; a missing value counts as 50 and so neither
// confirms nor denies.

#include <optional>

#include "domain/indicators/oscillators/directional_movement.h"
#include "domain/indicators/oscillators/money_flow_calculators.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"
#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid {

struct AuraConfig {
  double alphaMultiplier;
  int alphaPeriod;
  double atrMultiplier;
  int atrPeriod;
  double magicMultiplier;
  int magicPeriod;
};

class RollingAuraV14 {
 public:
  explicit RollingAuraV14(const AuraConfig& config);

  void add(const FeedIndexInput& input);
  void clear();

  std::optional<double> alphaLine() const { return alpha_; }
  double trailingStop() const { return stop_; }
  double nLoss() const { return nLoss_; }
  int trend() const { return trend_; }
  bool isBuySignal() const { return buy_; }
  bool isSellSignal() const { return sell_; }

 private:
  double alphaMultiplier_;
  double atrMultiplier_;
  RollingAdx adx_;
  RollingSMA trueRangeAverage_;
  RollingMoneyFlowIndex alphaMfi_;
  RollingCci cci_;
  RollingRsi rsi_;
  RollingMoneyFlowIndex mfi_;
  RollingEMA ema_;
  AverageTrueRange atr_;
  RollingSMA volumeAverage_;
  std::optional<double> alpha_;
  std::optional<double> committedAlpha_;
  double stop_ = 0.0;
  double committedStop_ = 0.0;
  double nLoss_ = 0.0;
  int trend_ = 0;
  int committedTrend_ = 0;
  bool buy_ = false;
  bool sell_ = false;
};

}  // namespace zedevid
