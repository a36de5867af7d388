#pragma once

// The condition whose test the user assembles: two value sources compared with an operator at the
// evaluated candle (crosses also read the previous, older candle).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/conditions/atomic_condition.h"
#include "domain/conditions/value_source.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

class CompareValuesCondition final : public AtomicCondition {
 public:
  CompareValuesCondition(ConditionEngine& engine, AtomicConditionSettings settings);

  const ValueSource& source1() const { return *source1_; }
  const ValueSource& source2() const { return *source2_; }
  // None when the stored operator is missing or unknown; such a condition is never met.
  const std::optional<CompareOperator>& compareOperator() const { return operator_; }

  std::vector<IndicatorName> relatedIndicators() const override;
  bool readsTrade() const override;

  // The printed form of a map ("{type: candle, property: high}"): trimmed key/value pairs, quotes
  // stripped, values kept as text. None for an empty text.
  static std::optional<Json> tryParseMapString(std::string_view text);

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* tradeContext) const override;

 private:
  std::unique_ptr<ValueSource> buildSource(const std::string& key, const std::string& side) const;
  std::unique_ptr<ValueSource> buildFlatSource(const std::string& key, const std::string& side) const;

  std::unique_ptr<ValueSource> source1_;
  std::unique_ptr<ValueSource> source2_;
  std::optional<CompareOperator> operator_;
};

}  // namespace zedevid
