#pragma once

// The Schaff trend cycle in its own pane: one line "STC" from 0 to 100, green while the raw second
// stage is above its signal and red otherwise.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/schaff_trend_cycle.h"

namespace zedevid {

struct SchaffTrendCycleSettings {
  int cycleLength = 12;
  int fastLength = 26;
  int slowLength = 50;
  std::string smoothingType = "ema";
  CandleSource source = CandleSource::close;
  bool alertsOn = true;
  int alertLookback = 3;
  SharedColor bullishColor{0xFF2ECC71};
  SharedColor bearishColor{0xFFE74C3C};
};

class SchaffTrendCycleIndicator final
    : public IndicatorKind<SchaffTrendCycleIndicator, RollingSchaffTrendCycle, SchaffTrendCycleSettings> {
 public:
  using Settings = SchaffTrendCycleSettings;

  // Takes its 9 titles from `inputs` (a later one of a title wins); a value of the wrong kind fails
  // with a `TypeError`.
  static std::unique_ptr<SchaffTrendCycleIndicator> make(std::int64_t id,
                                                         const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"STC"}; }
  // The line's colour follows the cycle.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "STC"; }
  std::vector<HLine> hlines() const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  SchaffTrendCycleIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingSchaffTrendCycle> calculator);
  SchaffTrendCycleIndicator(const SchaffTrendCycleIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
