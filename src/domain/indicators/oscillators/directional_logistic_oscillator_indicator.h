#pragma once

// The directional logistic oscillator in its own pane: the market strength as a histogram coloured
// by its side and by whether it leads its exponential average, an optional "Osc MA" line (the
// simple average), and marks where the averages come back inside their percentile bands ("MR Buy",
// "MR Sell") and where the cycle line turns ("Rev Up", "Rev Dn"). Nothing is drawn for a candle
// before the strength has a value.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/directional_logistic_oscillator.h"

namespace zedevid {

struct DirectionalLogisticSettings {
  int diLength = 14;
  int meanLb = 360;
  double slope = 0.18;
  int smoothLen = 3;
  // The offered default is 2.5; an instance without a saved value starts from 2.0.
  double oscScale = 2.0;
  int oscSmoothLen = 7;
  SharedColor upStrongCol{0xFF00FFAA};
  SharedColor dnStrongCol{0xFFFF0000};
  bool bpRev = true;
  bool bpMr = true;
  bool plotMa = false;
};

class DirectionalLogisticOscillatorIndicator final
    : public IndicatorKind<DirectionalLogisticOscillatorIndicator, RollingDirectionalLogisticOscillator,
                           DirectionalLogisticSettings> {
 public:
  using Settings = DirectionalLogisticSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks, which
  // keep them inside the rows' bounds (a value outside them is logged).
  static std::unique_ptr<DirectionalLogisticOscillatorIndicator> make(std::int64_t id,
                                                                      const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"Market Strength", "Osc MA", "MR Buy", "MR Sell", "Rev Up", "Rev Dn"};
  }
  // The strength's colour follows its side and its lead over the average.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "Market Strength"; }
  std::vector<HLine> hlines() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  DirectionalLogisticOscillatorIndicator(std::int64_t id, Settings settings,
                                         std::shared_ptr<RollingDirectionalLogisticOscillator> calculator);
  DirectionalLogisticOscillatorIndicator(const DirectionalLogisticOscillatorIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
