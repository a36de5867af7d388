#pragma once

// The words of the indicator screens in the program's languages: indicator names, input titles and
// the options of a choice. What is stored (the kind, the title, the value) stays as it is.

#include <string>
#include <string_view>

#include "app/core/l10n/indicator_names.h"
#include "app/core/l10n/language.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid {

// Whether `query` (any letter case) is part of the indicator's name in French or Russian.
bool translatedNameMatches(IndicatorName name, std::string_view query);

// The label of an input: its title in words ("maLength" -> "Ma Length" in English, "Longueur de la
// moyenne" in French).
std::string indicatorInputTitle(std::string_view title, Language language);

// A curve's name or a style input's title read word by word ("upperColor" -> "Couleur · Supérieure"
// in French): the property first, then the curve; words it does not know (short names such as
// "VI+") stay as they are.
std::string indicatorCurveTitle(std::string_view title, Language language);

// An option of a drop-down: sources and smoothing kinds by their names ("Close", "EMA"), words
// translated, other texts as they are.
std::string indicatorOptionLabel(const InputValue& value, Language language);

// The detail panel's three texts in the language; the tutorial address as it is. The English texts
// are the catalogue's own.
IndicatorDescription indicatorDescriptionIn(IndicatorName name, Language language);

}  // namespace zedevid
