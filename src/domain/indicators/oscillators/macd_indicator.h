#pragma once

// MACD in its own pane: the MACD line (fast EMA minus slow EMA of the close), its signal line and
// the histogram between them, coloured by its sign and by whether it grew against the bar of the
// previous candle. Conditions read the curves by title.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator.h"
#include "domain/indicators/oscillators/momentum_calculators.h"

namespace zedevid {

class MACDIndicator final : public Indicator {
 public:
  struct Settings {
    int fastLength = 12;
    int slowLength = 26;
    int signalSmoothing = 9;
    SharedColor histGrowingPositiveColor{0xFF26A69A};
    SharedColor histFallingPositiveColor{0xFFB2DFDB};
    SharedColor histGrowingNegativeColor{0xFFFFCDD2};
    SharedColor histFallingNegativeColor{0xFFFF5252};
    bool histogramIsVisible = true;
    double histStrokeWidth = 1.0;
  };

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<MACDIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<InputIndicator> createDefaultInputs() override;
  std::unique_ptr<Indicator> copyWith() const override;
  std::unique_ptr<Indicator> deepClone() const override;
  std::vector<std::string> availableCurveNames() const override;
  std::vector<std::string> styleCurveNames() const override;
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  void resetState() override;

  const Settings& settings() const { return settings_; }
  const RollingMacd& calculator() const { return *calculator_; }

  // The histogram colour for `histogram` after the previous candle's `previous`.
  static SharedColor histogramColor(const Settings& s, const std::optional<double>& histogram,
                                    const std::optional<double>& previous);

 protected:
  PlotList calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history) override;

 private:
  friend class Indicator;
  MACDIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingMacd> calculator);
  MACDIndicator(const MACDIndicator&) = default;

  // What the input callbacks change.
  Settings settings_;
  // What the calculation draws with: the settings as this instance was built (a copy takes the
  // current ones).
  Settings drawn_;
  std::shared_ptr<RollingMacd> calculator_;
};

}  // namespace zedevid
