#include "domain/models/community/strategy_classification.h"

#include <string>

#include "domain/core/text.h"

namespace zedevid {
namespace {

std::string compactLower(std::string_view text) {
  std::string out;
  for (char c : toLowerAscii(text)) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

}  // namespace

std::string_view storedText(AssetClass value) {
  constexpr std::array<std::string_view, 3> texts{"Forex", "Crypto", "Gold"};
  return texts[static_cast<std::size_t>(value)];
}
std::string_view storedText(StrategyTimeframe value) {
  constexpr std::array<std::string_view, 5> texts{"M15", "M30", "H1", "H4", "D1"};
  return texts[static_cast<std::size_t>(value)];
}
std::string_view storedText(StrategyType value) {
  constexpr std::array<std::string_view, 6> texts{"Grid Strategy", "Momentum",     "Scalping",
                                                  "Neural Net",    "Flow Trading", "Trend"};
  return texts[static_cast<std::size_t>(value)];
}
std::string_view storedText(RiskLevel value) {
  constexpr std::array<std::string_view, 5> texts{"Low Risk", "Medium Risk", "High Risk", "Aggressive", "High Freq"};
  return texts[static_cast<std::size_t>(value)];
}

AssetClass assetClassFromName(std::string_view text) {
  const std::string t = toLowerAscii(text);
  if (t == "crypto") return AssetClass::crypto;
  if (t == "gold") return AssetClass::gold;
  return AssetClass::forex;
}

StrategyTimeframe strategyTimeframeFromName(std::string_view text) {
  const std::string t = toUpperAscii(text);
  for (StrategyTimeframe v : enumValues<StrategyTimeframe>()) {
    if (storedText(v) == t) return v;
  }
  return StrategyTimeframe::h1;
}

StrategyType strategyTypeFromName(std::string_view text) {
  const std::string t = compactLower(text);
  if (t == "grid" || t == "gridstrategy") return StrategyType::grid;
  if (t == "momentum") return StrategyType::momentum;
  if (t == "scalping") return StrategyType::scalping;
  if (t == "neuralnet") return StrategyType::neuralNet;
  if (t == "flow" || t == "flowtrading") return StrategyType::flow;
  return StrategyType::trend;
}

RiskLevel riskLevelFromName(std::string_view text) {
  const std::string t = compactLower(text);
  if (t == "low" || t == "lowrisk") return RiskLevel::low;
  if (t == "high" || t == "highrisk") return RiskLevel::high;
  if (t == "aggressive") return RiskLevel::aggressive;
  if (t == "highfreq") return RiskLevel::highFreq;
  return RiskLevel::medium;
}

}  // namespace zedevid
