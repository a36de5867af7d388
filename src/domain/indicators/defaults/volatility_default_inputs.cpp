/*
 * Builds the default input lists of three volatility indicators, each as a new vector that the
 * caller owns.
 */
#include "domain/indicators/defaults/default_input_tables.h"
#include "domain/indicators/defaults/input_table_builders.h"

namespace zedevid::default_inputs {

using namespace build;

// Calculation entries and drawing entries go into separate groups, and a saved value is matched by
// title together with its group first.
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
  // Titled "period" here but "length" in atr(), so a saved value for one does not match the other
  // by title.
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
  // The six ratios rise from 0.1 to 4.0 in list order. They are separate entries without limits,
  // so this table itself does not tie one to the next.
  out.push_back(real("ratioVeryLowSpread", g, 0.1));
  out.push_back(real("ratioLowSpread", g, 0.4));
  out.push_back(real("ratioNormalSpread", g, 0.8));
  out.push_back(real("ratioHighSpread", g, 1.2));
  out.push_back(real("ratioVeryHighSpread", g, 1.8));
  out.push_back(real("ratioUltraHighSpread", g, 4.0));
  return out;
}

}  // namespace zedevid::default_inputs
