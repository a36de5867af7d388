#include "domain/indicators/volatility/rolling_spread_atr.h"

#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

RollingSpreadAtr::RollingSpreadAtr(const SpreadAtrConfig& config)
    : config_(config), averageTrueRange_(config.lengthSpreadMA, SmoothType::rma) {}

void RollingSpreadAtr::add(const FeedIndexInput& input) {
  averageTrueRange_.add(input);
  atr_ = averageTrueRange_.currentValue();
  const Candle& candle = input.candlesFeed[input.index];
  spreadTotal_ = candle.high() - candle.low();
  spreadBody_ = std::abs(candle.open() - candle.close());
}

int RollingSpreadAtr::classIndex(double spread, double atr, const SpreadAtrConfig& config) {
  // First match wins; every comparison is strict, so a spread on a boundary takes the lower class.
  if (spread > config.ratioUltraHighSpread * atr) return 0;
  if (spread > config.ratioVeryHighSpread * atr) return 1;
  if (spread > config.ratioHighSpread * atr) return 2;
  if (spread > config.ratioNormalSpread * atr) return 3;
  if (spread > config.ratioLowSpread * atr) return 4;
  return 5;
}

SpreadAtrReading RollingSpreadAtr::currentValue() const {
  SpreadAtrReading r;
  r.atr = atr_;
  r.spreadBody = spreadBody_;
  r.spreadTotal = spreadTotal_;
  if (atr_) {
    r.spreadBodyType = classify<SpreadBody>(spreadBody_, *atr_, config_);
    r.spreadTotalType = classify<SpreadTotal>(spreadTotal_, *atr_, config_);
  }
  return r;
}

void RollingSpreadAtr::reconfigure(const SpreadAtrConfig& config) {
  // NaN ratios compare unequal and so count as changed.
  if (config == config_) return;
  config_ = config;
  averageTrueRange_.reconfigure(AtrConfig{config.lengthSpreadMA, SmoothType::rma});
  clear();
}

void RollingSpreadAtr::clear() {
  averageTrueRange_.clear();
  atr_.reset();
  spreadTotal_ = 0.0;
  spreadBody_ = 0.0;
}

}  // namespace zedevid
