#pragma once

// Small scripted runs of a calculator: a list of adds and the value expected after each.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid::testing {

struct Step {
  bool isNew;
  double value;
  std::optional<double> expected;
};

inline Step bar(double value, std::optional<double> expected = std::nullopt) { return {true, value, expected}; }
inline Step tick(double value, std::optional<double> expected = std::nullopt) { return {false, value, expected}; }

template <typename Calc>
void expectSteps(Calc& calc, const std::vector<Step>& steps, const std::string& name, double tolerance = 1e-12) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    calc.add(ValueInput{steps[i].isNew, steps[i].value});
    const std::optional<double> actual = calc.currentValue();
    if (!steps[i].expected) {
      EXPECT_FALSE(actual.has_value()) << name << " step " << i << ": got " << actual.value_or(0);
    } else if (!actual) {
      ADD_FAILURE() << name << " step " << i << ": no value, expected " << *steps[i].expected;
    } else {
      EXPECT_NEAR(*actual, *steps[i].expected, tolerance) << name << " step " << i;
    }
  }
}

// The 1-based bar that first has a value when bars 1, 2, 3, ... carry a wavy series.
template <typename Calc>
int firstBarWithValue(Calc& calc, int limit = 200) {
  for (int i = 1; i <= limit; ++i) {
    calc.add(ValueInput{true, 10 + std::sin(i * 0.7) + i * 0.1});
    if (calc.currentValue()) return i;
  }
  return -1;
}

}  // namespace zedevid::testing
