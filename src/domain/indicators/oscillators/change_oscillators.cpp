#include "domain/indicators/oscillators/change_oscillators.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "domain/indicators/oscillators/branch_free_selects.h"

namespace zedevid {

// ---- BarChange ----

bool BarChange::add(bool isNewCandle, double value) {
  if (isNewCandle) {
    if (barOpen_ && std::isfinite(last_)) previous_ = last_;
    barOpen_ = true;
  } else if (!barOpen_) {
    return false;
  }
  last_ = value;
  if (previous_ && std::isfinite(value)) {
    change_ = value - *previous_;
  } else {
    change_.reset();
  }
  return true;
}

void BarChange::clear() {
  barOpen_ = false;
  last_ = kNaN;
  previous_.reset();
  change_.reset();
}

// ---- RollingTsi ----

RollingTsi::RollingTsi(int longLength, int shortLength, int signalLength)
    : ema1Pc_(ema(longLength)),
      ema2Pc_(ema(shortLength)),
      ema1AbsPc_(ema(longLength)),
      ema2AbsPc_(ema(shortLength)),
      signalEma_(ema(signalLength)) {}

void RollingTsi::add(const ValueInput& input) {
  if (!change_.add(input.isNewCandle, input.value)) return;
  const bool isNew = input.isNewCandle;
  // The committed values in registers: the replacement of a candle reads them back.
  const double c1 = isNew ? ema1Pc_.commit() : ema1Pc_.committed();
  const double c1Abs = isNew ? ema1AbsPc_.commit() : ema1AbsPc_.committed();
  const double c2 = isNew ? ema2Pc_.commit() : ema2Pc_.committed();
  const double c2Abs = isNew ? ema2AbsPc_.commit() : ema2AbsPc_.committed();
  const double cSignal = isNew ? signalEma_.commit() : signalEma_.committed();
  const std::optional<double> change = change_.change();
  bool e2 = false;
  bool e2Abs = false;
  if (change) {
    if (ema1Pc_.feed(*change, c1)) {
      e2 = ema2Pc_.feed(ema1Pc_.value(), c2);
    } else {
      ema2Pc_.skip();
    }
    if (ema1AbsPc_.feed(std::abs(*change), c1Abs)) {
      e2Abs = ema2AbsPc_.feed(ema1AbsPc_.value(), c2Abs);
    } else {
      ema2AbsPc_.skip();
    }
  } else {
    ema1Pc_.skip();
    ema1AbsPc_.skip();
    ema2Pc_.skip();
    ema2AbsPc_.skip();
  }
  // Both second averages have values, so both are initialised.
  if (!e2 || !e2Abs || ema2AbsPc_.value() == 0.0) {
    signalEma_.skip();
    tsi_.reset();
    signal_.reset();
    return;
  }
  const double tsi = 100.0 * ema2Pc_.value() / ema2AbsPc_.value();
  tsi_ = tsi;
  if (signalEma_.feed(tsi, cSignal)) {
    signal_ = signalEma_.value();
  } else {
    signal_.reset();
  }
}

void RollingTsi::reconfigure(const TsiConfig& config) {
  const bool longChanged = clampLength(config.longLength) != ema1Pc_.period();
  const bool shortChanged = clampLength(config.shortLength) != ema2Pc_.period();
  const bool signalChanged = clampLength(config.signalLength) != signalEma_.period();
  if (!longChanged && !shortChanged && !signalChanged) return;
  *this = RollingTsi(config.longLength, config.shortLength, config.signalLength);
}

void RollingTsi::clear() { *this = RollingTsi(ema1Pc_.period(), ema2Pc_.period(), signalEma_.period()); }

// ---- RollingChandeMO ----

RollingChandeMO::RollingChandeMO(int length)
    : length_(clampLength(length)),
      slots_(static_cast<std::size_t>(length_), Move{0.0, 0.0}),
      capacity_(static_cast<std::size_t>(length_)) {}

inline void RollingChandeMO::commit() {
  pending_ = false;
  slots_[next_] = held_;
  next_ = next_ + 1 == capacity_ ? 0 : next_ + 1;
  size_ += size_ < capacity_ ? 1 : 0;
  rises_ = currentRises_;
  falls_ = currentFalls_;
  sums_ = current_;
  if (++sinceResync_ >= std::max(capacity_, rolling_detail::ResyncClock::kMinInterval)) [[unlikely]] resync();
}

void RollingChandeMO::resync() {
  sinceResync_ = 0;
  const std::size_t start = size_ == capacity_ ? next_ : 0;
  Move total{0.0, 0.0};
  for (std::size_t i = 0; i < size_; ++i) {
    const Move& m = slots_[start + i < capacity_ ? start + i : start + i - capacity_];
    total.gain += m.gain;
    total.loss += m.loss;
  }
  sums_ = total;
}

void RollingChandeMO::step(const ValueInput& input) {
  if (!change_.add(input.isNewCandle, input.value)) return;
  if (input.isNewCandle || !barOpen_) {
    barOpen_ = true;
    if (pending_) commit();
  }
  const std::optional<double> change = change_.change();
  // The first bar and gaps feed nothing; a bar that fed the sums before becomes a gap there. So
  // does a change that overflows.
  if (!change || !std::isfinite(*change)) [[unlikely]] {
    pending_ = false;
    value_.reset();
    return;
  }
  const double diff = *change;
  // Selects, as diff >= 0 ? diff : 0 and diff < 0 ? -diff : 0: closes rise and fall at random.
  const Move m{rolling_detail::pickIfGreater(0.0, diff, 0.0, diff), rolling_detail::keptAbove(-diff, 0.0)};
  // The oldest change leaves a full window; a filling one takes zeros out, and m + (sum - 0) is
  // sum + m bit for bit.
  const Move out = slots_[next_];
  current_.gain = m.gain + (sums_.gain - out.gain);
  current_.loss = m.loss + (sums_.loss - out.loss);
  currentRises_ = rises_ + (diff > 0.0 ? 1 : 0) - (out.gain > 0.0 ? 1 : 0);
  currentFalls_ = falls_ + (diff < 0.0 ? 1 : 0) - (out.loss > 0.0 ? 1 : 0);
  held_ = m;
  pending_ = true;
  if (!isInitialized()) {
    value_.reset();
    return;
  }
  if (currentRises_ == 0 && currentFalls_ == 0) {
    value_ = 0.0;
  } else if (currentFalls_ == 0) {
    value_ = 100.0;
  } else if (currentRises_ == 0) {
    value_ = -100.0;
  } else {
    const double g = current_.gain;
    const double l = current_.loss;
    value_ = g + l == 0.0 ? 0.0 : (g - l) * 100.0 / (g + l);
  }
}

void RollingChandeMO::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  *this = RollingChandeMO(length);
}

