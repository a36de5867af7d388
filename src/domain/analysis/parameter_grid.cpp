/*
 * Expands each range into its list of values and builds the cartesian product of those lists, one
 * range at a time. The constructor rejects a step that could not advance, which the loop in
 * values() relies on to end. The resulting maps keep the order of the ranges, and the label text
 * follows that order.
 */
#include "domain/analysis/parameter_grid.h"

#include <cmath>

#include "domain/core/errors.h"
#include "domain/core/number_text.h"

namespace zedevid {

std::string parameterMapLabel(const ParameterMap& parameters, const std::string& separator) {
  std::string text;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (i > 0) text += separator;
    text += parameters[i].first;
    text += ": ";
    text += formatDouble(parameters[i].second);
  }
  return text;
}

NumericParameterRange::NumericParameterRange(std::string name, double min, double max, double step)
    : name_(std::move(name)), min_(min), max_(max), step_(step) {
  if (!(std::isfinite(step) && step > 0.0)) throw ArgumentError("A parameter range needs a positive step");
}

std::vector<double> NumericParameterRange::values() const {
  if (min_ > max_) return {min_};
  std::vector<double> out;
  // The tolerance keeps the last value despite rounding: 0 to 0.3 by 0.1 adds up to
  // 0.30000000000000004, which is still taken.
  for (double v = min_; v <= max_ + 0.001; v += step_) {
    // Written with six decimals and read back, so that accumulated steps land on clean values.
    out.push_back(tryParseDouble(toStringAsFixed(v, 6)).value_or(v));
  }
  return out;
}

std::vector<ParameterMap> ParameterGrid::generate(const std::vector<NumericParameterRange>& ranges) {
  if (ranges.empty()) return {};
  // One empty map to extend; starting from none, the product would stay empty. Ranges of 2 and 3
  // values grow it to 2, then 6 maps.
  std::vector<ParameterMap> maps{ParameterMap{}};
  for (const auto& range : ranges) {
    const std::vector<double> values = range.values();
    std::vector<ParameterMap> next;
    next.reserve(maps.size() * values.size());
    for (const auto& map : maps) {
      for (double v : values) {
        ParameterMap copy = map;
        bool replaced = false;
        for (auto& [name, value] : copy) {
          // A second range of the same name overwrites the earlier value in place, so names stay
          // unique within a map.
          if (name == range.name()) {
            value = v;
            replaced = true;
          }
        }
        if (!replaced) copy.emplace_back(range.name(), v);
        next.push_back(std::move(copy));
      }
    }
    maps = std::move(next);
  }
  return maps;
}

}  // namespace zedevid
