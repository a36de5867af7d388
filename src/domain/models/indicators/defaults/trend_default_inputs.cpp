#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/defaults/input_table_builders.h"

namespace zedevid::default_inputs {

using namespace build;

namespace {

// The simple and exponential averages share one table; only the settings group differs.
std::vector<InputIndicator> movingAverage(const std::string& settingsGroup) {
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settingsGroup, 9).withMin(1));
  out.push_back(source("source", settingsGroup, CandleSource::close));
  out.push_back(integer("offset", settingsGroup, 0).withMin(-500).withMax(500));
  out.push_back(text("maType", "Smoothing", "None")
                    .withOptions({std::string("None"), std::string("SMA"), std::string("SMA + Bollinger Bands"),
                                  std::string("EMA"), std::string("SMMA (RMA)"), std::string("WMA"),
                                  std::string("VWMA")}));
  out.push_back(integer("maLength", "Smoothing", 14).withMin(1));
  out.push_back(real("bbMult", "Smoothing", 2.0).withMin(0.001).withMax(50.0).withStep(0.5));
  return out;
}

}  // namespace

std::vector<InputIndicator> simpleMovingAverage() { return movingAverage("MA Settings"); }

std::vector<InputIndicator> exponentialMovingAverage() { return movingAverage("EMA Settings"); }

std::vector<InputIndicator> superTrend() {
  const Group g = "SuperTrend Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 10));
  out.push_back(real("multiplier", g, 2.5));
  out.push_back(boolean("changeATR", g, true));
  out.push_back(source("candleSource", g, CandleSource::hl2));
  return out;
}

std::vector<InputIndicator> chandelierExit() {
  const Group g = "Chandelier Exit";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 22));
  out.push_back(real("multiplier", g, 3.0));
  out.push_back(smoothing("smoothType", g, SmoothType::rma));
  out.push_back(source("candleSource", g, CandleSource::close));
  return out;
}

