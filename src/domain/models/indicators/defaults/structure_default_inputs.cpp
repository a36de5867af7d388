#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/defaults/input_table_builders.h"

namespace zedevid::default_inputs {

using namespace build;

std::vector<InputIndicator> pivotPointHighLow() {
  const Group high = "Pivot High";
  const Group low = "Pivot Low";
  std::vector<InputIndicator> out;
  out.push_back(integer("leftBarsHigh", high, 8));
  out.push_back(integer("rightBarsHigh", high, 8));
  out.push_back(color("textColorH", high, 0xFF000000));
  out.push_back(color("labelColorH", high, 0xFFFFFFFF));
  out.push_back(integer("leftBarsLow", low, 8));
  out.push_back(integer("rightBarsLow", low, 8));
  out.push_back(color("textColorL", low, 0xFF000000));
  out.push_back(color("labelColorL", low, 0xFFFFFFFF));
  return out;
}

std::vector<InputIndicator> orderBlockFinder() {
  const Group settings = "Order Block Finder Settings";
  const Group colors = "Order Block Finder Colors";
  std::vector<InputIndicator> out;
  out.push_back(integer("periods", settings, 5));
  out.push_back(real("threshold", settings, 0.0));
  out.push_back(boolean("useWicks", settings, true));
  out.push_back(color("bullColor", colors, 0xFF4CAF50));
  out.push_back(color("bearColor", colors, 0xFFFF0000));
  return out;
}

std::vector<InputIndicator> breakoutFinder() {
  const Group noGroup;
  std::vector<InputIndicator> out;
  out.push_back(integer("Period", noGroup, 5).withMin(2));
  out.push_back(integer("Max Breakout Length", noGroup, 200).withMin(30).withMax(300));
  // Shown in percent; the indicator keeps the fraction.
  out.push_back(real("Threshold Rate %", noGroup, 3.0).withMin(1.0).withMax(10.0).withStep(0.1));
  out.push_back(integer("Minimum Number of Tests", noGroup, 2).withMin(1));
  out.push_back(color("Breakout Signal Color", noGroup, 0xFF2196F3));
  out.push_back(color("Breakdown Signal Color", noGroup, 0xFFF44336));
  return out;
}

std::vector<InputIndicator> msbOb() {
  const Group noGroup;
  std::vector<InputIndicator> out;
  out.push_back(integer("ZigZag Length", noGroup, 9).withMin(1));
  out.push_back(boolean("Show Zigzag", noGroup, true));
  out.push_back(real("Fib Factor", noGroup, 0.33).withMin(0.0).withMax(1.0));
  return out;
}

std::vector<InputIndicator> reversalPoints() {
  const Group reversal = "Reversal Settings";
  const Group rsi = "RSI Filter";
  std::vector<InputIndicator> out;
  // This title sizes the windows of both the highs and the lows.
  out.push_back(integer("New Low Sensitivity", reversal, 50));
  out.push_back(integer("ATR Period", reversal, 10));
  out.push_back(source("Source", reversal, CandleSource::hl2));
  out.push_back(real("ATR Multiplier", reversal, 2.0).withStep(0.1));
  out.push_back(boolean("Change ATR Calculation Method ?", reversal, true));
  out.push_back(boolean("RSI filter enable", rsi, true));
  out.push_back(integer("RSI length", rsi, 14));
  out.push_back(integer("RSI filter for bottom", rsi, 30));
  out.push_back(integer("RSI lookback for bottom", rsi, 10));
  out.push_back(integer("RSI filter for top", rsi, 70));
  out.push_back(integer("RSI lookback for top", rsi, 10));
  return out;
}

std::vector<InputIndicator> reversalFinder() {
  const Group g = "Reversal Finder";
  std::vector<InputIndicator> out;
  out.push_back(integer("lookBackPeriod", g, 20));
  out.push_back(integer("smaPeriod", g, 20));
  out.push_back(real("rangeMultiplier", g, 1.5));
  out.push_back(integer("rangeThreshold", g, 50));
  return out;
}

std::vector<InputIndicator> candlesRatios() {
  const Group g = "Candles Ratios Settings";
  std::vector<InputIndicator> out;
  out.push_back(integer("period", g, 26));
  out.push_back(smoothing("smoothType", g, SmoothType::ema));
  return out;
}

}  // namespace zedevid::default_inputs
