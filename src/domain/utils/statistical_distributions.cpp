#include "domain/utils/statistical_distributions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace zedevid {

double StatisticalDistributions::normalCdf(double x) {
  if (std::isnan(x)) return 0.5;
  if (x <= -10.0) return 0.0;
  if (x >= 10.0) return 1.0;
  const double z = x / 1.4142135623730951;
  const double a = std::abs(z);
  const double t = 1.0 / (1.0 + 0.3275911 * a);
  const double poly = ((((1.061405429 * t - 1.453152027) * t + 1.421413741) * t - 0.284496736) * t + 0.254829592) * t;
  double erf = 1.0 - poly * std::exp(-z * z);
  if (z < 0) erf = -erf;
  if (z == 0) erf = 0.0;
  return std::clamp((1.0 + erf) / 2.0, 0.0, 1.0);
}

double StatisticalDistributions::normalInverseCdf(double p) {
  if (p <= 0.0) return -std::numeric_limits<double>::infinity();
  if (p >= 1.0) return std::numeric_limits<double>::infinity();
  constexpr double a1 = -39.69683028665376, a2 = 220.9460984245205, a3 = -275.9285104469687, a4 = 138.357751867269,
                   a5 = -30.66479806614716, a6 = 2.506628277459239;
  constexpr double b1 = -54.47609879822406, b2 = 161.5858368580409, b3 = -155.6989798598866, b4 = 66.80131188771972,
                   b5 = -13.28068155288572;
  constexpr double c1 = -0.007784894002430293, c2 = -0.3223964580411365, c3 = -2.400758277161838,
                   c4 = -2.549732539343734, c5 = 4.374664141464968, c6 = 2.938163982698783;
  constexpr double d1 = 0.007784695709041462, d2 = 0.3224671290700398, d3 = 2.445134137142996, d4 = 3.754408661907416;
  constexpr double low = 0.02425, high = 1.0 - low;

  const auto tail = [&](double q) {
    return (((((c1 * q + c2) * q + c3) * q + c4) * q + c5) * q + c6) / ((((d1 * q + d2) * q + d3) * q + d4) * q + 1.0);
  };
  if (p < low) return tail(std::sqrt(-2.0 * std::log(p)));
  if (p > high) return -tail(std::sqrt(-2.0 * std::log(1.0 - p)));
  const double q = p - 0.5;
  const double r = q * q;
  return (((((a1 * r + a2) * r + a3) * r + a4) * r + a5) * r + a6) * q /
         (((((b1 * r + b2) * r + b3) * r + b4) * r + b5) * r + 1.0);
}

double StatisticalDistributions::expectedMaxSharpe() {
  constexpr double trials = 10.0;
  constexpr double gamma = 0.5772156649015329;  // Euler–Mascheroni
  const double p1 = std::clamp(1.0 - 1.0 / trials, 0.000001, 0.999999);
  const double p2 = std::clamp(1.0 - 1.0 / (trials * std::exp(1.0)), 0.000001, 0.999999);
  const double value = (1.0 - gamma) * normalInverseCdf(p1) + gamma * normalInverseCdf(p2);
  return value > 0.0 ? value : 0.0;
}

double StatisticalDistributions::samplePercentile(std::span<const double> sorted, double q) {
  if (sorted.empty()) return 0.0;
  if (sorted.size() == 1) return sorted[0];
  if (std::isnan(q)) return std::numeric_limits<double>::quiet_NaN();
  const double position = static_cast<double>(sorted.size() - 1) * std::clamp(q, 0.0, 1.0);
  const auto lower = static_cast<std::size_t>(std::floor(position));
  const auto upper = static_cast<std::size_t>(std::ceil(position));
  if (lower == upper) return sorted[lower];
  const double weight = position - static_cast<double>(lower);
  return sorted[lower] + (sorted[upper] - sorted[lower]) * weight;
}

}  // namespace zedevid
