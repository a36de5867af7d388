#pragma once

// The squeeze index in its own pane: one line "PSI" from 0 to 100, red and dotted above 80, orange
// above 40, yellow otherwise. Conditions ask whether it has risen over the last three candles.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/squeeze_index.h"

namespace zedevid {

struct SqueezeIndexSettings {
  int convergenceFactor = 50;
  int length = 20;
  CandleSource source = CandleSource::close;
};

class SqueezeIndexIndicator final
    : public IndicatorKind<SqueezeIndexIndicator, RollingSqueezeIndex, SqueezeIndexSettings> {
 public:
  using Settings = SqueezeIndexSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<SqueezeIndexIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"PSI"}; }
  // The PSI's colour follows its value.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "PSI"; }
  void resetState() override;

  // PSI(index) > PSI(index + 1) > PSI(index + 2), all three present (0 = newest).
  bool squeezeIndexIsIncreasing(std::int64_t index) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  // The row of a PSI: by its level, 0 for none.
  static std::uint32_t rowOf(const std::optional<double>& psi);
  friend class Indicator;
  friend IndicatorKind;
  SqueezeIndexIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingSqueezeIndex> calculator);
  SqueezeIndexIndicator(const SqueezeIndexIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
