#include "domain/indicators/oscillators/wave_trend.h"

#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

RollingWaveTrend::RollingWaveTrend(int averageLength, int channelLength)
    : esaEma_(channelLength), deviationEma_(channelLength), waveEma_(averageLength), wt2Sma_(4) {}

void RollingWaveTrend::add(const FeedIndexInput& input) {
  const bool isNew = input.isNewCandle;
  if (isNew) {
    deviationGate_.newBar();
    waveGate_.newBar();
    wt2Gate_.newBar();
  }
  wt1_.reset();
  wt2_.reset();
  const Candle& c = input.candlesFeed[input.index];
  const double ap = (c.high() + c.low() + c.close()) / 3;
  esaEma_.add(ValueInput{isNew, ap});
  const std::optional<double> esa = esaEma_.currentValue();
  if (!esa) {
    deviationGate_.skip(deviationEma_);
    waveGate_.skip(waveEma_);
    wt2Gate_.skip(wt2Sma_);
    return;
  }
  const double diff = ap - *esa;
  deviationGate_.pass(deviationEma_, std::abs(diff));
  const std::optional<double> deviation = deviationEma_.currentValue();
  if (!deviation) {
    waveGate_.skip(waveEma_);
    wt2Gate_.skip(wt2Sma_);
    return;
  }
  waveGate_.pass(waveEma_, *deviation == 0.0 ? 0.0 : diff / (0.015 * *deviation));
  wt1_ = waveEma_.currentValue();
  if (!wt1_) {
    wt2Gate_.skip(wt2Sma_);
    return;
  }
  wt2Gate_.pass(wt2Sma_, *wt1_);
  wt2_ = wt2Sma_.currentValue();
  if (wt2_) isReady_ = true;
}

void RollingWaveTrend::clear() {
  esaEma_.clear();
  deviationEma_.clear();
  waveEma_.clear();
  wt2Sma_.clear();
  deviationGate_.reset();
  waveGate_.reset();
  wt2Gate_.reset();
  isReady_ = false;
  wt1_.reset();
  wt2_.reset();
}

}  // namespace zedevid
