#pragma once

// Stiffness in its own pane: one histogram "Stiffness" against the "Threshold" level, with an
// optional shading between them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/stiffness.h"

namespace zedevid {

struct StiffnessSettings {
  int movingAverageLength = 100;
  int stiffnessLength = 60;
  int stiffnessSmoothingLength = 3;
  double threshold = 90.0;
  bool highlightThresholdCrossovers = false;
};

class StiffnessIndicator final : public IndicatorKind<StiffnessIndicator, RollingStiffness, StiffnessSettings> {
 public:
  using Settings = StiffnessSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks. The
  // lengths have no bounds of their own: one below 1 is taken as 1, with a load warning.
  static std::unique_ptr<StiffnessIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Stiffness"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  PlotStyle getDefaultCurveStyle(std::string_view curveName) const override;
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
  StiffnessIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingStiffness> calculator);
  StiffnessIndicator(const StiffnessIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
