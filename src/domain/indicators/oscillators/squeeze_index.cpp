#include "domain/indicators/oscillators/squeeze_index.h"

#include <algorithm>
#include <cmath>

namespace zedevid {

namespace {

// A factor below 1 would divide by zero or push the envelopes away from the price.
int usableFactor(int factor) { return factor < 1 ? 1 : factor; }

std::size_t squeezeIndexOlderBars(int length) { return static_cast<std::size_t>(std::max(clampLength(length) - 1, 1)); }

}  // namespace

RollingSqueezeIndex::RollingSqueezeIndex(int convergenceFactor, int length)
    : convergenceFactor_(usableFactor(convergenceFactor)),
      perFactor_(1.0 / convergenceFactor_),
      length_(clampLength(length)),
      positions_(static_cast<double>(length_) * (static_cast<double>(length_) * static_cast<double>(length_) - 1) / 12),
      perLength_(1.0 / length_),
      older_(static_cast<double>(length_ - 1)),
      perOlder_(1.0 / static_cast<double>(squeezeIndexOlderBars(length))),
      committed_(squeezeIndexOlderBars(length)) {}

void RollingSqueezeIndex::add(const SqueezeIndexInput& input) {
  if (input.isNewCandle) {
    if (pending_) {
      if (length_ > 1) commit(pendingDiff_);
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
  // The envelopes carry from candle to candle: a product with the reciprocal keeps a division off
  // that chain.
  const double perFactor = perFactor_;
  barIndex_ = prevBarIndex_ + 1;
  max_ = std::max(src, prevMax_ - (prevMax_ - src) * perFactor);
  min_ = std::min(src, prevMin_ + (src - prevMin_) * perFactor);
  const double distance = max_ - min_;
  pendingDiff_ = distance > 0.0 ? std::log(distance) : kNaN;
  if (!isInitialized()) {
    value_.reset();
    return;
  }
  const double x = pendingDiff_;
  if (notNumbers_ != 0 || !std::isfinite(x)) {
    value_ = kNaN;
    return;
  }
  // Against the positions 0 .. n - 1, centred on (n - 1) / 2: the bar numbers less a constant,
  // which a correlation does not see. Their centred sum of squares is n (n^2 - 1) / 12.
  const double d = x - shift_;
  const double s = sum_ + d;
  // s^2 / n through the reciprocal: the spread test below keeps the squares within 64 times the
  // centred sum, so the product's rounding stays near 1e-14 of it.
  const double centred = (squares_ + d * d) - s * (s * perLength_);
  if (!(spread_ + d * d <= kSpreadLimit * centred && centred > 0.0)) [[unlikely]] {
    value_ = -50.0 * twoPass() + 50.0;
    return;
  }
  const double products = (weighted_ + older_ * d) - s * (older_ / 2);
  value_ = -50.0 * (products / std::sqrt(centred * positions_)) + 50.0;
}

void RollingSqueezeIndex::commit(double v) {
  const std::size_t capacity = committed_.capacity();
  const bool leaves = committed_.full();
  const double leaving = leaves ? committed_.oldest() : 0.0;
  committed_.push(v);
  const bool number = std::isfinite(v);
  const double d = number ? v - shift_ : 0.0;
  notNumbers_ += number ? 0 : 1;
  if (leaves) {
    const bool leavingNumber = std::isfinite(leaving);
    const double o = leavingNumber ? leaving - shift_ : 0.0;
    notNumbers_ -= leavingNumber ? 0 : 1;
    // Every value left moves one place towards the oldest; the new one takes the last place.
    weighted_ = (weighted_ - (sum_ - o)) + static_cast<double>(capacity - 1) * d;
    sum_ = (sum_ - o) + d;
    squares_ = (squares_ - o * o) + d * d;
    spread_ += o * o + d * d;
  } else {
    weighted_ += static_cast<double>(committed_.size() - 1) * d;
    sum_ += d;
    squares_ += d * d;
    spread_ += d * d;
  }
  // A full ring divides by its size through the reciprocal.
  const double perHeld = leaves ? perOlder_ : 1.0 / static_cast<double>(committed_.size());
  if (++sinceResync_ >= kResyncWindows * capacity || (notNumbers_ == 0 && !(spread_ <= kSpreadLimit * (squares_ - sum_ * (sum_ * perHeld))))) {
    resync();
  }
}

void RollingSqueezeIndex::resync() {
  sinceResync_ = 0;
  const std::size_t size = committed_.size();
  double total = 0.0;
  std::size_t numbers = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const double v = committed_.fromOldest(i);
    if (std::isfinite(v)) {
      total += v;
      ++numbers;
    }
  }
  shift_ = numbers == 0 ? 0.0 : total / static_cast<double>(numbers);
  sum_ = weighted_ = squares_ = 0.0;
  notNumbers_ = size - numbers;
  for (std::size_t i = 0; i < size; ++i) {
    const double v = committed_.fromOldest(i);
    if (!std::isfinite(v)) continue;
    const double d = v - shift_;
    sum_ += d;
    weighted_ += static_cast<double>(i) * d;
    squares_ += d * d;
  }
  spread_ = squares_;
}

double RollingSqueezeIndex::twoPass() const {
  // Pearson's correlation, centred in a first pass: bar numbers grow without bound, and raw sums of
  // their squares would cancel most of their digits.
  const std::size_t older = static_cast<std::size_t>(length_) - 1;
  const std::size_t from = committed_.size() - older;
  const double n = length_;
  auto barOf = [&](std::size_t i) { return static_cast<double>(barIndex_ - static_cast<std::int64_t>(older - (i - from))); };
  double sx = pendingDiff_;
  double sy = static_cast<double>(barIndex_);
  for (std::size_t i = from; i < committed_.size(); ++i) {
    sx += committed_.fromOldest(i);
    sy += barOf(i);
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
  for (std::size_t i = from; i < committed_.size(); ++i) accumulate(committed_.fromOldest(i), barOf(i));
  accumulate(pendingDiff_, static_cast<double>(barIndex_));
  const double denominator = std::sqrt(sxx * syy);
  return denominator == 0.0 ? kNaN : sxy / denominator;
}

void RollingSqueezeIndex::reconfigure(const SqueezeIndexConfig& config) {
  const int factor = usableFactor(config.convergenceFactor);
  const int length = clampLength(config.length);
  if (factor == convergenceFactor_ && length == length_) return;
  *this = RollingSqueezeIndex(factor, length);
}

void RollingSqueezeIndex::clear() {
  committed_.clear();
  shift_ = sum_ = weighted_ = squares_ = spread_ = 0.0;
  notNumbers_ = 0;
  sinceResync_ = 0;
  barOpen_ = false;
  pending_ = false;
  prevMax_ = prevMin_ = max_ = min_ = 0.0;
  prevBarIndex_ = barIndex_ = -1;
  value_.reset();
}

}  // namespace zedevid
