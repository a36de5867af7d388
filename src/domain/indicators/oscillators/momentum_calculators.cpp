/*
 * Runs bars through moving averages and keeps the newest results as optionals, empty while a stage
 * has no value. In MACD and REX the first stage takes every bar and its result feeds a signal
 * average, with a gate or a flag tracking whether the newest bar has already reached that second
 * stage. The Awesome Oscillator has no second stage and instead remembers the previous bar's
 * value.
 */
#include "domain/indicators/oscillators/momentum_calculators.h"

namespace zedevid {

// ---- RollingMacd ----

RollingMacd::RollingMacd(int fastLength, int signalSmoothing, int slowLength)
    : fast_(fastLength), slow_(slowLength), signal_(signalSmoothing) {}

void RollingMacd::add(const ValueInput& input) {
  // Must come before `skip` or `pass`, which depend on the gate knowing that a new bar has begun.
  if (input.isNewCandle) signalGate_.newBar();
  fast_.add(input);
  slow_.add(input);
  const std::optional<double> fast = fast_.currentValue();
  const std::optional<double> slow = slow_.currentValue();
  if (!fast || !slow) {
    // A bar that fed the signal before (an earlier version of it) becomes a gap there too.
    signalGate_.skip(signal_);
    macdLine_.reset();
    signalLine_.reset();
    histogram_.reset();
    return;
  }
  const double macd = *fast - *slow;
  macdLine_ = macd;
  signalGate_.pass(signal_, macd);
  signalLine_ = signal_.currentValue();
  // The line can have a value while the signal is still warming up; the histogram then stays
  // empty. With averages of 105 and 102 the line is 3, and a signal of 2 leaves a histogram of 1.
  if (signalLine_) {
    histogram_ = macd - *signalLine_;
  } else {
    histogram_.reset();
  }
}

void RollingMacd::reconfigure(const MacdConfig& config) {
  bool changed = false;
  // `period()` is already clamped, so the request is clamped too: asking for 0 when the period is
  // 1 changes nothing.
  if (clampLength(config.fastLength) != fast_.period()) {
    fast_.reconfigure(LengthConfig{config.fastLength});
    changed = true;
  }
  if (clampLength(config.slowLength) != slow_.period()) {
    slow_.reconfigure(LengthConfig{config.slowLength});
    changed = true;
  }
  if (clampLength(config.signalSmoothing) != signal_.period()) {
    signal_.reconfigure(LengthConfig{config.signalSmoothing});
    // The reset signal starts with its next feed as a new bar.
    signalGate_.reset();
    changed = true;
  }
  if (!changed) return;
  macdLine_.reset();
  signalLine_.reset();
  histogram_.reset();
}

void RollingMacd::clear() {
  fast_.clear();
  slow_.clear();
  signal_.clear();
  // Reset together with the signal, which no longer holds a bar that a replacement could rewrite.
  signalGate_.reset();
  macdLine_.reset();
  signalLine_.reset();
  histogram_.reset();
}

// ---- RollingAwesomeOscillator ----

RollingAwesomeOscillator::RollingAwesomeOscillator(int fastLength, int slowLength)
    : fast_(fastLength), slow_(slowLength) {}

void RollingAwesomeOscillator::add(const HighLowInput& input) {
  // Runs before `last_` is overwritten, while it still holds the final value of the bar before. If
  // that was 1.0 and the new bar reads 1.5, then 1.2, `previous_` stays 1.0 throughout.
  if (input.isNewCandle) previous_ = last_;
  const double median = (input.high + input.low) / 2;
  fast_.add(ValueInput{input.isNewCandle, median});
  slow_.add(ValueInput{input.isNewCandle, median});
  const std::optional<double> fast = fast_.currentValue();
  const std::optional<double> slow = slow_.currentValue();
  if (!fast || !slow) {
    value_.reset();
    // Emptied too, so the next bar finds no previous value rather than one from an older bar.
    last_.reset();
    return;
  }
  value_ = *fast - *slow;
  last_ = value_;
}

void RollingAwesomeOscillator::reconfigure(const AwesomeOscillatorConfig& config) {
  // One changed length is enough to clear both averages, so they warm up again over the same bars.
  if (clampLength(config.fastLength) == fast_.period() && clampLength(config.slowLength) == slow_.period()) return;
  fast_.reconfigure(LengthConfig{config.fastLength});
  slow_.reconfigure(LengthConfig{config.slowLength});
  clear();
}

void RollingAwesomeOscillator::clear() {
  fast_.clear();
  slow_.clear();
  value_.reset();
  previous_.reset();
  last_.reset();
}

// ---- RollingRex ----

RollingRex::RollingRex() : rexSmoothing_(14, SmoothType::sma), signalSmoothing_(14, SmoothType::sma) {}

void RollingRex::add(const RexInput& input) {
  if (input.isNewCandle) signalFed_ = false;
  // The sum of close minus open, close minus high and close minus low: open 10, high 12, low 9 and
  // close 11 give 33 - 31 = 2.
  const double bar = 3 * input.close - input.open - input.high - input.low;
  rex_ = rexSmoothing_.addValue(input.isNewCandle, bar);
  if (rex_) {
    // Uses the flag, not `isNewCandle`: a bar may get its first REX value only in a replacement,
    // and must then be appended instead of overwriting the previous bar's signal.
    sig_ = signalSmoothing_.addValue(!signalFed_, *rex_);
    signalFed_ = true;
    return;
  }
  // A bar without a REX value (warm-up, or a gap in the prices) has no signal either; one that fed
  // the signal in an earlier version becomes a gap there.
  if (signalFed_) signalSmoothing_.addValue(false, kNaN);
  sig_.reset();
}

void RollingRex::reconfigure(const RexConfig& config) {
  rexSmoothing_.reconfigure(config.smoothing, config.rexMaType);
  signalSmoothing_.reconfigure(config.smoothingSig, config.sigMaType);
}

void RollingRex::clear() {
  rexSmoothing_.clear();
  signalSmoothing_.clear();
  // With the signal emptied, the next REX value has to enter it as a new bar.
  signalFed_ = false;
  rex_.reset();
  sig_.reset();
}

}  // namespace zedevid
