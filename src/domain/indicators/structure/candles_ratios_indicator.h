#pragma once

// Candle ratios on the price chart: upper and lower wicks, rising and falling bodies, each smoothed
// over a moving average, shown per candle as each measure's share of its pair. The conditions
// compare the two shares of a pair at a candle. Plots appear once `period` candles were added.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/rolling/smoothing_switcher.h"

namespace zedevid {

struct CandlesRatiosValue {
  double upperWickRatio = 0.5;
  double lowerWickRatio = 0.5;
  double bullishBodyRatio = 0.5;
  double bearishBodyRatio = 0.5;
};

class RollingCandlesRatios {
 public:
  RollingCandlesRatios(int period, SmoothType smoothType);
  void add(const Candle& candle, bool isNewCandle);
  // Nothing before `period` candles or while a smoother has no value yet. A pair whose smoothed
  // sum is exactly 0 shares 0.5 and 0.5.
  std::optional<CandlesRatiosValue> currentValue() const;
  // `count` new candles in one call, as `add` of each one after the other, the smoothers over the
  // block a series at a time: out[i] is what `currentValue` gives after candle i.
  void addNewCandles(const Candle* const* candles, std::size_t count, std::optional<CandlesRatiosValue>* out);
  // A change of either clears the history.
  void reconfigure(int period, SmoothType smoothType);
  void clear();

 private:
  int period_;
  SmoothType smoothType_;
  SmoothingSwitcher upper_, lower_, bullish_, bearish_;
  std::int64_t candleCount_ = 0;
  std::int64_t committedCount_ = 0;
};

struct CandlesRatiosSettings {
  int period = 26;
  SmoothType smoothType = SmoothType::ema;
};

class CandlesRatiosIndicator final
    : public IndicatorKind<CandlesRatiosIndicator, RollingCandlesRatios, CandlesRatiosSettings> {
 public:
  using Settings = CandlesRatiosSettings;
  static std::unique_ptr<CandlesRatiosIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();
  std::vector<std::string> availableCurveNames() const override {
    return {"Upper Wick Ratio", "Lower Wick Ratio", "Bullish Body Ratio", "Bearish Body Ratio"};
  }
  void resetState() override;

  // Strictly greater; a missing plot or value gives false.
  bool upperWickRatioIsGreaterThanLowerWickRatio(std::int64_t index) const;
  bool lowerWickRatioIsGreaterThanUpperWickRatio(std::int64_t index) const;
  bool bullishBodyRatioIsGreaterThanBearishBodyRatio(std::int64_t index) const;
  bool bearishBodyRatioIsGreaterThanBullishBodyRatio(std::int64_t index) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  // The row of a candle's ratios (see the definition).
  static std::uint32_t rowOf(const CandlesRatiosValue& v);
  CandlesRatiosIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingCandlesRatios> calculator);
  CandlesRatiosIndicator(const CandlesRatiosIndicator&) = default;
  bool greater(std::int64_t index, std::string_view a, std::string_view b) const;
};

}  // namespace zedevid
