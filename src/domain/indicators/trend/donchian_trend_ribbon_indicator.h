#pragma once

// The Donchian Trend Ribbon in its own pane: ten stacked bands, band B (5 to 50) showing the
// breakout trend over the `dlen` - (B / 5 - 1) candles before each candle. The main trend (the
// longest window) picks the bullish or bearish family; a band agreeing with it is drawn in the
// active shade, one that does not in the inactive shade. No band has a value while the main trend
// is undecided.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_donchian_trend_ribbon.h"

namespace zedevid {

struct DonchianTrendRibbonSettings {
  int dlen = 20;  // 10 to 100
  double barWidthRatio = 0.85;
  SharedColor bullishActive{0xFF00FF00};
  SharedColor bullishInactive{0x9F00FF00};
  SharedColor bearishActive{0xFFFF0000};
  SharedColor bearishInactive{0x9FFF0000};
};

class DonchianTrendRibbonIndicator final
    : public IndicatorKind<DonchianTrendRibbonIndicator, RollingDonchianTrendRibbon, DonchianTrendRibbonSettings> {
 public:
  using Settings = DonchianTrendRibbonSettings;

  // Takes "dlen" (a whole number), "Bar Width Ratio" and the four colours by exact title; another
  // kind of value is a `TypeError`. A "dlen" outside 10 to 100 is taken as the nearer end, with a
  // warning, as the input then shows it.
  static std::unique_ptr<DonchianTrendRibbonIndicator> make(std::int64_t id,
                                                            const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override;
  PlotStyle getDefaultCurveStyle(std::string_view curveName) const override;
  bool isColorOverridden(std::string_view curveName) const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  DonchianTrendRibbonIndicator(std::int64_t id, Settings settings,
                               std::shared_ptr<RollingDonchianTrendRibbon> calculator);
  DonchianTrendRibbonIndicator(const DonchianTrendRibbonIndicator&) = default;
};

}  // namespace zedevid
