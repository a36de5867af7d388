#include "domain/indicators/oscillators/range_oscillators.h"

#include <cmath>

namespace zedevid {

namespace {

std::size_t olderBars(int length) { return static_cast<std::size_t>(clampLength(length) - 1); }

bool finite(const HighLowCloseInput& in) {
  return std::isfinite(in.high) && std::isfinite(in.low) && std::isfinite(in.close);
}

}  // namespace

// ---- RangeWindow ----

RangeWindow::RangeWindow(int length)
    : length_(clampLength(length)), highs_(olderBars(length), 0.0), lows_(olderBars(length), 0.0) {}

bool RangeWindow::add(bool isNewCandle, double high, double low) {
  if (isNewCandle) {
    if (pending_ && !highs_.empty()) {
      highs_[next_] = pendingHigh_;
      lows_[next_] = pendingLow_;
      next_ = next_ + 1 == highs_.size() ? 0 : next_ + 1;
    }
    if (pending_ && committed_ < length_) ++committed_;
    barOpen_ = true;
  } else if (!barOpen_) {
    return false;
  }
  pending_ = std::isfinite(high) && std::isfinite(low);
  pendingHigh_ = high;
  pendingLow_ = low;
  return true;
}

double RangeWindow::highest() const {
  double h = pendingHigh_;
  for (const double v : highs_) h = v > h ? v : h;
  return h;
}

double RangeWindow::lowest() const {
  double l = pendingLow_;
  for (const double v : lows_) l = v < l ? v : l;
  return l;
}

void RangeWindow::clear() {
  next_ = 0;
  committed_ = 0;
  barOpen_ = false;
  pending_ = false;
}

// ---- RollingStochastic ----

RollingStochastic::RollingStochastic(int kLength, int kSmoothing, int dSmoothing)
    : range_(kLength), kAverage_(kSmoothing), dAverage_(dSmoothing) {}

void RollingStochastic::add(const HighLowCloseInput& input) {
  if (input.isNewCandle) {
    if (barOpen_) {
      committedK_ = k_;
      committedD_ = d_;
    }
    barOpen_ = true;
    kGate_.newBar();
    dGate_.newBar();
  } else if (!barOpen_) {
    return;
  }
  const bool ok = finite(input);
  range_.add(input.isNewCandle, ok ? input.high : kNaN, input.low);
  const double hh = range_.highest();
  const double ll = range_.lowest();
  if (!ok || !range_.full() || hh == ll) {
    // A bar that fed the averages in an earlier version feeds them no more.
    kGate_.skip(kAverage_);
    dGate_.skip(dAverage_);
    if (ok) {
      k_ = committedK_;
      d_ = committedD_;
    } else {
      k_.reset();
      d_.reset();
    }
    return;
  }
  kGate_.pass(kAverage_, (input.close - ll) / (hh - ll) * 100.0);
  k_ = kAverage_.currentValue();
  if (k_) {
    dGate_.pass(dAverage_, *k_);
    d_ = dAverage_.currentValue();
  } else {
    dGate_.skip(dAverage_);
    d_ = committedD_;
  }
}

void RollingStochastic::reconfigure(const StochasticConfig& config) {
  const int kLength = clampLength(config.kLength);
  const int kSmoothing = clampLength(config.kSmoothing);
  const int dSmoothing = clampLength(config.dSmoothing);
  if (kLength == range_.length() && kSmoothing == kAverage_.period() && dSmoothing == dAverage_.period()) return;
  range_ = RangeWindow(kLength);
  kAverage_.reconfigure(LengthConfig{kSmoothing});
  dAverage_.reconfigure(LengthConfig{dSmoothing});
  clear();
}

void RollingStochastic::clear() {
  range_.clear();
  kAverage_.clear();
  dAverage_.clear();
  kGate_.reset();
  dGate_.reset();
  barOpen_ = false;
  committedK_.reset();
  committedD_.reset();
  k_.reset();
  d_.reset();
}

// ---- RollingStochasticRsi ----

RollingStochasticRsi::RollingStochasticRsi(int dSmoothing, int kSmoothing, int rsiLength, int stochLength)
    : rsiLength_(clampLength(rsiLength)),
      rsi_(rsiLength_),
      range_(stochLength),
      kAverage_(kSmoothing),
      dAverage_(dSmoothing) {}

void RollingStochasticRsi::add(const ValueInput& input) {
  if (input.isNewCandle) {
    rangeFed_ = false;
    kGate_.newBar();
    dGate_.newBar();
  }
  rsi_.add(input);
  const std::optional<double> rsi = rsi_.currentValue();
  if (rsi) {
    range_.add(!rangeFed_, *rsi, *rsi);
    rangeFed_ = true;
  } else if (rangeFed_) {
    range_.add(false, kNaN, kNaN);
  }
  if (!rsi || !isInitialized()) {
    kGate_.skip(kAverage_);
    dGate_.skip(dAverage_);
    k_.reset();
    d_.reset();
    return;
  }
  const double hi = range_.highest();
  const double lo = range_.lowest();
  kGate_.pass(kAverage_, hi == lo ? 0.0 : (*rsi - lo) / (hi - lo) * 100.0);
  k_ = kAverage_.currentValue();
  if (!k_) {
    dGate_.skip(dAverage_);
    d_.reset();
    return;
  }
  dGate_.pass(dAverage_, *k_);
  d_ = dAverage_.currentValue();
}

void RollingStochasticRsi::reconfigure(const StochasticRsiConfig& config) {
  const int rsiLength = clampLength(config.rsiLength);
  const int stochLength = clampLength(config.stochLength);
  const int kSmoothing = clampLength(config.kSmoothing);
  const int dSmoothing = clampLength(config.dSmoothing);
  if (rsiLength == rsiLength_ && stochLength == range_.length() && kSmoothing == kAverage_.period() &&
      dSmoothing == dAverage_.period()) {
    return;
  }
  rsiLength_ = rsiLength;
  rsi_ = RollingRsi(rsiLength_);
  range_ = RangeWindow(stochLength);
  kAverage_.reconfigure(LengthConfig{kSmoothing});
  dAverage_.reconfigure(LengthConfig{dSmoothing});
  clear();
}

void RollingStochasticRsi::clear() {
  rsi_.clear();
  range_.clear();
  kAverage_.clear();
  dAverage_.clear();
  rangeFed_ = false;
  kGate_.reset();
  dGate_.reset();
  k_.reset();
  d_.reset();
}

// ---- RollingWilliamsR ----

RollingWilliamsR::RollingWilliamsR(int length) : range_(length) {}

std::optional<double> RollingWilliamsR::add(const HighLowCloseInput& input) {
  const bool ok = finite(input);
  if (!range_.add(input.isNewCandle, ok ? input.high : kNaN, input.low)) return value_;
  if (!ok || !range_.full()) {
    value_.reset();
    return value_;
  }
  const double hh = range_.highest();
  const double ll = range_.lowest();
  value_ = hh == ll ? 0.0 : (input.close - hh) * 100.0 / (hh - ll);
  return value_;
}

void RollingWilliamsR::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == range_.length()) return;
  range_ = RangeWindow(length);
  clear();
}

void RollingWilliamsR::clear() {
  range_.clear();
  value_.reset();
}

}  // namespace zedevid
