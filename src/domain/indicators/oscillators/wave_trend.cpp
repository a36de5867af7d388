#include "domain/indicators/oscillators/wave_trend.h"

#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

RollingWaveTrend::RollingWaveTrend(int averageLength, int channelLength)
    : esaEma_(ema(channelLength)), deviationEma_(ema(channelLength)), waveEma_(ema(averageLength)), wt2Sum_(4) {}

void RollingWaveTrend::add(const FeedIndexInput& input) {
  const bool isNew = input.isNewCandle;
  wt1_.reset();
  wt2_.reset();
  // A replacement before any candle gives nothing.
  if (!isNew && !barOpen_) return;
  barOpen_ = true;
  // The committed values in registers: the replacement of a candle reads them back.
  const double cEsa = isNew ? esaEma_.commit() : esaEma_.committed();
  const double cDeviation = isNew ? deviationEma_.commit() : deviationEma_.committed();
  const double cWave = isNew ? waveEma_.commit() : waveEma_.committed();
  if (isNew) wt2Sum_.commit();
  const Candle& c = input.candlesFeed[input.index];
  const double ap = (c.high() + c.low() + c.close()) / 3;
  if (!esaEma_.feed(ap, cEsa)) {
    deviationEma_.skip();
    waveEma_.skip();
    wt2Sum_.skip();
    return;
  }
  const double diff = ap - esaEma_.value();
  if (!deviationEma_.feed(std::abs(diff), cDeviation)) {
    waveEma_.skip();
    wt2Sum_.skip();
    return;
  }
  const double deviation = deviationEma_.value();
  if (!waveEma_.feed(deviation == 0.0 ? 0.0 : diff / (0.015 * deviation), cWave)) {
    wt2Sum_.skip();
    return;
  }
  const double wt1 = waveEma_.value();
  wt1_ = wt1;
  wt2Sum_.feed(wt1);
  // The simple average of the last four, as `RollingSMA` divides its sum.
  if (wt2Sum_.full()) {
    wt2_ = wt2Sum_.current() / 4;
    isReady_ = true;
  }
}

void RollingWaveTrend::clear() { *this = RollingWaveTrend(waveEma_.period(), esaEma_.period()); }

}  // namespace zedevid
