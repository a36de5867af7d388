#include "domain/indicators/oscillators/qqe_mod.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

RollingQQEMod::RollingQQEMod(double fastQQEFactor) : fastQQEFactor_(fastQQEFactor), bollinger_(50) {}

void RollingQQEMod::add(const QQEModInput& input) {
  if (input.isNewCandle) {
    if (barOpen_ && !gap_) {
      previousRsiMa_ = rsiMa_;
      previousLongBand_ = longBand_;
      previousShortBand_ = shortBand_;
      previousTrend_ = trend_;
    }
    barOpen_ = true;
    bollinger_.commit();
    smoothingFed_ = false;
    bandFed_ = false;
    bollingerFed_ = false;
  } else if (!barOpen_) {
    return;
  }
  longBand_ = previousLongBand_;
  shortBand_ = previousShortBand_;
  trend_ = previousTrend_;
  fastAtrRsiTL_.reset();
  gap_ = !std::isfinite(input.close);

  const double close = input.close;
  if (input.isNewCandle) {
    if (lastClose_) previousClose_ = lastClose_;
  }
  lastClose_ = gap_ ? rolling_detail::Maybe() : rolling_detail::Maybe(close);
  rolling_detail::Maybe rsi;
  if (previousClose_) {
    // As `RollingRsi`: a change that is no number is a gap of both averages.
    const double change = close - *previousClose_;
    if (std::isfinite(change)) {
      rsiGainsLosses_.add(input.isNewCandle, {std::max(0.0, change), std::max(0.0, -change)});
    } else {
      rsiGainsLosses_.add(input.isNewCandle, {kNaN, kNaN});
    }
    if (rsiGainsLosses_.hasValue()) {
      const double gain = rsiGainsLosses_.value(0);
      const double loss = rsiGainsLosses_.value(1);
      // 100 - 100 / (1 + gain / loss) in one division.
      rsi = loss == 0.0 ? 100.0 : gain == 0.0 ? 0.0 : 100.0 * gain / (gain + loss);
    }
  }
  std::optional<double> rsiMa;
  if (!gap_ && rsi) {
    rsiAverage_.add(ValueInput{!smoothingFed_, *rsi});
    rsiMa = rsiAverage_.currentValue();
    smoothingFed_ = true;
  } else if (smoothingFed_) {
    rsiAverage_.add(ValueInput{false, kNaN});
  }
  rsiMa_ = rsiMa;

  std::optional<double> maAtrRsi;
  if (rsiMa && previousRsiMa_) {
    bandAverage_.add(ValueInput{!bandFed_, std::abs(*rsiMa - *previousRsiMa_)});
    maAtrRsi = bandAverage_.currentValue();
    bandFed_ = true;
  } else if (bandFed_) {
    bandAverage_.add(ValueInput{false, kNaN});
  }

  if (rsiMa && maAtrRsi) {
    const double ma = *rsiMa;
    const double delta = *maAtrRsi * fastQQEFactor_;
    const double newLong = ma - delta;
    const double newShort = ma + delta;
    const bool aboveLong = previousLongBand_ && *previousRsiMa_ > *previousLongBand_ && ma > *previousLongBand_;
    const bool belowShort = previousShortBand_ && *previousRsiMa_ < *previousShortBand_ && ma < *previousShortBand_;
    longBand_ = aboveLong ? std::max(*previousLongBand_, newLong) : newLong;
    shortBand_ = belowShort ? std::min(*previousShortBand_, newShort) : newShort;
    int trend = previousTrend_;
    if (previousTrend_ == 1 && previousLongBand_ && ma < *previousLongBand_) {
      trend = -1;
    } else if (previousTrend_ == -1 && previousShortBand_ && ma > *previousShortBand_) {
      trend = 1;
    }
    trend_ = trend;
    fastAtrRsiTL_ = trend == 1 ? *longBand_ : *shortBand_;
  }

  if (fastAtrRsiTL_) {
    const double x = *fastAtrRsiTL_ - 50.0;
    if (!bollingerFed_) {
      const auto n = static_cast<std::size_t>(bollingerBandLength_);
      if (++bollingerCount_ > 2 * n) bollingerCount_ = n;
    }
    bollingerFed_ = true;
    if (bollinger_.feed(x)) {
      basis_ = bollinger_.full() ? rolling_detail::Maybe(bollinger_.mean()) : rolling_detail::Maybe();
      deviation_ = bollinger_.deviation();
    } else {
      basis_.reset();
      deviation_.reset();
    }
  } else if (bollingerFed_) {
    // An earlier version of this candle had a level; this one is a gap.
    --bollingerCount_;
    bollinger_.skip();
    basis_.reset();
    deviation_.reset();
    bollingerFed_ = false;
  }
}

void RollingQQEMod::reconfigure(const QQEModConfig& config) {
  fastQQEFactor_ = config.fastQQEFactor;
  const int rsiLength = clampLength(config.rsiLength);
  if (rsiLength != rsiLength_) {
    rsiLength_ = rsiLength;
    rsiGainsLosses_.reset(rsiLength_, 1.0 / rsiLength_);
    bandAverage_.reconfigure(LengthConfig{2 * rsiLength_ - 1});
  }
  const int rsiSmoothing = clampLength(config.rsiSmoothing);
  if (rsiSmoothing != rsiSmoothing_) {
    rsiSmoothing_ = rsiSmoothing;
    rsiAverage_.reconfigure(LengthConfig{rsiSmoothing_});
  }
  const int bollingerBandLength = clampLength(config.bollingerBandLength);
  if (bollingerBandLength != bollingerBandLength_) {
    bollingerBandLength_ = bollingerBandLength;
    bollinger_ = oscillator_detail::MeanDeviationLane(bollingerBandLength_);
  }
  clear();
}

void RollingQQEMod::clear() {
  rsiGainsLosses_.clear();
  previousClose_.reset();
  lastClose_.reset();
  rsiAverage_.clear();
  bandAverage_.clear();
  bollinger_.clear();
  basis_.reset();
  deviation_.reset();
  bollingerCount_ = 0;
  barOpen_ = false;
  smoothingFed_ = bandFed_ = bollingerFed_ = false;
  previousRsiMa_.reset();
  previousLongBand_.reset();
  previousShortBand_.reset();
  previousTrend_ = 1;
  gap_ = true;
  rsiMa_.reset();
  longBand_.reset();
  shortBand_.reset();
  trend_ = 1;
  fastAtrRsiTL_.reset();
}

}  // namespace zedevid
