#include "domain/indicators/oscillators/qqe_mod.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

RollingQQEMod::RollingQQEMod(double fastQQEFactor) : fastQQEFactor_(fastQQEFactor), rsi_(6), average_(50), deviation_(50) {}

std::optional<double> RollingQQEMod::dev() const {
  const auto n = static_cast<std::size_t>(bollingerBandLength_);
  if (bollinger_.size() < n || !basis()) return std::nullopt;
  return deviation_.currentValue();
}

void RollingQQEMod::add(const QQEModInput& input) {
  if (input.isNewCandle) {
    if (barOpen_ && !gap_) {
      previousRsiMa_ = rsiMa_;
      previousLongBand_ = longBand_;
      previousShortBand_ = shortBand_;
      previousTrend_ = trend_;
    }
    barOpen_ = true;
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

  rsi_.add(ValueInput{input.isNewCandle, input.close});
  const std::optional<double> rsi = rsi_.currentValue();
  std::optional<double> rsiMa;
  if (!gap_ && rsi && rsi_.isInitialized()) {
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
      bollinger_.push_back(x);
      const auto n = static_cast<std::size_t>(bollingerBandLength_);
      if (bollinger_.size() > 2 * n) bollinger_.erase(bollinger_.begin(), bollinger_.end() - static_cast<std::ptrdiff_t>(n));
    } else {
      bollinger_.back() = x;
    }
    average_.add(ValueInput{!bollingerFed_, x});
    deviation_.add(ValueInput{!bollingerFed_, x});
    bollingerFed_ = true;
  } else if (bollingerFed_) {
    // An earlier version of this candle had a level; this one is a gap.
    bollinger_.pop_back();
    average_.add(ValueInput{false, kNaN});
    deviation_.add(ValueInput{false, kNaN});
    bollingerFed_ = false;
  }
}

void RollingQQEMod::reconfigure(const QQEModConfig& config) {
  fastQQEFactor_ = config.fastQQEFactor;
  const int rsiLength = clampLength(config.rsiLength);
  if (rsiLength != rsiLength_) {
    rsiLength_ = rsiLength;
    rsi_ = RollingRsi(rsiLength_);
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
    average_.reconfigure(LengthConfig{bollingerBandLength_});
    deviation_.reconfigure(LengthConfig{bollingerBandLength_});
  }
  clear();
}

void RollingQQEMod::clear() {
  rsi_.clear();
  rsiAverage_.clear();
  bandAverage_.clear();
  average_.clear();
  deviation_.clear();
  bollinger_.clear();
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
