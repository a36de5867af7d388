#pragma once

// The five advanced fields of a condition row as the advanced-properties editor hands them over:
// inversion, the occurrence window and the shift. An absent value clears its field on the row.

#include <cstdint>
#include <optional>

#include "domain/models/conditions/atomic_conditions_string.h"

namespace zedevid {

struct BaseConditionParameters {
  bool isOpposite = false;
  bool alwaysOccurredOnXPeriods = false;
  std::optional<std::int64_t> period;
  std::optional<std::int64_t> yTime;
  std::optional<std::int64_t> previousIndex;
  bool operator==(const BaseConditionParameters&) const = default;

  static BaseConditionParameters of(const AtomicConditionsString& row) {
    return {row.isOpposite().value_or(false), row.alwaysOccurredOnXPeriods().value_or(false), row.period(),
            row.yTime(), row.previousIndex()};
  }

  // The row with these five fields; name, params and custom label stay.
  AtomicConditionsString applyTo(const AtomicConditionsString& row) const {
    AtomicConditionsString::Fields f = row.fields();
    f.isOpposite = isOpposite;
    f.alwaysOccurredOnXPeriods = alwaysOccurredOnXPeriods;
    f.period = period;
    f.yTime = yTime;
    f.previousIndex = previousIndex;
    return AtomicConditionsString(std::move(f));
  }
};

}  // namespace zedevid
