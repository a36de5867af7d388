#include "domain/candles/decimal_cell.h"

#include <algorithm>
#include <array>

#include "domain/core/number_text.h"
#include "domain/core/text.h"

namespace zedevid {

std::optional<double> readDecimalCell(std::string_view cell) {
  cell = trim(cell);
  const auto commas = std::count(cell.begin(), cell.end(), ',');
  const auto points = std::count(cell.begin(), cell.end(), '.');
  if (commas + points > 1) return std::nullopt;
  if (commas == 0) return tryParseDouble(cell);
  std::array<char, 64> buffer{};
  if (cell.size() > buffer.size()) return std::nullopt;
  std::copy(cell.begin(), cell.end(), buffer.begin());
  *std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(cell.size()), ',') = '.';
  return tryParseDouble(std::string_view(buffer.data(), cell.size()));
}

}  // namespace zedevid
