/*
 * Builds the default input lists of four trend indicators. The two averages go through one shared
 * helper, while the other two fill their own vector; each call returns a new list that the caller
 * owns.
 */
#include "domain/indicators/defaults/default_input_tables.h"
#include "domain/indicators/defaults/input_table_builders.h"

namespace zedevid::default_inputs {

using namespace build;

namespace {

// The simple and exponential averages share one table; only the settings group differs.
std::vector<InputIndicator> movingAverage(const std::string& settingsGroup) {
  std::vector<InputIndicator> out;
  out.push_back(integer("length", settingsGroup, 9).withMin(1));
  out.push_back(source("source", settingsGroup, CandleSource::close));
  out.push_back(integer("offset", settingsGroup, 0).withMin(-500).withMax(500));
  // The default has to be one of the options. Each option is an explicit std::string because
  // InputValue also holds bool, and a bare literal is a pointer, which C++ can convert to bool.
  out.push_back(text("maType", "Smoothing", "None")
                    .withOptions({std::string("None"), std::string("SMA"), std::string("SMA + Bollinger Bands"),
                                  std::string("EMA"), std::string("SMMA (RMA)"), std::string("WMA"),
                                  std::string("VWMA")}));
  // The group name is fixed here, so both averages keep their smoothing entries under the same
  // group.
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
  // Starts from hl2, whereas the other tables here start from close.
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

}  // namespace zedevid::default_inputs
