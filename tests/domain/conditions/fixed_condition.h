#pragma once

// A condition whose answer per candle index the test sets, counting how often it is evaluated.

#include <concepts>
#include <functional>
#include <map>

#include "domain/conditions/atomic_condition.h"

namespace zedevid::testing {

class FixedCondition : public AtomicCondition {
 public:
  FixedCondition(ConditionEngine& engine, std::function<bool(std::int64_t)> answer, AtomicConditionSettings settings = {})
      : AtomicCondition("FixedCondition", engine, std::move(settings)), answer_(std::move(answer)) {}
  // Only a real bool: a lambda must not take this overload through its pointer conversion.
  template <typename B>
    requires std::same_as<B, bool>
  FixedCondition(ConditionEngine& engine, B answer, AtomicConditionSettings settings = {})
      : FixedCondition(engine, [answer](std::int64_t) { return answer; }, std::move(settings)) {}

  mutable int evaluations = 0;
  mutable std::vector<std::int64_t> askedIndexes;
  // Called with the tree's keys, to build cycles in tests.
  std::function<bool(EvaluatingIds&, std::int64_t, const Trade*)> inner;

 protected:
  bool performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* trade) const override {
    ++evaluations;
    askedIndexes.push_back(index);
    if (inner) return inner(ids, index, trade);
    return answer_(index);
  }

 private:
  std::function<bool(std::int64_t)> answer_;
};

}  // namespace zedevid::testing
