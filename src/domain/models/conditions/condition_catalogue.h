#pragma once

// The vocabulary of atomic condition names: the catalogue the editor offers, the names the condition
// factory recognises (with its aliases), and the indicator kinds that each condition class reads.
// Names match exactly, letter case included.

#include <span>
#include <string_view>

#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

// The 268 offered names, in catalogue order.
std::span<const std::string_view> atomicConditionNames();

// Whether the factory builds a class for `name`: the 270 class names and the aliases
// "CompositeConditions", "ConditionMetRecently" and "CurrentDealCondition".
bool isKnownCondition(std::string_view name);

// The class a recognised name builds (an alias gives the class it stands for); "NeverTrue", the
// fall-back class, for any other name.
std::string_view conditionClassName(std::string_view name);

// The indicator kinds that a condition of the class named `className` reads, fixed per class: empty
// for the classes that read no indicator and for "CompareValuesCondition", whose kinds come from its
// operands.
std::span<const IndicatorName> fixedRelatedIndicators(std::string_view className);

}  // namespace zedevid
