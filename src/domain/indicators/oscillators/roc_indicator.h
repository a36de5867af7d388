#pragma once

// The rate of change in its own pane: the percentage change of a chosen candle price against the
// price `length` candles back, one line "ROC" around a configurable "Zero Line".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator.h"
#include "domain/indicators/rolling/range_statistics.h"

namespace zedevid {

class ROCIndicator final : public Indicator {
 public:
  struct Settings {
    int length = 9;
    CandleSource source = CandleSource::close;
    SharedColor rocColor{0xFF2962FF};
    double rocStrokeWidth = 1.5;
    bool rocIsVisible = true;
    SharedColor zeroLineColor{0xFF787B86};
    double zeroLineStrokeWidth = 1.0;
    double zeroLineLevel = 0.0;
    bool zeroLineIsVisible = true;
    PlotStyle zeroLineStyle = PlotStyle::scatter;
  };

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<ROCIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<InputIndicator> createDefaultInputs() override;
  std::unique_ptr<Indicator> copyWith() const override;
  std::unique_ptr<Indicator> deepClone() const override;
  std::vector<std::string> availableCurveNames() const override { return {"ROC"}; }
  // The "Zero Line" follows the current settings, not those the instance draws with.
  std::vector<HLine> hlines() const override;
  void resetState() override;

  const Settings& settings() const { return settings_; }
  const RollingROC& calculator() const { return *calculator_; }

 protected:
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override;

 private:
  friend class Indicator;
  ROCIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingROC> calculator);
  ROCIndicator(const ROCIndicator&) = default;

  // What the input callbacks change.
  Settings settings_;
  // What the calculation draws with: the settings as this instance was built.
  Settings drawn_;
  std::shared_ptr<RollingROC> calculator_;
};

}  // namespace zedevid
