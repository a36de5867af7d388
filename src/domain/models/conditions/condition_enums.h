#pragma once

// Enumerations of strategy conditions that also type condition inputs; stored by value name.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class ReasonCategory { buy, sell, close, trigger_function };

// Whether a reason is currently inverted; evaluation ignores it, the conditions that test the
// inversion of all reasons read it.
enum class InvertedType { isNotInverted, isInverted };

enum class CompareOperator {
  greaterThan,
  lessThan,
  greaterThanOrEqual,
  lessThanOrEqual,
  equal,
  crossover,
  crossunder,
  isNull,
  isNotNull,
};

template <>
struct EnumTraits<ReasonCategory> {
  static constexpr std::string_view typeName = "ReasonCategory";
  static constexpr std::array<std::string_view, 4> names{"buy", "sell", "close", "trigger_function"};
};

template <>
struct EnumTraits<InvertedType> {
  static constexpr std::string_view typeName = "InvertedType";
  static constexpr std::array<std::string_view, 2> names{"isNotInverted", "isInverted"};
};

template <>
struct EnumTraits<CompareOperator> {
  static constexpr std::string_view typeName = "CompareOperator";
  static constexpr std::array<std::string_view, 9> names{"greaterThan",     "lessThan",  "greaterThanOrEqual",
                                                         "lessThanOrEqual", "equal",     "crossover",
                                                         "crossunder",      "isNull",    "isNotNull"};
};

}  // namespace zedevid
