#pragma once

// Chaikin volatility in its own pane: the percentage change over `rocLength` candles of an
// exponential average of high - low, with the average of that change, a threshold line above the
// average, and a shaded band while the volatility is above the threshold. The calculator is shared
// with the kind's copies; everything runs on the engine's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/rolling_window.h"

namespace zedevid {

struct ChaikinVolatilityConfig {
  int length;
  int rocLength;
  double threshold;
};

struct ChaikinVolatilityValue {
  std::optional<double> average;
  std::optional<double> volatility;
  std::optional<double> threshold;
};

class RollingChaikinVolatility {
 public:
  RollingChaikinVolatility();

  void add(const HighLowInput& input);
  ChaikinVolatilityValue currentValue() const;
  // Any change empties the calculator.
  void reconfigure(const ChaikinVolatilityConfig& config);
  void clear();

 private:
  int length_ = 10;
  int rocLength_ = 12;
  double threshold_ = 0.2;
  // The rate of change of the range average, as a `RollingROC` of `rocLength` computes it, held
  // here so that the chain of three runs inline: its ring holds the `rocLength` committed averages
  // before the newest bar, and until the ring is full the change stays what it was.
  void feedRateOfChange(double x);
  bool rocInitialized() const { return rocBar_.ring().full() && rocBar_.pending(); }
  std::optional<double> rocValue() const { return rocBar_.pending() ? rocValue_.get() : std::nullopt; }

  // The change keeps no running sums on its ring, so its bar counts no commits for re-adds.
  using RocBar = rolling_detail::FormingBar<rolling_detail::FirstReplacement::opensTheBar,
                                            rolling_detail::ResyncCount::none>;

  RollingEMA rangeAverage_;
  RocBar rocBar_;
  rolling_detail::Maybe rocCommitted_;
  rolling_detail::Maybe rocValue_;
  RollingSMA volatilityAverage_;
  // The change and its average are fed only on candles whose stage before has a value; each sees
  // one new bar per candle (its first feed there), and a candle that fed it and then lost that
  // value turns into a gap of it, so live ticks end where one pass over the final candles ends.
  bool rocFed_ = false;
  bool averageFed_ = false;
};

// ---- Hot paths, inline for the kind's per-bar loop ----

inline void RollingChaikinVolatility::feedRateOfChange(double x) {
  rocBar_.open(!rocFed_, [this](double, bool) { rocCommitted_ = rocValue_; });
  rocFed_ = true;
  rocBar_.hold(x);
  if (!rocBar_.pending()) return;
  if (rocBar_.ring().full()) {
    const double base = rocBar_.ring().oldest();
    rocValue_ = base == 0.0 ? 0.0 : (x - base) / base * 100;
  } else {
    rocValue_ = rocCommitted_;
  }
}

inline void RollingChaikinVolatility::add(const HighLowInput& input) {
  if (input.isNewCandle) rocFed_ = averageFed_ = false;
  rangeAverage_.add(ValueInput{input.isNewCandle, input.high - input.low});
  const std::optional<double> range = rangeAverage_.currentValue();
  if (rangeAverage_.isInitialized() && range) {
    feedRateOfChange(*range);
  } else if (rocFed_) {
    feedRateOfChange(kNaN);
  }
  const std::optional<double> change = rocFed_ && rocInitialized() ? rocValue() : std::nullopt;
  if (change) {
    volatilityAverage_.add(ValueInput{!averageFed_, *change});
    averageFed_ = true;
  } else if (averageFed_) {
    volatilityAverage_.add(ValueInput{false, kNaN});
  }
}

// A candle that fed no stage has no values: nothing of an earlier candle is repeated.
inline ChaikinVolatilityValue RollingChaikinVolatility::currentValue() const {
  ChaikinVolatilityValue v;
  if (averageFed_) v.average = volatilityAverage_.currentValue();
  if (rocFed_ && rocInitialized()) v.volatility = rocValue();
  if (v.average) v.threshold = *v.average * (threshold_ + 1);
  return v;
}

struct ChaikinVolatilitySettings {
  int length = 10;
  int rocLength = 12;
  double threshold = 0.2;
};

class ChainkinVolatilityIndicator final
    : public IndicatorKind<ChainkinVolatilityIndicator, RollingChaikinVolatility, ChaikinVolatilitySettings> {
 public:
  using Settings = ChaikinVolatilitySettings;

  // The saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<ChainkinVolatilityIndicator> make(std::int64_t id,
                                                           const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"Chaikin Volatility", "Average Volatility", "High Volatility Threshold"};
  }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  ChainkinVolatilityIndicator(std::int64_t id, Settings settings,
                              std::shared_ptr<RollingChaikinVolatility> calculator);
  ChainkinVolatilityIndicator(const ChainkinVolatilityIndicator&) = default;
};

}  // namespace zedevid
