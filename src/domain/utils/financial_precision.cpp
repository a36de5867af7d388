/*
 * Fits an order size to its limits and step in binary reals, then clears their noise by printing
 * the result with as many decimals as the step's own text shows.
 */
#include "domain/utils/financial_precision.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "domain/core/number_text.h"

namespace zedevid {
namespace {

// Fixed-decimal text read back, which drops the noise of binary reals (0.030000000000000002 -> 0.03).
double roundTrip(double value, int decimals) {
  return tryParseDouble(toStringAsFixed(value, decimals)).value_or(value);
}

}  // namespace

double FinancialPrecision::clampOrderSize(double size, double minSize, double step, std::optional<double> maxSize) {
  if (!std::isfinite(size) || size <= 0) return minSize;
  if (size < minSize) size = minSize;
  if (maxSize && size > *maxSize) size = *maxSize;
  if (step <= 0) return size;
  const double r = 1.0 / step;
  const double q = size * r;
  double whole = std::floor(q);
  const double up = std::ceil(q);
  // Noise can leave a whole multiple just short: 0.29 at step 0.01 gives q = 28.999999999999996,
  // which floors to 28. The gap to 29 is below 1e-9, so 29 is taken.
  if (up != whole && up - q < 1e-9) whole = up;
  const double result = roundTrip(whole / r, std::min(decimalPlaces(step), 8));
  // Rounding down can fall below a minimum that is no multiple of the step: 0.015 at step 0.01
  // floors to 0.01, so 0.015 is returned.
  return result < minSize ? minSize : result;
}

int FinancialPrecision::decimalPlaces(double step) {
  // Written as a negation so that NaN gives 0 too.
  if (!(step > 0)) return 0;
  if (step >= 1 && std::floor(step) == step) return 0;
  const std::string text = formatDouble(step);
  const auto e = text.find('e');
  if (e != std::string::npos) {
    const std::string mantissa = text.substr(0, e);
    const auto exponent = tryParseInt(text.substr(e + 1));
    const auto point = mantissa.find('.');
    const int mantissaDecimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    if (exponent && *exponent < 0) return static_cast<int>(-*exponent) + mantissaDecimals;
    if (!exponent) return mantissaDecimals;
    return std::max(0, mantissaDecimals - static_cast<int>(*exponent));
  }
  const auto point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

double FinancialPrecision::roundToPip(double pips) {
  if (!std::isfinite(pips)) return pips;
  return roundTrip(std::round(pips * 10) / 10, 2);
}

}  // namespace zedevid
