/*
 * Compares, bar by bar, a deviation band around the mean close with a channel whose width comes
 * from the bars' ranges, and fits a regression to the close's distance from a midline. A new bar
 * first commits all the windows, then feeds them; a replacement only feeds again. The flags and
 * the value are worked out afresh on every add.
 */
#include "domain/indicators/oscillators/squeeze_momentum.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace squeeze_momentum_detail {

// The initialisers of `ring_`, `resyncInterval_` and `fullSumIndexes_` read members set before
// them, so the declaration order matters.
RegressionLine::RegressionLine(int length)
    : length_(clampLength(length)),
      ring_(static_cast<std::size_t>(length_)),
      resyncInterval_(std::max(ring_.capacity(), rolling_detail::ResyncClock::kMinInterval)),
      fullSumIndexes_(static_cast<double>(length_ - 1) * length_ / 2) {
  // n times the sum of squared positions less the square of their sum, over 0 .. n - 1. Length 5
  // gives 5 * 30 - 10 * 10 = 50. Length 1 gives 0, and the reciprocal is then set to 0 instead of
  // infinity.
  const double denominator =
      static_cast<double>(length_) * (static_cast<double>(length_ - 1) * length_ * (2.0 * length_ - 1) / 6) -
      fullSumIndexes_ * fullSumIndexes_;
  perFullDenominator_ = denominator == 0.0 ? 0.0 : 1.0 / denominator;
  perLength_ = 1.0 / length_;
}

void RegressionLine::clear() {
  ring_ = oscillator_detail::LaneRing(ring_.capacity());
  sinceResync_ = 0;
  pending_ = false;
  sumValues_ = 0.0;
  sumIndexValues_ = 0.0;
  value_ = 0.0;
}

}  // namespace squeeze_momentum_detail

// With equal clamped lengths the band's mean is also the channel's basis, so `kcBasis_` is not
// fed.
RollingSqueezeMomentum::RollingSqueezeMomentum(const SqueezeMomentumConfig& config)
    : config_(config),
      bb_(config.bbLength),
      kcBasis_(config.kcLength),
      kcRange_(config.kcLength),
      perKcLength_(1.0 / clampLength(config.kcLength)),
      highLow_(config.kcLength),
      momentum_(config.kcLength),
      sharedBasis_(clampLength(config.bbLength) == clampLength(config.kcLength)) {}

void RollingSqueezeMomentum::add(const SqueezeMomentumInput& in) {
  // Every window opens its bar on a new bar, or on a replacement while none is open.
  const bool opens = in.isNewCandle || !barOpen_;
  if (opens) {
    barOpen_ = true;
    bb_.commit();
    kcBasis_.commit();
    kcRange_.commit();
    highLow_.commit();
    momentum_.commit();
  }
  const bool finite = std::isfinite(in.close) && std::isfinite(in.high) && std::isfinite(in.low);
  // One bad price of the three makes the whole bar a gap in every window.
  const double close = finite ? in.close : kNaN;
  const bool hasClose = bb_.feed(close);
  if (!sharedBasis_) kcBasis_.feed(close);
  double range = in.high - in.low;
  if (config_.useTrueRange && in.prevClose) {
    // High 12, low 10 and previous close 7 give max(2, 5, 3) = 5.
    range = std::max(range, std::max(std::abs(in.high - *in.prevClose), std::abs(in.low - *in.prevClose)));
  }
  kcRange_.feed(finite ? range : kNaN);
  const bool hasRange = highLow_.feed(finite ? in.high : kNaN, finite ? in.low : kNaN);
  // The channel's basis and the momentum's midline of closes.
  double mid = 0.0;
  bool hasMid;
  if (sharedBasis_) {
    hasMid = hasClose && bb_.full();
    if (hasMid) mid = bb_.mean();
  } else {
    hasMid = kcBasis_.full();
    // May be a partial sum here; `mid` is read only where `hasMid` holds.
    mid = kcBasis_.current() * perKcLength_;
  }
  if (finite && hasRange && hasMid) {
    // Highest 110, lowest 90 and mid 104 give a midline of 102; a close of 105 feeds 3.
    momentum_.feed(close - ((highLow_.highest() + highLow_.lowest()) / 2 + mid) / 2);
  } else {
    momentum_.skip();
  }
  // Reset ahead of the early return, so a bar without full windows shows nothing of the previous
  // one.
  sqzOn_ = false;
  sqzOff_ = false;
  value_.reset();
  if (!hasClose || !bb_.full() || !hasMid || !kcRange_.full()) return;
  const double bb = bb_.mean();
  const double deviation = bb_.deviation() * config_.bbMult;
  const double width = kcRange_.current() * perKcLength_ * config_.kcMult;
  const double lowerBB = bb - deviation;
  const double upperBB = bb + deviation;
  const double lowerKC = mid - width;
  const double upperKC = mid + width;
  // Both tests are strict and need both sides: a band of 98 to 104 against a channel of 97 to 103
  // sets neither flag.
  sqzOn_ = lowerBB > lowerKC && upperBB < upperKC;
  sqzOff_ = lowerBB < lowerKC && upperBB > upperKC;
  // The regression is fed only once the other windows have values, so the flags can be set while
  // the value is still absent.
  if (momentum_.hasValue()) value_ = momentum_.value();
}

void RollingSqueezeMomentum::reconfigure(const SqueezeMomentumConfig& config) { *this = RollingSqueezeMomentum(config); }

void RollingSqueezeMomentum::clear() {
  barOpen_ = false;
  bb_.clear();
  kcBasis_.clear();
  kcRange_.clear();
  highLow_.clear();
  momentum_.clear();
  sqzOn_ = false;
  sqzOff_ = false;
  value_.reset();
}

}  // namespace zedevid
