#include "domain/indicators/oscillators/squeeze_momentum.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace squeeze_momentum_detail {

RegressionLine::RegressionLine(int length)
    : length_(clampLength(length)),
      bar_(static_cast<std::size_t>(length_)),
      fullSumIndexes_(static_cast<double>(length_ - 1) * length_ / 2) {
  const double denominator =
      static_cast<double>(length_) * (static_cast<double>(length_ - 1) * length_ * (2.0 * length_ - 1) / 6) -
      fullSumIndexes_ * fullSumIndexes_;
  perFullDenominator_ = denominator == 0.0 ? 0.0 : 1.0 / denominator;
  perLength_ = 1.0 / length_;
}

void RegressionLine::clear() {
  bar_.clear();
  sumValues_ = 0.0;
  sumIndexValues_ = 0.0;
  value_ = 0.0;
}

}  // namespace squeeze_momentum_detail

RollingSqueezeMomentum::RollingSqueezeMomentum(const SqueezeMomentumConfig& config)
    : config_(config),
      bb_(clampLength(config.bbLength)),
      kcBasis_(config.kcLength),
      kcRange_(config.kcLength),
      kcLength_(static_cast<std::size_t>(clampLength(config.kcLength))),
      perKcLength_(1.0 / clampLength(config.kcLength)),
      highLow_(config.kcLength),
      momentum_(config.kcLength),
      sharedBasis_(clampLength(config.bbLength) == clampLength(config.kcLength)) {}

void RollingSqueezeMomentum::add(const SqueezeMomentumInput& in) {
  const bool isNew = in.isNewCandle;
  if (isNew) momentumGate_.newBar();
  const bool finite = std::isfinite(in.close) && std::isfinite(in.high) && std::isfinite(in.low);
  const double close = finite ? in.close : kNaN;
  bb_.add(ValueInput{isNew, close});
  if (!sharedBasis_) kcBasis_.add(ValueInput{isNew, close});
  double range = in.high - in.low;
  if (config_.useTrueRange && in.prevClose) {
    range = std::max(range, std::max(std::abs(in.high - *in.prevClose), std::abs(in.low - *in.prevClose)));
  }
  kcRange_.add(ValueInput{isNew, finite ? range : kNaN});
  highLow_.add(isNew, finite ? in.high : kNaN, finite ? in.low : kNaN);
  const std::optional<double> mid = kcMean();
  if (finite && highLow_.ready() && mid) {
    momentumGate_.pass(momentum_, close - ((highLow_.highestValue() + highLow_.lowestValue()) / 2 + *mid) / 2);
  } else {
    momentumGate_.skip(momentum_);
  }
}

SqueezeMomentumOutput RollingSqueezeMomentum::currentValue() const {
  const std::optional<double> bb = bb_.mean();
  const std::optional<double> sd = bb_.deviation();
  const std::optional<double> kc = kcMean();
  const RollingReading<double> rangeSum = kcRange_.sumReading();
  if (!bb || !sd || !kc || !rangeSum.present || kcRange_.count() != kcLength_) {
    return SqueezeMomentumOutput{true, false, false, std::nullopt};
  }
  const double deviation = *sd * config_.bbMult;
  const double width = rangeSum.value * perKcLength_ * config_.kcMult;
  const double lowerBB = *bb - deviation;
  const double upperBB = *bb + deviation;
  const double lowerKC = *kc - width;
  const double upperKC = *kc + width;
  const bool sqzOn = lowerBB > lowerKC && upperBB < upperKC;
  const bool sqzOff = lowerBB < lowerKC && upperBB > upperKC;
  const std::optional<double> value =
      momentumGate_.opened() && momentum_.hasValue() ? std::optional<double>(momentum_.value()) : std::nullopt;
  return SqueezeMomentumOutput{!sqzOn && !sqzOff, sqzOff, sqzOn, value};
}

void RollingSqueezeMomentum::reconfigure(const SqueezeMomentumConfig& config) { *this = RollingSqueezeMomentum(config); }

void RollingSqueezeMomentum::clear() {
  bb_.clear();
  kcBasis_.clear();
  kcRange_.clear();
  highLow_.clear();
  momentum_.clear();
  momentumGate_.reset();
}

}  // namespace zedevid
