#pragma once

// Enumerations of the trade record: its lifecycle, and how a bar that touches both the stop and the
// target of a trade is resolved. Exports record a policy by its value name.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class TradeStatus { running, closed };

// Which level a bar reached first when its range holds both the stop and the target; the default is
// `conservative` (stop first), so that a backtest never credits an unknowable win.
enum class IntraBarCollisionPolicy { conservative, candleFlow, optimistic, microstep4Point };

enum class IntraBarCollisionOutcome { stopLoss, takeProfit };

template <>
struct EnumTraits<TradeStatus> {
  static constexpr std::string_view typeName = "TradeStatus";
  static constexpr std::array<std::string_view, 2> names{"running", "closed"};
};
template <>
struct EnumTraits<IntraBarCollisionPolicy> {
  static constexpr std::string_view typeName = "IntraBarCollisionPolicy";
  static constexpr std::array<std::string_view, 4> names{"conservative", "candleFlow", "optimistic", "microstep4Point"};
};
template <>
struct EnumTraits<IntraBarCollisionOutcome> {
  static constexpr std::string_view typeName = "IntraBarCollisionOutcome";
  static constexpr std::array<std::string_view, 2> names{"stopLoss", "takeProfit"};
};

}  // namespace zedevid
