#pragma once

// The Volume Weighted Trend overlay: a volume-weighted average of the close with an envelope of
// average true ranges, everything coloured by the direction the close last left the envelope in.
// The "VWMA Line" carries that direction as its data.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_volume_weighted_trend.h"
#include "domain/indicators/trend/trend_signals.h"

namespace zedevid {

struct VolumeWeightedTrendSettings {
  int vwmaLength = 34;
  double atrMultiplier = 1.5;
};

class VolumeWeightedTrendIndicator final
    : public IndicatorKind<VolumeWeightedTrendIndicator, RollingVolumeWeightedTrend, VolumeWeightedTrendSettings> {
 public:
  using Settings = VolumeWeightedTrendSettings;

  // Takes "vwmaLength" (a whole number) and "atrMultiplier" (a number) by exact title; another kind
  // of value is a `TypeError`. A length below 1 and a negative multiplier are refused with a warning.
  static std::unique_ptr<VolumeWeightedTrendIndicator> make(std::int64_t id,
                                                            const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"Upper Band", "Upper Mid", "VWMA Glow Outer", "VWMA Glow Inner", "Lower Mid", "Lower Band"};
  }
  std::vector<Fill> fills() const override;
  // Every curve is coloured by the trend at each candle; a style colour input would hide the trend.
  bool isColorOverridden(std::string_view) const override { return false; }
  double getDefaultCurveStrokeWidth(std::string_view curveName) const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  static constexpr std::size_t kRowPlots = 7;
  using RowBits = std::array<std::uint64_t, kRowPlots>;
  // The row of the newest candle the calculator took (by its trend), its values in `values`.
  std::uint32_t rowOfNewest(RowBits& values) const;
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  static Settings checked(Settings s);
  VolumeWeightedTrendIndicator(std::int64_t id, Settings settings,
                               std::shared_ptr<RollingVolumeWeightedTrend> calculator);
  VolumeWeightedTrendIndicator(const VolumeWeightedTrendIndicator&) = default;
};

}  // namespace zedevid
