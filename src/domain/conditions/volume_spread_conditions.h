#pragma once

// Conditions on a candle's spread (range and body) and volume against their recent history: the
// spread-versus-ATR classes that a Spread ATR indicator of the strategy recorded at the candle,
// body-spread comparisons with older candles, the Wyckoff volume classes and runs of rising or
// falling volume, pivots met at ultra-high volume, the market facilitation index bar classes and
// trends, and a direct volume comparison on the feed. "Or above" includes the highest class; "Or
// below" the lowest. Stateless; a missing input, indicator or recorded class is simply not met.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct VolumeSpreadKind;

class VolumeSpreadCondition final : public AtomicCondition {
 public:
  VolumeSpreadCondition(const VolumeSpreadKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);
  std::string_view className() const;
  std::vector<InputAtomicCondition> createDefaultInputs() const override;
  std::vector<IndicatorName> relatedIndicators() const override;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const VolumeSpreadKind* kind_;
};

std::span<const std::string_view> volumeSpreadConditionNames();
std::unique_ptr<AtomicCondition> makeVolumeSpreadCondition(std::string_view className, ConditionEngine& engine,
                                                           AtomicConditionSettings settings);

// "1", "1,3", "[1, 3]": the whole numbers of a stored offset list; empty when any piece is not one.
std::vector<std::int64_t> parseOffsetList(std::string_view text);

}  // namespace zedevid
