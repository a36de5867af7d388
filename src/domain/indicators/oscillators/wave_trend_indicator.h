#pragma once

// WaveTrend in its own pane: "WT1", its four-candle mean "WT2" (as dots), the area "WT Area Line"
// between them shaded against the zero line, solid first levels and dots at the second ones.
// Nothing is drawn until both lines have values. A copy computes on a new calculator built from the
// current lengths; the length inputs reach the calculation only that way.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/wave_trend.h"

namespace zedevid {

struct WaveTrendSettings {
  int channelLength = 10;
  int averageLength = 21;
  double obLevel1 = 60.0;
  double obLevel2 = 53.0;
  double osLevel1 = -60.0;
  double osLevel2 = -53.0;
  SharedColor wt1Color{0xFF4CAF50};
  SharedColor wt2Color{0xFFFF0000};
  SharedColor wtAreaColor{0x332196F3};
};

class WaveTrendIndicator final : public IndicatorKind<WaveTrendIndicator, RollingWaveTrend, WaveTrendSettings> {
 public:
  using Settings = WaveTrendSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks, which
  // only store.
  static std::unique_ptr<WaveTrendIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {},
                                                  const Settings& settings = Settings{});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"WT1", "WT2", "WT Area Line", "OB Level 2", "OS Level 2"};
  }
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
  WaveTrendIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingWaveTrend> calculator);
  WaveTrendIndicator(const WaveTrendIndicator&) = default;
  static const Bindings& inputBindings();
  // A copy starts from an empty calculator with the current lengths.
  void adoptAsCopy(const WaveTrendIndicator&) {
    calculator_ = std::make_shared<RollingWaveTrend>(settings_.averageLength, settings_.channelLength);
  }
};

}  // namespace zedevid
