#include "domain/indicators/oscillators/qqe_mod.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

RollingQQEMod::RollingQQEMod(double fastQQEFactor, bool withBands)
    : fastQQEFactor_(fastQQEFactor), bollinger_(50), withBands_(withBands) {}

// One body for the live path and the runs of new candles, so that both do the same arithmetic; in
// a run the new-candle tests fold away.
[[gnu::always_inline]] inline bool RollingQQEMod::step(double close, bool isNewCandle, bool withBands, bool figures,
                                                       const rolling_detail::Maybe* smoothed) {
  // The averages' committed values in registers: each is read right after the commit that wrote it.
  double rsiCommitted = 0.0;
  double bandCommitted = 0.0;
  if (isNewCandle) {
    if (barOpen_ && !gap_) {
      previousRsiMa_ = rsiMa_;
      previousLongBand_ = longBand_;
      previousShortBand_ = shortBand_;
      previousTrend_ = trend_;
    }
    barOpen_ = true;
    if (smoothed == nullptr) {
      rsiCommitted = rsiAverage_.commit();
      bandCommitted = bandAverage_.commit();
    }
    bollinger_.commit();
    bollingerFed_ = false;
  } else if (!barOpen_) {
    return false;
  } else if (smoothed == nullptr) {
    rsiCommitted = rsiAverage_.committed();
    bandCommitted = bandAverage_.committed();
  }
  longBand_ = previousLongBand_;
  shortBand_ = previousShortBand_;
  trend_ = previousTrend_;
  fastAtrRsiTL_.reset();
  gap_ = !std::isfinite(close);

  // The smoothed RSI and the average of its change: worked out here, or given by a calculator of the
  // same lengths over the same closes.
  rolling_detail::Maybe rsiMa;
  rolling_detail::Maybe maAtrRsi;
  if (smoothed != nullptr) {
    rsiMa = smoothed[0];
    maAtrRsi = smoothed[1];
  } else {
    if (isNewCandle) {
      if (lastClose_) previousClose_ = lastClose_;
    }
    lastClose_ = gap_ ? rolling_detail::Maybe() : rolling_detail::Maybe(close);
    rolling_detail::Maybe rsi;
    if (previousClose_) {
      // As `RollingRsi`: a change that is no number is a gap of both averages.
      const double change = close - *previousClose_;
      if (std::isfinite(change)) {
        rsiGainsLosses_.add(isNewCandle, {std::max(0.0, change), std::max(0.0, -change)});
      } else {
        rsiGainsLosses_.add(isNewCandle, {kNaN, kNaN});
      }
      if (rsiGainsLosses_.hasValue()) {
        const double gain = rsiGainsLosses_.value(0);
        const double loss = rsiGainsLosses_.value(1);
        // 100 - 100 / (1 + gain / loss) in one division.
        rsi = loss == 0.0 ? 100.0 : gain == 0.0 ? 0.0 : 100.0 * gain / (gain + loss);
      }
    }
    // An average the bar does not reach is empty for it: its committed value waits for the next bar.
    if (!gap_ && rsi) {
      if (rsiAverage_.feed(*rsi, rsiCommitted)) rsiMa = rsiAverage_.value();
    } else {
      rsiAverage_.skip();
    }

    if (rsiMa && previousRsiMa_) {
      if (bandAverage_.feed(std::abs(*rsiMa - *previousRsiMa_), bandCommitted)) maAtrRsi = bandAverage_.value();
    } else {
      bandAverage_.skip();
    }
  }
  rsiMa_ = rsiMa;
  maAtrRsi_ = maAtrRsi;

  if (rsiMa && maAtrRsi) {
    // The band a bar follows and the trend's turns are coin tosses on prices: every test is worked
    // out rather than short-circuited, which leaves the compiler free to select instead of branch.
    // The previous smoothed RSI exists here (the band average took its change); a previous band
    // that does not exist takes part in no test.
    const double ma = *rsiMa;
    const double delta = *maAtrRsi * fastQQEFactor_;
    const double newLong = ma - delta;
    const double newShort = ma + delta;
    const double previousMa = *previousRsiMa_;
    const double previousLong = *previousLongBand_;
    const double previousShort = *previousShortBand_;
    const bool hasLong = previousLongBand_.has_value();
    const bool hasShort = previousShortBand_.has_value();
    const bool aboveLong = hasLong & (previousMa > previousLong) & (ma > previousLong);
    const bool belowShort = hasShort & (previousMa < previousShort) & (ma < previousShort);
    const double longBand = aboveLong ? std::max(previousLong, newLong) : newLong;
    const double shortBand = belowShort ? std::min(previousShort, newShort) : newShort;
    const bool turnsDown = (previousTrend_ == 1) & hasLong & (ma < previousLong);
    const bool turnsUp = (previousTrend_ == -1) & hasShort & (ma > previousShort);
    const int trend = turnsDown ? -1 : turnsUp ? 1 : previousTrend_;
    longBand_ = longBand;
    shortBand_ = shortBand;
    trend_ = trend;
    fastAtrRsiTL_ = trend == 1 ? longBand : shortBand;
  }

  if (!withBands) return false;
  if (fastAtrRsiTL_) {
    const double x = *fastAtrRsiTL_ - 50.0;
    if (!bollingerFed_) {
      const auto n = static_cast<std::size_t>(bollingerBandLength_);
      if (++bollingerCount_ > 2 * n) bollingerCount_ = n;
    }
    bollingerFed_ = true;
    if (bollinger_.feed(x)) {
      if (figures) {
        basis_ = bollinger_.full() ? rolling_detail::Maybe(bollinger_.mean()) : rolling_detail::Maybe();
        deviation_ = bollinger_.deviation();
      }
      return true;
    }
    basis_.reset();
    deviation_.reset();
  } else if (bollingerFed_) {
    // An earlier version of this candle had a level; this one is a gap.
    --bollingerCount_;
    bollinger_.skip();
    basis_.reset();
    deviation_.reset();
    bollingerFed_ = false;
  }
  return false;
}

