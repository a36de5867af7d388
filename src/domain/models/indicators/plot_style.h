#pragma once

// How a curve and a level line are drawn: stored input values as well as plot styles, so they sit
// with the inputs.

#include <array>
#include <cstdint>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class PlotStyle : std::uint8_t { line, histogram, cross, scatter };
enum class HLineStyle : std::uint8_t { solid, dotted, dashed };

template <>
struct EnumTraits<PlotStyle> {
  static constexpr std::string_view typeName = "PlotStyle";
  static constexpr std::array<std::string_view, 4> names{"line", "histogram", "cross", "scatter"};
};
template <>
struct EnumTraits<HLineStyle> {
  static constexpr std::string_view typeName = "HLineStyle";
  static constexpr std::array<std::string_view, 3> names{"solid", "dotted", "dashed"};
};

}  // namespace zedevid
