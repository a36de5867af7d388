#pragma once

// The volume flow indicator in its own pane: volume capped at a multiple of its average, signed by
// typical-price moves beyond a volatility cut-off, summed over a long window in units of the
// average volume ("vfi"), with an EMA of it ("EMA"). The calculator is shared with the kind's
// copies; everything runs on the engine's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/moving_averages.h"
#include "domain/indicators/rolling/range_statistics.h"

namespace zedevid {

struct VolumeFlowConfig {
  double coefficient;
  int length;
  double maxVolumeCutOff;
  int signalLength;
  bool smoothVFI;
};

class RollingVolumeFlow {
 public:
  RollingVolumeFlow();

  void add(const FeedIndexInput& input);
  std::optional<double> volumeFlow() const { return volumeFlow_.get(); }
  std::optional<double> volumeFlowSmooth() const { return volumeFlowSmooth_.get(); }
  // A lone signal length change empties only the signal; any other change empties everything.
  void reconfigure(const VolumeFlowConfig& config);
  void clear();

 private:
  static constexpr int kDeviationLength = 30;

  int length_ = 130;
  double coefficient_ = 0.2;
  double maxVolumeCutOff_ = 2.5;
  int signalLength_ = 5;
  bool smoothVFI_ = false;
  RollingStDev returnDeviation_;
  // Three times the typical price the last add took the log of, and that log.
  double lastTripled_ = kNaN;
  double lastTripledLog_ = 0.0;
  // The average volume of the window, as the sum times 1 / length once the window is full.
  RollingSum volumeSum_;
  double perLength_ = 1.0 / 130;
  double previousVolumeAverage_ = 0.0;
  // Its reciprocal, worked out when the candle opens: the flow of every add of the candle is then
  // a product, off the chain that leads from the price to the flow.
  double perPreviousVolumeAverage_ = 0.0;
  // Candles that added a capped volume (the average existed before them): the flow has a value only
  // once its whole window holds such candles, not the zeros of the average's warm-up.
  std::int64_t realContributions_ = 0;
  RollingSum volumeFlowSum_;
  RollingSMA flowSmoothing_;
  RollingEMA signalEma_;
  rolling_detail::Maybe volumeFlow_;
  rolling_detail::Maybe volumeFlowSmooth_;
};

struct VolumeFlowSettings {
  int length = 130;
  double coefficient = 0.2;
  double maxVolumeCutOff = 2.5;
  int signalLength = 5;
  bool smoothVFI = false;
};

class VolumeFlowIndicator final : public IndicatorKind<VolumeFlowIndicator, RollingVolumeFlow, VolumeFlowSettings> {
 public:
  using Settings = VolumeFlowSettings;

  static std::unique_ptr<VolumeFlowIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"vfi", "EMA"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  VolumeFlowIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingVolumeFlow> calculator);
  VolumeFlowIndicator(const VolumeFlowIndicator&) = default;
};

}  // namespace zedevid
