#pragma once

// Enumerations of the trading engine that stored records carry: the market bias of a strategy, its
// trading style, the side of a dashboard trade and the sizing model of the position sizing engine.
// Stored by value name.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class BiasDirection { bullish, bearish, neutral };
enum class TradingStyle { scalping, trendFollowing };
enum class TradeDirection { buy, sell };
enum class PositionSizingModel { fixedUnits, fixedRiskFraction, volatilityTargetAtr, halfKelly };

template <>
struct EnumTraits<BiasDirection> {
  static constexpr std::string_view typeName = "BiasDirection";
  static constexpr std::array<std::string_view, 3> names{"bullish", "bearish", "neutral"};
};
template <>
struct EnumTraits<TradingStyle> {
  static constexpr std::string_view typeName = "TradingStyle";
  static constexpr std::array<std::string_view, 2> names{"scalping", "trendFollowing"};
};
template <>
struct EnumTraits<TradeDirection> {
  static constexpr std::string_view typeName = "TradeDirection";
  static constexpr std::array<std::string_view, 2> names{"buy", "sell"};
};

template <>
struct EnumTraits<PositionSizingModel> {
  static constexpr std::string_view typeName = "PositionSizingModel";
  static constexpr std::array<std::string_view, 4> names{"fixedUnits", "fixedRiskFraction", "volatilityTargetAtr",
                                                         "halfKelly"};
};

}  // namespace zedevid
