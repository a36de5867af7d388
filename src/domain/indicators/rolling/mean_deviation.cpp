#include "domain/indicators/rolling/mean_deviation.h"

namespace zedevid {

namespace {

std::size_t meanDeviationToSize(int n) { return static_cast<std::size_t>(n); }

}  // namespace

RollingMeanStDev::RollingMeanStDev(int length)
    : length_(clampLength(length)), divisor_(length_), perValue_(1.0 / length_), bar_(meanDeviationToSize(length_)) {}

void RollingMeanStDev::clear() {
  bar_.clear();
  sum_ = current_ = 0.0;
  squares_.clear();
  mean_.reset();
  deviation_.reset();
}

}  // namespace zedevid
