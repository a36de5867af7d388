#pragma once

// The moving-average kinds that indicator inputs offer; the smoothing switcher turns each into a
// calculator. Inputs store a kind by its value name; the order is the order of the choices.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class SmoothType { sma, ema, smma, wma, vwma, rma, swma, none, sum, hma, thma, ehma, tenkan, tema, alma };

template <>
struct EnumTraits<SmoothType> {
  static constexpr std::string_view typeName = "SmoothType";
  static constexpr std::array<std::string_view, 15> names{"sma",  "ema", "smma", "wma",  "vwma",   "rma",  "swma", "none",
                                                          "sum",  "hma", "thma", "ehma", "tenkan", "tema", "alma"};
};

}  // namespace zedevid
