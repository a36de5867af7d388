#pragma once

// The one reading of a number cell in the candle and price files that users pick: a point or a
// single comma is the decimal mark ("1.0853", "1,0853"); a cell holding both marks, or either mark
// more than once ("1,234.50", "1.234,50", "1,234,567"), uses grouping marks that could mean two
// different numbers and is refused rather than guessed. Surrounding white space is allowed; an
// exponent ("1e-7") is read; anything else is refused.

#include <optional>
#include <string_view>

namespace zedevid {

std::optional<double> readDecimalCell(std::string_view cell);

}  // namespace zedevid
