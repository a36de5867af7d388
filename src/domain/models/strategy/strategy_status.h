#pragma once

// Run status of a strategy; stored by its value name ("running", "paused", "stopped").

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class StrategyStatus { running, paused, stopped };

template <>
struct EnumTraits<StrategyStatus> {
  static constexpr std::string_view typeName = "StrategyStatus";
  static constexpr std::array<std::string_view, 3> names{"running", "paused", "stopped"};
};

}  // namespace zedevid
