/*
 * Holds compile-time constants, each a set of three wordings in the order English, French,
 * Russian. Many are whole labels or messages; others are fragments to be joined with a name or an
 * error text, and their leading or trailing spaces belong to the joined sentence. A change to a
 * fragment therefore has to keep its spaces and quotes in all three wordings.
 */
#pragma once

// The texts of the workspace's strategy search and AI assistant panel, in English, French and
// Russian. The search's category headings in browse mode stay English in every language.

#include "app/core/l10n/language.h"

namespace zedevid::workspace_panel_texts {

// The strategy search.
inline constexpr Tr kStrategies{"Strategies", "Stratégies", "Стратегии"};
inline constexpr Tr kSearchHint{"Search strategies...", "Rechercher des stratégies...", "Поиск стратегий..."};
// This heading and the next are stored in capitals, so they show as capitals without any
// conversion of the text.
inline constexpr Tr kPersonal{"PERSONAL", "PERSONNEL", "ЛИЧНОЕ"};
inline constexpr Tr kCommunity{"COMMUNITY", "COMMUNAUTÉ", "СООБЩЕСТВО"};
inline constexpr Tr kFavorites{"Favorites", "Favoris", "Избранное"};
// The English and French wordings are singular, the Russian one is plural.
inline constexpr Tr kMyStrategy{"My Strategy", "Ma stratégie", "Мои стратегии"};
inline constexpr Tr kTop{"Top", "Top", "Лучшие"};
inline constexpr Tr kTrending{"Trending", "Tendances", "Популярные"};
inline constexpr Tr kStrategyName{"Strategy Name", "Nom de la stratégie", "Название стратегии"};
inline constexpr Tr kNoMarkets{"No recommended markets added.", "Aucun marché recommandé ajouté.", "Рекомендуемые рынки не добавлены."};
inline constexpr Tr kStartTyping{"Start typing to search strategies", "Commencez à taper pour rechercher des stratégies",
                                 "Начните вводить текст для поиска стратегий"};
inline constexpr Tr kNoStrategiesFound{"No strategies found.", "Aucune stratégie trouvée.", "Стратегии не найдены."};
// The English wordings of this heading and the next equal the category titles that
// StrategySearchState::compute sets, but those are plain strings of their own: a change here does
// not reach them.
inline constexpr Tr kFavoritesHeading{"FAVORITES", "FAVORIS", "ИЗБРАННОЕ"};
inline constexpr Tr kMyStrategiesHeading{"MY STRATEGIES", "MES STRATÉGIES", "МОИ СТРАТЕГИИ"};
inline constexpr Tr kDeleteStrategy{"Delete Strategy", "Supprimer la stratégie", "Удалить стратегию"};
// Opens a question that kDeleteAskB closes, with the strategy's name between the quotes: Are you
// sure you want to delete "Trend"? This action cannot be undone.
inline constexpr Tr kDeleteAskA{"Are you sure you want to delete \"", "Voulez-vous vraiment supprimer \"", "Вы уверены, что хотите удалить \""};
// Begins with the quote that kDeleteAskA opened, so the two must be used as a pair. French keeps
// its space before the question mark.
inline constexpr Tr kDeleteAskB{"\"? This action cannot be undone.", "\" ? Cette action est irréversible.",
                                "\"? Это действие невозможно отменить."};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kDelete{"Delete", "Supprimer", "Удалить"};
// The same pairing with kDeletedB: "Strategy ", the quoted name, then " deleted successfully".
inline constexpr Tr kDeletedA{"Strategy \"", "Stratégie \"", "Стратегия \""};
inline constexpr Tr kDeletedB{"\" deleted successfully", "\" supprimée avec succès", "\" успешно удалена"};
// A prefix for the reason of the failure; the trailing space separates the two, so the reason is
// appended directly.
inline constexpr Tr kDeleteFailed{"Failed to delete strategy: ", "Échec de la suppression de la stratégie : ", "Не удалось удалить стратегию: "};
// Follows a name, hence the leading space: "Trend added to favorites". The next text works the
// same way.
inline constexpr Tr kAddedToFavorites{" added to favorites", " ajouté aux favoris", " добавлен в избранное"};
inline constexpr Tr kRemovedFromFavorites{" removed from favorites", " retiré des favoris", " удален из избранного"};
// Another prefix that ends in a colon and a space, ready for the error text.
inline constexpr Tr kFavoriteFailed{"Failed to update favorite strategy: ", "Échec de la mise à jour de la stratégie favorite : ",
                                    "Не удалось обновить избранную стратегию: "};

// The AI assistant panel.
inline constexpr Tr kGeneratorChat{"Generator Chat", "Chat générateur", "Чат-генератор"};
inline constexpr Tr kLiveEngineLogs{"Live Engine Logs", "Journaux du moteur en direct", "Журналы движка"};
// The panel has three separate action labels: this one names the builder as the target, the next
// changes to a strategy, and the third loading one into the workspace.
inline constexpr Tr kOpenInBuilder{"Open in Strategy Builder", "Ouvrir dans le générateur de stratégie",
                                   "Открыть в конструкторе стратегий"};
inline constexpr Tr kApplyChanges{"Apply Changes to Strategy", "Appliquer les modifications à la stratégie",
                                  "Применить изменения к стратегии"};
inline constexpr Tr kLoadToWorkspace{"Load Strategy to Workspace", "Charger la stratégie dans l'espace de travail",
                                     "Загрузить стратегию в рабочую область"};
// This message speaks of changes applied, kLoaded of a strategy loaded; they answer to the labels
// kApplyChanges and kLoadToWorkspace.
inline constexpr Tr kChangesApplied{"AI Strategy changes successfully applied!", "Modifications de la stratégie IA appliquées avec succès !",
                                    "Изменения стратегии ИИ успешно применены!"};
inline constexpr Tr kLoaded{"AI Strategy successfully loaded into workspace!",
                            "Stratégie IA chargée avec succès dans l'espace de travail !",
                            "Стратегия ИИ успешно загружена в рабочую область!"};
inline constexpr Tr kLoadFailed{"Failed to load strategy: ", "Échec du chargement de la stratégie : ", "Не удалось загрузить стратегию: "};
// Kept apart from kLoadFailed so that unreadable JSON can be told from a strategy that failed to
// load. Both expect the reason after them.
inline constexpr Tr kParseFailed{"Failed to parse AI Strategy JSON: ", "Échec de l'analyse du JSON de la stratégie IA : ",
                                 "Не удалось разобрать JSON стратегии ИИ: "};
inline constexpr Tr kNoActiveStrategy{"No active strategy loaded in workspace.", "Aucune stratégie active chargée dans l'espace de travail.",
                                      "В рабочей области не загружена активная стратегия."};
// States that the list is empty; kNoLogsHint explains when entries will appear, so the two read in
// this order.
inline constexpr Tr kNoLogs{"No AI logs found for this strategy.", "Aucun journal IA trouvé pour cette stratégie.",
                            "Для этой стратегии журналы ИИ не найдены."};
inline constexpr Tr kNoLogsHint{"The engine will log decisions here when the AI wakes up.",
                                "Le moteur consignera ici ses décisions lorsque l'IA se réveillera.",
                                "Движок будет записывать здесь решения, когда ИИ проснется."};
inline constexpr Tr kAiInteraction{"AI Interaction", "Interaction IA", "Взаимодействие с ИИ"};
// A label with its value on the same line, hence the trailing space. The French wording also has a
// space before the colon.
inline constexpr Tr kTime{"Time: ", "Heure : ", "Время: "};
// Has no trailing space, unlike kTime and kAction, so a value joined directly to it would touch
// the colon.
inline constexpr Tr kPayload{"AI Decision Payload:", "Contenu de la décision IA :", "Данные решения ИИ:"};
// The text for a posture without injected triggers; kActivePosture is its counterpart.
inline constexpr Tr kNeutralPosture{"AI Manager Posture: Neutral (No autonomous triggers injected)",
                                    "Posture du gestionnaire IA : neutre (aucun déclencheur autonome injecté)",
                                    "Позиция ИИ-менеджера: нейтральная (автономные триггеры не добавлены)"};
inline constexpr Tr kActivePosture{"Active Autonomous Posture", "Posture autonome active", "Активная автономная позиция"};
// The value follows directly, as with kTime.
inline constexpr Tr kAction{"Action: ", "Action : ", "Действие: "};

}  // namespace zedevid::workspace_panel_texts
