#pragma once

// How far a fork has moved from its parent, for the editor's originality card. The comparison runs
// again only when the structural hash of either side changed: an editor rebuild that changed
// nothing reuses the last result.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/validation/strategy_similarity_service.h"

namespace zedevid {

// Below 75 % similarity (more than 25 % divergence) a fork is an original blueprint; exactly 75 %
// and anything that is not a number stay derivative.
bool isOriginalFork(double overallSimilarity);

// "25.1%": one decimal.
std::string originalityPercentText(double percentage);
// "46%": a facet score in [0, 1] as a whole percentage.
std::string facetPercentText(double score);
// The first 20 characters and "..." for a longer fingerprint.
std::string shortFingerprint(const std::string& fingerprint);
std::string originalityVerdictText(bool original, Language language);

class OriginalityComparer {
 public:
  // Parent and current with their structural hashes.
  using Compare = std::function<SimilarityResult(const StrategyByMarket&, const std::string&, const StrategyByMarket&,
                                                 const std::string&)>;
  explicit OriginalityComparer(Compare compare = {}) : compare_(std::move(compare)) {}

  // The parent first, as the similarity service expects.
  const SimilarityResult& measure(const StrategyByMarket& parent, const StrategyByMarket& current);
  std::int64_t compareCount() const { return compares_; }

 private:
  Compare compare_;
  std::string parentHash_;
  std::string currentHash_;
  std::optional<SimilarityResult> last_;
  std::int64_t compares_ = 0;
};

}  // namespace zedevid
