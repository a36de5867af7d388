#pragma once

// Turns a stored atomic row into the live condition of the class its name stands for. A name without
// a class built here loads as a condition that is never met, inverted or not, with a warning that
// names it; the strategy still loads.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/conditions/atomic_condition.h"
#include "domain/models/conditions/atomic_conditions_string.h"
#include "domain/models/conditions/condition_params.h"

namespace zedevid {

class ConditionEngine;

// A warning raised while loading a strategy's conditions, for the caller to show or log.
struct ConditionLoadWarning {
  std::string conditionName;
  std::string message;
};

class AtomicConditionFactory {
 public:
  // Always returns a condition and never throws. `warnings`, when given, receives the load warnings
  // (they are also logged with the tag "AtomicConditionFactory").
  static std::unique_ptr<AtomicCondition> getAtomicCondition(const AtomicConditionsString& row, ConditionEngine& engine,
                                                             std::vector<ConditionLoadWarning>* warnings = nullptr);
  // Numbers become real-number inputs, "true"/"false" flags, anything else text; none without params.
  static std::optional<std::vector<InputAtomicCondition>> mapParamsToInputs(const std::optional<ConditionParams>& params);
  // Recognised by the catalogue (whether or not its class is built yet).
  static bool isKnownCondition(std::string_view name);
  // Whether this build has the class that `name` stands for.
  static bool isBuiltCondition(std::string_view name);
};

// The template row the editor starts from for a catalogue name; "Unknown" for any other text.
AtomicConditionsString getAtomicConditionsParams(std::string_view name);

}  // namespace zedevid
