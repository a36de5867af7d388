#pragma once

// Aura over the price: the candle range shaded green while the trend is up and red while it is down
// (the colour travels in the data of "bgTop"), the trend itself in the data of the hidden
// "Aura Trend" line, and "BUY"/"SELL" labels at the trailing stop where the trend turns. Every
// candle has its plots; there is no warm-up gate.
//
// The inputs only store their values; the factory's product and every copy compute with a
// calculator built from what the inputs hold. Periods below 1 are taken as 1, with a warning.
// "Magic Multiplier" is stored and offered but no computation uses it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_aura.h"

namespace zedevid {

struct AuraSettings {
  int atrPeriod = 1;
  double atrMultiplier = 5.0;
  int alphaPeriod = 14;
  double alphaMultiplier = 1.0;
  int magicPeriod = 20;
  double magicMultiplier = 1.0;
};

class AuraIndicator final : public IndicatorKind<AuraIndicator, RollingAuraV14, AuraSettings> {
 public:
  using Settings = AuraSettings;

  static std::unique_ptr<AuraIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Aura Trend", "BUY", "SELL"}; }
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
  static const Bindings& inputBindings();
  static Settings checked(Settings s);
  static AuraConfig configOf(const Settings& s);
  void adoptAsCopy(const AuraIndicator&);
  AuraIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingAuraV14> calculator);
  AuraIndicator(const AuraIndicator&) = default;
};

}  // namespace zedevid
