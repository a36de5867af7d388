#pragma once

// SuperTrend over the price chart: the support band "Up Trend" while the trend is up, the
// resistance band "Down Trend" while it is down, and a circle with a "Buy" or "Sell" label where the
// trend flips. The trading engine reads the bands as stops through the names "SuperTrend Upper" and
// "SuperTrend Lower"; conditions ask the two wick queries.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_super_trend.h"

namespace zedevid {

struct SuperTrendSettings {
  int length = 10;
  double multiplier = 2.5;
  bool changeATR = true;
  CandleSource candleSource = CandleSource::hl2;
};

class SuperTrendIndicator final : public IndicatorKind<SuperTrendIndicator, RollingSuperTrend, SuperTrendSettings> {
 public:
  using Settings = SuperTrendSettings;

  // The saved inputs reach the settings and the calculator through the input callbacks.
  static std::unique_ptr<SuperTrendIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override;
  std::vector<Fill> fills() const override;
  double getDefaultCurveStrokeWidth(std::string_view curveName) const override;
  void resetState() override;
  std::string_view resolvePlotName(std::string_view name) const override;
  std::string translateInputTitle(const std::string& title) const override;
  std::optional<std::string> translateInputGroup(const std::optional<std::string>& group) const override;
  InputValue migrateInputValue(const std::string& title, const InputValue& value) const override;

  // Conditions, at a newest-first candle index of the feed and of the plot history.
  // The candle's high pierces the resistance band while its open and close stay below it.
  bool wickCrossedAndBodyIsBelowLowerTrend(const CandlesFeed& candlesFeed, std::int64_t index) const;
  // The candle's low pierces the support band while its open and close stay above it.
  bool wickCrossedAndBodyIsAboveUpperTrend(const CandlesFeed& candlesFeed, std::int64_t index) const;

 protected:
  // Rows by what the candle marks: bit 0 a buy signal, 1 a sell signal, 2 the trend up, 3 the buy
  // markers (a buy signal with a support band), 4 the sell markers. The "atr" line takes its number
  // from each candle.
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;
  std::uint32_t rowDataPerCandle(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  SuperTrendIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingSuperTrend> calculator);
  SuperTrendIndicator(const SuperTrendIndicator&) = default;

  void reconfigureCalculator();
};

}  // namespace zedevid
