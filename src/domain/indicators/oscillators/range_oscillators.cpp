/*
 * Computes the three oscillators bar by bar: a bar enters a `RangeWindow`, the window's extremes
 * scale the newest value, and the two stochastics then smooth the result through two averages in a
 * row. The order within a bar matters: averages are committed when a bar opens, before they are
 * fed or skipped, and the window takes the bar before its extremes are read. Replacing the newest
 * bar repeats the work from the committed state. Changing a length discards the history, so the
 * bars have to be fed again.
 */
#include "domain/indicators/oscillators/range_oscillators.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zedevid {

namespace {

// The window less the forming bar: 14 gives 13, and 1 gives 0, which `commit` handles apart. The
// cast relies on a clamped length of at least 1, since a negative result would wrap to a huge
// size.
std::size_t olderBars(int length) { return static_cast<std::size_t>(clampLength(length) - 1); }

// What an empty part of a window holds: any price beats it.
constexpr double kNoHigh = -std::numeric_limits<double>::infinity();
constexpr double kNoLow = std::numeric_limits<double>::infinity();

bool finite(const HighLowCloseInput& in) {
  return std::isfinite(in.high) && std::isfinite(in.low) && std::isfinite(in.close);
}

}  // namespace

// ---- RangeWindow ----

RangeWindow::RangeWindow(int length)
    : length_(clampLength(length)),
      window_(olderBars(length)),
      slots_(std::max<std::size_t>(window_, 1), Slot{0.0, 0.0}),
      suffix_(std::max<std::size_t>(window_, 1), Slot{kNoHigh, kNoLow}),
      newerHigh_(kNoHigh),
      newerLow_(kNoLow) {}

// Walks from the newest slot back, so that `suffix_[i]` covers slot i to the block's end. For a
// length of 4 and highs 5, 9, 7 the suffix highs are 9, 9, 7. Once the next commit replaces the 5,
// `at_` is 1 and `suffix_[1]` still covers 9 and 7. Needs `window_` of at least 1, which `commit`
// ensures.
void RangeWindow::rebuild() {
  std::size_t i = window_ - 1;
  double h = slots_[i].high;
  double l = slots_[i].low;
  suffix_[i] = Slot{h, l};
  // The test comes before the decrement, so the body sees `window_` - 2 down to 0 and is skipped
  // for a window of one slot.
  while (i-- > 0) {
    const Slot s = slots_[i];
    // The older value wins ties, as in a scan from the oldest.
    h = h > s.high ? h : s.high;
    l = l < s.low ? l : s.low;
    suffix_[i] = Slot{h, l};
  }
  at_ = 0;
  newerHigh_ = kNoHigh;
  newerLow_ = kNoLow;
}

// `slots_` may keep old prices: `rebuild` reads them only after a whole block of commits has
// overwritten every slot.
void RangeWindow::clear() {
  std::fill(suffix_.begin(), suffix_.end(), Slot{kNoHigh, kNoLow});
  at_ = 0;
  newerHigh_ = kNoHigh;
  newerLow_ = kNoLow;
  committed_ = 0;
  barOpen_ = false;
  pending_ = false;
}

// ---- RollingStochastic ----

RollingStochastic::RollingStochastic(int kLength, int kSmoothing, int dSmoothing)
    : range_(kLength), kAverage_(kSmoothing), dAverage_(dSmoothing) {}

