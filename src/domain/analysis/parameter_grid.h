#pragma once

// The parameter grid of a strategy optimisation: ranges of values and their cartesian product as
// parameter maps (range name → value, in the order of the ranges).

#include <string>
#include <utility>
#include <vector>

namespace zedevid {

using ParameterMap = std::vector<std::pair<std::string, double>>;

// The entries as "name: value" (values in their default text, 1.0 keeping its fraction) joined by
// `separator`; "" for an empty map.
std::string parameterMapLabel(const ParameterMap& parameters, const std::string& separator);

class NumericParameterRange {
 public:
  // A step that is not a positive number fails with an `ArgumentError`: the values would never end.
  NumericParameterRange(std::string name, double min, double max, double step = 1.0);

  const std::string& name() const { return name_; }
  double min() const { return min_; }
  double max() const { return max_; }
  double step() const { return step_; }

  // From min while not above max + 0.001, each rounded to 6 decimals; min alone when min > max.
  std::vector<double> values() const;

 private:
  std::string name_;
  double min_;
  double max_;
  double step_;
};

struct ParameterGrid {
  // The first range varies slowest; no ranges give no maps.
  static std::vector<ParameterMap> generate(const std::vector<NumericParameterRange>& ranges);
};

}  // namespace zedevid
