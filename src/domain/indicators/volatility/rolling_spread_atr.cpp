#include "domain/indicators/volatility/rolling_spread_atr.h"

#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

RollingSpreadAtr::RollingSpreadAtr(const SpreadAtrConfig& config)
    : config_(config), averageTrueRange_(config.lengthSpreadMA, SmoothType::rma) {}

[[gnu::flatten]] void RollingSpreadAtr::add(const FeedIndexInput& input) {
  averageTrueRange_.add(input);
  take(input.candlesFeed[input.index], averageTrueRange_.currentValue());
}

int RollingSpreadAtr::classIndex(double spread, double atr, const SpreadAtrConfig& config) {
  // First match wins; every comparison is strict, so a spread on a boundary takes the lower class.
  // Selected from the last class up, so the first match is written last: selects instead of
  // branches, which a spread's class mispredicts on about every candle.
  int index = 5;
  index = spread > config.ratioLowSpread * atr ? 4 : index;
  index = spread > config.ratioNormalSpread * atr ? 3 : index;
  index = spread > config.ratioHighSpread * atr ? 2 : index;
  index = spread > config.ratioVeryHighSpread * atr ? 1 : index;
  index = spread > config.ratioUltraHighSpread * atr ? 0 : index;
  return index;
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
  bodyClass_ = 0;
  totalClass_ = 0;
  spreadTotal_ = 0.0;
  spreadBody_ = 0.0;
}

}  // namespace zedevid
