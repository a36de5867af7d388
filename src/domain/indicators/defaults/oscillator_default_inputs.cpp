/*
 * Builds the default input lists of three oscillator indicators, one free function for each. A
 * call fills a fresh vector in a fixed order and returns it by value, so the caller owns the
 * result and the functions share no state. An entry starts from a title, a group and a default,
 * and chained calls such as withMin, withMax and withStep add its limits. Titles are more than
 * labels: Indicator::initInputsIndicators matches saved values against them, so a renamed title
 * loses its saved values unless translateInputTitle maps the old one.
 */
#include "domain/indicators/defaults/default_input_tables.h"
#include "domain/indicators/defaults/input_table_builders.h"

namespace zedevid::default_inputs {

using namespace build;

// Everything sits in one group and no title repeats within this table, so a saved value can still
// find its entry by title alone when its group was stored under another name.
std::vector<InputIndicator> relativeStrengthIndex() {
  const Group g = "RSI Settings";
  const std::vector<InputValue> trueFalse{true, false};
  std::vector<InputIndicator> out;
  out.push_back(boolean("isVisible", g, true).withOptions(trueFalse));
  out.push_back(integer("rsiLength", g, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(integer("smaLength", g, 14).withMin(1).withMax(100).withStep(1));
  out.push_back(smoothing("smoothType", g, SmoothType::sma));
  out.push_back(source("candleSource", g, CandleSource::close));
  // From 0.5 to 10.0 in steps of 0.5 gives 20 possible widths; the default 2.0 is the fourth.
  out.push_back(real("rsiStrokeWidth", g, 2.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(real("smaRsiStrokeWidth", g, 2.0).withMin(0.5).withMax(10.0).withStep(0.5));
  out.push_back(color("rsiColor", g, 0xFF7E57C2));
  out.push_back(color("smaRsiColor", g, 0xFFFFEB3B));
  out.push_back(color("rsiUpperBandColor", g, 0xFF787B86));
  out.push_back(color("rsiMiddleBandColor", g, 0x7F787B86));
  out.push_back(color("rsiLowerBandColor", g, 0xFF787B86));
  // Same RGB as rsiColor behind a lower alpha byte: 0x19 is 25 of 255, about 10 percent opaque.
  // The two fills below use 0x66, which is 102 of 255, or 40 percent.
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
  // The three MACD lengths carry no limits in this table, while the stroke width further down
  // does.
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
  // The titles fastLength and slowLength also occur in macd(). They do not clash, because each
  // indicator holds its own input list.
  out.push_back(integer("fastLength", settings, 5).withMin(1).withMax(2000));
  out.push_back(integer("slowLength", settings, 34).withMin(1).withMax(2000));
  out.push_back(color("AO Growing", colors, 0xFF009688));
  out.push_back(color("AO Falling", colors, 0xFFF44336));
  out.push_back(boolean("aoIsVisible", colors, true));
  out.push_back(real("AO Stroke Width", colors, 1.5).withMin(0.5).withMax(10.0).withStep(0.5));
  return out;
}

}  // namespace zedevid::default_inputs
