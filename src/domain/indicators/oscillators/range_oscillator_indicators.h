/*
 * Ties three rolling calculators to the indicator interface: each class passes its calculator and
 * its settings struct to the `IndicatorKind` base and overrides the row and plot hooks. Objects
 * come from `make`, while the private constructors take the settings and a shared calculator
 * together. Candles arrive one at a time through `calculateRow` or as a feed through
 * `calculateRowsPass`. The calculators carry state from one candle to the next, so rows depend on
 * candles being taken oldest first.
 */
#pragma once

// The range oscillators in their own panes: Stochastic ("%K", "%D"), Stochastic RSI ("K", "D", with
// levels 80 / 50 / 20 and a background fill) and Williams %R ("%R", with levels -20 / -50 / -80 and
// a background fill).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/range_oscillators.h"

namespace zedevid {

// The defaults equal those of the `RollingStochastic` constructor, so change both together. A
// `kSmoothing` of 1 averages a single reading and leaves %K unsmoothed. With 14 / 1 / 3 and
// neither gaps nor flat windows, %K starts on the 14th candle and %D on the 16th.
struct StochasticSettings {
  int kLength = 14;
  int kSmoothing = 1;
  int dSmoothing = 3;
};

class StochasticIndicator final : public IndicatorKind<StochasticIndicator, RollingStochastic, StochasticSettings> {
 public:
  using Settings = StochasticSettings;

  // Reads no input itself: the saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<StochasticIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"%K", "%D"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  void resetState() override;

 protected:
  // `isNewCandle` is the distinction the calculator lives by: true commits the previous candle,
  // false recomputes the newest one. A wrong flag would count a candle twice or overwrite a
  // finished one.
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  StochasticIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingStochastic> calculator);
  // Private like the other constructor, so copies can be made only by the class itself and its
  // friends.
  StochasticIndicator(const StochasticIndicator&) = default;
  static const Bindings& inputBindings();
};

// The first K needs 14 RSI values for the range and 2 more for its smoothing, so it comes with the
// 16th RSI value; D needs 2 further K values and comes with the 18th.
struct StochasticRSISettings {
  // The `RollingStochasticRsi` constructor takes these four lengths as plain ints in another order
  // (`dSmoothing`, `kSmoothing`, `rsiLength`, `stochLength`), so passing them in field order would
  // compile and mix them up.
  int rsiLength = 14;
  int stochLength = 14;
  int kSmoothing = 3;
  int dSmoothing = 3;
  CandleSource source = CandleSource::close;
  SharedColor kColor{0xFF2962FF};
  SharedColor dColor{0xFFFF6D00};
  double kStrokeWidth = 1.5;
  double dStrokeWidth = 1.5;
  bool kIsVisible = true;
  bool dIsVisible = true;
};

class StochasticRSIIndicator final
    : public IndicatorKind<StochasticRSIIndicator, RollingStochasticRsi, StochasticRSISettings> {
 public:
  using Settings = StochasticRSISettings;

  // Takes every known title from `inputs` (a later one of a title wins); a value of the wrong kind
  // fails with a `TypeError`.
  static std::unique_ptr<StochasticRSIIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"K", "D"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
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
  StochasticRSIIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingStochasticRsi> calculator);
  StochasticRSIIndicator(const StochasticRSIIndicator&) = default;
  static const Bindings& inputBindings();
};

struct WilliamsRSettings {
  // The window includes the forming candle, so without gaps the first %R comes on the 14th candle.
  // There is no smoothing length, because the calculator shows the raw reading.
  int length = 14;
  CandleSource source = CandleSource::close;
  SharedColor rColor{0xFF7E57C2};
  double rStrokeWidth = 1.5;
  bool rIsVisible = true;
};

class WilliamsRIndicator final : public IndicatorKind<WilliamsRIndicator, RollingWilliamsR, WilliamsRSettings> {
 public:
  using Settings = WilliamsRSettings;

  // Takes "length", "source", "rStrokeWidth", "rColor" and "rIsVisible" from `inputs`.
  static std::unique_ptr<WilliamsRIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"%R"}; }
  std::vector<HLine> hlines() const override;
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
  WilliamsRIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingWilliamsR> calculator);
  WilliamsRIndicator(const WilliamsRIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
