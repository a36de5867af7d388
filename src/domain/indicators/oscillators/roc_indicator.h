#pragma once

// The rate of change in its own pane: the percentage change of a chosen candle price against the
// price `length` candles back, one line "ROC" around a configurable "Zero Line".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/range_statistics.h"

namespace zedevid {

struct ROCSettings {
  int length = 9;
  CandleSource source = CandleSource::close;
  SharedColor rocColor{0xFF2962FF};
  double rocStrokeWidth = 1.5;
  bool rocIsVisible = true;
  SharedColor zeroLineColor{0xFF787B86};
  double zeroLineStrokeWidth = 1.0;
  double zeroLineLevel = 0.0;
  bool zeroLineIsVisible = true;
  PlotStyle zeroLineStyle = PlotStyle::scatter;
};

class ROCIndicator final : public IndicatorKind<ROCIndicator, RollingROC, ROCSettings> {
 public:
  using Settings = ROCSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<ROCIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"ROC"}; }
  // The "Zero Line" follows the current settings, not those the instance draws with.
  std::vector<HLine> hlines() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  ROCIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingROC> calculator);
  ROCIndicator(const ROCIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
