#pragma once

// Classification of a listed community strategy. Each value is stored as a display text ("Forex",
// "H1", "Trend", "Medium Risk"); the readers are lenient and never fail.

#include <array>
#include <string_view>

#include "domain/core/enum_traits.h"

namespace zedevid {

enum class AssetClass { forex, crypto, gold };
enum class StrategyTimeframe { m15, m30, h1, h4, d1 };
enum class StrategyType { grid, momentum, scalping, neuralNet, flow, trend };
enum class RiskLevel { low, medium, high, aggressive, highFreq };

template <>
struct EnumTraits<AssetClass> {
  static constexpr std::string_view typeName = "AssetClass";
  static constexpr std::array<std::string_view, 3> names{"forex", "crypto", "gold"};
};
template <>
struct EnumTraits<StrategyTimeframe> {
  static constexpr std::string_view typeName = "StrategyTimeframe";
  static constexpr std::array<std::string_view, 5> names{"m15", "m30", "h1", "h4", "d1"};
};
template <>
struct EnumTraits<StrategyType> {
  static constexpr std::string_view typeName = "StrategyType";
  static constexpr std::array<std::string_view, 6> names{"grid", "momentum", "scalping", "neuralNet", "flow", "trend"};
};
template <>
struct EnumTraits<RiskLevel> {
  static constexpr std::string_view typeName = "RiskLevel";
  static constexpr std::array<std::string_view, 5> names{"low", "medium", "high", "aggressive", "highFreq"};
};

// "Forex", "Crypto", "Gold".
std::string_view storedText(AssetClass value);
// "M15", "M30", "H1", "H4", "D1".
std::string_view storedText(StrategyTimeframe value);
// "Grid Strategy", "Momentum", "Scalping", "Neural Net", "Flow Trading", "Trend".
std::string_view storedText(StrategyType value);
// "Low Risk", "Medium Risk", "High Risk", "Aggressive", "High Freq".
std::string_view storedText(RiskLevel value);

// forex unless the lower-cased text is "crypto" or "gold".
AssetClass assetClassFromName(std::string_view text);
// h1 unless the upper-cased text is one of the stored texts.
StrategyTimeframe strategyTimeframeFromName(std::string_view text);
// Lower-cased without blanks: "grid"/"gridstrategy", "momentum", "scalping", "neuralnet",
// "flow"/"flowtrading"; anything else trend.
StrategyType strategyTypeFromName(std::string_view text);
// Lower-cased without blanks: "low"/"lowrisk", "medium"/"mediumrisk", "high"/"highrisk",
// "aggressive", "highfreq"; anything else medium.
RiskLevel riskLevelFromName(std::string_view text);

}  // namespace zedevid