void RollingChandeMO::clear() {
  change_.clear();
  std::fill(slots_.begin(), slots_.end(), Move{0.0, 0.0});
  next_ = 0;
  size_ = 0;
  sinceResync_ = 0;
  sums_ = current_ = held_ = Move{0.0, 0.0};
  rises_ = falls_ = currentRises_ = currentFalls_ = 0;
  barOpen_ = false;
  pending_ = false;
  value_.reset();
}

// ---- RollingFisherTransform ----

RollingFisherTransform::RollingFisherTransform(int length) : window_(length) {}

void RollingFisherTransform::add(const ValueInput& input) {
  // The previous candle's state in registers: it is the chain that runs from bar to bar, and a
  // round trip through the fields would add a store-to-load wait to it twice a bar.
  double previousNormalized = previousNormalized_;
  double previousFish = previousFish_;
  bool previousHasFisher = previousHasFisher_;
  if (input.isNewCandle) {
    if (barOpen_ && window_.pending()) {
      previousNormalized = normalized_;
      previousFish = fish_;
      previousHasFisher = fisher_.has_value();
      previousNormalized_ = previousNormalized;
      previousFish_ = previousFish;
      previousHasFisher_ = previousHasFisher;
    }
    barOpen_ = true;
  } else if (!barOpen_) {
    return;
  }
  const double x = input.value;
  window_.add(input.isNewCandle, x, x);
  // Until the window is full (and on gaps) the state stays as the previous candle left it.
  if (!window_.full()) [[unlikely]] {
    normalized_ = previousNormalized;
    fish_ = previousFish;
    fisher_.reset();
    trigger_.reset();
    return;
  }
  const double highest = window_.highestWith(x);
  const double lowest = window_.lowestWith(x);
  const double range = highest == lowest ? 1.0 : highest - lowest;
  const double raw = ((x - lowest) / range - 0.5) * 0.66 + 0.67 * previousNormalized;
  // Tested at 0.99, set to 0.999: the transform stays finite. Selects, not branches: a run at the
  // window's edge clamps on and off.
  const double v = raw > 0.99 ? 0.999 : (raw < -0.99 ? -0.999 : raw);
  normalized_ = v;
  const double fish = 0.5 * std::log((1.0 + v) / (1.0 - v)) + 0.5 * previousFish;
  fish_ = fish;
  fisher_ = fish;
  if (previousHasFisher) {
    trigger_ = previousFish;
  } else {
    trigger_.reset();
  }
}

