#pragma once

// The money flow index in its own pane: one line "MFI" between 0 and 100, the levels "Overbought",
// "Middle Band" and "Oversold" and a background fill between the outer two. No value is drawn
// before the window is full.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/money_flow_calculators.h"

namespace zedevid {

struct MFISettings {
  int length = 14;
  CandleSource source = CandleSource::hlc3;
  SharedColor mfiColor{0xFF7E57C2};
  double mfiStrokeWidth = 1.5;
  bool mfiIsVisible = true;
  PlotStyle mfiStyle = PlotStyle::line;
  SharedColor overboughtColor{0xFF787B86};
  SharedColor middleBandColor{0x7F787B86};
  SharedColor oversoldColor{0xFF787B86};
  double overboughtLevel = 80.0;
  double middleBandLevel = 50.0;
  double oversoldLevel = 20.0;
  bool overboughtIsVisible = true;
  bool middleBandIsVisible = true;
  bool oversoldIsVisible = true;
  double overboughtStrokeWidth = 1.0;
  double middleBandStrokeWidth = 1.0;
  double oversoldStrokeWidth = 1.0;
  PlotStyle overboughtStyle = PlotStyle::scatter;
  PlotStyle middleBandStyle = PlotStyle::scatter;
  PlotStyle oversoldStyle = PlotStyle::scatter;
  SharedColor bgFillColor{0x197E57C2};
  bool bgFillIsVisible = true;
};

class MFIIndicator final : public IndicatorKind<MFIIndicator, RollingMoneyFlowIndex, MFISettings> {
 public:
  using Settings = MFISettings;

  // Takes every known title from `inputs` (a later one of a title wins); a value of the wrong kind
  // fails with a `TypeError`.
  static std::unique_ptr<MFIIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"MFI"}; }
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
  MFIIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingMoneyFlowIndex> calculator);
  MFIIndicator(const MFIIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
