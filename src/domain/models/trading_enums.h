#pragma once

// Enumerations of the trading engine that stored records carry: the market bias of a strategy, its
// trading style and the side of a dashboard trade. Stored by value name.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class BiasDirection { bullish, bearish, neutral };
enum class TradingStyle { scalping, trendFollowing };
enum class TradeDirection { buy, sell };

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

}  // namespace zedevid
