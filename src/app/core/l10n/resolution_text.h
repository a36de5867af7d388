#pragma once

// A candle period as a trader reads it, in the program's language: "15 min", "1 heure", "1 день".

#include <string>

#include "app/core/l10n/language.h"
#include "domain/candles/resolution.h"

namespace zedevid {

std::string resolutionText(Resolution resolution, Language language);

}  // namespace zedevid
