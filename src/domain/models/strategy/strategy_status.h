#pragma once

// Run status of a strategy, stored by its value name ("running", "paused", "stopped"), and the
// operations a user applies to a launched strategy.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class StrategyStatus { running, paused, stopped };
enum class StrategyControlAction { resume, pause, stop };

template <>
struct EnumTraits<StrategyStatus> {
  static constexpr std::string_view typeName = "StrategyStatus";
  static constexpr std::array<std::string_view, 3> names{"running", "paused", "stopped"};
};

template <>
struct EnumTraits<StrategyControlAction> {
  static constexpr std::string_view typeName = "StrategyControlAction";
  static constexpr std::array<std::string_view, 3> names{"resume", "pause", "stop"};
};

// Resume runs, pause pauses, stop stops.
constexpr StrategyStatus statusAfter(StrategyControlAction action) {
  switch (action) {
    case StrategyControlAction::resume: return StrategyStatus::running;
    case StrategyControlAction::pause: return StrategyStatus::paused;
    case StrategyControlAction::stop: break;
  }
  return StrategyStatus::stopped;
}

}  // namespace zedevid
