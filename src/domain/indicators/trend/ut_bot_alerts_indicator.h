#pragma once

// The UT Bot alerts over the price: a "Buy" label below the candle when the close crosses above
// its ATR trailing stop, a "Sell" label above it when the close crosses below; candles without an
// alert have no plots. The stop itself is not drawn.
//
// The inputs only store their values; a copy builds a calculator of its own from them. The factory
// reads the saved values by the same lenient rule as the inputs and keeps them inside the inputs'
// bounds (with a warning), so the calculator always computes what the inputs show.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_ut_bot_alerts.h"

namespace zedevid {

struct UtBotAlertsSettings {
  double keyValue = 1.0;  // "Key Value", at least 0.1
  int atrPeriod = 10;     // "ATR Period", at least 1
};

class UtBotAlertsIndicator final
    : public IndicatorKind<UtBotAlertsIndicator, RollingUtBotAlerts, UtBotAlertsSettings> {
 public:
  using Settings = UtBotAlertsSettings;

  static std::unique_ptr<UtBotAlertsIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Buy Label", "Sell Label"}; }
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
  static Settings checked(Settings s);
  // A copy computes with a fresh calculator of the current settings.
  void adoptAsCopy(const UtBotAlertsIndicator&);
  UtBotAlertsIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingUtBotAlerts> calculator);
  UtBotAlertsIndicator(const UtBotAlertsIndicator&) = default;
};

}  // namespace zedevid
