/*
 * Feeds each candle to a set of rolling calculators, reduces their results to a few numbers and a
 * count of confirmations, and passes these to `settle`. State from the previous candle is
 * committed first, and only when a new candle opens.
 */
#include "domain/indicators/trend/rolling_aura.h"

#include <algorithm>
#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

// At an alpha period of 14 both money-flow calculators would have the same source and length, so
// `oneFlow_` lets the first serve for both.
RollingAuraV14::RollingAuraV14(const AuraConfig& config)
    : alphaMultiplier_(config.alphaMultiplier),
      atrMultiplier_(config.atrMultiplier),
      oneFlow_(clampLength(config.alphaPeriod) == 14),
      adx_(14, 14),
      trueRangeAverage_(clampLength(config.alphaPeriod)),
      alphaMfi_(CandleSource::close, clampLength(config.alphaPeriod)),
      cci_(CandleSource::close, clampLength(config.magicPeriod)),
      rsi_(14),
      mfi_(CandleSource::close, 14),
      ema_(50),
      atr_(clampLength(config.atrPeriod), SmoothType::rma),
      volumeAverage_(20) {}

void RollingAuraV14::add(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const Candle& candle = feed[input.index];
  const bool isNew = input.isNewCandle;
  const double high = candle.high();
  const double low = candle.low();
  const double close = candle.close();
  const bool hasOlder = input.index + 1 < static_cast<std::int64_t>(feed.length());
  // Index + 1 is the older candle; the oldest uses its own close, which leaves its true range at
  // high minus low.
  const double reference = hasOlder ? feed[input.index + 1].close() : close;
  if (isNew) {
    committedAlpha_ = alpha_;
    // A stop of 0 is none yet: the candle's own close stands in, read on every add.
    committedStop_ = stop_;
    committedTrend_ = trend_;
  }

  adx_.add(HighLowCloseInput{close, high, isNew, low});
  const double tr = std::max({high - low, std::abs(high - reference), std::abs(low - reference)});
  trueRangeAverage_.add(ValueInput{isNew, tr});
  const double atrAlpha = trueRangeAverage_.currentValue().value_or(0.0);
  const std::optional<double> alphaFlow = alphaMfi_.add(input);

  const bool cciBullish = cci_.add(input).cci.value_or(0.0) > 0.0;
  rsi_.add(ValueInput{isNew, close});
  // Reuses the result from above when the lengths match; `mfi_` is then not fed at all.
  const std::optional<double> flow = oneFlow_ ? alphaFlow : mfi_.add(input);
  ema_.add(ValueInput{isNew, close});
  // Counts 0 to 4. Each fallback fails its own test, so a measure without a value confirms
  // nothing. RSI 60, flow 45, ADX 35 and a close above the average give 3.
  int confirmations = 0;
  confirmations += rsi_.currentValue().value_or(50.0) > 50.0;
  confirmations += flow.value_or(50.0) > 50.0;
  confirmations += adx_.adx().value_or(0.0) > 30.0;
  confirmations += close > ema_.currentValue().value_or(close);

  const double nLoss = atr_.add(input) * atrMultiplier_;
  volumeAverage_.add(ValueInput{isNew, candle.volume()});
  settle(candle, reference, atrAlpha, alphaFlow.value_or(50.0), cciBullish, confirmations, nLoss,
         volumeAverage_.currentValue().value_or(0.0));
}

// Empties the running state but keeps the multipliers and `oneFlow_`, which come from the
// configuration.
void RollingAuraV14::clear() {
  adx_.clear();
  trueRangeAverage_.clear();
  alphaMfi_.clear();
  cci_.clear();
  rsi_.clear();
  mfi_.clear();
  ema_.clear();
  atr_.clear();
  volumeAverage_.clear();
  alpha_.reset();
  committedAlpha_.reset();
  stop_ = committedStop_ = nLoss_ = 0.0;
  trend_ = committedTrend_ = 0;
  buy_ = sell_ = false;
}

}  // namespace zedevid
