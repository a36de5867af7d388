#include "domain/indicators/oscillators/schaff_trend_cycle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zedevid {

namespace {

// (x - lowest) / (highest - lowest) x 100, or 0 for a window without range.
double stochastic(double x, double highest, double lowest) {
  return highest == lowest ? 0.0 : (x - lowest) / (highest - lowest) * 100.0;
}

// The weight of the newest value in an exponential average of `period` values, as `RollingEMA`'s.
double emaWeight(int period) { return 2.0 / (clampLength(period) + 1); }

// The committed values an alert compares the one before the newest bar with, besides the newest bar.
std::size_t lookbackBefore(int alertLookback) { return static_cast<std::size_t>(std::max(alertLookback - 1, 0)); }

// Committed values the alerts need: the lookback's and the one before the newest bar, at least two.
std::size_t alertCountOf(const SchaffTrendCycleConfig& config) {
  if (!config.alertsOn || config.alertLookback <= 0) return std::numeric_limits<std::size_t>::max();
  return std::max<std::size_t>(static_cast<std::size_t>(config.alertLookback) + 1, 2);
}

}  // namespace

RollingSchaffTrendCycle::RollingSchaffTrendCycle(const SchaffTrendCycleConfig& config)
    : config_(config),
      smoothing_(smoothingOf(config.smoothingType)),
      fastEma_(clampLength(config.fastLength), emaWeight(config.fastLength)),
      slowEma_(clampLength(config.slowLength), emaWeight(config.slowLength)),
      macdRange_(config.cycleLength),
      firstSmoother_(3, emaWeight(3)),
      stochRange_(config.cycleLength),
      finalSmoother_(3, emaWeight(3)),
      signalEma_(5, emaWeight(5)),
      alertCount_(alertCountOf(config)),
      recent_(lookbackBefore(config.alertLookback)) {}

RollingSchaffTrendCycle::Smoothing RollingSchaffTrendCycle::smoothingOf(const std::string& kind) {
  if (kind == "ema") return Smoothing::ema;
  if (kind == "sigmoid") return Smoothing::sigmoid;
  if (kind == "digital") return Smoothing::digital;
  return Smoothing::none;
}

void RollingSchaffTrendCycle::resetOutputs() {
  stc_.reset();
  stcRaw_.reset();
  signal_.reset();
  bullishAlert_ = false;
  bearishAlert_ = false;
}

[[gnu::always_inline]] inline void RollingSchaffTrendCycle::commit(double stc) {
  // Cycle values are finite: the stages before them treat every non-finite input as a gap.
  double highest;
  double lowest;
  recent_.with(stc, stc, highest, lowest);
  // Both are finite.
  newestIsTop_ = stc >= highest;
  newestIsBottom_ = stc <= lowest;
  recent_.push(stc, stc);
  beforeNewest_ = newest_;
  newest_ = stc;
  committedCount_ += committedCount_ < alertCount_ ? 1 : 0;
  prevStc_ = stc;
}

[[gnu::always_inline]] inline void RollingSchaffTrendCycle::alerts(double stc) {
  if (committedCount_ < alertCount_) return;
  // s[0] = this candle, s[1] = the one before, ...: s[1] is the first extreme of s[0..n] when it
  // beats s[0] and nothing of s[2..n] beats it.
  const double s1 = newest_;
  const double s2 = beforeNewest_;
  // Which test fails is a coin toss on prices: every test is worked out rather than
  // short-circuited, which leaves the compiler free to select instead of branch.
  bearishAlert_ = newestIsTop_ & (s1 > stc) & (s1 > 75.0) & (s1 > s2);
  bullishAlert_ = newestIsBottom_ & (s1 < stc) & (s1 < 25.0) & (s1 < s2);
}

[[gnu::always_inline]] inline bool RollingSchaffTrendCycle::throughStages(double x, double fastCommitted,
                                                                          double slowCommitted, double firstCommitted,
                                                                          double signalCommitted,
                                                                          double finalCommitted) {
  const double fast = fastEma_.next(x, fastCommitted);
  const double slow = slowEma_.next(x, slowCommitted);
  const double macd = fast - slow;
  double highest;
  double lowest;
  macdRange_.with(macd, macd, highest, lowest);
  const double d1 = firstSmoother_.next(stochastic(macd, highest, lowest), firstCommitted);
  stochRange_.with(d1, d1, highest, lowest);
  const double k2 = stochastic(d1, highest, lowest);
  const double signal = signalEma_.next(k2, signalCommitted);
  const bool ema = smoothing_ == Smoothing::ema;
  const double final = ema ? finalSmoother_.next(k2, finalCommitted) : k2;
  // Finite when all of them are; an overflowing sum only sends the bar the long way.
  if (!std::isfinite(fast + slow + macd + d1 + signal + final)) [[unlikely]] return false;
  fastEma_.set(fast);
  slowEma_.set(slow);
  macdRange_.hold(macd, macd);
  firstSmoother_.set(d1);
  stochRange_.hold(d1, d1);
  signalEma_.set(signal);
  stcRaw_ = k2;
  signal_ = signal;
  double stc = final;
  if (ema) {
    finalSmoother_.set(final);
  } else if (smoothing_ == Smoothing::sigmoid) {
    stc = 100.0 / (1.0 + std::exp(-0.1 * (k2 - 50.0)));
  } else if (smoothing_ == Smoothing::digital) {
    stc = k2 > 75.0 ? 100.0 : k2 < 25.0 ? 0.0 : prevStc_.value_or(50.0);
  }
  stc_ = stc;
  steady_ = true;
  bullishAlert_ = false;
  bearishAlert_ = false;
  alerts(stc);
  return true;
}

