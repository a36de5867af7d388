/*
 * Connects the rolling vortex and choppiness calculators to the indicator framework through two
 * sibling classes. The constructors are private, so an indicator comes from its make factory,
 * which takes the saved inputs, and it receives its calculator by shared pointer. Candles then
 * arrive singly through calculateRow or as a whole feed through calculateRowsPass, and rowPlots
 * describes the plots that go with a row number.
 */
#pragma once

// The vortex lines ("VI+", "VI-", around a middle level of 1) and the choppiness index ("CHOP",
// with levels 38.2 / 50 / 61.8 and a shaded band), each in its own pane. Both factories take their
// known titles from the saved inputs.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/oscillators/true_range_oscillators.h"

namespace zedevid {

struct VortexSettings {
  int length = 14;
  double vipStrokeWidth = 1.5;
  SharedColor vipColor{0xFF2962FF};
  bool vipIsVisible = true;
  double vimStrokeWidth = 1.5;
  SharedColor vimColor{0xFFE91E63};
  bool vimIsVisible = true;
};

class VortexIndicator final : public IndicatorKind<VortexIndicator, RollingVortex, VortexSettings> {
 public:
  using Settings = VortexSettings;

  static std::unique_ptr<VortexIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  // The calculator's VortexOutput holds vim before vip, the reverse of this list, so match values
  // to curves by name and not by position.
  std::vector<std::string> availableCurveNames() const override { return {"VI+", "VI-"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
  void resetState() override;

 protected:
  // The index counts back from the newest candle: the calculator reads index + 1 as the candle
  // before. With isNewCandle false it recomputes its newest bar, so a live candle can be passed
  // again and again.
  bool calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory& history,
                    Indicator::RowValues& out) override;
  bool calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) override;
  PlotList rowPlots(std::uint32_t row) const override;

 private:
  // Lets the two base classes reach the private constructors below.
  friend class Indicator;
  friend IndicatorKind;
  VortexIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingVortex> calculator);
  VortexIndicator(const VortexIndicator&) = default;
  static const Bindings& inputBindings();
};

struct ChoppinessSettings {
  // The calculator raises smaller values to 2, so 1 and 2 give the same curve.
  int length = 14;
  double chopStrokeWidth = 1.5;
  SharedColor chopColor{0xFF2962FF};
  bool chopIsVisible = true;
};

class ChoppinessIndicator final : public IndicatorKind<ChoppinessIndicator, RollingChoppiness, ChoppinessSettings> {
 public:
  using Settings = ChoppinessSettings;

  // A length below 2 (the index divides by log10 of it) is taken as 2, in the factory and the input.
  static std::unique_ptr<ChoppinessIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"CHOP"}; }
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
  // The calculator applies its own minimum length, whatever the settings passed beside it say.
  ChoppinessIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingChoppiness> calculator);
  ChoppinessIndicator(const ChoppinessIndicator&) = default;
  static const Bindings& inputBindings();
};

}  // namespace zedevid
