#pragma once

// Number texts as the system writes them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zedevid {

// Shortest round-trip decimal: "70.0" for whole reals, "0.1", "1e-7" and "1e+21" outside
// 1e-6 <= |x| < 1e21, "NaN", "Infinity", "-Infinity", "-0.0".
std::string formatDouble(double value);

// Fixed-decimal display that rounds an exact half away from zero (2.5 -> "3", 0.125 -> "0.13")
// and keeps the minus sign of a negative value that rounds to zero ("-0.00").
std::string toStringAsFixed(double value, int fractionDigits);

// Whole-number reading: optional sign and digits only, within 64 bits.
std::optional<std::int64_t> tryParseInt(std::string_view text);
// Real-number reading of decimal and exponent forms (and "NaN", "Infinity"); surrounding
// white space is allowed, anything else fails.
std::optional<double> tryParseDouble(std::string_view text);

}  // namespace zedevid
