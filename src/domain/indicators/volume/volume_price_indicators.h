#pragma once

// The volume kinds built on rolling_volume_flows.h: Chaikin money flow ("CMF") and the Chaikin
// oscillator ("Chaikin Oscillator") in their own panes, the rolling VWAP ("VWAP") over the price
// chart, and on-balance volume ("OBV") with an optional average and Bollinger bands in its own pane.
// Each kind shares its calculator with its copies; everything runs on the engine's thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/indicators/indicator_kind.h"
#include "domain/indicators/volume/rolling_volume_flows.h"

namespace zedevid {

struct ChaikinMoneyFlowSettings {
  int length = 20;
  SharedColor color{0xFF43A047};
  double strokeWidth = 1.0;
};

class ChaikinMoneyFlow final
    : public IndicatorKind<ChaikinMoneyFlow, RollingChaikinMoneyFlow, ChaikinMoneyFlowSettings> {
 public:
  using Settings = ChaikinMoneyFlowSettings;

  // The saved inputs reach the settings through the input callbacks.
  static std::unique_ptr<ChaikinMoneyFlow> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"CMF"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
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
  ChaikinMoneyFlow(std::int64_t id, Settings settings, std::shared_ptr<RollingChaikinMoneyFlow> calculator);
  ChaikinMoneyFlow(const ChaikinMoneyFlow&) = default;
};

struct ChaikinOscillatorSettings {
  int fastLength = 3;
  int slowLength = 10;
  SharedColor color{0xFFEC407A};
  double strokeWidth = 1.0;
};

class ChaikinOscillatorIndicator final
    : public IndicatorKind<ChaikinOscillatorIndicator, RollingChaikinOscillator, ChaikinOscillatorSettings> {
 public:
  using Settings = ChaikinOscillatorSettings;

  static std::unique_ptr<ChaikinOscillatorIndicator> make(std::int64_t id,
                                                          const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"Chaikin Oscillator"}; }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
  std::vector<HLine> hlines() const override;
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
  ChaikinOscillatorIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingChaikinOscillator> calculator);
  ChaikinOscillatorIndicator(const ChaikinOscillatorIndicator&) = default;
};

struct RollingVWAPSettings {
  int rvwapLength = 60;
  double rvwapStrokeWidth = 2.0;
  SharedColor rvwapColor{0xFF00BCD4};
};

class RollingVWAP final : public IndicatorKind<RollingVWAP, RollingVwap, RollingVWAPSettings> {
 public:
  using Settings = RollingVWAPSettings;

  // The saved inputs reach the settings through the input callbacks. A length below 1 draws no
  // value (with a load warning) and never reaches the calculator.
  static std::unique_ptr<RollingVWAP> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override { return {"VWAP"}; }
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
  RollingVWAP(std::int64_t id, Settings settings, std::shared_ptr<RollingVwap> calculator);
  RollingVWAP(const RollingVWAP&) = default;
};

struct OBVSettings {
  std::string maType = "None";
  int maLength = 14;
  double bbMult = 2.0;
  double obvStrokeWidth = 1.5;
  double maStrokeWidth = 1.5;
  double bbUpperStrokeWidth = 1.0;
  double bbLowerStrokeWidth = 1.0;
  SharedColor obvColor{0xFF2962FF};
  SharedColor maColor{0xFFFFEB3B};
  SharedColor bbUpperColor{0xFF4CAF50};
  SharedColor bbLowerColor{0xFF4CAF50};
  bool obvIsVisible = true;
  bool maIsVisible = true;
  bool bbUpperIsVisible = true;
  bool bbLowerIsVisible = true;
  bool bbBgFillIsVisible = true;
};

class OBVIndicator final : public IndicatorKind<OBVIndicator, RollingOBV, OBVSettings> {
 public:
  using Settings = OBVSettings;

  // Takes the sixteen values from the saved inputs by exact title (a later entry wins); a value of
  // another kind fails with a `TypeError`.
  static std::unique_ptr<OBVIndicator> make(std::int64_t id, const std::vector<InputIndicator>& inputs = {});
  static std::vector<InputIndicator> defaultInputs();

  std::vector<std::string> availableCurveNames() const override {
    return {"OBV", "OBV-based MA", "Upper Bollinger Band", "Lower Bollinger Band"};
  }
  SharedColor getDefaultCurveColor(std::string_view curveName) const override;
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
  OBVIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingOBV> calculator);
  OBVIndicator(const OBVIndicator&) = default;
};

}  // namespace zedevid
