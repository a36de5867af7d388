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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "domain/candles/candles_feed.h"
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
  // A history pass on a cleared calculator: every candle of `feed`, oldest first, as a new one;
  // sink(candle) after each, the accessors reading as `add` leaves them. A block of candles at a
  // time, each indicator over the block in one call, then the block's alpha line, stop and trend.
  template <typename Sink>
  void addHistory(const CandlesFeed& feed, Sink&& sink);
  void clear();

  std::optional<double> alphaLine() const { return alpha_; }
  double trailingStop() const { return stop_; }
  double nLoss() const { return nLoss_; }
  int trend() const { return trend_; }
  bool isBuySignal() const { return buy_; }
  bool isSellSignal() const { return sell_; }

 private:
  // The candle's alpha line, stop and trend from the committed ones and its indicators' readings
  // (the vote's `confirmations` as `add` counts them).
  void settle(const Candle& candle, double reference, double atrAlpha, double alphaFlow, bool cciBullish,
              int confirmations, double nLoss, double volumeAverage);

  double alphaMultiplier_;
  double atrMultiplier_;
  // The alpha line's money flow has the vote's length: one calculator gives both.
  bool oneFlow_;
  RollingAdx adx_;
  RollingSMA trueRangeAverage_;
  RollingMoneyFlowIndex alphaMfi_;
  RollingCci cci_;
  RollingRsi rsi_;
  RollingMoneyFlowIndex mfi_;
  RollingEMA ema_;
  AverageTrueRange atr_;
  RollingSMA volumeAverage_;
  // Field by field: each candle commits the line the candle before wrote.
  rolling_detail::Maybe alpha_;
  rolling_detail::Maybe committedAlpha_;
  double stop_ = 0.0;
  double committedStop_ = 0.0;
  double nLoss_ = 0.0;
  int trend_ = 0;
  int committedTrend_ = 0;
  bool buy_ = false;
  bool sell_ = false;
};

inline void RollingAuraV14::settle(const Candle& candle, double reference, double atrAlpha, double alphaFlow,
                                   bool cciBullish, int confirmations, double nLoss, double volumeAverage) {
  const double high = candle.high();
  const double low = candle.low();
  const double close = candle.close();
  double alpha;
  if (alphaFlow >= 50.0) {
    alpha = low - atrAlpha * alphaMultiplier_;
    if (committedAlpha_ && *committedAlpha_ > alpha) alpha = *committedAlpha_;
  } else {
    alpha = high + atrAlpha * alphaMultiplier_;
    if (committedAlpha_ && *committedAlpha_ < alpha) alpha = *committedAlpha_;
  }
  alpha_ = alpha;
  const bool alphaBullish = close > alpha;

  nLoss_ = nLoss;
  const double prevStop = committedStop_ == 0.0 ? close : committedStop_;
  if (close > prevStop && reference > prevStop) {
    stop_ = std::max(prevStop, close - nLoss_);
  } else if (close < prevStop && reference < prevStop) {
    stop_ = std::min(prevStop, close + nLoss_);
  } else {
    stop_ = close > prevStop ? close - nLoss_ : close + nLoss_;
  }

  const bool volumeConfirmed = candle.volume() > volumeAverage;
  const bool buyCondition = confirmations >= 3 && alphaBullish && cciBullish && close > stop_ && volumeConfirmed;
  const bool sellCondition = confirmations <= 1 && !alphaBullish && !cciBullish && close < stop_ && volumeConfirmed;
  trend_ = buyCondition ? 1 : sellCondition ? -1 : committedTrend_;
  buy_ = trend_ == 1 && committedTrend_ != 1;
  sell_ = trend_ == -1 && committedTrend_ != -1;
}