void RollingSchaffTrendCycle::add(const ValueInput& input) {
  const double x = input.value;
  if (input.isNewCandle) {
    if (steady_ && seeded_) [[likely]] {
      // Every stage commits its value and computes the bar from it, in registers.
      barOpen_ = true;
      steadyCommitted_ = true;
      commit(*stc_);
      const double fast = fastEma_.value();
      const double slow = slowEma_.value();
      const double first = firstSmoother_.value();
      const double signal = signalEma_.value();
      const double final = finalSmoother_.value();
      fastEma_.commitValue(fast);
      slowEma_.commitValue(slow);
      firstSmoother_.commitValue(first);
      signalEma_.commitValue(signal);
      // The final average is fed with the "ema" smoothing only.
      if (smoothing_ == Smoothing::ema) finalSmoother_.commitValue(final);
      macdRange_.commitHeld();
      stochRange_.commitHeld();
      if (throughStages(x, fast, slow, first, signal, final)) [[likely]] return;
      addStages(x);
      return;
    }
    commitStages();
  } else if (!barOpen_) {
    // A replacement before any new bar is ignored, as the averages ignore it.
    resetOutputs();
    return;
  }
  // A committed state with every stage past its warm-up: the bar goes straight through, unless a
  // value overflows on the way.
  if (steadyCommitted_ &&
      throughStages(x, fastEma_.committed(), slowEma_.committed(), firstSmoother_.committed(), signalEma_.committed(),
                    finalSmoother_.committed())) {
    return;
  }
  addStages(x);
}

void RollingSchaffTrendCycle::commitStages() {
  barOpen_ = true;
  steadyCommitted_ = steady_;
  if (stc_) commit(*stc_);
  fastEma_.commit();
  slowEma_.commit();
  macdRange_.commit();
  firstSmoother_.commit();
  stochRange_.commit();
  finalSmoother_.commit();
  signalEma_.commit();
  seeded_ = fastEma_.seeded() && slowEma_.seeded() && firstSmoother_.seeded() && signalEma_.seeded() &&
            (smoothing_ != Smoothing::ema || finalSmoother_.seeded());
}

void RollingSchaffTrendCycle::addStages(double x) {
  resetOutputs();
  steady_ = false;
  // Both averages take every bar; from the first stage without a value on, the later stages are
  // empty for this bar.
  const bool hasFast = fastEma_.feed(x, fastEma_.committed());
  const bool hasSlow = slowEma_.feed(x, slowEma_.committed());
  auto skipFrom = [this](int stage) {
    if (stage <= 0) macdRange_.skip();
    if (stage <= 1) firstSmoother_.skip();
    if (stage <= 2) stochRange_.skip();
    if (stage <= 3) {
      finalSmoother_.skip();
      signalEma_.skip();
    }
  };
  if (!hasFast || !hasSlow) return skipFrom(0);
  const double macd = fastEma_.value() - slowEma_.value();
  if (!macdRange_.feed(macd, macd)) return skipFrom(1);
  if (!firstSmoother_.feed(stochastic(macd, macdRange_.highest(), macdRange_.lowest()), firstSmoother_.committed())) {
    return skipFrom(2);
  }
  const double d1 = firstSmoother_.value();
  if (!stochRange_.feed(d1, d1)) return skipFrom(3);
  const double k2 = stochastic(d1, stochRange_.highest(), stochRange_.lowest());
  stcRaw_ = k2;
  const bool hasSignal = signalEma_.feed(k2, signalEma_.committed());
  if (hasSignal) signal_ = signalEma_.value();
  double stc = k2;
  bool hasFinal = true;
  if (smoothing_ == Smoothing::ema) {
    hasFinal = finalSmoother_.feed(k2, finalSmoother_.committed());
    if (hasFinal) stc = finalSmoother_.value();
  } else {
    finalSmoother_.skip();
    if (smoothing_ == Smoothing::sigmoid) {
      stc = 100.0 / (1.0 + std::exp(-0.1 * (k2 - 50.0)));
    } else if (smoothing_ == Smoothing::digital) {
      stc = k2 > 75.0 ? 100.0 : k2 < 25.0 ? 0.0 : prevStc_.value_or(50.0);
    }
  }
  stc_ = stc;
  steady_ = hasSignal && hasFinal;
  alerts(stc);
}

void RollingSchaffTrendCycle::reconfigure(const SchaffTrendCycleConfig& config) {
  *this = RollingSchaffTrendCycle(config);
}

void RollingSchaffTrendCycle::clear() { *this = RollingSchaffTrendCycle(config_); }

}  // namespace zedevid
