/*
 * Builds the live condition for a stored row: the row's name is mapped to a class name, its
 * settings and text params are converted, and the condition families are asked in turn until one
 * makes the object. A name that is unknown, or that no family builds, becomes a NeverTrue object
 * marked with the reason, so the caller gets an object either way. A negative shift puts the same
 * kind of mark on the object already built. The reason is then logged and, if the caller passed a
 * list, added to it as a warning.
 */
#include "domain/conditions/atomic_condition_factory.h"

#include <algorithm>

#include "domain/conditions/body_wick_conditions.h"
#include "domain/conditions/candle_pattern_conditions.h"
#include "domain/conditions/compare_values_condition.h"
#include "domain/conditions/indicator_state_conditions.h"
#include "domain/conditions/pivot_structure_conditions.h"
#include "domain/conditions/price_pattern_conditions.h"
#include "domain/conditions/structure_signal_conditions.h"
#include "domain/conditions/time_conditions.h"
#include "domain/conditions/trade_state_conditions.h"
#include "domain/conditions/volume_spread_conditions.h"
#include "domain/core/number_text.h"
#include "domain/logging/app_log.h"
#include "domain/models/conditions/condition_catalogue.h"

namespace zedevid {

namespace {

constexpr std::string_view kTag = "AtomicConditionFactory";

AtomicConditionSettings settingsOf(const AtomicConditionsString& row) {
  AtomicConditionSettings s;
  s.previousIndex = row.previousIndex();
  s.inputs = AtomicConditionFactory::mapParamsToInputs(row.params());
  s.isOpposite = row.isOpposite();
  s.yTime = row.yTime();
  s.alwaysOccurredOnXPeriods = row.alwaysOccurredOnXPeriods();
  s.period = row.period();
  return s;
}

// The condition families, each with the class names it builds.
struct Family {
  std::span<const std::string_view> (*names)();
  std::unique_ptr<AtomicCondition> (*make)(std::string_view, ConditionEngine&, AtomicConditionSettings);
};

// buildClass takes the first family whose make returns an object, while isBuiltCondition looks
// only at names, so the two functions of an entry have to cover the same class names.
constexpr Family kFamilies[] = {
    {tradeStateConditionNames, makeTradeStateCondition},
    {timeConditionNames, makeTimeCondition},
    {candlePatternConditionNames, makeCandlePatternCondition},
    {bodyWickConditionNames, makeBodyWickCondition},
    {volumeSpreadConditionNames, makeVolumeSpreadCondition},
    {pivotStructureConditionNames, makePivotStructureCondition},
    {pricePatternConditionNames, makePricePatternCondition},
    {indicatorStateConditionNames, makeIndicatorStateCondition},
    {structureSignalConditionNames, makeStructureSignalCondition},
};

std::unique_ptr<AtomicCondition> buildClass(std::string_view className, ConditionEngine& engine,
                                            AtomicConditionSettings settings) {
  // This class belongs to no family, so it is matched by name here and again in isBuiltCondition.
  if (className == "CompareValuesCondition") return std::make_unique<CompareValuesCondition>(engine, std::move(settings));
  for (const Family& family : kFamilies) {
    // Each family receives its own copy of the settings; moving them would leave nothing for the
    // next family when this one declines the name.
    if (auto c = family.make(className, engine, settings)) return c;
  }
  return nullptr;
}

}  // namespace

std::optional<std::vector<InputAtomicCondition>> AtomicConditionFactory::mapParamsToInputs(
    const std::optional<ConditionParams>& params) {
  // Absent params stay absent, while params that are present but empty give an empty list.
  if (!params) return std::nullopt;
  std::vector<InputAtomicCondition> inputs;
  inputs.reserve(params->size());
  for (const auto& [title, text] : *params) {
    InputAtomicCondition input;
    input.title = title;
    // Numbers are tried first, so "14" is stored as the double 14.0 even if the condition later
    // reads it as a whole number. The flags match in lower case only: "True" stays text.
    if (auto number = tryParseDouble(text)) {
      input.type = InputType::double_;
      input.value = *number;
    } else if (text == "true" || text == "false") {
      input.type = InputType::boolean;
      input.value = text == "true";
    } else {
      input.type = InputType::string;
      input.value = text;
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

bool AtomicConditionFactory::isKnownCondition(std::string_view name) { return zedevid::isKnownCondition(name); }

bool AtomicConditionFactory::isBuiltCondition(std::string_view name) {
  if (!zedevid::isKnownCondition(name)) return false;
  const std::string_view className = conditionClassName(name);
  if (className == "CompareValuesCondition") return true;
  for (const Family& family : kFamilies) {
    const auto names = family.names();
    if (std::find(names.begin(), names.end(), className) != names.end()) return true;
  }
  return false;
}

std::unique_ptr<AtomicCondition> AtomicConditionFactory::getAtomicCondition(const AtomicConditionsString& row,
                                                                            ConditionEngine& engine,
                                                                            std::vector<ConditionLoadWarning>* warnings) {
  const std::string& name = row.name();
  std::unique_ptr<AtomicCondition> condition;
  if (!zedevid::isKnownCondition(name)) {
    // The result is used without a null check, so one of the families has to build NeverTrue.
    condition = buildClass("NeverTrue", engine, settingsOf(row));
    std::string message = "Unknown condition name \"";
    message += name;
    message += "\" encountered. Falling back to NeverTrue.";
    condition->markNeverMet(std::move(message));
  } else {
    const std::string_view className = conditionClassName(name);
    condition = buildClass(className, engine, settingsOf(row));
    if (!condition) {
      // The settings are read from the row again because the first set was moved into the attempt
      // that returned null.
      condition = buildClass("NeverTrue", engine, settingsOf(row));
      std::string message = "Condition \"";
      message += name;
      message += "\" is not evaluated by this version; it is never met.";
      condition->markNeverMet(std::move(message));
    }
  }
  // With previous index -1, asking at candle 5 would read candle 4, which is newer. The object
  // keeps its own class and is only marked. A reason set above is left in place, so one row gives
  // at most one warning.
  if (row.previousIndex() && *row.previousIndex() < 0 && !condition->neverMetReason()) {
    std::string message = "Condition \"";
    message += name;
    message += "\" has previous index ";
    message += std::to_string(*row.previousIndex());
    message += ", which would read newer candles than the one evaluated; it is never met.";
    condition->markNeverMet(std::move(message));
  }
  if (const auto& why = condition->neverMetReason()) {
    AppLog::w(*why, kTag);
    if (warnings != nullptr) warnings->push_back({name, *why});
  }
  return condition;
}

AtomicConditionsString getAtomicConditionsParams(std::string_view name) {
  const auto catalogue = atomicConditionNames();
  AtomicConditionsString::Fields f;
  f.isOpposite = false;
  // Empty rather than absent, so mapParamsToInputs turns the template into an empty input list.
  f.params = ConditionParams();
  if (std::find(catalogue.begin(), catalogue.end(), name) == catalogue.end()) {
    f.name = "Unknown";
  } else {
    f.name = std::string(name);
    if (name == "RandomCondition") f.params = ConditionParams{{"ratio", "0.5"}};
  }
  return AtomicConditionsString(std::move(f));
}

}  // namespace zedevid
