#pragma once

// MACD in its own pane: the MACD line (fast EMA minus slow EMA of the close), its signal line and
// the histogram between them, coloured by its sign and by whether it grew against the bar of the
// previous candle. Conditions read the curves by title.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/momentum_calculators.h"

namespace zedevid {

struct MACDSettings {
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

class MACDIndicator final : public IndicatorKind<MACDIndicator, RollingMacd, MACDSettings> {
 public:
  using Settings = MACDSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<MACDIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override;
  std::vector<std::string> styleCurveNames() const override;
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  void resetState() override;

  // The histogram colour for `histogram` after the previous candle's `previous`.
  static SharedColor histogramColor(const Settings& s, const std::optional<double>& histogram,
                                    const std::optional<double>& previous);

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  // One row per histogram colour: 0 without a histogram, then growing and falling above zero, growing
  // and falling below.
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  MACDIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingMacd> calculator);
  MACDIndicator(const MACDIndicator&) = default;
};

}  // namespace zedevid
