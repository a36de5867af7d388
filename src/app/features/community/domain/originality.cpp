/*
 * Formats the originality figures and decides when a fork must be compared with its parent again.
 * measure hashes both strategies on each call and uses the pair of hashes as the key of a
 * one-entry cache, so the comparison is skipped while neither hash changes.
 */
#include "app/features/community/domain/originality.h"

#include <cmath>
#include <fmt/format.h>

namespace zedevid {

bool isOriginalFork(double overallSimilarity) { return overallSimilarity < 0.75; }

std::string originalityPercentText(double percentage) { return fmt::format("{:.1f}%", percentage); }

std::string facetPercentText(double score) { return fmt::format("{:.0f}%", score * 100); }

std::string shortFingerprint(const std::string& fingerprint) {
  return fingerprint.size() > 20 ? fingerprint.substr(0, 20) + "..." : fingerprint;
}

std::string originalityVerdictText(bool original, Language language) {
  if (original) {
    switch (language) {
      case Language::fr: return "Création Originale Validée (≥ 25 % de divergence)";
      case Language::ru: return "Оригинальная разработка (≥ 25% расхождения)";
      default: return "Original Blueprint Validated (≥ 25% divergence)";
    }
  }
  switch (language) {
    case Language::fr: return "Dérivé Communautaire (< 25 % de divergence)";
    case Language::ru: return "Производный форк (< 25% расхождения)";
    default: return "Derivative Community Fork (< 25% divergence)";
  }
}

// The reference points into the cache; a later call that compares again replaces what it refers
// to, so copy the result to keep it.
const SimilarityResult& OriginalityComparer::measure(const StrategyByMarket& parent, const StrategyByMarket& current) {
  std::string parentHash = StrategySimilarityService::computeStructuralHash(parent);
  std::string currentHash = StrategySimilarityService::computeStructuralHash(current);
  // The stored hashes start out empty, so last_ is tested first to tell "nothing compared yet"
  // from a match.
  if (!last_ || parentHash != parentHash_ || currentHash != currentHash_) {
    last_ = compare_ ? compare_(parent, parentHash, current, currentHash)
                     : StrategySimilarityService::compare(parent, parentHash, current, currentHash);
    ++compares_;
    // Moved after the comparison, which still reads them.
    parentHash_ = std::move(parentHash);
    currentHash_ = std::move(currentHash);
  }
  return *last_;
}

}  // namespace zedevid
