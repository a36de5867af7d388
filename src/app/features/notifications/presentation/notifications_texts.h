#pragma once

// The texts of the notifications screens in English, French and Russian, written once.

#include "app/core/l10n/language.h"

namespace zedevid::notifications_texts {

inline constexpr Tr kNotifications{"Notifications", "Notifications", "Уведомления"};
inline constexpr Tr kMarkAll{"Mark all as read", "Tout marquer comme lu", "Отметить все как прочитанные"};
inline constexpr Tr kNoNotifications{"No notifications", "Aucune notification", "Нет уведомлений"};
inline constexpr Tr kRiskAlert{"Zaziro Vererovi Alert", "Alerte du superviseur de sécurité (Zaziro Vererovi)",
                        "Оповещение системы контроля безопасности (Zaziro Vererovi)"};

}  // namespace zedevid::notifications_texts
