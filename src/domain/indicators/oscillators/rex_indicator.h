#pragma once

// REX in its own pane: a moving average of the bar value 3 x close - open - high - low and a
// moving average of that, the signal, around a fixed zero line.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/momentum_calculators.h"

namespace zedevid {

struct RexSettings {
  SmoothType rexMaType = SmoothType::sma;
  int smoothing = 14;
  SmoothType sigMaType = SmoothType::sma;
  int smoothingSig = 14;
};

class RexIndicator final : public IndicatorKind<RexIndicator, RollingRex, RexSettings> {
 public:
  using Settings = RexSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<RexIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"REX", "Signal"}; }
  std::vector<HLine> hlines() const override;
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  double getDefaultCurveStrokeWidth(std::string_view curveName) const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  RexIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingRex> calculator);
  RexIndicator(const RexIndicator&) = default;
};

}  // namespace zedevid
