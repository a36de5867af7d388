/*
 * Reduces each candle and its predecessor to a true range and two movements, keeps these in
 * sliding windows and derives the vortex lines or the choppiness value from them. Both calculators
 * go through barRange, update their windows first and decide afterwards whether the bar has a
 * value. A change of length replaces the whole calculator, so the candles have to be fed again
 * from the start.
 */
#include "domain/indicators/oscillators/true_range_oscillators.h"

#include <algorithm>
#include <cmath>

#include "domain/candles/candles_feed.h"

namespace zedevid {

namespace {

struct BarRange {
  bool hasPredecessor;
  double high;
  double low;
  double trueRange;  // NaN when a price is no number
  double plusMovement;
  double minusMovement;
};

BarRange barRange(const FeedIndexInput& input) {
  const CandlesFeed& feed = input.candlesFeed;
  const Candle& c = feed[input.index];
  const double high = c.high();
  const double low = c.low();
  // In a feed of 100 candles index 99 is the oldest, and reading index + 1 would run past the end.
  if (input.index >= static_cast<std::int64_t>(feed.length()) - 1) {
    return BarRange{false, high, low, high - low, 0.0, 0.0};
  }
  const Candle& before = feed[input.index + 1];
  const double close = before.close();
  // High 12, low 10 and a previous close of 7 give max(2, 5, 3) = 5, so a jump between candles
  // counts as range.
  const double trueRange = std::max(high - low, std::max(std::abs(high - close), std::abs(low - close)));
  return BarRange{true, high, low, trueRange, std::abs(high - before.low()), std::abs(low - before.high())};
}

}  // namespace

// ---- RollingVortex ----

RollingVortex::RollingVortex(int length)
    : length_(clampLength(length)), sums_(static_cast<std::size_t>(length_)) {}

std::optional<VortexOutput> RollingVortex::currentValue() const {
  if (!vip_ || !vim_) return std::nullopt;
  return VortexOutput{*vim_, *vip_};
}

void RollingVortex::add(const FeedIndexInput& input) {
  const BarRange r = barRange(input);
  const bool isNew = input.isNewCandle;
  // A movement that is no number makes the whole bar a gap.
  const bool ok = std::isfinite(r.trueRange) && std::isfinite(r.plusMovement) && std::isfinite(r.minusMovement);
  if (ok) {
    sums_.add(isNew, {r.trueRange, r.plusMovement, r.minusMovement});
  } else {
    sums_.addGap(isNew);
  }
  // Tested after the sums have taken the bar, so a warm-up bar fills the window while publishing
  // nothing.
  if (!ok || !r.hasPredecessor || !isInitialized()) {
    vip_.reset();
    vim_.reset();
    return;
  }
  const double tr = sums_.current(kTrueRange);
  // A window without any true range would divide by zero; both lines rest on their middle level
  // instead.
  if (tr == 0.0) {
    vip_ = 1.0;
    vim_ = 1.0;
    return;
  }
  vip_ = sums_.current(kPlusMovement) / tr;
  vim_ = sums_.current(kMinusMovement) / tr;
}

void RollingVortex::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  // Compared after clamping, so an edit that ends at the same usable length keeps the running
  // sums.
  if (length == length_) return;
  *this = RollingVortex(length);
}

void RollingVortex::clear() {
  sums_.clear();
  vip_.reset();
  vim_.reset();
}

// ---- RollingChoppiness ----

RollingChoppiness::RollingChoppiness(int length)
    : length_(usableLength(length)),
      scale_(100.0 / std::log(static_cast<double>(length_))),
      range_(length_),
      trueRanges_(length_) {}

void RollingChoppiness::step(const FeedIndexInput& input) {
  const BarRange r = barRange(input);
  const bool ok = std::isfinite(r.trueRange);
  // A gap reaches the range window as a NaN high. When add returns false, the true-range sum and
  // the last value stay untouched.
  if (!range_.add(input.isNewCandle, ok ? r.high : kNaN, r.low)) return;
  // The previous bar must be committed before this one is fed or skipped.
  if (input.isNewCandle) trueRanges_.commit();
  if (!ok) {
    trueRanges_.skip();
    value_.reset();
    return;
  }
  trueRanges_.feed(r.trueRange);
  if (!r.hasPredecessor || !isInitialized() || !range_.full()) {
    value_.reset();
    return;
  }
  const double range = range_.highestWith(r.high) - range_.lowestWith(r.low);
  // With length 14 the scale is about 37.9, so true ranges summing to 40 over a range of 10 give
  // ln(4) x 37.9, about 52.5.
  value_ = range == 0.0 ? 0.0 : std::log(trueRanges_.current() / range) * scale_;
}

void RollingChoppiness::reconfigure(const LengthConfig& config) {
  const int length = usableLength(config.length);
  if (length == length_) return;
  *this = RollingChoppiness(length);
}

void RollingChoppiness::clear() {
  range_.clear();
  trueRanges_.clear();
  value_.reset();
}

}  // namespace zedevid