template <typename Sink>
void RollingAuraV14::addHistory(const CandlesFeed& feed, Sink&& sink) {
  if (feed.isEmpty()) return;
  const std::size_t length = feed.length();
  const auto oldest = static_cast<std::int64_t>(length) - 1;
  constexpr std::size_t kBlock = 256;
  const auto readingOr = [](const auto& r, double fallback) { return r.present ? r.value : fallback; };
  std::array<const Candle*, kBlock> candle;
  std::array<double, kBlock> reference;
  std::array<double, kBlock> trueRange;
  std::array<double, kBlock> atrAlpha;
  std::array<double, kBlock> alphaFlow;
  std::array<std::uint8_t, kBlock> cciBullish;
  std::array<int, kBlock> confirmations;
  std::array<double, kBlock> nLoss;
  std::array<double, kBlock> volumeAverage;
  auto candles = feed.readFromOldest(oldest);
  double previousClose = 0.0;
  for (std::size_t start = 0; start < length; start += kBlock) {
    const std::size_t n = std::min(kBlock, length - start);
    const std::int64_t first = oldest - static_cast<std::int64_t>(start);
    for (std::size_t k = 0; k < n; ++k) {
      const Candle& c = candles.next();
      CandlesFeed::readAheadOf(c);
      candle[k] = &c;
      const double high = c.high();
      const double low = c.low();
      reference[k] = start + k == 0 ? c.close() : previousClose;
      previousClose = c.close();
      trueRange[k] = std::max({high - low, std::abs(high - reference[k]), std::abs(low - reference[k])});
    }
    // As `add` reads each indicator, indicator by indicator over the block.
    adx_.addNewBars(
        n, [&](std::size_t k) { return HighLowClose{candle[k]->high(), candle[k]->low(), candle[k]->close()}; },
        [&](std::size_t k, const auto& adx, const auto&, const auto&) {
          confirmations[k] = std::optional<double>(adx).value_or(0.0) > 30.0 ? 1 : 0;
        });
    trueRangeAverage_.addNewBars(n, [&](std::size_t k) { return trueRange[k]; },
                                 [&](std::size_t k, RollingReading<double> r) { atrAlpha[k] = readingOr(r, 0.0); });
    for (std::size_t k = 0; k < n; ++k) {
      const std::optional<double> flow = alphaMfi_.add(*candle[k], true);
      alphaFlow[k] = flow.value_or(50.0);
      const std::optional<double> voted = oneFlow_ ? flow : mfi_.add(*candle[k], true);
      confirmations[k] += voted.value_or(50.0) > 50.0 ? 1 : 0;
    }
    cci_.addNewBars(
        n, [&](std::size_t k) -> const Candle& { return *candle[k]; },
        [&](std::size_t k, const auto& cci, const auto&, const auto&, const auto&) {
          cciBullish[k] = std::optional<double>(cci).value_or(0.0) > 0.0 ? 1 : 0;
        });
    rsi_.addNewBars(n, [&](std::size_t k) { return candle[k]->close(); },
                    [&](std::size_t k, const auto& r) { confirmations[k] += readingOr(r, 50.0) > 50.0 ? 1 : 0; });
    ema_.addNewBars(n, [&](std::size_t k) { return candle[k]->close(); }, [&](std::size_t k, const auto& r) {
      const double close = candle[k]->close();
      confirmations[k] += close > readingOr(r, close) ? 1 : 0;
    });
    atr_.addNewCandles(feed, first, first - static_cast<std::int64_t>(n) + 1,
                       [&](std::int64_t index, const Candle&, RollingReading<double> r) {
                         nLoss[static_cast<std::size_t>(first - index)] = readingOr(r, kNaN) * atrMultiplier_;
                       });
    volumeAverage_.addNewBars(n, [&](std::size_t k) { return candle[k]->volume(); },
                              [&](std::size_t k, RollingReading<double> r) { volumeAverage[k] = readingOr(r, 0.0); });
    for (std::size_t k = 0; k < n; ++k) {
      committedAlpha_ = alpha_;
      committedStop_ = stop_;
      committedTrend_ = trend_;
      settle(*candle[k], reference[k], atrAlpha[k], alphaFlow[k], cciBullish[k] != 0, confirmations[k], nLoss[k],
             volumeAverage[k]);
      sink(*candle[k]);
    }
  }
}

}  // namespace zedevid
