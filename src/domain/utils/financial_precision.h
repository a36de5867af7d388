#pragma once

// Order sizes clamped to a broker's minimum, maximum and step, decimals of a step, and pip rounding.
// Pure functions.

#include <optional>

namespace zedevid {

struct FinancialPrecision {
  // Raises a size to `minSize`, caps it at `maxSize`, then rounds it down to a whole multiple of
  // `step` (a size within 1e-9 of the next multiple counts as that multiple). A size that is not a
  // positive finite number gives `minSize`; a step of 0 or less leaves the size unrounded.
  static double clampOrderSize(double size, double minSize, double step, std::optional<double> maxSize = std::nullopt);

  // Decimals of a step as written in its shortest form: 0.01 -> 2, 1e-7 -> 7, 2.5e-8 -> 9, 12.5 -> 1;
  // 0 for a step of 0 or less and for whole steps.
  static int decimalPlaces(double step);

  // Rounded to a tenth of a pip, halves away from zero; non-finite values unchanged.
  static double roundToPip(double pips);
};

}  // namespace zedevid
