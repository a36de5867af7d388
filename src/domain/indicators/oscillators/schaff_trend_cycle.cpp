#include "domain/indicators/oscillators/schaff_trend_cycle.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zedevid {

namespace {

std::size_t historyCapacity(int alertLookback) { return static_cast<std::size_t>(std::max(alertLookback, 0)) + 5; }

// (x - lowest) / (highest - lowest) x 100, or 0 for a window without range.
double stochastic(double x, double highest, double lowest) {
  return highest == lowest ? 0.0 : (x - lowest) / (highest - lowest) * 100.0;
}

}  // namespace

RollingSchaffTrendCycle::RollingSchaffTrendCycle(const SchaffTrendCycleConfig& config)
    : config_(config),
      fastEma_(config.fastLength),
      slowEma_(config.slowLength),
      macdHighest_(clampLength(config.cycleLength)),
      macdLowest_(clampLength(config.cycleLength)),
      firstSmoother_(3),
      stochHighest_(clampLength(config.cycleLength)),
      stochLowest_(clampLength(config.cycleLength)),
      finalSmoother_(3),
      signalEma_(5),
      history_(historyCapacity(config.alertLookback)) {}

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
    if (stc_) {
      history_.push(*stc_);
      prevStc_ = stc_;
    }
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
    if (stage <= 0) {
      macdGate_.skip(macdHighest_);
      macdGate_.skip(macdLowest_);
    }
    if (stage <= 1) firstGate_.skip(firstSmoother_);
    if (stage <= 2) {
      stochGate_.skip(stochHighest_);
      stochGate_.skip(stochLowest_);
    }
    if (stage <= 3) {
      finalGate_.skip(finalSmoother_);
      signalGate_.skip(signalEma_);
    }
  };
  if (!fast || !slow) return skipFrom(0);
  const double macd = *fast - *slow;
  // Both extremes of a stage share one gate: they are always fed together.
  const bool macdOpened = macdGate_.opened();
  macdGate_.pass(macdHighest_, macd);
  if (macdOpened) {
    macdLowest_.add(ValueInput{false, macd});
  } else {
    macdLowest_.add(ValueInput{true, macd});
  }
  const std::optional<double> mh = macdHighest_.currentValue();
  const std::optional<double> ml = macdLowest_.currentValue();
  if (!mh || !ml) return skipFrom(1);
  firstGate_.pass(firstSmoother_, stochastic(macd, *mh, *ml));
  const std::optional<double> d1 = firstSmoother_.currentValue();
  if (!d1) return skipFrom(2);
  const bool stochOpened = stochGate_.opened();
  stochGate_.pass(stochHighest_, *d1);
  stochLowest_.add(ValueInput{!stochOpened, *d1});
  const std::optional<double> sh = stochHighest_.currentValue();
  const std::optional<double> sl = stochLowest_.currentValue();
  if (!sh || !sl) return skipFrom(3);
  const double k2 = stochastic(*d1, *sh, *sl);
  stcRaw_ = k2;
  signalGate_.pass(signalEma_, k2);
  signal_ = signalEma_.currentValue();
  const std::string& kind = config_.smoothingType;
  double stc = k2;
  if (kind == "ema") {
    finalGate_.pass(finalSmoother_, k2);
    stc = finalSmoother_.currentValue().value_or(k2);
  } else {
    finalGate_.skip(finalSmoother_);
    if (kind == "sigmoid") {
      stc = 100.0 / (1.0 + std::exp(-0.1 * (k2 - 50.0)));
    } else if (kind == "digital") {
      stc = k2 > 75.0 ? 100.0 : k2 < 25.0 ? 0.0 : prevStc_.value_or(50.0);
    }
  }
  stc_ = stc;

  const auto n = static_cast<std::size_t>(std::max(config_.alertLookback, 0));
  if (!config_.alertsOn || history_.size() < std::max<std::size_t>(n + 1, 2)) return;
  // s[0] = this candle, s[1] = the one before, ...
  auto s = [&](std::size_t i) { return i == 0 ? stc : history_.fromNewest(i - 1); };
  std::size_t top = 0;
  std::size_t bottom = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    if (s(i) > s(top)) top = i;
    if (s(i) < s(bottom)) bottom = i;
  }
  bearishAlert_ = top == 1 && s(1) > 75.0 && s(1) > s(0) && s(1) > s(2);
  bullishAlert_ = bottom == 1 && s(1) < 25.0 && s(1) < s(0) && s(1) < s(2);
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
