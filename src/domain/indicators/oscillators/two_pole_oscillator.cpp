#include "domain/indicators/oscillators/two_pole_oscillator.h"

namespace zedevid {

namespace {

constexpr int kWindow = 25;
constexpr int kRangeWindow = 100;
constexpr double kAlpha = 2.0 / (RollingTwoPoleOscillator::kLength + 1);

}  // namespace

RollingTwoPoleOscillator::RollingTwoPoleOscillator()
    : priceSma_(kWindow), deviation_(kWindow), rangeSma_(kRangeWindow) {}

std::optional<double> RollingTwoPoleOscillator::twoPP() const {
  // The newest candle's value sits beside the four committed ones before it.
  if (!twoP_ || history_.size() < 4) return std::nullopt;
  return history_.fromNewest(3);
}

void RollingTwoPoleOscillator::add(const HighLowCloseInput& input) {
  if (input.isNewCandle) {
    if (barOpen_) {
      if (twoP_) {
        smooth1_ = s1_;
        smooth2_ = twoP_;
        history_.push(*twoP_);
      }
      committed_ = now_;
    }
    barOpen_ = true;
    deviationGate_.newBar();
  } else if (!barOpen_) {
    return;
  }
  s1_.reset();
  twoP_.reset();
  now_ = committed_;
  isBuySignal_ = false;
  isSellSignal_ = false;
  buyTargetBroken_ = false;
  sellTargetBroken_ = false;
  brokenBuyLevel_.reset();
  brokenSellLevel_.reset();

  rangeSma_.add(ValueInput{input.isNewCandle, input.high - input.low});
  priceSma_.add(ValueInput{input.isNewCandle, input.close});
  const RollingReading<double> mean = priceSma_.meanReading();
  if (!mean.present) {
    deviationGate_.skip(deviation_);
    return;
  }
  const double diff = input.close - mean.value;
  deviationGate_.pass(deviation_, diff);
  if (!deviation_.isInitialized()) return;
  double sd = deviation_.deviation().value_or(0.0);
  if (sd <= 0.0) sd = 0.00001;
  const double x = (diff - *deviation_.mean()) / sd;
  const double s1 = smooth1_ ? *smooth1_ * (1.0 - kAlpha) + x * kAlpha : x;
  const double s2 = smooth2_ ? *smooth2_ * (1.0 - kAlpha) + s1 * kAlpha : s1;
  s1_ = s1;
  twoP_ = s2;

  if (history_.full()) {
    const double cur = s2;
    const double prev = history_.fromNewest(0);
    const double pp = history_.fromNewest(3);
    const double ppPrev = history_.fromNewest(4);
    isBuySignal_ = prev <= ppPrev && cur > pp && cur < 0.0;
    isSellSignal_ = prev >= ppPrev && cur < pp && cur > 0.0;
  }

  Targets& t = now_;
  if (t.clearBuyPending) {
    t.buyTarget.reset();
    t.buyTargetId.reset();
    t.clearBuyPending = false;
  }
  if (t.clearSellPending) {
    t.sellTarget.reset();
    t.sellTargetId.reset();
    t.clearSellPending = false;
  }
  const rolling_detail::Maybe range = rangeSma_.meanReading();
  if (isBuySignal_) {
    t.sellTarget.reset();
    t.sellTargetId.reset();
    if (range) {
      t.buyTarget = input.low - *range;
      if (!t.buyTargetId) t.buyTargetId = t.nextTargetId++;
    } else {
      t.buyTarget.reset();
      t.buyTargetId.reset();
    }
  }
  if (isSellSignal_) {
    t.buyTarget.reset();
    t.buyTargetId.reset();
    if (range) {
      t.sellTarget = input.high + *range;
      if (!t.sellTargetId) t.sellTargetId = t.nextTargetId++;
    } else {
      t.sellTarget.reset();
      t.sellTargetId.reset();
    }
  }
  if (t.buyTarget && !isBuySignal_ && input.low < *t.buyTarget) {
    buyTargetBroken_ = true;
    brokenBuyLevel_ = *t.buyTarget;
    t.clearBuyPending = true;
  }
  if (t.sellTarget && !isSellSignal_ && input.high > *t.sellTarget) {
    sellTargetBroken_ = true;
    brokenSellLevel_ = *t.sellTarget;
    t.clearSellPending = true;
  }
}

void RollingTwoPoleOscillator::clear() { *this = RollingTwoPoleOscillator(); }

}  // namespace zedevid
