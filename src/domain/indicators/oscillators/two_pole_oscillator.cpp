/*
 * Computes the smoothed oscillator line, its crossing signals and the price targets they set, one
 * candle at a time. A new candle first commits what the previous one left: smoothing stages, line
 * history, target slot and windows. The rest of add then works from committed state alone and
 * writes its results to the newest candle's fields, so repeating it for a live candle does not
 * accumulate. Each early return has to call keepTargets, because the next commit switches slots
 * regardless.
 */
#include "domain/indicators/oscillators/two_pole_oscillator.h"

namespace zedevid {

namespace {

constexpr std::size_t kWindow = 25;
constexpr double kTwoPolePerWindow = 1.0 / kWindow;
constexpr int kRangeWindow = 100;
constexpr double kAlpha = 2.0 / (RollingTwoPoleOscillator::kLength + 1);

}  // namespace

RollingTwoPoleOscillator::RollingTwoPoleOscillator()
    : priceSum_(static_cast<int>(kWindow)), deviation_(static_cast<int>(kWindow)), rangeSum_(kRangeWindow) {}

void RollingTwoPoleOscillator::add(const HighLowCloseInput& input) {
  if (input.isNewCandle) {
    if (barOpen_) {
      // A candle without a line value leaves the smoothing stages and history as they were, so the
      // line resumes from its last value after a gap.
      if (twoP_) {
        smooth1_ = s1_;
        smooth2_ = twoP_;
        history_[historyCount_ & 7] = *twoP_;
        ++historyCount_;
      }
      committedSlot_ = 1 - committedSlot_;
    }
    barOpen_ = true;
    rangeSum_.commit();
    priceSum_.commit();
    deviation_.commit();
  } else if (!barOpen_) {
    // A replacement before the first new candle has nothing to replace and is ignored.
    return;
  }
  s1_.reset();
  twoP_.reset();
  isBuySignal_ = false;
  isSellSignal_ = false;
  buyTargetBroken_ = false;
  sellTargetBroken_ = false;
  brokenBuyLevel_.reset();
  brokenSellLevel_.reset();

  rangeSum_.feed(input.high - input.low);
  priceSum_.feed(input.close);
  // Without gaps the mean exists from candle 25 and the deviation, which needs 25 distances from
  // it, from candle 49. Five committed line values make candle 54 the first that can signal.
  if (!priceSum_.full()) {
    deviation_.skip();
    keepTargets();
    return;
  }
  // The mean as a product with 1 / 25: a division here would head the bar's chain of dependent steps.
  const double diff = input.close - priceSum_.current() * kTwoPolePerWindow;
  if (!deviation_.feed(diff) || !deviation_.full()) {
    keepTargets();
    return;
  }
  double sd = deviation_.deviation();
  if (sd <= 0.0) sd = 0.00001;
  const double x = (diff - deviation_.mean()) / sd;
  const double s1 = smooth1_ ? *smooth1_ * (1.0 - kAlpha) + x * kAlpha : x;
  const double s2 = smooth2_ ? *smooth2_ * (1.0 - kAlpha) + s1 * kAlpha : s1;
  s1_ = s1;
  twoP_ = s2;

  if (historyCount_ >= 5) {
    const double cur = s2;
    // The history ends at the previous candle, so 0 is one candle back, 3 is four back, and 4 is
    // four before the previous one. Values prev -0.5, ppPrev -0.4, cur -0.3 and pp -0.45 make a
    // buy.
    const double prev = fromNewest(0);
    const double pp = fromNewest(3);
    const double ppPrev = fromNewest(4);
    // Which test fails is a coin toss on prices: every test is worked out rather than
    // short-circuited, which leaves the compiler free to select instead of branch.
    isBuySignal_ = (prev <= ppPrev) & (cur > pp) & (cur < 0.0);
    isSellSignal_ = (prev >= ppPrev) & (cur < pp) & (cur > 0.0);
  }

  // The committed targets in locals, then the newest candle's written field by field.
  const Targets& c = targets_[committedSlot_];
  double buyTarget = c.buyTarget;
  double sellTarget = c.sellTarget;
  int buyTargetId = c.buyTargetId;
  int sellTargetId = c.sellTargetId;
  int nextTargetId = c.nextTargetId;
  // A pending removal takes effect on this candle.
  bool hasBuyTarget = c.hasBuyTarget && !c.clearBuyPending;
  bool hasSellTarget = c.hasSellTarget && !c.clearSellPending;
  bool clearBuyPending = false;
  bool clearSellPending = false;
  if (isBuySignal_ || isSellSignal_) [[unlikely]] {
    const rolling_detail::Maybe range =
        rangeSum_.full() ? rolling_detail::Maybe(rangeSum_.current() / kRangeWindow) : rolling_detail::Maybe();
    // A buy needs the line below zero and a sell needs it above, so at most one of these two
    // blocks runs. Each drops the opposite target even when no range average exists yet.
    if (isBuySignal_) {
      hasSellTarget = false;
      if (range) {
        buyTarget = input.low - *range;
        // A repeated signal moves the level of an active target but keeps its number; a number is
        // drawn only when the side had no target.
        if (!hasBuyTarget) buyTargetId = nextTargetId++;
        hasBuyTarget = true;
      } else {
        hasBuyTarget = false;
      }
    }
    if (isSellSignal_) {
      hasBuyTarget = false;
      if (range) {
        sellTarget = input.high + *range;
        if (!hasSellTarget) sellTargetId = nextTargetId++;
        hasSellTarget = true;
      } else {
        hasSellTarget = false;
      }
    }
  }
  // The broken target stays active on this candle, and the pending flag removes it on the next.
  if (hasBuyTarget && !isBuySignal_ && input.low < buyTarget) {
    buyTargetBroken_ = true;
    brokenBuyLevel_ = buyTarget;
    clearBuyPending = true;
  }
  if (hasSellTarget && !isSellSignal_ && input.high > sellTarget) {
    sellTargetBroken_ = true;
    brokenSellLevel_ = sellTarget;
    clearSellPending = true;
  }
  Targets& t = targets_[1 - committedSlot_];
  t.buyTarget = buyTarget;
  t.sellTarget = sellTarget;
  t.buyTargetId = buyTargetId;
  t.sellTargetId = sellTargetId;
  t.nextTargetId = nextTargetId;
  t.hasBuyTarget = hasBuyTarget;
  t.hasSellTarget = hasSellTarget;
  t.clearBuyPending = clearBuyPending;
  t.clearSellPending = clearSellPending;
}

void RollingTwoPoleOscillator::keepTargets() { targets_[1 - committedSlot_] = targets_[committedSlot_]; }

void RollingTwoPoleOscillator::clear() { *this = RollingTwoPoleOscillator(); }

}  // namespace zedevid
