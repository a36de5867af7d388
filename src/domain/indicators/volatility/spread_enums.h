#pragma once

// The six classes of a candle's total spread (high - low) and body spread (|open - close|) against
// the average true range, and of its volume against its average, largest first. Conditions store a
// class by its value name.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class SpreadTotal { ultraHigh, veryHigh, high, normal, low, veryLow };
enum class SpreadBody { ultraHigh, veryHigh, high, normal, low, veryLow };

template <>
struct EnumTraits<SpreadTotal> {
  static constexpr std::string_view typeName = "SpreadTotal";
  static constexpr std::array<std::string_view, 6> names{"ultraHigh", "veryHigh", "high", "normal", "low", "veryLow"};
};

template <>
struct EnumTraits<SpreadBody> {
  static constexpr std::string_view typeName = "SpreadBody";
  static constexpr std::array<std::string_view, 6> names{"ultraHigh", "veryHigh", "high", "normal", "low", "veryLow"};
};

// The six classes of a candle's volume against its average (Wyckoff volume), largest first.
enum class WyckoffVolumeType { ultraHigh, veryHigh, high, normal, low, veryLow };

template <>
struct EnumTraits<WyckoffVolumeType> {
  static constexpr std::string_view typeName = "WyckoffVolumeType";
  static constexpr std::array<std::string_view, 6> names{"ultraHigh", "veryHigh", "high", "normal", "low", "veryLow"};
};

// Rank for comparisons: veryLow 0 < low < normal < high < veryHigh < ultraHigh 5.
template <typename E>
constexpr int spreadRank(E cls) {
  return 5 - static_cast<int>(cls);
}

}  // namespace zedevid
