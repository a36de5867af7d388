#pragma once

// The standard normal distribution and its inverse, the expected best Sharpe ratio of several
// independent trials and the sample percentile, as the report's statistics use them. The
// approximations are fixed (not the library's erf) so that figures are the same on every platform.

#include <span>

namespace zedevid {

struct StatisticalDistributions {
  // Φ(x) by Abramowitz and Stegun 7.1.26 (absolute error below 1.5e-7); 0.5 for NaN, exactly 0 at
  // -10 and below and exactly 1 at 10 and above.
  static double normalCdf(double x);

  // Φ⁻¹(p) by Acklam's rational approximation without refinement; -∞ at 0 and below, +∞ at 1 and above.
  static double normalInverseCdf(double p);

  // Expected maximum of the Sharpe ratios of ten independent trials of zero true skill.
  static double expectedMaxSharpe();

  // The q-quantile of an ascending list, interpolating linearly between neighbours; q is clamped to
  // [0, 1]. 0 for an empty list; NaN for a NaN q.
  static double samplePercentile(std::span<const double> sorted, double q);
};

}  // namespace zedevid
