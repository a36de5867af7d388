/*
 * Keeps ten up or down trends, each from comparing the newest close with the extremes of its own
 * window of earlier candles. Sliding queues give the extremes of the shortest window, and the ring
 * buffers supply the older candles that widen it step by step. Trends carry over from candle to
 * candle, so new candles must come oldest first, and a replacement starts again from the committed
 * trends.
 */
#include "domain/indicators/trend/rolling_donchian_trend_ribbon.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zedevid {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

// For a `dlen` of 20 the windows run from 20 down to 11 candles; for 5 they run from 5 down to 1,
// and levels 5 to 9 are never updated.
int RollingDonchianTrendRibbon::shortestWindow(int dlen) { return std::max(1, dlen - static_cast<int>(kLevels) + 1); }

RollingDonchianTrendRibbon::RollingDonchianTrendRibbon(int dlen)
    : dlen_(clampLength(dlen)),
      recentHighs_(static_cast<std::size_t>(shortestWindow(dlen_))),
      recentLows_(static_cast<std::size_t>(shortestWindow(dlen_))),
      highs_(static_cast<std::size_t>(dlen_) + 2),
      lows_(static_cast<std::size_t>(dlen_) + 2),
      closes_(static_cast<std::size_t>(dlen_) + 2) {}

void RollingDonchianTrendRibbon::add(const HighLowCloseInput& input) {
  if (input.isNewCandle) {
    committed_ = current_;
    // The candle that was newest enters the queues only now, when its prices are final; live
    // updates therefore never touch the queues, and the newest candle is never part of its own
    // window.
    if (highs_.isNotEmpty()) {
      const double high = highs_.last();
      const double low = lows_.last();
      recentHighs_.push(std::isnan(high) ? -kInfinity : high);
      recentLows_.push(std::isnan(low) ? kInfinity : low);
    }
    highs_.push(input.high);
    lows_.push(input.low);
    closes_.push(input.close);
  } else {
    current_ = committed_;
    highs_.replaceLast(input.high);
    lows_.replaceLast(input.low);
    closes_.replaceLast(input.close);
  }
  // Only the output is zeroed: the running trends stay as they are, so those given to restartFrom
  // survive the warm-up.
  if (!isInitialized()) {
    output_ = Trends{};
    return;
  }
  const double c = input.close;
  // After step n, h and l are the extremes of the n candles before the newest, the window of level
  // dlen - n. A NaN never replaces a number, and a NaN on the candle just before the newest stays
  // the extreme (as in a scan from the newest).
  const int shortest = shortestWindow(dlen_);
  const double nearestHigh = highs_.elementAtFromEnd(1);
  const double nearestLow = lows_.elementAtFromEnd(1);
  double h = std::isnan(nearestHigh) ? nearestHigh : recentHighs_.extreme();
  double l = std::isnan(nearestLow) ? nearestLow : recentLows_.extreme();
  for (int n = shortest; n <= dlen_; ++n) {
    if (n > shortest) {
      const double hi = highs_.elementAtFromEnd(n);
      const double lo = lows_.elementAtFromEnd(n);
      if (hi > h) h = hi;
      if (lo < l) l = lo;
    }
    const int k = dlen_ - n;
    if (k < 0 || k >= static_cast<int>(kLevels)) continue;
    int& trend = current_[static_cast<std::size_t>(k)];
    // Both comparisons are strict, so a close equal to an extreme keeps the trend. With a highest
    // high of 105 over 11 candles and 108 over 20, a close of 106 turns the 11-candle level up and
    // leaves the 20-candle one.
    if (c > h) {
      trend = 1;
    } else if (c < l) {
      trend = -1;
    }
  }
  output_ = current_;
}

void RollingDonchianTrendRibbon::reconfigure(int dlen) {
  const int length = clampLength(dlen);
  if (length == dlen_) return;
  dlen_ = length;
  const auto shortest = static_cast<std::size_t>(shortestWindow(length));
  recentHighs_ = rolling_detail::SlidingExtreme<rolling_detail::Greater>(shortest);
  recentLows_ = rolling_detail::SlidingExtreme<rolling_detail::Less>(shortest);
  highs_.resize(static_cast<std::size_t>(length) + 2);
  lows_.resize(static_cast<std::size_t>(length) + 2);
  closes_.resize(static_cast<std::size_t>(length) + 2);
  clear();
}

void RollingDonchianTrendRibbon::clear() {
  recentHighs_.clear();
  recentLows_.clear();
  highs_.clear();
  lows_.clear();
  closes_.clear();
  current_ = Trends{};
  committed_ = Trends{};
  output_ = Trends{};
}

// Both copies are set because a new candle overwrites the committed trends with the current ones,
// while a replacement does the reverse.
void RollingDonchianTrendRibbon::restartFrom(const Trends& trends) {
  clear();
  current_ = trends;
  committed_ = trends;
}

}  // namespace zedevid
