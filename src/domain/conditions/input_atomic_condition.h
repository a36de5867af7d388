#pragma once

// One parameter of a live atomic condition: its title (the key in the stored params), how the editor
// shows it, its value and optional bounds. Values built from stored rows are real numbers, flags or
// texts; defaults of enumeration inputs hold the value name as text.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "domain/models/indicators/input_indicator.h"

namespace zedevid {

using ConditionInputValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

struct InputAtomicCondition {
  std::string title;
  InputType type = InputType::string;
  ConditionInputValue value;
  std::optional<double> minValue;
  std::optional<double> maxValue;

  InputAtomicCondition copyWith(ConditionInputValue newValue) const {
    InputAtomicCondition copy = *this;
    copy.value = std::move(newValue);
    return copy;
  }
};

// The text form of a value: real numbers with at least one decimal ("14.0").
std::string inputValueText(const ConditionInputValue& value);

}  // namespace zedevid