void RollingFisherTransform::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == window_.length()) return;
  window_ = RangeWindow(length);
  clear();
}

void RollingFisherTransform::clear() {
  window_.clear();
  barOpen_ = false;
  previousNormalized_ = previousFish_ = 0.0;
  previousHasFisher_ = false;
  normalized_ = fish_ = 0.0;
  fisher_.reset();
  trigger_.reset();
}

// ---- RollingAroon ----

RollingAroon::RollingAroon(int length)
    : length_(clampLength(length)),
      slots_(static_cast<std::size_t>(length_), Slot{0.0, 0.0}),
      suffix_(static_cast<std::size_t>(length_), Best{}) {}

void RollingAroon::commit() {
  if (olderCount_ + newerCount_ == slots_.size()) {
    if (olderCount_ == 0) rebuild();
    olderStart_ = next(olderStart_);
    --olderCount_;
  }
  const double h = pendingHigh_;
  const double l = pendingLow_;
  slots_[newerEnd_] = Slot{h, l};
  newerEnd_ = next(newerEnd_);
  // The newer of equal values counts; an empty newer block holds -inf and +inf, which any price
  // beats. Selects: new extremes come at random.
  const auto at = static_cast<double>(commits_);
  newer_.highAt = rolling_detail::pickIfGreater(newer_.high, h, newer_.highAt, at);
  newer_.lowAt = rolling_detail::pickIfGreater(l, newer_.low, newer_.lowAt, at);
  newer_.high = rolling_detail::greaterOf(newer_.high, h);
  newer_.low = rolling_detail::lesserOf(newer_.low, l);
  ++newerCount_;
  ++commits_;
}

void RollingAroon::rebuild() {
  std::size_t i = newerEnd_ == 0 ? slots_.size() - 1 : newerEnd_ - 1;
  auto at = static_cast<double>(commits_ - 1);
  Best e{slots_[i].high, slots_[i].low, at, at};
  suffix_[i] = e;
  for (std::size_t k = 1; k < newerCount_; ++k) {
    i = i == 0 ? slots_.size() - 1 : i - 1;
    --at;
    const Slot s = slots_[i];
    // Only a strictly more extreme older value takes over.
    e.highAt = rolling_detail::pickIfGreater(s.high, e.high, at, e.highAt);
    e.lowAt = rolling_detail::pickIfGreater(e.low, s.low, at, e.lowAt);
    e.high = rolling_detail::greaterOf(s.high, e.high);
    e.low = rolling_detail::lesserOf(s.low, e.low);
    suffix_[i] = e;
  }
  olderStart_ = i;
  olderCount_ = newerCount_;
  newerCount_ = 0;
  newer_ = emptyBlock();
}

void RollingAroon::add(const HighLowInput& input) {
  if (input.isNewCandle) {
    if (pending_) commit();
    barOpen_ = true;
  } else if (!barOpen_) {
    return;
  }
  pending_ = std::isfinite(input.high) && std::isfinite(input.low);
  pendingHigh_ = input.high;
  pendingLow_ = input.low;
  if (!isInitialized()) {
    aroonUp_.reset();
    aroonDown_.reset();
    return;
  }
  // The committed extremes, the newer block winning ties; then the newest candle (age 0), which
  // only a strictly more extreme committed value beats.
  double high = newer_.high;
  double low = newer_.low;
  double highAt = newer_.highAt;
  double lowAt = newer_.lowAt;
  if (olderCount_ != 0) {
    // An empty newer block's -inf and +inf lose to any older value.
    const Best& older = suffix_[olderStart_];
    highAt = rolling_detail::pickIfGreater(older.high, high, older.highAt, highAt);
    lowAt = rolling_detail::pickIfGreater(low, older.low, older.lowAt, lowAt);
    high = rolling_detail::greaterOf(older.high, high);
    low = rolling_detail::lesserOf(older.low, low);
  }
  const auto now = static_cast<double>(commits_);
  const double highAge = rolling_detail::pickIfGreater(high, pendingHigh_, now - highAt, 0.0);
  const double lowAge = rolling_detail::pickIfGreater(pendingLow_, low, now - lowAt, 0.0);
  const double n = length_;
  aroonUp_ = (n - highAge) * 100.0 / n;
  aroonDown_ = (n - lowAge) * 100.0 / n;
}

void RollingAroon::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  *this = RollingAroon(length);
}

void RollingAroon::clear() {
  olderStart_ = 0;
  olderCount_ = 0;
  newerEnd_ = 0;
  newerCount_ = 0;
  newer_ = emptyBlock();
  commits_ = 0;
  barOpen_ = false;
  pending_ = false;
  aroonUp_.reset();
  aroonDown_.reset();
}

}  // namespace zedevid