void RollingStochastic::add(const HighLowCloseInput& input) {
  if (input.isNewCandle) {
    // Saves the finished candle's values before they are overwritten below; the first candle has
    // none to save.
    if (barOpen_) {
      committedK_ = k_;
      committedD_ = d_;
    }
    barOpen_ = true;
    kAverage_.commit();
    dAverage_.commit();
  } else if (!barOpen_) {
    return;
  }
  const bool ok = finite(input);
  // The window checks high and low only, so a NaN high makes a bar with a bad close a gap there
  // too.
  range_.add(input.isNewCandle, ok ? input.high : kNaN, input.low);
  const double hh = range_.highestWith(input.high);
  const double ll = range_.lowestWith(input.low);
  // Equal extremes would divide by zero. With a high of 110, a low of 100 and a close of 107.5 the
  // raw %K is 75.
  if (!ok || !range_.full() || hh == ll) {
    // A bar that fed the averages in an earlier version feeds them no more.
    kAverage_.skip();
    dAverage_.skip();
    if (ok) {
      // Not the current `k_`, which may come from an earlier version of this candle. The committed
      // values are empty during warm-up and right after a gap.
      k_ = committedK_;
      d_ = committedD_;
    } else {
      k_.reset();
      d_.reset();
    }
    return;
  }
  // Read into locals: %D waits on %K, and a round trip through the member would lengthen that.
  const RollingReading<double> k = kAverage_.feed((input.close - ll) / (hh - ll) * 100.0);
  k_ = k;
  if (k.present) {
    d_ = dAverage_.feed(k.value);
  } else {
    dAverage_.skip();
    d_ = committedD_;
  }
}

void RollingStochastic::reconfigure(const StochasticConfig& config) {
  // Clamped before comparing, because the stored lengths are clamped: a raw value out of range
  // would differ on each call and clear the history every time.
  const int kLength = clampLength(config.kLength);
  const int kSmoothing = clampLength(config.kSmoothing);
  const int dSmoothing = clampLength(config.dSmoothing);
  if (kLength == range_.length() && kSmoothing == kAverage_.period() && dSmoothing == dAverage_.period()) return;
  range_ = RangeWindow(kLength);
  kAverage_ = oscillator_detail::ReciprocalMeanLane(kSmoothing);
  dAverage_ = oscillator_detail::ReciprocalMeanLane(dSmoothing);
  clear();
}

void RollingStochastic::clear() {
  range_.clear();
  kAverage_ = oscillator_detail::ReciprocalMeanLane(kAverage_.period());
  dAverage_ = oscillator_detail::ReciprocalMeanLane(dAverage_.period());
  barOpen_ = false;
  committedK_.reset();
  committedD_.reset();
  k_.reset();
  d_.reset();
}

// ---- RollingStochasticRsi ----

RollingStochasticRsi::RollingStochasticRsi(int dSmoothing, int kSmoothing, int rsiLength, int stochLength)
    : rsiLength_(clampLength(rsiLength)),
      moves_(rsiLength_, rolling_detail::WilderWeight::of(rsiLength_)),
      range_(stochLength),
      kAverage_(kSmoothing),
      dAverage_(dSmoothing) {}

// Inlined into `add`: its result starts the chain of divisions that the rest of the bar waits on.
[[gnu::always_inline]] inline RollingReading<double> RollingStochasticRsi::addToRsi(const ValueInput& input) {
  if (input.isNewCandle) {
    // A gap leaves `lastValue_` empty and `previousValue_` as it was, so for 10, gap, 12 the
    // change is 2.
    if (lastValue_) previousValue_ = lastValue_;
    lastValue_.reset();
    barOpen_ = true;
  }
  const double x = input.value;
  if (std::isfinite(x)) {
    lastValue_ = x;
  } else {
    lastValue_.reset();
  }
  constexpr RollingReading<double> none{0.0, false};
  if (!previousValue_) return none;
  const double change = x - *previousValue_;
  // Also catches two finite values whose difference overflows.
  if (!std::isfinite(change)) {
    moves_.add(input.isNewCandle, {kNaN, kNaN});
    return none;
  }
  // Both are +0.0 for no change.
  rolling_detail::SeededAverages<2>::Values averages;
  if (!moves_.add(input.isNewCandle, {std::max(0.0, change), std::max(0.0, -change)}, averages)) return none;
  const double gain = averages[0];
  const double loss = averages[1];
  // A flat window (no gains, no losses) gives 100.
  if (loss == 0.0) return {100.0, true};
  // The formula would give 0 as well; this spares the divisions. It must follow the loss test, or
  // a flat window would give 0.
  if (gain == 0.0) return {0.0, true};
  // An average gain of 3 and loss of 1 give 100 - 100 / 4 = 75.
  return {100.0 - 100.0 / (1.0 + gain / loss), true};
}

