#pragma once

// One line of text for a reason, a composite condition or an atomic condition, in the user's
// language. Unreadable parts fall back to fixed words instead of failing.

#include <functional>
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
  // The name shown for an indicator source's stored kind name ("exponentialMovingAverage"); an
  // empty answer, or no function at all, shows the stored name. A curve suffix that the shown
  // name already ends with ("... (EMA)" and curve "EMA") is then left out.
  using IndicatorTitle = std::function<std::string(const std::string& indicatorName)>;
  // The catalogue's names of the kinds in `language` ("Moyenne mobile exponentielle (EMA)").
  static IndicatorTitle catalogueTitles(Language language);

  // "When: <composite> AND <composite>", "No rules defined" without composites.
  static std::string formatReason(const std::vector<CompositeConditionString>& composites, Language language,
                                  InvertedType inverted, const IndicatorTitle& titles = {});
  static std::string formatReasonFromCompiled(const Reason& reason, Language language, const IndicatorTitle& titles = {});
  // The expression with each operand key replaced by its condition's summary.
  static std::string formatComposite(const CompositeConditionString& composite, Language language,
                                     const IndicatorTitle& titles = {});
  static std::string formatCompositeFromCompiled(const CompositeCondition& composite, Language language,
                                                 const IndicatorTitle& titles = {});
  static std::string formatAtomic(const AtomicConditionsString& condition, Language language,
                                  const IndicatorTitle& titles = {});
};

}  // namespace zedevid
