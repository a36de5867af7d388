#include "domain/indicators/oscillators/squeeze_momentum.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

RollingSqueezeMomentum::RollingSqueezeMomentum(const SqueezeMomentumConfig& config)
    : config_(config),
      bb_(clampLength(config.bbLength)),
      kcBasis_(config.kcLength),
      kcRange_(config.kcLength),
      highest_(config.kcLength),
      lowest_(config.kcLength),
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
  highest_.add(ValueInput{isNew, finite ? in.high : kNaN});
  lowest_.add(ValueInput{isNew, finite ? in.low : kNaN});
  const std::optional<double> hh = highest_.currentValue();
  const std::optional<double> ll = lowest_.currentValue();
  const std::optional<double> mid = kcMean();
  if (finite && hh && ll && mid) {
    momentumGate_.pass(momentum_, close - ((*hh + *ll) / 2 + *mid) / 2);
  } else {
    momentumGate_.skip(momentum_);
  }
}

SqueezeMomentumOutput RollingSqueezeMomentum::currentValue() const {
  const std::optional<double> bb = bb_.mean();
  const std::optional<double> sd = bb_.deviation();
  const std::optional<double> kc = kcMean();
  const std::optional<double> range = kcRange_.currentValue();
  if (!bb || !sd || !kc || !range) return SqueezeMomentumOutput{true, false, false, std::nullopt};
  const double deviation = *sd * config_.bbMult;
  const double width = *range * config_.kcMult;
  const double lowerBB = *bb - deviation;
  const double upperBB = *bb + deviation;
  const double lowerKC = *kc - width;
  const double upperKC = *kc + width;
  const bool sqzOn = lowerBB > lowerKC && upperBB < upperKC;
  const bool sqzOff = lowerBB < lowerKC && upperBB > upperKC;
  const std::optional<double> value = momentumGate_.opened() ? momentum_.currentValue() : std::nullopt;
  return SqueezeMomentumOutput{!sqzOn && !sqzOff, sqzOff, sqzOn, value};
}

void RollingSqueezeMomentum::reconfigure(const SqueezeMomentumConfig& config) { *this = RollingSqueezeMomentum(config); }

void RollingSqueezeMomentum::clear() {
  bb_.clear();
  kcBasis_.clear();
  kcRange_.clear();
  highest_.clear();
  lowest_.clear();
  momentum_.clear();
  momentumGate_.reset();
}

}  // namespace zedevid
