/*
 * Ties four rolling calculators to the indicator interface: a settings struct holds the lengths
 * and display options, and a class passes itself, its calculator and its settings to
 * IndicatorKind. calculateRow takes one candle and fills that row's values, while
 * calculateRowsPass takes the feed in one run. The calculators carry state from candle to candle,
 * so both paths depend on candles arriving in ascending order.
 */
#pragma once

// The true strength index ("TSI", "Signal"), the Chande momentum oscillator ("Chande MO"), the
// Fisher transform ("FisherTransform", "Signal" and the hidden "Bar Color") and Aroon ("Aroon Up",
// "Aroon Down"), each in its own pane. Every factory takes its known titles from the saved inputs.
// The Fisher transform reads the candle it computes, never a newer one, and its copies compute on a
// calculator of their own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/change_oscillators.h"

namespace zedevid {

// The change is averaged over longLength, that average over shortLength, and signalLength smooths
// the resulting ratio. Each stage waits for the one before: with the defaults, no gaps and prices
// that move, the first change is on candle 2, the first average on 26, the index on 38 and the
// signal on 50.
struct TSISettings {
  int longLength = 25;
  int shortLength = 13;
  int signalLength = 13;
  CandleSource source = CandleSource::close;
  SharedColor tsiColor{0xFF2962FF};
  SharedColor signalColor{0xFFE91E63};
  double tsiStrokeWidth = 1.5;
  double signalStrokeWidth = 1.5;
  bool tsiIsVisible = true;
  bool signalIsVisible = true;
};

class TSIIndicator final : public IndicatorKind<TSIIndicator, RollingTsi, TSISettings> {
 public:
  using Settings = TSISettings;

  static std::unique_ptr<TSIIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"TSI", "Signal"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
  std::vector<Fill> fills() const override;
  void resetState() override;

 protected:
  // isNewCandle must be true once per candle: it commits the candle before, while false recomputes
  // the newest one from the committed state. Passing true twice for one candle would count it as
  // two, and a replacement before the first new candle is dropped.
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  // The injected name of the base class; friendship lets it reach the private constructors and
  // inputBindings.
  friend IndicatorKind;
  TSIIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingTsi> calculator);
  TSIIndicator(const TSIIndicator&) = default;
  static const Bindings& inputBindings();
};

// The window holds length changes, so the default 9 needs 10 finite candles. Gains of 6 against
// losses of 2 give (6 - 2) * 100 / 8 = 50.
struct ChandeMOSettings {
  int length = 9;
  CandleSource source = CandleSource::close;
  SharedColor cmoColor{0xFF2962FF};
  double cmoStrokeWidth = 1.5;
  bool cmoIsVisible = true;
};

class ChandeMOIndicator final : public IndicatorKind<ChandeMOIndicator, RollingChandeMO, ChandeMOSettings> {
 public:
  using Settings = ChandeMOSettings;

  static std::unique_ptr<ChandeMOIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Chande MO"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
  // A replay from the first candle needs a cleared calculator, or that candle would be compared
  // with the last one of the earlier run.
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  // `calculateRow` for every candle in one run of the calculator, written a block at a time.
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  ChandeMOIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingChandeMO> calculator);
  ChandeMOIndicator(const ChandeMOIndicator&) = default;
  static const Bindings& inputBindings();
};

struct FisherTransformSettings {
  int length = 10;
  CandleSource source = CandleSource::hl2;
  bool colorBars = true;
};

class FisherTransformIndicator final
    : public IndicatorKind<FisherTransformIndicator, RollingFisherTransform, FisherTransformSettings> {
 public:
  using Settings = FisherTransformSettings;

  static std::unique_ptr<FisherTransformIndicator> make(std::int64_t id,
                                                        const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"FisherTransform", "Signal"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  // The transform's colour is set per candle.
  bool isColorOverridden(std::string_view curveName) const override { return curveName != "FisherTransform"; }
  std::vector<HLine> hlines() const override;
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  PlotList rowPlots(std::uint32_t row) const override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  FisherTransformIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingFisherTransform> calculator);
  FisherTransformIndicator(const FisherTransformIndicator&) = default;
  static const Bindings& inputBindings();
  // A copy computes on a clone, so building it never touches the source's calculator.
  void adoptAsCopy(const FisherTransformIndicator&) { ownCalculator(); }
};

// There is no source to choose because the calculator reads highs and lows. It compares the newest
// candle with the length before it, so the default 14 gives its first value on candle 15.
struct AroonSettings {
  int length = 14;
  double aroonUpStrokeWidth = 1.5;
  double aroonDownStrokeWidth = 1.5;
  SharedColor aroonUpColor{0xFFFB8C00};
  SharedColor aroonDownColor{0xFF2962FF};
};

class AroonIndicator final : public IndicatorKind<AroonIndicator, RollingAroon, AroonSettings> {
 public:
  using Settings = AroonSettings;

  static std::unique_ptr<AroonIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Aroon Up", "Aroon Down"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
  // Values run from 0 to 100: with length 14, a high 3 candles old gives (14 - 3) * 100 / 14,
  // about 78.6.
  std::string_view valueSuffix() const override { return "%"; }
  void resetState() override;

 protected:
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  friend class Indicator;
  friend IndicatorKind;
  AroonIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingAroon> calculator);
  AroonIndicator(const AroonIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
