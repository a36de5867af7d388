#pragma once

// The two-pole oscillator: the close less its 25-candle mean, less the 25-candle mean of that, over
// its 25-candle population deviation (0.00001 for none), smoothed twice by an EMA factor of 0.125.
// A buy signal is the line crossing above its value of four candles before while below zero, a
// sell the mirror above zero. A buy sets a target the average candle range (over 100 candles) below
// the low, a sell one above the high; price beyond an active target breaks it, and the target is
// gone from the next candle on. Targets carry a number, counted over both sides.
//
// The rolling protocol holds throughout: the smoothing stages, the line's history, the targets,
// their numbers and the pending removals are committed at each new candle and every add recomputes
// the newest candle from them, so a live candle signals and breaks exactly as its final values do
// in a history pass. A target needs the range average: before it exists a signal sets none. A
// candle whose close is no number is a gap. The windows are committed together at a new candle
// (`lane_windows.h`). Single-threaded; copies are deep.

#include <array>
#include <cstddef>
#include <optional>

#include "domain/indicators/oscillators/lane_windows.h"
#include "domain/indicators/rolling/rolling_calculation.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct TwoPoleOutput {
  bool isBuySignal;
  bool isSellSignal;
  std::optional<double> twoP;
};

class RollingTwoPoleOscillator {
 public:
  static constexpr int kLength = 15;

  RollingTwoPoleOscillator();

  void add(const HighLowCloseInput& input);
  TwoPoleOutput currentValue() const { return {isBuySignal_, isSellSignal_, twoP_}; }
  // Back to a fresh calculator: windows, line, targets, their numbers and pending removals.
  void clear();

  int length() const { return kLength; }
  std::optional<double> twoP() const { return twoP_; }
  // The line four candles before the newest one, beside the newest candle's value.
  std::optional<double> twoPP() const {
    if (!twoP_ || historyCount_ < 4) return std::nullopt;
    return fromNewest(3);
  }
  bool isBuySignal() const { return isBuySignal_; }
  bool isSellSignal() const { return isSellSignal_; }
  std::optional<double> buyTarget() const { return now().hasBuyTarget ? std::optional<double>(now().buyTarget) : std::nullopt; }
  std::optional<double> sellTarget() const {
    return now().hasSellTarget ? std::optional<double>(now().sellTarget) : std::nullopt;
  }
  std::optional<int> buyTargetId() const { return now().hasBuyTarget ? std::optional<int>(now().buyTargetId) : std::nullopt; }
  std::optional<int> sellTargetId() const {
    return now().hasSellTarget ? std::optional<int>(now().sellTargetId) : std::nullopt;
  }
  int nextTargetId() const { return now().nextTargetId; }
  bool buyTargetBroken() const { return buyTargetBroken_; }
  bool sellTargetBroken() const { return sellTargetBroken_; }
  std::optional<double> brokenBuyLevel() const { return brokenBuyLevel_; }
  std::optional<double> brokenSellLevel() const { return brokenSellLevel_; }

 private:
  // A side's target and its number exist together. Plain fields, written and read one by one: a
  // copy as a whole would read back in wide loads what the last add stored piecewise.
  struct Targets {
    double buyTarget = 0.0;
    double sellTarget = 0.0;
    int buyTargetId = 0;
    int sellTargetId = 0;
    int nextTargetId = 0;
    bool hasBuyTarget = false;
    bool hasSellTarget = false;
    bool clearBuyPending = false;
    bool clearSellPending = false;
  };

  // The newest candle's targets; the committed ones are in the other slot, so a new candle commits
  // by switching slots instead of copying.
  const Targets& now() const { return targets_[1 - committedSlot_]; }
  // A candle that sets no targets keeps the committed ones.
  void keepTargets();

  oscillator_detail::SumLane priceSum_;  // of the newest 25 closes
  // The average and the population deviation of the price's distance from its average, over one ring.
  oscillator_detail::MeanDeviationLane deviation_;
  oscillator_detail::SumLane rangeSum_;  // of the newest 100 ranges
  bool barOpen_ = false;
  // As of the end of the previous candle.
  rolling_detail::Maybe smooth1_;
  rolling_detail::Maybe smooth2_;
  // The line's committed values, the newest at slot (historyCount_ - 1) & 7: five are read.
  std::array<double, 8> history_{};
  std::size_t historyCount_ = 0;
  double fromNewest(std::size_t i) const { return history_[(historyCount_ - 1 - i) & 7]; }
  Targets targets_[2];
  int committedSlot_ = 0;
  // The newest candle.
  rolling_detail::Maybe s1_;
  rolling_detail::Maybe twoP_;
  bool isBuySignal_ = false;
  bool isSellSignal_ = false;
  bool buyTargetBroken_ = false;
  bool sellTargetBroken_ = false;
  rolling_detail::Maybe brokenBuyLevel_;
  rolling_detail::Maybe brokenSellLevel_;
};

}  // namespace zedevid
