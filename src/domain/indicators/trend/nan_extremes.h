#pragma once

// Maximum and minimum in which a NaN operand gives NaN, as the trailing stops need while their ATR
// warms up (std::max and std::min keep their first operand instead).

#include <cmath>

#include "domain/indicators/rolling/rolling_calculation.h"

namespace zedevid::rolling_detail {

inline double nanMax(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : (a < b ? b : a); }
inline double nanMin(double a, double b) { return std::isnan(a) || std::isnan(b) ? kNaN : (b < a ? b : a); }

}  // namespace zedevid::rolling_detail
