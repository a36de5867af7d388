#pragma once

// One named rule of a strategy: composite conditions that must all hold on a candle, with what the
// engine needs when the rule opens or closes a trade. (The record of what is met on the newest
// candle is `ConditionMetAtLastCandleReasonAndComposite`, domain/models/engine.)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/conditions/condition_enums.h"

namespace zedevid {

class CompositeCondition;
class EvaluatingIds;
class Trade;

class Reason {
 public:
  struct Fields {
    std::string id;
    std::string reason;
    ReasonCategory category = ReasonCategory::buy;
    bool isEnable = true;
    InvertedType invertedType = InvertedType::isNotInverted;
    std::optional<std::string> dealTicketId;
    std::optional<double> closePercentage;
    bool moveToBreakevenOnPartialClose = false;
  };
  struct Changes {
    std::optional<std::optional<std::string>> dealTicketId;
    std::optional<InvertedType> invertedType;
    std::optional<bool> isEnable;
    std::optional<std::string> reason;
  };

  Reason(std::vector<std::shared_ptr<const CompositeCondition>> compositeConditions, Fields fields);

  // All composites met at `index`, asked in order; the first unmet one ends the test. A reason
  // without composites is never met: an empty rule must not open or close trades.
  bool isMetAt(std::int64_t index, EvaluatingIds* ids = nullptr, const Trade* tradeContext = nullptr) const;

  // A copy sharing the composites, with the given fields replaced.
  Reason copyWith(const Changes& changes) const;

  const std::vector<std::shared_ptr<const CompositeCondition>>& compositeConditions() const { return composites_; }
  const Fields& fields() const { return f_; }
  const std::string& id() const { return f_.id; }
  const std::string& reason() const { return f_.reason; }
  ReasonCategory category() const { return f_.category; }
  bool isEnable() const { return f_.isEnable; }
  InvertedType invertedType() const { return f_.invertedType; }
  const std::optional<std::string>& dealTicketId() const { return f_.dealTicketId; }
  const std::optional<double>& closePercentage() const { return f_.closePercentage; }
  bool moveToBreakevenOnPartialClose() const { return f_.moveToBreakevenOnPartialClose; }

 private:
  std::vector<std::shared_ptr<const CompositeCondition>> composites_;
  Fields f_;
};

}  // namespace zedevid
