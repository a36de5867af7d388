#pragma once

// The indicators' catalogue names in the program's languages: below the features, so the editor,
// the chart and the reports name a kind alike.

#include <string_view>

#include "app/core/l10n/language.h"
#include "domain/models/indicators/indicator_name.h"

namespace zedevid {

// "Moyenne mobile exponentielle (EMA)" in French; the catalogue's English name in English and for a
// kind without a translation.
std::string_view indicatorFullName(IndicatorName name, Language language);

}  // namespace zedevid
