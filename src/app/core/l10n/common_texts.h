#pragma once

// Texts that screens of several features show alike (the appearance and language choices, closing
// a dialog, signing out), written once.

#include "app/core/l10n/language.h"

namespace zedevid::common_texts {

inline constexpr Tr kAppearance{"Appearance", "Apparence", "Внешний вид"};
inline constexpr Tr kClassicStyle{"Classic Slate", "Ardoise Classique", "Классический сланец"};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
inline constexpr Tr kLanguage{"Language", "Langue", "Язык"};
inline constexpr Tr kLogout{"Logout", "Déconnexion", "Выйти"};
inline constexpr Tr kObsidianStyle{"Razodido Rezera", "Hybride Obsidienne", "Обсидиановый гибрид"};
inline constexpr Tr kPreferences{"Preferences", "Préférences", "Предпочтения"};
inline constexpr Tr kThemeStyle{"Theme Style", "Style de thème", "Стиль темы"};

}  // namespace zedevid::common_texts
