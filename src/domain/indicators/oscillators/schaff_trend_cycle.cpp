#include "domain/indicators/oscillators/schaff_trend_cycle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zedevid {

namespace {

std::size_t historyCapacity(int alertLookback) { return static_cast<std::size_t>(std::max(alertLookback, 0)) + 5; }

// The committed values an alert compares the one before the newest bar with, besides the newest bar.
std::size_t lookbackBefore(int alertLookback) { return static_cast<std::size_t>(std::max(alertLookback - 1, 0)); }

// (x - lowest) / (highest - lowest) x 100, or 0 for a window without range.
double stochastic(double x, double highest, double lowest) {
  return highest == lowest ? 0.0 : (x - lowest) / (highest - lowest) * 100.0;
}

}  // namespace

RollingSchaffTrendCycle::RollingSchaffTrendCycle(const SchaffTrendCycleConfig& config)
    : config_(config),
      smoothing_(smoothingOf(config.smoothingType)),
      fastEma_(config.fastLength),
      slowEma_(config.slowLength),
      macdRange_(config.cycleLength),
      firstSmoother_(3),
      stochRange_(config.cycleLength),
      finalSmoother_(3),
      signalEma_(5),
      history_(historyCapacity(config.alertLookback)),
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

void RollingSchaffTrendCycle::add(const ValueInput& input) {
  const bool isNew = input.isNewCandle;
  if (isNew) {
    if (stc_) commit(*stc_);
    macdGate_.newBar();
    firstGate_.newBar();
    stochGate_.newBar();
    finalGate_.newBar();
    signalGate_.newBar();
  }
  resetOutputs();
  fastEma_.add(input);
  slowEma_.add(input);
  const std::optional<double> fast = fastEma_.currentValue();
  const std::optional<double> slow = slowEma_.currentValue();
  // From the first missing stage on, the later stages forget what this bar gave them before.
  auto skipFrom = [this](int stage) {
    if (stage <= 0) macdGate_.skip(macdRange_);
    if (stage <= 1) firstGate_.skip(firstSmoother_);
    if (stage <= 2) stochGate_.skip(stochRange_);
    if (stage <= 3) {
      finalGate_.skip(finalSmoother_);
      signalGate_.skip(signalEma_);
    }
  };
  if (!fast || !slow) return skipFrom(0);
  const double macd = *fast - *slow;
  macdGate_.pass(macdRange_, macd);
  if (!macdRange_.ready()) return skipFrom(1);
  firstGate_.pass(firstSmoother_, stochastic(macd, macdRange_.highestValue(), macdRange_.lowestValue()));
  const std::optional<double> d1 = firstSmoother_.currentValue();
  if (!d1) return skipFrom(2);
  stochGate_.pass(stochRange_, *d1);
  if (!stochRange_.ready()) return skipFrom(3);
  const double k2 = stochastic(*d1, stochRange_.highestValue(), stochRange_.lowestValue());
  stcRaw_ = k2;
  signalGate_.pass(signalEma_, k2);
  signal_ = signalEma_.currentValue();
  double stc = k2;
  if (smoothing_ == Smoothing::ema) {
    finalGate_.pass(finalSmoother_, k2);
    stc = finalSmoother_.currentValue().value_or(k2);
  } else {
    finalGate_.skip(finalSmoother_);
    if (smoothing_ == Smoothing::sigmoid) {
      stc = 100.0 / (1.0 + std::exp(-0.1 * (k2 - 50.0)));
    } else if (smoothing_ == Smoothing::digital) {
      stc = k2 > 75.0 ? 100.0 : k2 < 25.0 ? 0.0 : prevStc_.value_or(50.0);
    }
  }
  stc_ = stc;

  const auto n = static_cast<std::size_t>(std::max(config_.alertLookback, 0));
  if (!config_.alertsOn || n == 0 || history_.size() < std::max<std::size_t>(n + 1, 2)) return;
  // s[0] = this candle, s[1] = the one before, ...: s[1] is the first extreme of s[0..n] when it
  // beats s[0] and nothing of s[2..n] beats it.
  const double s1 = history_.fromNewest(0);
  const double s2 = history_.fromNewest(1);
  bearishAlert_ = newestIsTop_ && s1 > stc && s1 > 75.0 && s1 > s2;
  bullishAlert_ = newestIsBottom_ && s1 < stc && s1 < 25.0 && s1 < s2;
}

void RollingSchaffTrendCycle::commit(double stc) {
  // Cycle values are finite: the stages before them treat every non-finite input as a gap.
  newestIsTop_ = !(recent_.highestWith(stc) > stc);
  newestIsBottom_ = !(recent_.lowestWith(stc) < stc);
  recent_.push(stc, stc);
  history_.push(stc);
  prevStc_ = stc;
}

SchaffTrendCycleOutput RollingSchaffTrendCycle::currentValue() const {
  const bool rising = stcRaw_ && signal_ && *stcRaw_ > *signal_;
  return SchaffTrendCycleOutput{bearishAlert_, bullishAlert_, signal_, rising, stc_, stcRaw_};
}

void RollingSchaffTrendCycle::reconfigure(const SchaffTrendCycleConfig& config) {
  *this = RollingSchaffTrendCycle(config);
}

void RollingSchaffTrendCycle::clear() { *this = RollingSchaffTrendCycle(config_); }

}  // namespace zedevid
