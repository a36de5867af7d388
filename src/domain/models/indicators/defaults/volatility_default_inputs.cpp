#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/defaults/input_table_builders.h"

namespace zedevid::default_inputs {

using namespace build;

std::vector<InputIndicator> atr() {
  const Group settings = "ATR Settings";
  const Group styling = "ATR Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(smoothing("smoothType", settings, SmoothType::rma));
  out.push_back(color("atrColor", styling, 0xFFB71C1C));
  out.push_back(real("atrStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("atrIsVisible", styling, true));
  return out;
}

std::vector<InputIndicator> atrBands() {
  const Group g = "ATR Bands";
  std::vector<InputIndicator> out;
  out.push_back(integer("period", g, 14));
  out.push_back(real("multiplier", g, 3.2));
  out.push_back(smoothing("smoothType", g, SmoothType::rma));
  out.push_back(source("candleSource", g, CandleSource::close));
  return out;
}

std::vector<InputIndicator> spreadAtrIndicator() {
  const Group g = "Spread ATR Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("lengthSpreadMA", g, 20));
  out.push_back(real("ratioVeryLowSpread", g, 0.1));
  out.push_back(real("ratioLowSpread", g, 0.4));
  out.push_back(real("ratioNormalSpread", g, 0.8));
  out.push_back(real("ratioHighSpread", g, 1.2));
  out.push_back(real("ratioVeryHighSpread", g, 1.8));
  out.push_back(real("ratioUltraHighSpread", g, 4.0));
  return out;
}

std::vector<InputIndicator> bollingerBands() {
  const Group settings = "Bollinger Bands Settings";
  const Group colors = "Bollinger Bands Colors";
  const Group stroke = "Bollinger Bands Stroke";
  const Group visibility = "Bollinger Bands Visibility";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 20));
  out.push_back(integer("stdDev", settings, 2));
  out.push_back(color("upperColor", colors, 0xFF2196F3));
  out.push_back(color("basisColor", colors, 0xFFFF9800));
  out.push_back(color("lowerColor", colors, 0xFF2196F3));
  out.push_back(real("upperStrokeWidth", stroke, 1.0));
  out.push_back(real("basisStrokeWidth", stroke, 1.0));
  out.push_back(real("lowerStrokeWidth", stroke, 1.0));
  out.push_back(boolean("upperIsVisible", visibility, true));
  out.push_back(boolean("basisIsVisible", visibility, true));
  out.push_back(boolean("lowerIsVisible", visibility, true));
  out.push_back(color("backgroundColor", colors, 0x0C2196F3));
  out.push_back(boolean("backgroundIsVisible", visibility, true));
  return out;
}

std::vector<InputIndicator> keltnerChannels() {
  const Group g = "Keltner Channels Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 20).withMin(1).withMax(2000));
  out.push_back(real("multiplier", g, 2.0).withStep(0.1));
  out.push_back(sourceWithoutOptions("source", g, CandleSource::close));
  out.push_back(boolean("useEma", g, true));
  out.push_back(choice("bandsStyle", g, "Average True Range", {"Average True Range", "True Range", "Range"}));
  out.push_back(integer("atrLength", g, 10).withMin(1).withMax(2000));
  return out;
}

std::vector<InputIndicator> donchianChannels() {
  const Group g = "Donchian Channels Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 20).withMin(1).withMax(2000));
  out.push_back(integer("offset", g, 0).withMin(-500).withMax(500));
  return out;
}

std::vector<InputIndicator> turtleTradeChannels() {
  const Group g = "Turtle Trade Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("entryLength", g, 20));
  out.push_back(integer("exitLength", g, 10));
  // Lower-case "signals" is the stored title.
  out.push_back(boolean("showsignals", g, true));
  out.push_back(boolean("highlighting", g, true));
  return out;
}

std::vector<InputIndicator> chaikinVolatility() {
  const Group g = "Chaikin Volatility Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 10));
  out.push_back(integer("rocLength", g, 12));
  out.push_back(real("threshold", g, 0.2));
  return out;
}

std::vector<InputIndicator> waddahAttar() {
  const Group calculation = "Calculation";
  const Group visuals = "Visuals";
  std::vector<InputIndicator> out;
  out.push_back(integer("Sensitivity", calculation, 150));
  out.push_back(integer("FastEMA Length", calculation, 20));
  out.push_back(integer("SlowEMA Length", calculation, 40));
  out.push_back(integer("BB Channel Length", calculation, 20));
  out.push_back(real("BB Stdev Multiplier", calculation, 2.0));
  out.push_back(boolean("Show Explosion Line", visuals, true));
  out.push_back(boolean("Show Dead Zone Line", visuals, true));
  return out;
}

std::vector<InputIndicator> onBalanceVolume() {
  const Group smoothingGroup = "Smoothing Settings";
  const Group styling = "OBV Styling";
  std::vector<InputIndicator> out;
  out.push_back(choice("maType", smoothingGroup, "None",
                       {"None", "SMA", "SMA + Bollinger Bands", "EMA", "SMMA (RMA)", "WMA", "VWMA"}));
  out.push_back(integer("maLength", smoothingGroup, 14).withMin(1).withMax(2000).withStep(1));
  out.push_back(real("bbMult", smoothingGroup, 2.0).withMin(0.001).withMax(50.0).withStep(0.5));
  out.push_back(color("obvColor", styling, 0xFF2962FF));
  out.push_back(color("maColor", styling, 0xFFFFEB3B));
  out.push_back(color("bbUpperColor", styling, 0xFF4CAF50));
  out.push_back(color("bbLowerColor", styling, 0xFF4CAF50));
  out.push_back(real("obvStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("maStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("bbUpperStrokeWidth", styling, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("bbLowerStrokeWidth", styling, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("obvIsVisible", styling, true));
  out.push_back(boolean("maIsVisible", styling, true));
  out.push_back(boolean("bbUpperIsVisible", styling, true));
  out.push_back(boolean("bbLowerIsVisible", styling, true));
  out.push_back(boolean("bbBgFillIsVisible", styling, true));
  return out;
}

std::vector<InputIndicator> chaikinMoneyFlow() {
  const Group g = "Chaikin Money Flow Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 20));
  out.push_back(color("color", g, 0xFF43A047));
  out.push_back(real("strokeWidth", g, 1.0));
  return out;
}

std::vector<InputIndicator> chaikinOscillator() {
  const Group g = "Chaikin Oscillator Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("fastLength", g, 3));
  out.push_back(integer("slowLength", g, 10));
  out.push_back(color("color", g, 0xFFEC407A));
  out.push_back(real("strokeWidth", g, 1.0));
  return out;
}

std::vector<InputIndicator> volumeOscillator() {
  const Group g = "Volume Oscillator Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("shortLength", g, 5));
  out.push_back(integer("longLength", g, 10));
  return out;
}

std::vector<InputIndicator> percentageVolumeOscillator() {
  const Group g = "PVO Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("fastLength", g, 12));
  out.push_back(integer("slowLength", g, 26));
  out.push_back(integer("signalLength", g, 9));
  out.push_back(smoothing("oscType", g, SmoothType::ema, {SmoothType::ema, SmoothType::sma}));
  out.push_back(smoothing("sigType", g, SmoothType::ema, {SmoothType::ema, SmoothType::sma}));
  return out;
}

std::vector<InputIndicator> volumeFlow() {
  const Group g = "Volume Flow Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 130));
  out.push_back(real("coefficient", g, 0.2));
  out.push_back(real("maxVolumeCutOff", g, 2.5));
  out.push_back(integer("signalLength", g, 5));
  out.push_back(boolean("smoothVFI", g, false));
  return out;
}

std::vector<InputIndicator> rollingVwap() {
  const Group g = "Rolling VWAP Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("rvwapLength", g, 60));
  out.push_back(real("rvwapStrokeWidth", g, 2.0));
  out.push_back(color("rvwapColor", g, 0xFF00BCD4));
  return out;
}

std::vector<InputIndicator> wyckoffVolumeIndicator() {
  const Group g = "Wyckoff Volume Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("lengthVolumeMA", g, 20));
  out.push_back(real("ratioUltraVolume", g, 2.2));
  out.push_back(real("ratioVeryHighVolume", g, 1.8));
  out.push_back(real("ratioHighVolume", g, 1.2));
  out.push_back(real("ratioNormalVolume", g, 0.8));
  out.push_back(real("ratioLowVolume", g, 0.4));
  out.push_back(real("ratioVeryLowVolume", g, 0.4));
  return out;
}

std::vector<InputIndicator> volumeSpreadAnalysis() {
  const Group volume = "Volume Settings";
  const Group spread = "Spread Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("lengthVolumeMA", volume, 20));
  out.push_back(real("ratioUltraVolume", volume, 2.2));
  out.push_back(real("ratioVeryHighVolume", volume, 1.8));
  out.push_back(real("ratioHighVolume", volume, 1.2));
  out.push_back(real("ratioNormalVolume", volume, 0.8));
  out.push_back(real("ratioLowVolume", volume, 0.4));
  out.push_back(real("ratioVeryLowVolume", volume, 0.2));
  out.push_back(integer("lengthSpreadMA", spread, 20));
  out.push_back(real("ratioLowSpread", spread, 0.8));
  out.push_back(real("ratioHighSpread", spread, 1.8));
  return out;
}

}  // namespace zedevid::default_inputs
