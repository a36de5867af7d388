#pragma once

// Profit Maximizer over the price: a moving average of a price source ("Moving Avg Line") and the
// trailing stop of the current direction ("PMax"), green while the average is above it, with "Buy"
// and "Sell" labels where the direction turns and a fill between the two lines.
//
// The calculator is shared with the copies; every input reconfigures it at once with all seven
// settings. Stored lengths below 1 and multipliers below 0 are taken as those bounds, with a warning,
// as the inputs then show them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_pm.h"

namespace zedevid {

struct ProfitMaximizerSettings {
  CandleSource candleSource = CandleSource::hl2;
  int atrLength = 10;
  double atrMultiplier = 3.0;
  SmoothType smoothType = SmoothType::ema;
  int smoothLength = 10;
  bool changeAtrCalculationMethod = true;
  bool normalizeAtr = false;
};

class ProfitMaximizer final : public IndicatorKind<ProfitMaximizer, RollingPM, ProfitMaximizerSettings> {
 public:
  using Settings = ProfitMaximizerSettings;

  static std::unique_ptr<ProfitMaximizer> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Moving Avg Line", "PMax", "Buy", "Sell"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  // PMax is green or red by the side of the average, candle by candle.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "PMax"; }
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
  static const Bindings& inputBindings();
  ProfitMaximizer(std::int64_t id, Settings settings, std::shared_ptr<RollingPM> calculator);
  ProfitMaximizer(const ProfitMaximizer&) = default;
};

}  // namespace zedevid
