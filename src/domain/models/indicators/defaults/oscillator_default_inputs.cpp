#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/defaults/input_table_builders.h"

namespace zedevid::default_inputs {

using namespace build;

std::vector<InputIndicator> relativeStrengthIndex() {
  const Group g = "RSI Settings";
  const std::vector<InputValue> trueFalse{true, false};
  std::vector<InputIndicator> out;
  out.push_back(boolean("isVisible", g, true).withOptions(trueFalse));
  out.push_back(integer("rsiLength", g, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("smaLength", g, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(smoothing("smoothType", g, SmoothType::sma));
  out.push_back(source("candleSource", g, CandleSource::close));
  out.push_back(real("rsiStrokeWidth", g, 2.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("smaRsiStrokeWidth", g, 2.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(color("rsiColor", g, 0xFF7E57C2));
  out.push_back(color("smaRsiColor", g, 0xFFFFEB3B));
  out.push_back(color("rsiUpperBandColor", g, 0xFF787B86));
  out.push_back(color("rsiMiddleBandColor", g, 0x7F787B86));
  out.push_back(color("rsiLowerBandColor", g, 0xFF787B86));
  out.push_back(color("rsiBgColor", g, 0x197E57C2));
  out.push_back(color("rsiObColor", g, 0x664CAF50));
  out.push_back(color("rsiOsColor", g, 0x66F44336));
  out.push_back(real("rsiUpperBandLevel", g, 70.0));
  out.push_back(real("rsiMiddleBandLevel", g, 50.0));
  out.push_back(real("rsiLowerBandLevel", g, 30.0));
  out.push_back(boolean("rsiIsVisible", g, true));
  out.push_back(boolean("smaRsiIsVisible", g, true));
  out.push_back(boolean("rsiUpperBandIsVisible", g, true));
  out.push_back(boolean("rsiMiddleBandIsVisible", g, true));
  out.push_back(boolean("rsiLowerBandIsVisible", g, true));
  out.push_back(boolean("rsiBgFillIsVisible", g, true));
  out.push_back(boolean("rsiObFillIsVisible", g, true));
  out.push_back(boolean("rsiOsFillIsVisible", g, true));
  out.push_back(real("rsiUpperBandStrokeWidth", g, 1.0));
  out.push_back(real("rsiMiddleBandStrokeWidth", g, 1.0));
  out.push_back(real("rsiLowerBandStrokeWidth", g, 1.0));
  out.push_back(curveStyle("rsiUpperBandStyle", g, PlotStyle::line));
  out.push_back(curveStyle("rsiMiddleBandStyle", g, PlotStyle::line));
  out.push_back(curveStyle("rsiLowerBandStyle", g, PlotStyle::line));
  out.push_back(boolean("calculateDivergence", g, true).withOptions(trueFalse));
  out.push_back(integer("lookbackLeft", g, 5).withMin(1).withMax(50).withStep(1));
  out.push_back(integer("lookbackRight", g, 5).withMin(1).withMax(50).withStep(1));
  out.push_back(integer("rangeLower", g, 5).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("rangeUpper", g, 60).withMin(1).withMax(100).withStep(1));
  return out;
}

std::vector<InputIndicator> macd() {
  const Group settings = "MACD Settings";
  const Group colors = "Colors";
  std::vector<InputIndicator> out;
  out.push_back(integer("fastLength", settings, 12));
  out.push_back(integer("slowLength", settings, 26));
  out.push_back(integer("signalSmoothing", settings, 9));
  out.push_back(color("Hist Growing Positive", colors, 0xFF26A69A));
  out.push_back(color("Hist Falling Positive", colors, 0xFFB2DFDB));
  out.push_back(color("Hist Growing Negative", colors, 0xFFFFCDD2));
  out.push_back(color("Hist Falling Negative", colors, 0xFFFF5252));
  out.push_back(boolean("histogramIsVisible", colors, true));
  out.push_back(real("Hist Stroke Width", colors, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  return out;
}

std::vector<InputIndicator> awesomeOscillator() {
  const Group settings = "AO Settings";
  const Group colors = "Colors";
  std::vector<InputIndicator> out;
  out.push_back(integer("fastLength", settings, 5).withMin(1).withMax(2000));
  out.push_back(integer("slowLength", settings, 34).withMin(1).withMax(2000));
  out.push_back(color("AO Growing", colors, 0xFF009688));
  out.push_back(color("AO Falling", colors, 0xFFF44336));
  out.push_back(boolean("aoIsVisible", colors, true));
  out.push_back(real("AO Stroke Width", colors, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  return out;
}

std::vector<InputIndicator> stochastic() {
  const Group g = "Stochastic Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("kLength", g, 14));
  out.push_back(integer("kSmoothing", g, 1));
  out.push_back(integer("dSmoothing", g, 3));
  return out;
}

std::vector<InputIndicator> stochasticRsi() {
  const Group settings = "StochRSI Settings";
  const Group styling = "StochRSI Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("rsiLength", settings, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("stochLength", settings, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("kSmoothing", settings, 3).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("dSmoothing", settings, 3).withMin(1).withMax(100).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(color("kColor", styling, 0xFF2962FF));
  out.push_back(color("dColor", styling, 0xFFFF6D00));
  out.push_back(real("kStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("dStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("kIsVisible", styling, true));
  out.push_back(boolean("dIsVisible", styling, true));
  return out;
}

std::vector<InputIndicator> qqeMod() {
  const Group primary = "Primary QQE Settings";
  const Group bands = "Bollinger Bands Settings";
  const Group secondary = "Secondary QQE Settings";
  const Group colors = "Colors";
  std::vector<InputIndicator> out;
  // Both QQE groups share their titles; the group tells the two lines apart.
  out.push_back(integer("RSI Length", primary, 6));
  out.push_back(integer("RSI Smoothing", primary, 5));
  out.push_back(real("QQE Factor", primary, 3.0));
  out.push_back(integer("Threshold", primary, 3));
  out.push_back(source("RSI Source", primary, CandleSource::close));
  out.push_back(integer("Length", bands, 50));
  out.push_back(real("Multiplier", bands, 0.35));
  out.push_back(integer("RSI Length", secondary, 6));
  out.push_back(integer("RSI Smoothing", secondary, 5));
  out.push_back(real("QQE Factor", secondary, 1.61));
  out.push_back(integer("Threshold", secondary, 3));
  out.push_back(source("RSI Source", secondary, CandleSource::close));
  out.push_back(color("qqeLineColor", colors, 0xFFFFFFFF));
  out.push_back(color("qqeUpColor", colors, 0xFF00C3FF));
  out.push_back(color("qqeDownColor", colors, 0xFFFF0062));
  out.push_back(color("histoColor", colors, 0xCC707070));
  out.push_back(boolean("qqeLineIsVisible", colors, true));
  out.push_back(boolean("histoIsVisible", colors, true));
  out.push_back(boolean("qqeUpIsVisible", colors, true));
  out.push_back(boolean("qqeDownIsVisible", colors, true));
  out.push_back(boolean("zeroLineIsVisible", colors, true));
  out.push_back(real("qqeLineStrokeWidth", colors, 2.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("histoStrokeWidth", colors, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("qqeUpStrokeWidth", colors, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("qqeDownStrokeWidth", colors, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("zeroLineStrokeWidth", colors, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(curveStyle("qqeLineStyle", colors, PlotStyle::line));
  out.push_back(curveStyle("histoStyle", colors, PlotStyle::histogram));
  out.push_back(curveStyle("qqeUpStyle", colors, PlotStyle::histogram));
  out.push_back(curveStyle("qqeDownStyle", colors, PlotStyle::histogram));
  out.push_back(curveStyle("zeroLineStyle", colors, PlotStyle::line));
  out.push_back(color("zeroLineColor", colors, 0xFFFFFFFF));
  out.push_back(real("zeroLineLevel", colors, 0.0));
  return out;
}

std::vector<InputIndicator> cci() {
  const Group settings = "CCI Settings";
  const Group smoothingGroup = "Smoothing Settings";
  const Group styling = "CCI Styling";
  const Group bands = "Bands Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 20).withMin(1).withMax(100).withStep(1));
  out.push_back(source("source", settings, CandleSource::hlc3));
  out.push_back(choice("maType", smoothingGroup, "SMA",
                       {"None", "SMA", "SMA + Bollinger Bands", "EMA", "SMMA (RMA)", "WMA", "VWMA"}));
  out.push_back(integer("maLength", smoothingGroup, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(real("bbMult", smoothingGroup, 2.0).withMin(0.001).withMax(50.0).withStep(0.5));
  out.push_back(color("cciColor", styling, 0xFF2962FF));
  out.push_back(color("maColor", styling, 0xFFFFEB3B));
  out.push_back(color("bbUpperColor", styling, 0xFF4CAF50));
  out.push_back(color("bbLowerColor", styling, 0xFF4CAF50));
  out.push_back(real("cciStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("maStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("bbUpperStrokeWidth", styling, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("bbLowerStrokeWidth", styling, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(color("upperBandColor", bands, 0xFF787B86));
  out.push_back(color("middleBandColor", bands, 0x7F787B86));
  out.push_back(color("lowerBandColor", bands, 0xFF787B86));
  out.push_back(real("upperBandLevel", bands, 100.0));
  out.push_back(real("middleBandLevel", bands, 0.0));
  out.push_back(real("lowerBandLevel", bands, -100.0));
  out.push_back(boolean("cciIsVisible", styling, true));
  out.push_back(boolean("maIsVisible", styling, true));
  out.push_back(boolean("bbUpperIsVisible", styling, true));
  out.push_back(boolean("bbLowerIsVisible", styling, true));
  out.push_back(boolean("bbBgFillIsVisible", styling, true));
  out.push_back(boolean("cciBgFillIsVisible", styling, true));
  out.push_back(boolean("upperBandIsVisible", bands, true));
  out.push_back(boolean("middleBandIsVisible", bands, true));
  out.push_back(boolean("lowerBandIsVisible", bands, true));
  out.push_back(real("upperBandStrokeWidth", bands, 1.0));
  out.push_back(real("middleBandStrokeWidth", bands, 1.0));
  out.push_back(real("lowerBandStrokeWidth", bands, 1.0));
  out.push_back(curveStyle("upperBandStyle", bands, PlotStyle::line));
  out.push_back(curveStyle("middleBandStyle", bands, PlotStyle::line));
  out.push_back(curveStyle("lowerBandStyle", bands, PlotStyle::line));
  return out;
}

std::vector<InputIndicator> williamsR() {
  const Group settings = "Williams %R Settings";
  const Group styling = "Williams %R Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(color("rColor", styling, 0xFF7E57C2));
  out.push_back(real("rStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("rIsVisible", styling, true));
  return out;
}

std::vector<InputIndicator> roc() {
  const Group settings = "ROC Settings";
  const Group styling = "ROC Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 9).withMin(1).withMax(100).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(color("rocColor", styling, 0xFF2962FF));
  out.push_back(color("zeroLineColor", styling, 0xFF787B86));
  out.push_back(real("rocStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("zeroLineStrokeWidth", styling, 1.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("zeroLineLevel", styling, 0.0));
  out.push_back(boolean("rocIsVisible", styling, true));
  out.push_back(boolean("zeroLineIsVisible", styling, true));
  out.push_back(curveStyle("zeroLineStyle", styling, PlotStyle::scatter));
  return out;
}

std::vector<InputIndicator> mfi() {
  const Group settings = "MFI Settings";
  const Group styling = "MFI Styling";
  const Group bands = "Bands Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 14).withMin(1).withMax(2000).withStep(1));
  out.push_back(source("source", settings, CandleSource::hlc3));
  out.push_back(color("mfiColor", styling, 0xFF7E57C2));
  out.push_back(real("mfiStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("mfiIsVisible", styling, true));
  out.push_back(curveStyle("mfiStyle", styling, PlotStyle::line));
  out.push_back(color("overboughtColor", bands, 0xFF787B86));
  out.push_back(color("middleBandColor", bands, 0x7F787B86));
  out.push_back(color("oversoldColor", bands, 0xFF787B86));
  out.push_back(real("overboughtLevel", bands, 80.0));
  out.push_back(real("middleBandLevel", bands, 50.0));
  out.push_back(real("oversoldLevel", bands, 20.0));
  out.push_back(boolean("overboughtIsVisible", bands, true));
  out.push_back(boolean("middleBandIsVisible", bands, true));
  out.push_back(boolean("oversoldIsVisible", bands, true));
  out.push_back(real("overboughtStrokeWidth", bands, 1.0));
  out.push_back(real("middleBandStrokeWidth", bands, 1.0));
  out.push_back(real("oversoldStrokeWidth", bands, 1.0));
  out.push_back(curveStyle("overboughtStyle", bands, PlotStyle::scatter));
  out.push_back(curveStyle("middleBandStyle", bands, PlotStyle::scatter));
  out.push_back(curveStyle("oversoldStyle", bands, PlotStyle::scatter));
  out.push_back(color("bgFillColor", bands, 0x197E57C2));
  out.push_back(boolean("bgFillIsVisible", bands, true));
  return out;
}

std::vector<InputIndicator> directionalLogisticOscillator() {
  const Group main = "Directional Logistic Oscillator Settings";
  const Group dmi = "DMI Settings";
  const Group logistic = "Logistic Probability Settings";
  const Group oscillator = "Oscillator Settings";
  const Group colors = "Color Settings";
  const Group display = "Display Settings";
  std::vector<InputIndicator> out;
  out.push_back(toggle("isVisible", main, true));
  out.push_back(integer("diLength", dmi, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("meanLb", dmi, 360).withMin(10).withMax(2000).withStep(10));
  out.push_back(real("slope", logistic, 0.18).withMin(0.02).withMax(2.0).withStep(0.02));
  out.push_back(integer("smoothLen", logistic, 3).withMin(1).withMax(9).withStep(1));
  // Offered as 2.5, although an indicator built without a saved value starts from 2.0.
  out.push_back(real("oscScale", oscillator, 2.5).withMin(0.1).withMax(10.0).withStep(0.1));
  out.push_back(integer("oscSmoothLen", oscillator, 7).withMin(1).withMax(100).withStep(1));
  out.push_back(color("upStrongCol", colors, 0xFF00FFAA));
  out.push_back(color("dnStrongCol", colors, 0xFFFF0000));
  out.push_back(toggle("bpRev", display, true));
  out.push_back(toggle("bpMr", display, true));
  out.push_back(toggle("plotMa", display, false));
  return out;
}

std::vector<InputIndicator> squeezeMomentum() {
  const Group settings = "SQZMOM Settings";
  const Group colors = "Colors";
  std::vector<InputIndicator> out;
  out.push_back(integer("BB Length", settings, 20).withMin(1).withMax(2000));
  out.push_back(real("BB MultFactor", settings, 2.0).withMin(0.1).withMax(10.0).withStep(0.1));
  out.push_back(integer("KC Length", settings, 20).withMin(1).withMax(2000));
  out.push_back(real("KC MultFactor", settings, 1.5).withMin(0.1).withMax(10.0).withStep(0.1));
  out.push_back(boolean("Use TrueRange (KC)", settings, true));
  out.push_back(color("Hist Growing Positive", colors, 0xFF00FF00));
  out.push_back(color("Hist Falling Positive", colors, 0xFF008000));
  out.push_back(color("Hist Growing Negative", colors, 0xFFFF0000));
  out.push_back(color("Hist Falling Negative", colors, 0xFF800000));
  out.push_back(color("No Squeeze Color", colors, 0xFF2196F3));
  out.push_back(color("Squeeze On Color", colors, 0xFF000000));
  out.push_back(color("Squeeze Off Color", colors, 0xFF787B86));
  return out;
}

std::vector<InputIndicator> squeezeIndex() {
  const Group g = "Squeeze Index Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("convergenceFactor", g, 50));
  out.push_back(integer("length", g, 20));
  out.push_back(source("source", g, CandleSource::close));
  return out;
}

std::vector<InputIndicator> schaffTrendCycle() {
  const Group settings = "STC Settings";
  const Group alerts = "Alerts";
  const Group styling = "STC Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("Cycle Length", settings, 12).withMin(1).withMax(500).withStep(1));
  out.push_back(integer("Fast Length", settings, 26).withMin(1).withMax(500).withStep(1));
  out.push_back(integer("Slow Length", settings, 50).withMin(1).withMax(500).withStep(1));
  out.push_back(choice("Smoothing", settings, "ema", {"none", "ema", "sigmoid", "digital"}));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(boolean("Enable Alerts", alerts, true));
  out.push_back(integer("Alert Pattern Lookback", alerts, 3).withMin(1).withMax(20).withStep(1));
  out.push_back(color("Bullish Color", styling, 0xFF2ECC71));
  out.push_back(color("Bearish Color", styling, 0xFFE74C3C));
  return out;
}

std::vector<InputIndicator> tsi() {
  const Group settings = "TSI Settings";
  const Group styling = "TSI Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("longLength", settings, 25).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("shortLength", settings, 13).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("signalLength", settings, 13).withMin(1).withMax(100).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(color("tsiColor", styling, 0xFF2962FF));
  out.push_back(color("signalColor", styling, 0xFFE91E63));
  out.push_back(real("tsiStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("signalStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("tsiIsVisible", styling, true));
  out.push_back(boolean("signalIsVisible", styling, true));
  return out;
}

std::vector<InputIndicator> adx() {
  const Group g = "Average Directional Index Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("ADX Smoothing", g, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("DI Length", g, 14).withMin(1).withMax(100).withStep(1));
  return out;
}

std::vector<InputIndicator> dmi() {
  const Group g = "DMI Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("adxSmoothing", g, 14));
  out.push_back(integer("diLength", g, 14));
  return out;
}

std::vector<InputIndicator> vortexIndicator() {
  const Group settings = "Vortex Settings";
  const Group plus = "VI+ Styling";
  const Group minus = "VI- Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(color("vipColor", plus, 0xFF2962FF));
  out.push_back(real("vipStrokeWidth", plus, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("vipIsVisible", plus, true));
  out.push_back(color("vimColor", minus, 0xFFE91E63));
  out.push_back(real("vimStrokeWidth", minus, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("vimIsVisible", minus, true));
  return out;
}

std::vector<InputIndicator> aroon() {
  const Group g = "Aroon Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 14).withMin(1));
  out.push_back(real("aroonUpStrokeWidth", g, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("aroonDownStrokeWidth", g, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(color("aroonUpColor", g, 0xFFFB8C00));
  out.push_back(color("aroonDownColor", g, 0xFF2962FF));
  return out;
}

std::vector<InputIndicator> fisherTransform() {
  const Group g = "Fisher Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 10).withMin(1).withMax(100).withStep(1));
  out.push_back(source("source", g, CandleSource::hl2));
  out.push_back(boolean("Color Bars", g, true));
  return out;
}

std::vector<InputIndicator> chandeMo() {
  const Group settings = "Chande MO Settings";
  const Group styling = "Chande MO Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 9).withMin(1).withMax(100).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(color("cmoColor", styling, 0xFF2962FF));
  out.push_back(real("cmoStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("cmoIsVisible", styling, true));
  return out;
}

std::vector<InputIndicator> choppinessIndex() {
  const Group settings = "Choppiness Index Settings";
  const Group styling = "Choppiness Index Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(color("chopColor", styling, 0xFF2962FF));
  out.push_back(real("chopStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("chopIsVisible", styling, true));
  return out;
}

std::vector<InputIndicator> waveTrend() {
  const Group settings = "Settings";
  const Group levels = "Levels";
  const Group colors = "Colors";
  std::vector<InputIndicator> out;
  out.push_back(integer("Channel Length", settings, 10));
  out.push_back(integer("Average Length", settings, 21));
  out.push_back(real("Over Bought Level 1", levels, 60.0));
  out.push_back(real("Over Bought Level 2", levels, 53.0));
  out.push_back(real("Over Sold Level 1", levels, -60.0));
  out.push_back(real("Over Sold Level 2", levels, -53.0));
  out.push_back(color("WT1 Color", colors, 0xFF4CAF50));
  out.push_back(color("WT2 Color", colors, 0xFFFF0000));
  out.push_back(color("Area Color", colors, 0x332196F3));
  return out;
}

std::vector<InputIndicator> rex() {
  const Group rexGroup = "REX Settings";
  const Group signal = "Signal Settings";
  const std::initializer_list<SmoothType> kinds{SmoothType::ema, SmoothType::sma, SmoothType::tenkan, SmoothType::tema};
  std::vector<InputIndicator> out;
  out.push_back(smoothing("REX MA type", rexGroup, SmoothType::sma, kinds));
  out.push_back(integer("Smoothing length", rexGroup, 14));
  out.push_back(smoothing("Signal MA type", signal, SmoothType::sma, kinds));
  out.push_back(integer("Signal smoothing length", signal, 14));
  return out;
}

std::vector<InputIndicator> stiffness() {
  const Group g = "Stiffness Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("movingAverageLength", g, 100));
  out.push_back(integer("stiffnessLength", g, 60));
  out.push_back(integer("stiffnessSmoothingLength", g, 3));
  out.push_back(real("threshold", g, 90.0));
  out.push_back(boolean("highlightThresholdCrossovers", g, false));
  return out;
}

std::vector<InputIndicator> twoPoleOscillator() {
  std::vector<InputIndicator> out;
  out.push_back(integer("length", "Two-Pole Oscillator", 15));
  return out;
}

}  // namespace zedevid::default_inputs
