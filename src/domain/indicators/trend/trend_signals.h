#pragma once

// The trend directions that trend kinds carry as plot data for the readers of their history.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

// The state of the Volume Weighted Trend: the close left the envelope upwards or downwards.
enum class VolumeWeightedTrendSignal { buyTrend, sellTrend };

template <>
struct EnumTraits<VolumeWeightedTrendSignal> {
  static constexpr std::string_view typeName = "VolumeWeightedTrendSignal";
  static constexpr std::array<std::string_view, 2> names{"buyTrend", "sellTrend"};
};

// The direction state of the trailing-stop kinds.
enum class TradingSignal { buy, sell };

template <>
struct EnumTraits<TradingSignal> {
  static constexpr std::string_view typeName = "TradingSignal";
  static constexpr std::array<std::string_view, 2> names{"buy", "sell"};
};

}  // namespace zedevid
