#pragma once

// Labels and small readers shared by every condition screen: display names of conditions, candle
// and trade properties, occurrences, weekdays, "HH:MM", the random chance's frequency sentence,
// the readers of a random ratio and a deal direction, and the conditions offered for a target.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/condition_params.h"
#include "domain/models/deal_enums.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

// The display name of a condition in `language`; the catalogue's friendly name for most names.
std::string getLocalizedConditionName(std::string_view name, const ConditionParams* params, Language language);

// A compare condition's automatic label ("Close > EMA 200", written in English when the condition
// was made) in `language`: the words the program put in it translated, indicator names, numbers and
// signs as they are.
std::string localizedAutomaticLabel(std::string_view label, Language language);

// "open" ... "volume" (any case) in the language, anything else in upper case.
std::string getCandlePropertyLabel(std::string_view property, Language language);
// "entryPrice", "stopLoss", "takeProfit", "currentRiskReward"; any other key unchanged.
std::string getTradePropertyLabel(std::string_view key, Language language);
// 0 is the last time the condition was met.
std::string getOccurrenceLabel(std::int64_t occurrence, Language language);
// 1 (Monday) to 7 (Sunday); empty otherwise.
std::string toWeekdayName(int day, Language language);
// 7, 5 -> "07:05".
std::string formatHourMinute(std::int64_t hour, std::int64_t minute);
// 50.0 -> "50", 0.25 -> "0.25"; infinities as "∞" / "-∞", NaN as "NaN".
std::string formatCleanValue(double value);
// How often a random condition with this chance (1 = always) triggers.
std::string getFrequencyDescription(double ratio, Language language);

// A finite decimal number: optional sign and exponent; "", "inf", "nan" and hex fail.
std::optional<double> readFiniteNumber(std::string_view text);
// The reader of every number field: as above, and in French and Russian a decimal comma reads as
// the point ("1,5" is 1.5); in English a comma fails.
std::optional<double> readTypedNumber(std::string_view text, Language language);
// A whole number typed into a field: digits with an optional minus sign, nothing else.
std::optional<std::int64_t> readTypedWholeNumber(std::string_view text);
// The messages of refused number fields.
std::string enterNumberText(Language language);
std::string enterWholeNumberText(Language language);
std::string enterValueFromToText(double min, double max, Language language);
// The chance as a percentage, rounded half away from zero.
std::int64_t ratioPercent(double ratio);

// The random condition's chance in 0..1; 0.5 when missing or unreadable.
double resolveRatio(const AtomicConditionsString& condition);
// The direction the deal-direction editor shows as selected.
DealDirection resolveCurrentDirection(const AtomicConditionsString& condition);

// The chips that summarise a condition's five advanced fields, in their order; none when nothing is
// set. Kinds: "inverted", "shifted", "window", "allCandles", "atLeast".
struct AdvancedBadge {
  std::string kind;
  std::string text;
  bool operator==(const AdvancedBadge&) const = default;
};
std::vector<AdvancedBadge> advancedBadges(std::optional<bool> isOpposite, std::optional<std::int64_t> previousIndex,
                                          std::optional<std::int64_t> period, std::optional<std::int64_t> yTime,
                                          std::optional<bool> alwaysOccurredOnXPeriods, Language language);

// The indicator a catalogue condition reads, when it is one of the per-indicator conditions.
std::optional<IndicatorName> conditionIndicator(std::string_view conditionName);

// The indicator a pick is made for: its id in the strategy and its kind.
struct ConditionTarget {
  std::int64_t indicatorId = 0;
  IndicatorName name{};
};

// Catalogue names offered for `target`, or for the whole strategy without one, in catalogue order.
std::vector<std::string> getAvailableConditionsForTarget(const std::optional<ConditionTarget>& target);
// The row a pick starts from: the catalogue template, plus "indicatorId" with a target.
AtomicConditionsString buildAtomicConditionsStringForTarget(std::string_view conditionName,
                                                           const std::optional<ConditionTarget>& target);

}  // namespace zedevid
