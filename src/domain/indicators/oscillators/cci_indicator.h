#pragma once

// The commodity channel index in its own pane: the CCI of a chosen price, a moving average of it
// ("CCI-based MA") of a chosen kind and, for "SMA + Bollinger Bands", a band around that average;
// three levels (+100, 0, -100) and two background fills.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/money_flow_calculators.h"

namespace zedevid {

struct CCISettings {
  int length = 20;
  CandleSource source = CandleSource::hlc3;
  std::string maType = "SMA";
  int maLength = 14;
  double bbMult = 2.0;
  SharedColor cciColor{0xFF2962FF};
  SharedColor maColor{0xFFFFEB3B};
  SharedColor bbUpperColor{0xFF4CAF50};
  SharedColor bbLowerColor{0xFF4CAF50};
  double cciStrokeWidth = 1.5;
  double maStrokeWidth = 1.5;
  double bbUpperStrokeWidth = 1.0;
  double bbLowerStrokeWidth = 1.0;
  SharedColor upperBandColor{0xFF787B86};
  SharedColor middleBandColor{0x7F787B86};
  SharedColor lowerBandColor{0xFF787B86};
  double upperBandLevel = 100.0;
  double middleBandLevel = 0.0;
  double lowerBandLevel = -100.0;
  bool cciIsVisible = true;
  bool maIsVisible = true;
  bool bbUpperIsVisible = true;
  bool bbLowerIsVisible = true;
  bool bbBgFillIsVisible = true;
  bool cciBgFillIsVisible = true;
  bool upperBandIsVisible = true;
  bool middleBandIsVisible = true;
  bool lowerBandIsVisible = true;
  double upperBandStrokeWidth = 1.0;
  double middleBandStrokeWidth = 1.0;
  double lowerBandStrokeWidth = 1.0;
  PlotStyle upperBandStyle = PlotStyle::line;
  PlotStyle middleBandStyle = PlotStyle::line;
  PlotStyle lowerBandStyle = PlotStyle::line;
};

class CCIIndicator final : public IndicatorKind<CCIIndicator, RollingCci, CCISettings> {
 public:
  using Settings = CCISettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<CCIIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"CCI", "CCI-based MA", "Upper Bollinger Band", "Lower Bollinger Band"};
  }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  // Levels and fills follow the current settings.
  std::vector<HLine> hlines() const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  CCIIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingCci> calculator);
  CCIIndicator(const CCIIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
