#pragma once

// The Ichimoku cloud over the price: conversion and base lines, leading spans A and B (drawn
// `basePeriod` - 1 bars ahead) with the cloud between them, and the lagging span (the close, drawn
// `laggingSpanPeriod` - 1 bars back). Every value is stored at the candle it is computed on; the
// shifts are drawing offsets only, so nothing reads a later candle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_ichimoku.h"

namespace zedevid {

struct IchimokuSettings {
  int conversionPeriod = 9;
  int basePeriod = 26;
  int leadingSpanBPeriod = 52;
  int laggingSpanPeriod = 26;
  SharedColor conversionLineColor{0xFF2962FF};
  SharedColor baseLineColor{0xFFB71C1C};
  SharedColor laggingSpanColor{0xFF43A047};
  SharedColor leadingSpanAColor{0xFFA5D6A7};
  SharedColor leadingSpanBColor{0xFFEF9A9A};
  double conversionLineStrokeWidth = 1.0;
  double baseLineStrokeWidth = 1.0;
  double laggingSpanStrokeWidth = 1.0;
  double leadingSpanAStrokeWidth = 1.0;
  double leadingSpanBStrokeWidth = 1.0;
  bool cloudFillIsVisible = true;
  SharedColor cloudFillTopColor{0x1943A047};
  SharedColor cloudFillBottomColor{0x19F44336};
};

class IchimokuIndicator final : public IndicatorKind<IchimokuIndicator, RollingIchimoku, IchimokuSettings> {
 public:
  using Settings = IchimokuSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks. Periods
  // below 1 are refused with a warning.
  static std::unique_ptr<IchimokuIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"leadingSpanA", "leadingSpanB", "conversionLine", "baseLine", "laggingSpan"};
  }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::int64_t getOffsetForCurve(std::string_view curveName) const override;
  std::vector<Fill> fills() const override;
  void resetState() override;
  // Outside values never replace the lagging span (the close).
  void overrideValueAt(std::int64_t index, const PlotValueOverrides& values) override;

  // Titles and default colours of older saved settings.
  std::string translateInputTitle(const std::string& title) const override;
  InputValue migrateInputValue(const std::string& title, const InputValue& value) const override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  IchimokuIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingIchimoku> calculator);
  IchimokuIndicator(const IchimokuIndicator&) = default;
};

}  // namespace zedevid
