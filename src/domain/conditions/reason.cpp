#include "domain/conditions/reason.h"

#include "domain/conditions/composite_condition.h"

namespace zedevid {

Reason::Reason(std::vector<std::shared_ptr<const CompositeCondition>> compositeConditions, Fields fields)
    : composites_(std::move(compositeConditions)), f_(std::move(fields)) {}

bool Reason::isMetAt(std::int64_t index, EvaluatingIds* ids, const Trade* tradeContext) const {
  if (composites_.empty()) return false;
  for (const auto& composite : composites_) {
    if (!composite->checkAt(index, ids, tradeContext)) return false;
  }
  return true;
}

Reason Reason::copyWith(const Changes& changes) const {
  Fields f = f_;
  if (changes.dealTicketId) f.dealTicketId = *changes.dealTicketId;
  if (changes.invertedType) f.invertedType = *changes.invertedType;
  if (changes.isEnable) f.isEnable = *changes.isEnable;
  if (changes.reason) f.reason = *changes.reason;
  return Reason(composites_, std::move(f));
}

}  // namespace zedevid
