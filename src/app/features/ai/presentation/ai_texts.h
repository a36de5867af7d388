#pragma once

// The texts of the ai screens in English, French and Russian, written once.

#include "app/core/l10n/language.h"

namespace zedevid::ai_texts {

inline constexpr Tr kTitle{"AI Model API Keys", "Clés API des modèles d'IA", "Ключи API для моделей ИИ"};
inline constexpr Tr kProvider{"Provider", "Fournisseur", "Провайдер"};
inline constexpr Tr kStored{"Stored key: ", "Clé enregistrée : ", "Сохранённый ключ: "};
inline constexpr Tr kNone{"No key stored", "Aucune clé enregistrée", "Ключ не сохранён"};
inline constexpr Tr kNewKey{"Paste a new key", "Collez une nouvelle clé", "Вставьте новый ключ"};
inline constexpr Tr kSave{"Save Key", "Enregistrer la clé", "Сохранить ключ"};
inline constexpr Tr kRemove{"Remove Key", "Supprimer la clé", "Удалить ключ"};
inline constexpr Tr kSaved{"Key saved.", "Clé enregistrée.", "Ключ сохранён."};
inline constexpr Tr kRemoved{"Key removed.", "Clé supprimée.", "Ключ удалён."};
inline constexpr Tr kFailed{"The key could not be stored.", "La clé n'a pas pu être enregistrée.", "Не удалось сохранить ключ."};

}  // namespace zedevid::ai_texts
