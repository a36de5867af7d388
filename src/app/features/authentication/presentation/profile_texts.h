#pragma once

// The texts of the profile page in English, French and Russian, written once.

#include "app/core/l10n/language.h"

namespace zedevid::profile_texts {

inline constexpr Tr kTitle{"Profile", "Profil", "Профиль"};
inline constexpr Tr kEmail{"E-mail", "E-mail", "Эл. почта"};
inline constexpr Tr kPhone{"Phone", "Téléphone", "Телефон"};
inline constexpr Tr kMemberSince{"Member since", "Membre depuis", "Дата регистрации"};
inline constexpr Tr kLastLogin{"Last login", "Dernière connexion", "Последний вход"};
inline constexpr Tr kLoginCount{"Logins", "Connexions", "Количество входов"};
inline constexpr Tr kSessionTime{"Total session time", "Temps total de session", "Общее время сессий"};
inline constexpr Tr kWalkthrough{"Platform onboarding", "Découverte de la plateforme", "Онбординг платформы"};
// A completion date in parentheses may follow this text.
inline constexpr Tr kWalkthroughSeen{"Completed", "Terminée", "Пройден"};
inline constexpr Tr kWalkthroughNotSeen{"Not yet", "Pas encore", "Ещё нет"};
// Stands in for an empty e-mail or phone number.
inline constexpr Tr kNotProvided{"Not provided", "Non renseigné", "Не указан"};
inline constexpr Tr kNever{"Never", "Jamais", "Никогда"};
inline constexpr Tr kNoName{"No name given", "Aucun nom renseigné", "Имя не указано"};
// Shown when loading succeeded but gave no user, unlike `kLoading`, which is shown before there is
// a result.
inline constexpr Tr kSignedOut{"Please sign in to see your profile.", "Veuillez vous connecter pour voir votre profil.",
                               "Пожалуйста, войдите, чтобы увидеть свой профиль."};
inline constexpr Tr kRetry{"Retry", "Réessayer", "Повторить"};
inline constexpr Tr kLoading{"Loading your profile…", "Chargement de votre profil…", "Загрузка профиля…"};

}  // namespace zedevid::profile_texts