void RollingQQEMod::add(const QQEModInput& input) {
  step(input.close, input.isNewCandle, withBands_, true, nullptr);
}

// The square root and the division of the Bollinger figures wait for the owner's loop, where the
// candles do not queue behind them; the calculator's own figures are the last fed candle's.
template <bool kWithBands, bool kGiven>
void RollingQQEMod::run(const double* closes, std::size_t count, const rolling_detail::Maybe* given,
                        const QQEModRun& out) {
  const auto length = static_cast<std::size_t>(bollingerBandLength_);
  std::size_t lastFed = count;
  bool lastFull = false;
  for (std::size_t k = 0; k < count; ++k) {
    const bool fed = step(closes[k], true, kWithBands, false, kGiven ? given + 2 * k : nullptr);
    const bool has = fastAtrRsiTL_.has_value();
    const bool full = fed && bollinger_.full();
    double sum = 0.0;
    double variance = 0.0;
    if (fed) {
      lastFed = k;
      lastFull = full;
      sum = bollinger_.sum();
      variance = bollinger_.variance();
    } else if (kWithBands && has) {
      lastFed = count;  // the window refused the level: the figures are reset
    }
    out.bollingerSum[k] = sum;
    out.bollingerVariance[k] = variance;
    out.has[k] = has ? 1 : 0;
    out.hasBands[k] = has && full && bollingerCount_ >= length ? 1 : 0;
    out.rsiMa[k] = *rsiMa_;
    out.fastAtrRsiTL[k] = *fastAtrRsiTL_;
    if (out.smoothed != nullptr) {
      out.smoothed[2 * k] = rsiMa_;
      out.smoothed[2 * k + 1] = maAtrRsi_;
    }
  }
  if (lastFed != count) {
    basis_ = lastFull ? rolling_detail::Maybe(out.bollingerSum[lastFed] / bollinger_.length()) : rolling_detail::Maybe();
    deviation_ = std::sqrt(out.bollingerVariance[lastFed]);
  }
}

void RollingQQEMod::addNewCloses(const double* closes, std::size_t count, const QQEModRun& out) {
  if (withBands_) {
    run<true, false>(closes, count, nullptr, out);
  } else {
    run<false, false>(closes, count, nullptr, out);
  }
}

bool RollingQQEMod::smoothsAs(const RollingQQEMod& other) const {
  return rsiLength_ == other.rsiLength_ && rsiSmoothing_ == other.rsiSmoothing_;
}

void RollingQQEMod::addNewClosesAlong(const RollingQQEMod& other, const double* closes, std::size_t count,
                                      const rolling_detail::Maybe* smoothed, const QQEModRun& out) {
  if (withBands_) {
    run<true, true>(closes, count, smoothed, out);
  } else {
    run<false, true>(closes, count, smoothed, out);
  }
  // Its averages as its own adds would have left them: the other's, which took the same closes.
  rsiGainsLosses_ = other.rsiGainsLosses_;
  previousClose_ = other.previousClose_;
  lastClose_ = other.lastClose_;
  rsiAverage_ = other.rsiAverage_;
  bandAverage_ = other.bandAverage_;
}

void RollingQQEMod::reconfigure(const QQEModConfig& config) {
  fastQQEFactor_ = config.fastQQEFactor;
  const int rsiLength = clampLength(config.rsiLength);
  if (rsiLength != rsiLength_) {
    rsiLength_ = rsiLength;
    rsiGainsLosses_.reset(rsiLength_, 1.0 / rsiLength_);
    bandAverage_ = oscillator_detail::SeededLane(2 * rsiLength_ - 1, 2.0 / (2 * rsiLength_));
  }
  const int rsiSmoothing = clampLength(config.rsiSmoothing);
  if (rsiSmoothing != rsiSmoothing_) {
    rsiSmoothing_ = rsiSmoothing;
    rsiAverage_ = oscillator_detail::SeededLane(rsiSmoothing_, 2.0 / (rsiSmoothing_ + 1));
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
  rsiAverage_ = oscillator_detail::SeededLane(rsiSmoothing_, 2.0 / (rsiSmoothing_ + 1));
  bandAverage_ = oscillator_detail::SeededLane(2 * rsiLength_ - 1, 2.0 / (2 * rsiLength_));
  bollinger_.clear();
  basis_.reset();
  deviation_.reset();
  bollingerCount_ = 0;
  barOpen_ = false;
  bollingerFed_ = false;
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
  maAtrRsi_.reset();
}

}  // namespace zedevid
