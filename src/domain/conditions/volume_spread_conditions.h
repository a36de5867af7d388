#pragma once

// Conditions on a candle's spread (range and body) and volume against their recent history: the
// spread-versus-ATR classes that a Spread ATR indicator of the strategy recorded at the candle,
// body-spread comparisons with older candles, the Wyckoff volume classes and runs of rising or
// falling volume, pivots met at ultra-high volume, the market facilitation index bar classes and
// trends, and a direct volume comparison on the feed. "Or above" includes the highest class; "Or
// below" the lowest. A missing input, indicator or recorded class is simply not met. The pivot
// members keep an index of the pivots at ultra-high volume between evaluations (see
// pivot_volume_index.h); every other member is stateless.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "domain/conditions/atomic_condition.h"

namespace zedevid {

struct VolumeSpreadKind;
class PivotVolumeIndex;

class VolumeSpreadCondition final : public AtomicCondition {
 public:
  VolumeSpreadCondition(const VolumeSpreadKind& kind, ConditionEngine& engine, AtomicConditionSettings settings);
  ~VolumeSpreadCondition() override;
  std::string_view className() const;
  bool testReadsCandlesOnly() const override { return true; }
  // Built on first use; answers depend only on the indicators' histories, so it is not part of
  // the condition's observable state.
  PivotVolumeIndex& pivotVolumeIndex() const;
  std::vector<InputAtomicCondition> createDefaultInputs() const override;
  std::vector<IndicatorName> relatedIndicators() const override;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  const VolumeSpreadKind* kind_;
  mutable std::unique_ptr<PivotVolumeIndex> pivotIndex_;
};

std::span<const std::string_view> volumeSpreadConditionNames();
std::unique_ptr<AtomicCondition> makeVolumeSpreadCondition(std::string_view className, ConditionEngine& engine,
                                                           AtomicConditionSettings settings);

// "1", "1,3", "[1, 3]": the whole numbers of a stored offset list; empty when any piece is not one.
std::vector<std::int64_t> parseOffsetList(std::string_view text);

}  // namespace zedevid
