#pragma once

// AlphaTrend over the price: the trailing line, the same line two candles back, the fill between
// them (its colour in the line's data: green while bullish, red otherwise) and "BUY"/"SELL" labels
// where the line crosses its own lagged value. Warm-up candles have no plots.
//
// "Multiplier", "Common Period" and the volume switch reconfigure the calculator; the signals switch
// and the colours take effect in the next copy. The factory applies the saved inputs through the
// inputs (they clamp to their bounds) and computes with what they then hold; a copy builds a
// calculator of its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_alpha_trend.h"

namespace zedevid {

struct AlphaTrendSettings {
  double multiplier = 1.0;  // "Multiplier", at least 0.1
  int commonPeriod = 14;    // "Common Period", at least 1
  bool showSignals = true;
  bool noVolumeData = false;
  SharedColor line1Color{0xFF0022FC};
  SharedColor line2Color{0xFFFC0400};
};

class AlphaTrendIndicator final : public IndicatorKind<AlphaTrendIndicator, RollingAlphaTrend, AlphaTrendSettings> {
 public:
  using Settings = AlphaTrendSettings;

  static std::unique_ptr<AlphaTrendIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"AlphaTrend", "AlphaTrendLag2", "Buy Label", "Sell Label"};
  }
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
  static AlphaTrendConfig configOf(const Settings& s);
  void adoptAsCopy(const AlphaTrendIndicator&);
  // The row of the candle the calculator took last.
  void fillRow(RowValues& out) const;
  AlphaTrendIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingAlphaTrend> calculator);
  AlphaTrendIndicator(const AlphaTrendIndicator&) = default;
};

}  // namespace zedevid
