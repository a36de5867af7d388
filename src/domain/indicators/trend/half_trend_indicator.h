#pragma once

// HalfTrend over the price: the stepped trend line (blue up, red down), the channel dots one
// deviation above and below it, and arrows and "Buy"/"Sell" labels where the trend flips. Until the
// 100-bar ATR and the `amplitude` windows are warm a candle has only the empty line.
//
// The inputs only store their values; a copy (and the factory's own product) computes with a
// calculator built from them. An "Amplitude" below 1 is taken as 1, with a warning.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_half_trend.h"

namespace zedevid {

struct HalfTrendSettings {
  int amplitude = 2;         // "Amplitude", at least 1
  int channelDeviation = 2;  // "Channel Deviation", at least 0
  bool showArrows = true;
  bool showChannels = true;
  bool showLabels = true;
};

class HalfTrendIndicator final : public IndicatorKind<HalfTrendIndicator, RollingHalfTrend, HalfTrendSettings> {
 public:
  using Settings = HalfTrendSettings;

  static std::unique_ptr<HalfTrendIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override;
  // The line's colour is the trend's, candle by candle.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "HalfTrend Line"; }
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  static constexpr std::size_t kRowPlots = 7;
  using RowBits = std::array<std::uint64_t, kRowPlots>;
  // The row of the newest candle the calculator took, its values in `values` (absent past the row's
  // plots), and the number of plots of a row.
  std::uint32_t rowOfNewest(RowBits& values) const;
  std::size_t plotsOfRow(std::uint32_t row) const;
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  static Settings checked(Settings s);
  void adoptAsCopy(const HalfTrendIndicator&);
  HalfTrendIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingHalfTrend> calculator);
  HalfTrendIndicator(const HalfTrendIndicator&) = default;
};

}  // namespace zedevid
