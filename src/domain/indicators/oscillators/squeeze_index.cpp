#include "domain/indicators/oscillators/squeeze_index.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace {

// A factor below 1 would divide by zero or push the envelopes away from the price.
int usableFactor(int factor) { return factor < 1 ? 1 : factor; }

std::size_t olderBars(int length) { return static_cast<std::size_t>(std::max(clampLength(length) - 1, 1)); }

}  // namespace

RollingSqueezeIndex::RollingSqueezeIndex(int convergenceFactor, int length)
    : convergenceFactor_(usableFactor(convergenceFactor)),
      length_(clampLength(length)),
      committed_(olderBars(length)),
      committedBars_(olderBars(length)) {}

void RollingSqueezeIndex::add(const SqueezeIndexInput& input) {
  if (input.isNewCandle) {
    if (pending_) {
      if (length_ > 1) {
        committed_.push(pendingDiff_);
        committedBars_.push(static_cast<double>(barIndex_));
      }
      prevMax_ = max_;
      prevMin_ = min_;
      prevBarIndex_ = barIndex_;
    }
    barOpen_ = true;
  } else if (!barOpen_) {
    return;
  }
  const double src = input.src;
  pending_ = std::isfinite(src);
  if (!pending_) {
    value_.reset();
    return;
  }
  const double factor = convergenceFactor_;
  barIndex_ = prevBarIndex_ + 1;
  max_ = std::max(src, prevMax_ - (prevMax_ - src) / factor);
  min_ = std::min(src, prevMin_ + (src - prevMin_) / factor);
  const double distance = max_ - min_;
  pendingDiff_ = distance > 0.0 ? std::log(distance) : kNaN;
  if (!isInitialized()) {
    value_.reset();
    return;
  }
  // Pearson's correlation, centred in a first pass: bar numbers grow without bound, and raw sums of
  // their squares would cancel most of their digits.
  const std::size_t older = static_cast<std::size_t>(length_) - 1;
  const std::size_t from = committed_.size() - older;
  const double n = length_;
  double sx = pendingDiff_;
  double sy = static_cast<double>(barIndex_);
  for (std::size_t i = from; i < committed_.size(); ++i) {
    sx += committed_.fromOldest(i);
    sy += committedBars_.fromOldest(i);
  }
  const double mx = sx / n;
  const double my = sy / n;
  double sxx = 0.0;
  double syy = 0.0;
  double sxy = 0.0;
  auto accumulate = [&](double x, double y) {
    const double dx = x - mx;
    const double dy = y - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  };
  for (std::size_t i = from; i < committed_.size(); ++i) accumulate(committed_.fromOldest(i), committedBars_.fromOldest(i));
  accumulate(pendingDiff_, static_cast<double>(barIndex_));
  const double denominator = std::sqrt(sxx * syy);
  const double correlation = denominator == 0.0 ? kNaN : sxy / denominator;
  value_ = -50.0 * correlation + 50.0;
}

void RollingSqueezeIndex::reconfigure(const SqueezeIndexConfig& config) {
  const int factor = usableFactor(config.convergenceFactor);
  const int length = clampLength(config.length);
  if (factor == convergenceFactor_ && length == length_) return;
  *this = RollingSqueezeIndex(factor, length);
}

void RollingSqueezeIndex::clear() {
  committed_.clear();
  committedBars_.clear();
  barOpen_ = false;
  pending_ = false;
  prevMax_ = prevMin_ = max_ = min_ = 0.0;
  prevBarIndex_ = barIndex_ = -1;
  value_.reset();
}

}  // namespace zedevid
