#pragma once

// The unit in which stop and limit distances of a deal ticket are expressed, with its display label
// and short unit text. Stored by value name; never parsed.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class DealDistanceUnitType { points, pips, ticks, price };

template <>
struct EnumTraits<DealDistanceUnitType> {
  static constexpr std::string_view typeName = "DealDistanceUnitType";
  static constexpr std::array<std::string_view, 4> names{"points", "pips", "ticks", "price"};
};

// "Points", "Pips", "Ticks", "Price Level".
constexpr std::string_view label(DealDistanceUnitType unit) {
  constexpr std::array<std::string_view, 4> labels{"Points", "Pips", "Ticks", "Price Level"};
  return labels[static_cast<std::size_t>(unit)];
}

// "pts", "pips", "ticks", "niveau".
constexpr std::string_view unitText(DealDistanceUnitType unit) {
  constexpr std::array<std::string_view, 4> units{"pts", "pips", "ticks", "niveau"};
  return units[static_cast<std::size_t>(unit)];
}

}  // namespace zedevid
