/*
 * Runs each bar through a chain of stages: directional values, long means, logistic curves, a
 * strength, its two averages, then cycle line and bands. `open` prepares a bar, `settle` and
 * `settleMeans` carry its values forward, and `skipFrom` takes over at the first stage that yields
 * nothing. Opened flags and gates remember which stages the bar has reached, so a repeated update
 * replaces its value instead of adding another. `open` therefore has to run before `settle`.
 */
#include "domain/indicators/oscillators/directional_logistic_oscillator.h"

#include <cmath>

namespace zedevid {

namespace {

// A clamped length of 7 gives 4, and 1 gives 1 where plain halving would give 0.
int halfUp(int length) { return (clampLength(length) + 1) / 2; }

// The new bar's first value for a second calculator fed under the same gate as the first.
template <typename Calc>
void follow(Calc& calc, bool opened, double v) {
  calc.add(ValueInput{!opened, v});
}

}  // namespace

// `means_` and `perMean_` take the same clamped length, because a mean is the window's sum times
// `perMean_`.
RollingDirectionalLogisticOscillator::RollingDirectionalLogisticOscillator(const DirectionalLogisticConfig& config)
    : config_(config),
      adx_(clampLength(config.diLength), clampLength(config.diLength)),
      means_(static_cast<std::size_t>(clampLength(config.meanLb))),
      perMean_(1.0 / clampLength(config.meanLb)),
      probEmas_(clampLength(config.smoothLen), rolling_detail::EmaWeight::of(clampLength(config.smoothLen))),
      strengthEma_(config.smoothLen),
      sSma_(config.oscSmoothLen),
      sEma_(config.oscSmoothLen),
      sSmaCycle_(halfUp(config.oscSmoothLen)),
      thresholdsSma_(config.meanLb, 10.0, 90.0),
      thresholdsEma_(config.meanLb, 5.0, 95.0) {}

// Clears the newest bar's values only; the previous bar's and `cycleRing_` stay for the
// comparisons.
void RollingDirectionalLogisticOscillator::resetOutputs() {
  tStrength_.reset();
  tSSma_.reset();
  tSEma_.reset();
  lowerSma_.reset();
  upperSma_.reset();
  lowerEma_.reset();
  upperEma_.reset();
  cycleNow_.reset();
}

void RollingDirectionalLogisticOscillator::add(const HighLowCloseInput& input) {
  if (!open(input.isNewCandle)) return;
  adx_.add(input);
  const bool complete = adx_.complete();
  // The zeros for an incomplete bar are placeholders: `settle` returns before reading them.
  settle(complete, complete ? adx_.adxValue() : 0.0, complete ? adx_.plusDiValue() : 0.0,
         complete ? adx_.minusDiValue() : 0.0);
}

bool RollingDirectionalLogisticOscillator::open(bool isNew) {
  if (isNew) {
    if (barOpen_) {
      // A bar that ended without a cycle value pushes nothing, so neighbours in the ring need not
      // be neighbouring bars.
      if (cycleNow_) cycleRing_.push(*cycleNow_);
      // Has to precede `resetOutputs` below, which wipes the values copied here.
      keepAsPrevious();
    }
    barOpen_ = true;
    meansOpened_ = false;
    probsOpened_ = false;
    strengthGate_.newBar();
    averageGate_.newBar();
    cycleGate_.newBar();
    smaBandGate_.newBar();
    emaBandGate_.newBar();
  } else if (!barOpen_) {
    return false;
  }
  // Replacements are cleared too, so a stage not reached this time reads as absent rather than
  // keeping the earlier update's value.
  resetOutputs();
  return true;
}

void RollingDirectionalLogisticOscillator::skipFrom(int stage) {
  // Only a stage that already took an earlier update of this bar has something to overwrite.
  if (stage <= 0 && meansOpened_) means_.addGap(false);
  if (stage <= 1 && probsOpened_) probEmas_.add(false, {kNaN, kNaN, kNaN});
  if (stage <= 2) strengthGate_.skip(strengthEma_);
  if (stage <= 3) {
    averageGate_.skip(sSma_);
    averageGate_.skip(sEma_);
  }
  cycleGate_.skip(sSmaCycle_);
  smaBandGate_.skip(thresholdsSma_);
  emaBandGate_.skip(thresholdsEma_);
}

void RollingDirectionalLogisticOscillator::settle(bool complete, double adx, double plus, double minus) {
  if (!complete) return skipFrom(0);

  means_.add(!meansOpened_, {plus, minus, adx});
  meansOpened_ = true;
  // As a `RollingSMA`: a value once the window is full.
  if (!means_.pending() || means_.count() != means_.capacity()) return skipFrom(1);
  settleMeans(adx, plus, minus, means_.current(0) * perMean_, means_.current(1) * perMean_,
              means_.current(2) * perMean_);
}

// The history pass also enters here, with means it already has, after setting `meansOpened_`
// itself.
void RollingDirectionalLogisticOscillator::settleMeans(double adx, double plus, double minus, double mPlus,
                                                       double mMinus, double mAdx) {
  const double slope = config_.slope;
  probEmas_.add(!probsOpened_, {logistic(plus, mPlus, slope), logistic(minus, mMinus, slope), logistic(adx, mAdx, slope)});
  probsOpened_ = true;
  if (!probEmas_.hasValue()) return skipFrom(2);
  const double pPlus = probEmas_.value(0);
  const double pMinus = probEmas_.value(1);
  const double pAdx = probEmas_.value(2);

  // (e - 1) / (e + 1) is tanh of half the exponent, hence the factor 2. With 0.75, 0.25, 0.5 and
  // scale 2 the exponent is 1 and the strength tanh(0.5), about 0.46.
  const double e = std::exp((pPlus - pMinus) * pAdx * config_.oscScale * 2.0);
  strengthGate_.pass(strengthEma_, (e - 1.0) / (e + 1.0));
  tStrength_ = strengthEma_.currentValue();
  if (!tStrength_) return skipFrom(3);

  // Both averages share one gate, so its state is read before the pass and `sEma_` gets the same
  // new-or-replace flag as `sSma_`.
  const bool averagesOpened = averageGate_.opened();
  averageGate_.pass(sSma_, *tStrength_);
  follow(sEma_, averagesOpened, *tStrength_);
  tSSma_ = sSma_.currentValue();
  tSEma_ = sEma_.currentValue();

  if (tSSma_ && tSEma_) [[likely]] {
    cycleGate_.pass(sSmaCycle_, *tSSma_);
    cycleNow_ = sSmaCycle_.currentValue();
    RollingPercentileBands::addPair(thresholdsSma_, smaBandGate_.take(*tSSma_), thresholdsEma_,
                                    emaBandGate_.take(*tSEma_));
    lowerSma_ = thresholdsSma_.lower();
    upperSma_ = thresholdsSma_.upper();
    lowerEma_ = thresholdsEma_.lower();
    upperEma_ = thresholdsEma_.upper();
    return;
  }
  // With one average absent, the stages behind the other still advance: cycle line and simple
  // bands hang on `tSSma_`, exponential bands on `tSEma_`.
  if (tSSma_) {
    cycleGate_.pass(sSmaCycle_, *tSSma_);
    cycleNow_ = sSmaCycle_.currentValue();
    smaBandGate_.pass(thresholdsSma_, *tSSma_);
    lowerSma_ = thresholdsSma_.lower();
    upperSma_ = thresholdsSma_.upper();
  } else {
    cycleGate_.skip(sSmaCycle_);
    smaBandGate_.skip(thresholdsSma_);
  }
  if (tSEma_) {
    emaBandGate_.pass(thresholdsEma_, *tSEma_);
    lowerEma_ = thresholdsEma_.lower();
    upperEma_ = thresholdsEma_.upper();
  } else {
    emaBandGate_.skip(thresholdsEma_);
  }
}

void RollingDirectionalLogisticOscillator::reconfigure(const DirectionalLogisticConfig& config) {
  if (config == config_) return;
  *this = RollingDirectionalLogisticOscillator(config);
}

// The temporary is built from `config_` before the assignment overwrites it, so the settings
// survive while all bar state goes.
void RollingDirectionalLogisticOscillator::clear() { *this = RollingDirectionalLogisticOscillator(config_); }

}  // namespace zedevid