std::vector<InputIndicator> wma() {
  const Group settings = "WMA Settings";
  const Group styling = "WMA Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 9).withMin(1).withMax(500).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(integer("offset", settings, 0).withMin(-500).withMax(500).withStep(1));
  out.push_back(color("wmaColor", styling, 0xFF2196F3));
  out.push_back(real("wmaStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("wmaIsVisible", styling, true));
  out.push_back(curveStyle("wmaStyle", styling, PlotStyle::line));
  return out;
}

std::vector<InputIndicator> lsma() {
  const Group settings = "LSMA Settings";
  const Group styling = "LSMA Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 25).withMin(1).withMax(500).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(integer("offset", settings, 0).withMin(-500).withMax(500).withStep(1));
  out.push_back(color("lsmaColor", styling, 0xFF9C27B0));
  out.push_back(real("lsmaStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("lsmaIsVisible", styling, true));
  out.push_back(curveStyle("lsmaStyle", styling, PlotStyle::line));
  return out;
}

std::vector<InputIndicator> tema() {
  const Group settings = "TEMA Settings";
  const Group styling = "TEMA Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 9).withMin(1).withMax(500).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(color("temaColor", styling, 0xFF2962FF));
  out.push_back(real("temaStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("temaIsVisible", styling, true));
  out.push_back(curveStyle("temaStyle", styling, PlotStyle::line));
  return out;
}

std::vector<InputIndicator> alma() {
  const Group g = "ALMA Settings";
  std::vector<InputIndicator> out;
  // Bounds so that a stored value out of range is shown as the value computed.
  out.push_back(integer("length", g, 9).withMin(1));
  out.push_back(real("offset", g, 0.85).withStep(0.01));
  out.push_back(real("sigma", g, 6.0).withStep(0.1));
  return out;
}

std::vector<InputIndicator> zema() {
  const Group g = "ZEMA Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 30).withMin(1));
  out.push_back(color("color", g, 0xFF2196F3));
  out.push_back(real("strokeWidth", g, 2.0).withMin(0.5));
  return out;
}

std::vector<InputIndicator> zlsma() {
  const Group g = "ZLSMA Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", g, 32).withMin(1));
  out.push_back(integer("offset", g, 0).withMin(0));
  return out;
}

std::vector<InputIndicator> mcginleyDynamic() {
  const Group settings = "McGinley Dynamic Settings";
  const Group styling = "McGinley Dynamic Styling";
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settings, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(source("source", settings, CandleSource::close));
  out.push_back(color("mdColor", styling, 0xFFFF9800));
  out.push_back(real("mdStrokeWidth", styling, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(boolean("mdIsVisible", styling, true));
  return out;
}

std::vector<InputIndicator> trama() {
  std::vector<InputIndicator> out;
  // The only capitalised title among the moving averages; stored settings depend on it.
  out.push_back(integer("Length", "Settings", 99).withMin(1).withMax(500));
  return out;
}

std::vector<InputIndicator> volumeWeightedTrend() {
  const Group g = "Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("vwmaLength", g, 34));
  out.push_back(real("atrMultiplier", g, 1.5));
  return out;
}

std::vector<InputIndicator> sslHybrid() {
  const Group display = "Display Controls";
  const Group colors = "Colors";
  const Group baseline = "Baseline Settings";
  const Group ssl = "SSL Settings";
  const Group exitGroup = "Exit Settings";
  const Group atrGroup = "ATR Settings";
  const Group risk = "Risk Assessment";
  const Group jurik = "Jurik (JMA) Settings";
  const Group kijun = "Kijun Settings";
  const Group vama = "VAMA Settings";
  const Group modular = "Modular Filter Settings";
  const Group edsma = "EDSMA Settings";
  std::vector<InputIndicator> out;
  out.push_back(choice("Display Mode", display, "Full Display",
                       {"Baseline Only", "Baseline + SSL", "SSL Only", "Entry/Exit Only", "Full Display"}));
  out.push_back(boolean("Color Bars", display, true));
  out.push_back(boolean("Show Signal Diamonds", display, true));
  out.push_back(boolean("Show Risk Table", display, true));
  out.push_back(color("Bullish Color", colors, 0xFF00C3FF));
  out.push_back(color("Bearish Color", colors, 0xFFFF0062));
  out.push_back(choice("Baseline Type", baseline, "HMA",
                       {"SMA", "EMA", "DEMA", "TEMA", "LSMA", "WMA", "MF", "VAMA", "TMA", "HMA", "JMA", "Kijun v2",
                        "EDSMA", "McGinley"}));
  out.push_back(integer("Baseline Length", baseline, 60).withMin(1));
  out.push_back(source("Source", baseline, CandleSource::close));
  out.push_back(boolean("Show Baseline Channel", baseline, true));
  out.push_back(real("Channel Multiplier", baseline, 0.2).withMin(0.0).withMax(10.0).withStep(0.05));
  out.push_back(boolean("Use True Range for Channel", baseline, true));
  out.push_back(choice("SSL2 Type", ssl, "JMA",
                       {"SMA", "EMA", "DEMA", "TEMA", "WMA", "MF", "VAMA", "TMA", "HMA", "JMA", "McGinley"}));
  out.push_back(integer("SSL2 Length", ssl, 5).withMin(1));
  out.push_back(real("Continuation ATR Criteria", ssl, 0.9).withMin(0.0).withMax(5.0).withStep(0.1));
  out.push_back(choice("Exit Type", exitGroup, "HMA",
                       {"DEMA", "TEMA", "LSMA", "VAMA", "TMA", "HMA", "JMA", "Kijun v2", "McGinley", "MF"}));
  out.push_back(integer("Exit Length", exitGroup, 15).withMin(1));
  out.push_back(integer("ATR Period", atrGroup, 14).withMin(1));
  out.push_back(real("ATR Multiplier", atrGroup, 1.0).withMin(0.0).withMax(10.0).withStep(0.1));
  out.push_back(choice("ATR Smoothing", atrGroup, "WMA", {"RMA", "SMA", "EMA", "WMA"}));
  out.push_back(boolean("Show ATR Bands", atrGroup, false));
  out.push_back(integer("Risk Lookback Period", risk, 100).withMin(50).withMax(500));
  out.push_back(real("Risk Sensitivity", risk, 2.0).withMin(0.2).withMax(3.0).withStep(0.1));
  out.push_back(boolean("Enable Risk Gradient", risk, true));
  out.push_back(integer("Phase", jurik, 3).withMin(-200).withMax(200));
  out.push_back(integer("Power", jurik, 1).withMin(1).withMax(5));
  out.push_back(integer("Kijun MOD Divider", kijun, 1).withMin(1).withMax(4));
  out.push_back(integer("Volatility Lookback Length", vama, 10).withMin(1));
  out.push_back(real("Beta", modular, 0.8).withMin(0.0).withMax(1.0).withStep(0.1));
  out.push_back(boolean("Feedback", modular, false));
  out.push_back(real("Feedback Weighting", modular, 0.5).withMin(0.0).withMax(1.0).withStep(0.1));
  out.push_back(integer("Super Smoother Filter Length", edsma, 20).withMin(1));
  out.push_back(integerChoice("Super Smoother Filter Poles", edsma, 2, {2, 3}));
  return out;
}

std::vector<InputIndicator> hullSuite() {
  const Group g = "Hull Suite Settings";
  const Group colors = "Hull Suite Colors";
  std::vector<InputIndicator> out;
  out.push_back(source("Source", g, CandleSource::close));
  out.push_back(smoothing("Hull Variation", g, SmoothType::hma, {SmoothType::hma, SmoothType::thma, SmoothType::ehma}));
  out.push_back(integer("Length(180-200 for floating S/R , 55 for swing entry)", g, 55));
  out.push_back(real("Length multiplier (Used to view higher timeframes with straight band)", g, 1.0));
  out.push_back(boolean("Show Hull MA from X timeframe? (good for scalping)", g, false));
  out.push_back(text("Higher timeframe", g, "240"));
  out.push_back(boolean("Color Hull according to trend?", g, true));
  out.push_back(boolean("Color candles based on Hull's Trend?", g, false));
  out.push_back(boolean("Show as a Band?", g, true));
  out.push_back(integer("Line Thickness", g, 1));
  out.push_back(integer("Band Transparency", g, 40));
  out.push_back(color("colorUp", colors, 0xFF00FF00));
  out.push_back(color("colorDown", colors, 0xFFFF0000));
  out.push_back(color("colorNeutral", colors, 0xFFFF9800));
  return out;
}

std::vector<InputIndicator> donchianTrendRibbon() {
  const Group settings = "Donchian Settings";
  const Group colors = "Colors";
  std::vector<InputIndicator> out;
  out.push_back(integer("dlen", settings, 20).withMin(10).withMax(100));
  out.push_back(real("Bar Width Ratio", settings, 0.85).withMin(0.1).withMax(1.0).withStep(0.05));
  out.push_back(color("Bullish Active", colors, 0xFF00FF00));
  out.push_back(color("Bullish Inactive", colors, 0x9F00FF00));
  out.push_back(color("Bearish Active", colors, 0xFFFF0000));
  out.push_back(color("Bearish Inactive", colors, 0x9FFF0000));
  return out;
}

std::vector<InputIndicator> parabolicSar() {
  const Group settings = "Settings";
  const Group style = "Style";
  std::vector<InputIndicator> out;
  out.push_back(real("start", settings, 0.02));
  out.push_back(real("increment", settings, 0.02));
  out.push_back(real("maximum", settings, 0.2));
  out.push_back(color("dotBullishColor", style, 0xFF4CAF50));
  out.push_back(color("dotBearishColor", style, 0xFFFF0000));
  out.push_back(real("dotBullishWidth", style, 2.0));
  out.push_back(real("dotBearishWidth", style, 2.0));
  out.push_back(curveStyle("curveType", style, PlotStyle::cross));
  out.push_back(boolean("sarIsVisible", style, true));
  out.push_back(integer("lookBackPeriod", settings, 5));
  return out;
}

std::vector<InputIndicator> ichimoku() {
  const Group settings = "Ichimoku Settings";
  const Group colors = "Ichimoku Colors";
  const Group stroke = "Ichimoku Stroke";
  std::vector<InputIndicator> out;
  out.push_back(integer("conversionPeriod", settings, 9).withMin(1));
  out.push_back(integer("basePeriod", settings, 26).withMin(1));
  out.push_back(integer("leadingSpanBPeriod", settings, 52).withMin(1));
  out.push_back(integer("laggingSpanPeriod", settings, 26).withMin(1));
  out.push_back(color("conversionLineColor", colors, 0xFF2962FF));
  out.push_back(color("baseLineColor", colors, 0xFFB71C1C));
  out.push_back(color("laggingSpanColor", colors, 0xFF43A047));
  out.push_back(color("leadingSpanAColor", colors, 0xFFA5D6A7));
  out.push_back(color("leadingSpanBColor", colors, 0xFFEF9A9A));
  out.push_back(real("conversionLineStrokeWidth", stroke, 1.0));
  out.push_back(real("baseLineStrokeWidth", stroke, 1.0));
  out.push_back(real("laggingSpanStrokeWidth", stroke, 1.0));
  out.push_back(real("leadingSpanAStrokeWidth", stroke, 1.0));
  out.push_back(real("leadingSpanBStrokeWidth", stroke, 1.0));
  out.push_back(boolean("cloudFillIsVisible", colors, true));
  out.push_back(color("cloudFillTopColor", colors, 0x1943A047));
  out.push_back(color("cloudFillBottomColor", colors, 0x19F44336));
  return out;
}

std::vector<InputIndicator> utBotAlerts() {
  const Group noGroup;
  std::vector<InputIndicator> out;
  out.push_back(real("Key Value", noGroup, 1.0).withMin(0.1).withStep(0.1));
  out.push_back(integer("ATR Period", noGroup, 10).withMin(1.0));
  return out;
}

std::vector<InputIndicator> alphaTrend() {
  const Group noGroup;
  std::vector<InputIndicator> out;
  out.push_back(real("Multiplier", noGroup, 1.0).withMin(0.1).withStep(0.1));
  out.push_back(integer("Common Period", noGroup, 14).withMin(1));
  out.push_back(boolean("Show Signals?", noGroup, true));
  out.push_back(boolean("Change calculation (no volume data)?", noGroup, false));
  out.push_back(color("Line 1 Color", noGroup, 0xFF0022FC));
  out.push_back(color("Line 2 Color", noGroup, 0xFFFC0400));
  return out;
}

std::vector<InputIndicator> halfTrend() {
  const Group calculation = "Calculation";
  const Group visuals = "Visuals";
  std::vector<InputIndicator> out;
  // Bounds so that a stored window below one bar is shown as the window computed.
  out.push_back(integer("Amplitude", calculation, 2).withMin(1));
  out.push_back(integer("Channel Deviation", calculation, 2).withMin(0));
  out.push_back(boolean("Show Arrows", visuals, true));
  out.push_back(boolean("Show Channels", visuals, true));
  out.push_back(boolean("Show Buy/Sell Labels", visuals, true));
  return out;
}

std::vector<InputIndicator> rangeFilter() {
  const Group g = "Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("Sampling Period", g, 100).withMin(1).withMax(1000));
  out.push_back(real("Range Multiplier", g, 3.0).withMin(0.1).withMax(20.0).withStep(0.1));
  out.push_back(boolean("Color Bars", g, true));
  return out;
}

std::vector<InputIndicator> profitMaximizer() {
  const Group g = "Profit Maximizer Settings";
  std::vector<InputIndicator> out;
  out.push_back(source("candleSource", g, CandleSource::hl2));
  // Bounds so that a stored length below one bar is shown as the length computed.
  out.push_back(integer("atrLength", g, 10).withMin(1));
  out.push_back(real("atrMultiplier", g, 3.0).withMin(0.0));
  out.push_back(smoothing("smoothType", g, SmoothType::ema));
  out.push_back(integer("smoothLength", g, 10).withMin(1));
  out.push_back(boolean("changeAtrCalculationMethod", g, true));
  out.push_back(boolean("normalizeAtr", g, false));
  return out;
}

std::vector<InputIndicator> aura() {
  const Group noGroup;
  std::vector<InputIndicator> out;
  // Bounds so that a stored period below one candle is shown as the period computed.
  out.push_back(integer("ATR Period", noGroup, 1).withMin(1));
  out.push_back(real("ATR Multiplier", noGroup, 5.0));
  out.push_back(integer("Alpha Period", noGroup, 14).withMin(1));
  out.push_back(real("Alpha Multiplier", noGroup, 1.0));
  out.push_back(integer("Magic Period", noGroup, 20).withMin(1));
  out.push_back(real("Magic Multiplier", noGroup, 1.0));
  return out;
}

}  // namespace zedevid::default_inputs
