#pragma once

// One line of text for a reason, a composite condition or an atomic condition, in the user's
// language. Unreadable parts fall back to fixed words instead of failing.

#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/composite_condition_string.h"
#include "domain/models/conditions/condition_enums.h"

namespace zedevid {

class CompositeCondition;
class Reason;

class ConditionSummaryFormatter {
 public:
  // "When: <composite> AND <composite>", "No rules defined" without composites.
  static std::string formatReason(const std::vector<CompositeConditionString>& composites, Language language,
                                  InvertedType inverted);
  static std::string formatReasonFromCompiled(const Reason& reason, Language language);
  // The expression with each operand key replaced by its condition's summary.
  static std::string formatComposite(const CompositeConditionString& composite, Language language);
  static std::string formatCompositeFromCompiled(const CompositeCondition& composite, Language language);
  static std::string formatAtomic(const AtomicConditionsString& condition, Language language);
};

}  // namespace zedevid
