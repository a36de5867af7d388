#pragma once

// The parabolic SAR over the price: one dot per candle, below the price in a bullish trend and above
// it in a bearish one, with the trend as the invisible line "SAR Direction" (1 bullish, -1
// bearish) that the stop queries read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/trend/rolling_parabolic_sar.h"

namespace zedevid {

struct ParabolicSarSettings {
  double start = 0.02;
  double increment = 0.02;
  double maximum = 0.2;
  SharedColor dotBullishColor{0xFF4CAF50};
  SharedColor dotBearishColor{0xFFFF0000};
  double dotBullishWidth = 2.0;
  double dotBearishWidth = 2.0;
  PlotStyle curveType = PlotStyle::cross;  // stored and offered only
  bool sarIsVisible = true;
  int lookBackPeriod = 5;  // stored and offered only
};

class ParabolicSarIndicator final
    : public IndicatorKind<ParabolicSarIndicator, RollingParabolicSar, ParabolicSarSettings> {
 public:
  using Settings = ParabolicSarSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<ParabolicSarIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"SAR"}; }
  void resetState() override;

  // The stop of a bullish run: from the SAR dot of the newest candle before the run at `index`
  // that is not bullish, s + (s - that candle's low) x coefficient; true when the high at `index`
  // is above it. False on a bearish candle and when no such dot is inside the history.
  bool sarBullishStopLossReachedCoefficientValue(const CandlesFeed& candlesFeed, std::int64_t index,
                                                 double coefficient) const;
  // The mirror for a bearish run: s - (that candle's high - s) x coefficient, reached by the low.
  bool sarBearishStopLossReachedCoefficientValue(const CandlesFeed& candlesFeed, std::int64_t index,
                                                 double coefficient) const;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  static const Bindings& inputBindings();
  ParabolicSarIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingParabolicSar> calculator);
  ParabolicSarIndicator(const ParabolicSarIndicator&) = default;

  bool hasDirection(std::int64_t index, double direction) const;
  // The first position from `index` on, towards older candles, whose direction is not `direction`,
  // with the value of its first dot; none when the walk leaves the history or the feed, or finds no
  // dot value.
  std::optional<std::pair<std::int64_t, double>> runStart(const CandlesFeed& feed, std::int64_t index,
                                                          double direction) const;
};

}  // namespace zedevid
