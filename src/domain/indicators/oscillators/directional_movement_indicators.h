#pragma once

// The directional movement system in its own pane, as two kinds on the same calculator: the ADX
// kind (inputs "ADX Smoothing" and "DI Length", curves "ADX", "DIPlus", "DIMinus") and the DMI kind
// (inputs "adxSmoothing" and "diLength", curves "ADX", "DI Plus", "DI Minus"). Each kind also answers
// to the other's spelling of the two directional curves. Neither draws a value before the
// calculator has one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/directional_movement.h"

namespace zedevid {

struct DirectionalMovementSettings {
  int adxSmoothing = 14;
  int diLength = 14;
};

class AverageDirectionalIndex final
    : public IndicatorKind<AverageDirectionalIndex, RollingAdx, DirectionalMovementSettings> {
 public:
  using Settings = DirectionalMovementSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<AverageDirectionalIndex> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"ADX", "DIPlus", "DIMinus"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::string_view resolvePlotName(std::string_view name) const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  AverageDirectionalIndex(std::int64_t id, Settings settings, std::shared_ptr<RollingAdx> calculator);
  AverageDirectionalIndex(const AverageDirectionalIndex&) = default;
  static const Bindings& inputBindings();
};

class DirectionalMovementIndex final
    : public IndicatorKind<DirectionalMovementIndex, RollingAdx, DirectionalMovementSettings> {
 public:
  using Settings = DirectionalMovementSettings;

  // Reads no input itself. Its inputs have no bounds: a length below 1 is taken as 1.
  static std::unique_ptr<DirectionalMovementIndex> make(std::int64_t id,
                                                        const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"ADX", "DI Plus", "DI Minus"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::string_view resolvePlotName(std::string_view name) const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  DirectionalMovementIndex(std::int64_t id, Settings settings, std::shared_ptr<RollingAdx> calculator);
  DirectionalMovementIndex(const DirectionalMovementIndex&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
