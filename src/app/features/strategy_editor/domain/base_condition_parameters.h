#pragma once

// The five advanced fields of a condition row as the advanced-properties editor hands them over:
// inversion, the occurrence window and the shift. An absent value clears its field on the row.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/composite_condition_string.h"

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

  // The fields of the advanced-properties editor: the window switch, the all-candles choice, the
  // invert switch and the three typed numbers. A window takes 5 candles and 1 occurrence when its
  // fields do not read; a shift below 1 is none.
  static BaseConditionParameters buildFrom(bool windowOn, bool allCandles, bool invert, std::string_view periodText,
                                           std::string_view yTimeText, std::string_view shiftText) {
    const auto whole = [](std::string_view text) -> std::optional<std::int64_t> {
      std::int64_t value = 0;
      if (text.empty()) return std::nullopt;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
      return value;
    };
    BaseConditionParameters p;
    p.isOpposite = invert;
    if (windowOn) {
      const auto period = whole(periodText);
      p.period = period && *period >= 1 ? *period : 5;
      if (!allCandles) {
        const auto times = whole(yTimeText);
        p.yTime = times && *times >= 1 ? *times : 1;
      }
      p.alwaysOccurredOnXPeriods = allCandles;
    }
    const auto shift = whole(shiftText);
    if (shift && *shift >= 1) p.previousIndex = shift;
    return p;
  }

  // The composite with these five fields; everything else stays.
  CompositeConditionString applyTo(const CompositeConditionString& composite) const {
    CompositeConditionString::Fields f = composite.fields();
    f.isOpposite = isOpposite;
    f.alwaysOccurredOnXPeriods = alwaysOccurredOnXPeriods;
    f.period = period;
    f.yTime = yTime;
    f.previousIndex = previousIndex;
    return CompositeConditionString(std::move(f));
  }
  static BaseConditionParameters of(const CompositeConditionString& composite) {
    return {composite.isOpposite(), composite.alwaysOccurredOnXPeriods(), composite.period(), composite.yTime(),
            composite.previousIndex()};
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
