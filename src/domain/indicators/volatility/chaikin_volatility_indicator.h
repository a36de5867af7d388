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
#include "domain/indicators/rolling/range_statistics.h"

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
  RollingEMA rangeAverage_;
  RollingROC rateOfChange_;
  RollingSMA volatilityAverage_;
};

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
