#pragma once

// The texts of the walkthrough screens in English, French and Russian, written once.

#include "app/core/l10n/language.h"

namespace zedevid::walkthrough_texts {

inline constexpr Tr kWalkthrough{"Welcome to Zedevid", "Bienvenue sur Zedevid", "Добро пожаловать в Zedevid"};
inline constexpr Tr kContinue{"Continue", "Continuer", "Продолжить"};

}  // namespace zedevid::walkthrough_texts
