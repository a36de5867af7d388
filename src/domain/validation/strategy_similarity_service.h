#pragma once

// The structural fingerprint of a strategy and how far two strategies differ. The fingerprint
// covers what decides trading (indicators with their inputs, reasons with their conditions, a few
// risk and sizing properties) and ignores identity, naming and bookkeeping. It is stored with every
// strategy row, so its canonical text must never change.

#include <string>

#include "domain/models/strategy/strategy_by_market.h"

namespace zedevid {

struct SimilarityResult {
  double overallSimilarity = 0.0;
  double indicatorSimilarity = 0.0;
  double conditionSimilarity = 0.0;
  double riskSimilarity = 0.0;
  std::string structuralHash;  // of the second strategy compared
  bool hasParameterJitter = false;

  double similarityPercentage() const;
  double divergencePercentage() const;
};

class StrategySimilarityService {
 public:
  // 64 lower-case hexadecimal digits: the SHA-256 of `canonicalText`.
  static std::string computeStructuralHash(const StrategyByMarket& strategy);
  // The text that the hash digests.
  static std::string canonicalText(const StrategyByMarket& strategy);
  static SimilarityResult compare(const StrategyByMarket& first, const StrategyByMarket& second);
  // The same with the structural hashes already known (a list compared against one strategy, a
  // caller that keeps them), so neither is digested again.
  static SimilarityResult compare(const StrategyByMarket& first, const std::string& firstHash, const StrategyByMarket& second,
                                  std::string secondHash);

  // The parts of `compare`, each in [0, 1].
  static double compareInputParameters(const std::vector<InputIndicator>& first,
                                       const std::vector<InputIndicator>& second);
  static double compareConditions(const ReasonCompositeMap& first, const ReasonCompositeMap& second);
  static double compareCompositeLists(const std::vector<CompositeConditionString>& first,
                                      const std::vector<CompositeConditionString>& second);
  static double compareAtomicChildren(const ConditionChildren& first, const ConditionChildren& second);
  static double compareRiskAndProperties(const StrategyByMarket& first, const StrategyByMarket& second);
};

}  // namespace zedevid
