#pragma once

// Reading and writing compare operators. Rows written by the compare-values editor hold the symbol
// form (">", "crossover"); other writers (validator, script transpiler, operator inputs) hold the
// value name ("greaterThan"). Both forms are read; an unknown text is an error, never "equal".

#include <optional>
#include <string_view>

#include "domain/models/conditions/condition_enums.h"

namespace zedevid {

// ">", "<", ">=", "<=", "==", "crossover", "crossunder", "isNull", "isNotNull".
std::string_view compareOperatorSymbol(CompareOperator op);

// The symbol form exactly, letter case included; an `ArgumentError` "Invalid CompareOperator
// string: " followed by the text for anything else.
CompareOperator compareOperatorFromString(std::string_view text);

// The symbol form or the value name (also after a "CompareOperator." prefix); none otherwise.
std::optional<CompareOperator> readCompareOperator(std::string_view text);

}  // namespace zedevid
