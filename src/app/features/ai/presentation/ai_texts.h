/*
 * Holds the fixed wording of the key screens as compile-time constants, so any screen can pick a
 * string by language without building or owning one. Several constants are halves or endings
 * rather than whole sentences, and the caller joins them around a value. The spaces and
 * punctuation at their edges are therefore part of the text. The three strings of an entry are
 * told apart by position alone, so a swapped pair would still compile and show the wrong language.
 */
#pragma once

// The texts of the ai screens in English, French and Russian, written once.

#include "app/core/l10n/language.h"

namespace zedevid::ai_texts {

inline constexpr Tr kTitle{"AI Model API Keys", "Clés API des modèles d'IA", "Ключи API для моделей ИИ"};
inline constexpr Tr kDialogTitle{"Configure AI Provider & Key", "Configurer le fournisseur d'IA et la clé",
                                 "Настройка провайдера ИИ и ключа"};
inline constexpr Tr kIntro{
    "Zedevid is AI-agnostic. Choose your preferred AI provider and enter your API key.",
    "Zedevid est indépendant de tout fournisseur d'IA. Choisissez votre fournisseur et saisissez votre clé API.",
    "Zedevid не привязан к одному ИИ. Выберите предпочитаемого провайдера и введите свой API-ключ."};
// Where the key lives and where it travels; the store's name follows.
inline constexpr Tr kWhereKeysLive{
    "Your key is kept on this computer only, under your account, in: ",
    "Votre clé est conservée uniquement sur cet ordinateur, sous votre compte, dans : ",
    "Ключ хранится только на этом компьютере, в вашей учётной записи, в хранилище: "};
// These sentences state how keys are handled, so a change in that handling has to be carried into
// all three languages together.
inline constexpr Tr kWhereKeysTravel{
    "Each copilot request sends it over the encrypted connection to the Zedevid backend, which passes it to the "
    "provider and keeps no copy.",
    "Chaque requête du copilote l'envoie par la connexion chiffrée au serveur Zedevid, qui la transmet au fournisseur "
    "sans en garder de copie.",
    "Каждый запрос копилота передаёт его по зашифрованному соединению серверу Zedevid, который отправляет его провайдеру "
    "и не хранит копию."};
// The store phrases finish kWhereKeysLive, which ends in a colon and a space. They start in lower
// case and carry no full stop for that reason.
inline constexpr Tr kStoreKeychain{"the desktop's secret service", "le service de secrets du bureau",
                                   "служба секретов рабочего стола"};
// Mode 0600 lets the owning account read and write the file and gives group and others nothing.
inline constexpr Tr kStoreFile{"an owner-only file (0600)", "un fichier réservé au propriétaire (0600)",
                               "файл, доступный только владельцу (0600)"};
inline constexpr Tr kStoreMemory{"memory, for this session only", "la mémoire, pour cette session seulement",
                                 "память, только на этот сеанс"};
// Start and end enclose a provider name, since the word order differs by language. With "X"
// between them, English reads "Get your X API key here ↗" and French "Obtenez votre clé X ici ↗".
inline constexpr Tr kGetKeyStart{"Get your ", "Obtenez votre clé ", "Получите ключ "};
inline constexpr Tr kGetKeyEnd{" API key here ↗", " ici ↗", " здесь ↗"};
inline constexpr Tr kSavedStart{"", "Clé API ", "Ключ API "};
// Pairs with kSavedStart in the same way: in French, "Clé API X enregistrée avec succès !".
inline constexpr Tr kSavedEnd{" API key saved successfully!", " enregistrée avec succès !", " успешно сохранен!"};
inline constexpr Tr kInvalidFormat{"Please enter a valid API key", "Veuillez saisir une clé API valide",
                                   "Пожалуйста, введите корректный ключ API"};
inline constexpr Tr kProvider{"Provider", "Fournisseur", "Провайдер"};
// Ends in a space because the stored key's display text follows; kNone stands alone instead.
inline constexpr Tr kStored{"Stored key: ", "Clé enregistrée : ", "Сохранённый ключ: "};
inline constexpr Tr kNone{"No key stored", "Aucune clé enregistrée", "Ключ не сохранён"};
inline constexpr Tr kNewKey{"Paste a new key", "Collez une nouvelle clé", "Вставьте новый ключ"};
inline constexpr Tr kSave{"Save Key", "Enregistrer la clé", "Сохранить ключ"};
inline constexpr Tr kRemove{"Remove Key", "Supprimer la clé", "Удалить ключ"};
inline constexpr Tr kSaved{"Key saved.", "Clé enregistrée.", "Ключ сохранён."};
inline constexpr Tr kRemoved{"Key removed.", "Clé supprimée.", "Ключ удалён."};
inline constexpr Tr kFailed{"The key could not be stored.", "La clé n'a pas pu être enregistrée.", "Не удалось сохранить ключ."};
inline constexpr Tr kMirror{"Also keep a copy on the Zedevid backend for my runners' AI manager",
                            "Garder aussi une copie sur le serveur Zedevid pour le gestionnaire IA de mes runners",
                            "Хранить копию на сервере Zedevid для ИИ-менеджера моих раннеров"};
// Describes the default and the deletion on switching off, so it must stay in step with what the
// mirror option does.
inline constexpr Tr kMirrorLine{
    "Off by default. While on, each key you save is sent encrypted to the backend, which never shows it again; "
    "turning it off deletes every copy there.",
    "Désactivé par défaut. Activé, chaque clé enregistrée est envoyée chiffrée au serveur, qui ne la montre plus "
    "jamais ; le désactiver y supprime toutes les copies.",
    "По умолчанию выключено. Когда включено, каждый сохранённый ключ отправляется на сервер в зашифрованном виде и "
    "больше не показывается; выключение удаляет там все копии."};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};

}  // namespace zedevid::ai_texts
