#include "domain/indicators/rolling/mean_deviation.h"

namespace zedevid {

namespace {

std::size_t meanDeviationToSize(int n) { return static_cast<std::size_t>(n); }

}  // namespace

RollingMeanStDev::RollingMeanStDev(int length)
    : length_(clampLength(length)), perValue_(1.0 / length_), bar_(meanDeviationToSize(length_)) {}

void RollingMeanStDev::commit(double v, bool sumResyncDue) {
  const rolling_detail::ValueRing& window = bar_.ring();
  sum_ = sumResyncDue ? window.sum() : current_;
  const double d = v - shift_;
  shifted_ += d;
  squares_ += d * d;
  spread_ += d * d;
  if (window.full()) {
    const double o = window.oldest() - shift_;
    shifted_ -= o;
    squares_ -= o * o;
    spread_ += o * o;
  }
  const auto held = static_cast<double>(std::min(window.size(), meanDeviationToSize(length_ - 1)));
  const double centredTimesHeld = squares_ * held - shifted_ * shifted_;
  if (++sinceResync_ >= meanDeviationToSize(length_) ||
      !(spread_ * held <= kSpreadLimit * centredTimesHeld || spread_ <= flatFloor_)) {
    resync();
  }
}

void RollingMeanStDev::resync() {
  const rolling_detail::ValueRing& window = bar_.ring();
  sinceResync_ = 0;
  const std::size_t held = std::min(window.size(), meanDeviationToSize(length_ - 1));
  const std::size_t first = window.size() - held;
  double sum = 0.0;
  for (std::size_t i = first; i < window.size(); ++i) sum += window.fromOldest(i);
  shift_ = held == 0 ? 0.0 : sum / static_cast<double>(held);
  shifted_ = 0.0;
  squares_ = 0.0;
  for (std::size_t i = first; i < window.size(); ++i) {
    const double d = window.fromOldest(i) - shift_;
    shifted_ += d;
    squares_ += d * d;
  }
  spread_ = squares_;
  const double ulp = std::abs(shift_) * 0x1.0p-52;
  flatFloor_ = 16.0 * static_cast<double>(length_) * ulp * ulp;
}

double RollingMeanStDev::twoPass(double x) const {
  const rolling_detail::ValueRing& window = bar_.ring();
  const std::size_t k = std::min(window.size() + 1, meanDeviationToSize(length_));
  const std::size_t first = window.size() - (k - 1);
  double sum = 0.0;
  for (std::size_t i = first; i < window.size(); ++i) sum += window.fromOldest(i);
  sum += x;
  const double mean = sum / static_cast<double>(k);
  double squares = 0.0;
  for (std::size_t i = first; i < window.size(); ++i) {
    const double d = window.fromOldest(i) - mean;
    squares += d * d;
  }
  const double d = x - mean;
  squares += d * d;
  return std::sqrt(squares / static_cast<double>(k));
}

void RollingMeanStDev::clear() {
  bar_.clear();
  sum_ = current_ = 0.0;
  shift_ = shifted_ = squares_ = spread_ = flatFloor_ = 0.0;
  sinceResync_ = 0;
  mean_.reset();
  deviation_.reset();
}

}  // namespace zedevid
