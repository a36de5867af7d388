#include "domain/indicators/trend/rolling_donchian_trend_ribbon.h"

namespace zedevid {

RollingDonchianTrendRibbon::RollingDonchianTrendRibbon(int dlen)
    : dlen_(clampLength(dlen)),
      highs_(static_cast<std::size_t>(dlen_) + 2),
      lows_(static_cast<std::size_t>(dlen_) + 2),
      closes_(static_cast<std::size_t>(dlen_) + 2) {}

void RollingDonchianTrendRibbon::add(const HighLowCloseInput& input) {
  if (input.isNewCandle) {
    committed_ = current_;
    highs_.push(input.high);
    lows_.push(input.low);
    closes_.push(input.close);
  } else {
    current_ = committed_;
    highs_.replaceLast(input.high);
    lows_.replaceLast(input.low);
    closes_.replaceLast(input.close);
  }
  if (!isInitialized()) {
    output_ = Trends{};
    return;
  }
  const double c = input.close;
  // One pass over the candles before the newest: after step n, h and l are the extremes of the n
  // candles before it, the window of level dlen - n. A NaN never replaces a number.
  double h = highs_.elementAtFromEnd(1);
  double l = lows_.elementAtFromEnd(1);
  for (int n = 1; n <= dlen_; ++n) {
    if (n > 1) {
      const double hi = highs_.elementAtFromEnd(n);
      const double lo = lows_.elementAtFromEnd(n);
      if (hi > h) h = hi;
      if (lo < l) l = lo;
    }
    const int k = dlen_ - n;
    if (k < 0 || k >= static_cast<int>(kLevels)) continue;
    int& trend = current_[static_cast<std::size_t>(k)];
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
  highs_.resize(static_cast<std::size_t>(length) + 2);
  lows_.resize(static_cast<std::size_t>(length) + 2);
  closes_.resize(static_cast<std::size_t>(length) + 2);
  clear();
}

void RollingDonchianTrendRibbon::clear() {
  highs_.clear();
  lows_.clear();
  closes_.clear();
  current_ = Trends{};
  committed_ = Trends{};
  output_ = Trends{};
}

}  // namespace zedevid