void RollingStochasticRsi::add(const ValueInput& input) {
  // No value yet: a replacement has no bar to replace.
  if (!input.isNewCandle && !barOpen_) return;
  if (input.isNewCandle) {
    rangeFed_ = false;
    kAverage_.commit();
    dAverage_.commit();
  }
  // A pair, not a `Maybe`, so that it comes back in registers.
  const RollingReading<double> rsi = addToRsi(input);
  if (rsi.present) {
    // `rangeFed_` decides, not `isNewCandle`: a candle that opens as a gap may get its first RSI
    // from a replacement, which must still open a new place in the window.
    range_.add(!rangeFed_, rsi.value, rsi.value);
    rangeFed_ = true;
  } else if (rangeFed_) {
    // The RSI vanished in a later version of this candle, so its place is emptied.
    range_.add(false, kNaN, kNaN);
  }
  // The first test is needed: on a candle that opens as a gap the window is left alone and can
  // still report itself full from the previous one.
  if (!rsi.present || !isInitialized()) {
    kAverage_.skip();
    dAverage_.skip();
    k_.reset();
    d_.reset();
    return;
  }
  const double hi = range_.highestWith(rsi.value);
  const double lo = range_.lowestWith(rsi.value);
  // RSI values 40, 60, 55 give (55 - 40) / 20 x 100 = 75. Equal values feed a 0 into the average,
  // where `RollingStochastic` skips the candle.
  const RollingReading<double> k = kAverage_.feed(hi == lo ? 0.0 : (rsi.value - lo) / (hi - lo) * 100.0);
  k_ = k;
  if (!k.present) {
    dAverage_.skip();
    d_.reset();
    return;
  }
  d_ = dAverage_.feed(k.value);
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
  // Set first, as the next line derives both the period and the weight from it.
  rsiLength_ = rsiLength;
  moves_.reset(rsiLength_, rolling_detail::WilderWeight::of(rsiLength_));
  range_ = RangeWindow(stochLength);
  kAverage_ = oscillator_detail::ReciprocalMeanLane(kSmoothing);
  dAverage_ = oscillator_detail::ReciprocalMeanLane(dSmoothing);
  clear();
}

void RollingStochasticRsi::clear() {
  moves_.clear();
  // Otherwise the first change after a restart would be measured from the old series.
  previousValue_.reset();
  lastValue_.reset();
  barOpen_ = false;
  range_.clear();
  kAverage_ = oscillator_detail::ReciprocalMeanLane(kAverage_.period());
  dAverage_ = oscillator_detail::ReciprocalMeanLane(dAverage_.period());
  rangeFed_ = false;
  k_.reset();
  d_.reset();
}

// ---- RollingWilliamsR ----

RollingWilliamsR::RollingWilliamsR(int length) : range_(length) {}

void RollingWilliamsR::step(const HighLowCloseInput& input) {
  const bool ok = finite(input);
  if (!range_.add(input.isNewCandle, ok ? input.high : kNaN, input.low)) return;
  if (!ok || !range_.full()) {
    value_.reset();
    return;
  }
  const double hh = range_.highestWith(input.high);
  const double ll = range_.lowestWith(input.low);
  // A high of 110, a low of 100 and a close of 107.5 give -25.
  value_ = hh == ll ? 0.0 : (input.close - hh) * 100.0 / (hh - ll);
}

void RollingWilliamsR::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == range_.length()) return;
  range_ = RangeWindow(length);
  // Also drops `value_`, which would otherwise keep showing a reading of the old length.
  clear();
}

void RollingWilliamsR::clear() {
  range_.clear();
  value_.reset();
}

}  // namespace zedevid
