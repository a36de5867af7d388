#pragma once

// The Range Filter over the price: the stepped filter line, a high and a low target one smoothed
// range away with translucent fills to the filter, "Buy" and "Sell" labels at the first long or
// short condition after the opposite one, and optionally the bar colour of each candle. Warm-up
// candles have no plots at all.
//
// The calculator is shared with the copies; "Sampling Period" and "Range Multiplier" reconfigure it
// at once (a new multiplier alone keeps the warm-up). "Color Bars" takes effect in the next copy.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_range_filter.h"

namespace zedevid {

struct RangeFilterSettings {
  int samplingPeriod = 100;     // "Sampling Period", 1 to 1000
  double rangeMultiplier = 3.0;  // "Range Multiplier", 0.1 to 20
  bool colorBars = true;         // "Color Bars"
};

class RangeFilterIndicator final
    : public IndicatorKind<RangeFilterIndicator, RollingRangeFilter, RangeFilterSettings> {
 public:
  using Settings = RangeFilterSettings;

  // Takes the three inputs by exact title (numbers of either kind; 14.0 is 14); a value outside the
  // inputs' bounds is taken as the nearer bound, with a warning, as the input then shows it.
  static std::unique_ptr<RangeFilterIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override;
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  bool isColorOverridden(std::string_view curveName) const override;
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
  RangeFilterIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingRangeFilter> calculator);
  RangeFilterIndicator(const RangeFilterIndicator&) = default;
};

}  // namespace zedevid
