/*
 * Keeps the explorer's wording as compile-time constants, one Tr for each text, with the languages
 * in the same order throughout. A view picks a string with in(language), or through tr3 when it
 * wants a QString, and builds longer lines by appending to it. Texts that end in a space or an
 * open parenthesis read as the beginning of a line that the view completes. There are no
 * placeholders, so what is appended comes last in all three languages.
 */
#pragma once

// The community explorer's texts in English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::community_texts {

// The order inside the braces decides which language a string belongs to, and swapped strings
// still compile because all three have the same type. The inline lets several source files include
// the header and share one constant.
inline constexpr Tr kExplorerTitle{"Strategy Explorer", "Explorateur de stratégies", "Обзор стратегий"};
// English and Russian have the same word here and in kFollowingTab, but French has "Abonnements"
// for the title and "Suivies" for the tab, so the two constants cannot be merged.
inline constexpr Tr kFollowingTitle{"Following", "Abonnements", "Отслеживаемые"};
inline constexpr Tr kExplorerSubtitle{
    "Discover and track open community trading strategies ranked by transparent PIPS.",
    "Découvrez et suivez les stratégies de trading communautaires ouvertes, classées par PIPS transparents.",
    "Находите и отслеживайте открытые торговые стратегии сообщества, ранжированные по прозрачным пунктам (PIPS)."};
inline constexpr Tr kFollowingSubtitle{"Real-time verification of trades and pips from strategies you use.",
                                       "Vérification en temps réel des trades et des pips des stratégies que vous utilisez.",
                                       "Верификация сделок и пунктов в реальном времени по используемым Вами стратегиям."};
inline constexpr Tr kLeaderboardTab{"Leaderboard", "Classement", "Таблица лидеров"};
inline constexpr Tr kFollowingTab{"Following", "Suivies", "Отслеживаемые"};
// Ends in a space, ready for the reason to be appended. French also has a space before the colon,
// as its typography asks, so the colon belongs to the translation and not to the code that joins
// the parts.
inline constexpr Tr kUpdateFailed{"Failed to update strategy: ", "Échec de la mise à jour de la stratégie : ",
                                  "Не удалось обновить стратегию: "};
inline constexpr Tr kUpdated{"Strategy updated successfully", "Stratégie mise à jour avec succès", "Стратегия успешно обновлена"};
inline constexpr Tr kSearchHint{"Search strategies...", "Rechercher des stratégies...", "Поиск стратегий..."};

// Filters.
inline constexpr Tr kFilterTitle{"Open Community Strategies", "Stratégies communautaires ouvertes", "Открытые стратегии сообщества"};
// Has no space after the colon, unlike kTimeframe, so a value appended to the string itself would
// touch the colon.
inline constexpr Tr kRankedBy{"Ranked by:", "Classé par :", "Ранжирование по:"};
inline constexpr Tr kTimeframe{"Timeframe: ", "Unité de temps : ", "Таймфрейм: "};
inline constexpr Tr kAllTimeframes{"All Timeframes", "Toutes les unités de temps", "Все таймфреймы"};
inline constexpr Tr kFilters{"Filters", "Filtres", "Фильтры"};
inline constexpr Tr kAdvancedFilters{"Advanced Community Filters", "Filtres communautaires avancés",
                                     "Расширенные фильтры сообщества"};
inline constexpr Tr kOriginalsOnly{"Original Blueprints Only", "Modèles originaux uniquement", "Только оригинальные шаблоны"};
// The filter keeps strategies without a parent: every fork goes, whatever it changed.
inline constexpr Tr kOriginalsOnlySubtitle{"Hide every fork", "Masquer tous les forks", "Скрыть все форки"};
inline constexpr Tr kImmutableOnly{"Protected & Immutable Only", "Protégées & Immuables uniquement",
                                   "Только защищенные и неизменяемые"};
inline constexpr Tr kImmutableOnlySubtitle{"Show only strategies actively adopted by real traders",
                                           "Afficher uniquement les stratégies adoptées par de vrais traders",
                                           "Показывать только стратегии, принятые реальными трейдерами"};
inline constexpr Tr kMinWinRate{"Minimum Win Rate", "Taux de réussite minimum", "Минимальный винрейт"};
inline constexpr Tr kMaxDrawdown{"Maximum Drawdown", "Drawdown maximum", "Максимальная просадка"};
// Masculine in French ("Tous"), while kAllTimeframes and kAllStrategies carry the feminine
// "Toutes" with their noun, so this short form cannot stand in for the beginning of either.
inline constexpr Tr kAllChip{"All", "Tous", "Все"};
inline constexpr Tr kReset{"Reset", "Réinitialiser", "Сбросить"};
inline constexpr Tr kApplyFilters{"Apply Filters", "Appliquer les filtres", "Применить фильтры"};

// Table.
inline constexpr Tr kColumns[] = {{"RANK", "RANG", "РАНГ"},
                                  {"STRATEGY & ORIGIN", "STRATÉGIE & ORIGINE", "СТРАТЕГИЯ И ИСТОЧНИК"},
                                  {"PROFIT (PIPS)", "PROFIT (PIPS)", "ПРИБЫЛЬ (ПУНКТЫ)"},
                                  {"WIN RATE", "TAUX DE RÉUSSITE", "ВИНРЕЙТ"},
                                  {"COLLECTIVE RETURN", "RENDEMENT COLLECTIF", "КОЛЛЕКТИВНАЯ ДОХОДНОСТЬ"},
                                  {"ACTIONS", "ACTIONS", "ДЕЙСТВИЯ"}};
// The table row completes it with the code of the source language in capitals: a strategy written
// in "ru" and shown in English gives "Translated from RU".
inline constexpr Tr kTranslatedFrom{"Translated from ", "Traduit du ", "Переведено с "};
// The noun, for a badge. The dialog's button uses kForkConfirm, where French and Russian have the
// verb ("Forker", "Форкнуть") although English has "Fork" for both.
inline constexpr Tr kForkBadge{"Fork", "Fork", "Форк"};
inline constexpr Tr kOriginalBadge{"Original", "Originale", "Оригинал"};
// The table row shows this badge, with kProtectedTip as its tooltip, when the strategy's using
// count is above 1: a count of 2 has it, a count of 1 does not.
inline constexpr Tr kProtected{"Immutable & Protected", "Immuable & Protégée", "Неизменяемая и защищенная"};
inline constexpr Tr kProtectedTip{"Adopted by active traders: the author can no longer alter or delete this strategy.",
                                  "Stratégie adoptée par des traders tiers : l'auteur ne peut plus la modifier ni la supprimer.",
                                  "Стратегия используется сообществом: автор не может изменить или удалить её."};
inline constexpr Tr kCreator{"Creator #", "Concepteur #", "Разработчик #"};
// This text and the next two are tooltips in the table row. The buttons there show only a glyph,
// so these are the words that tell the trader what a press does.
inline constexpr Tr kInspect{"Inspect Logic", "Inspecter la logique", "Проверить логику"};
inline constexpr Tr kForkAction{"Fork & Derive Blueprint", "Cloner et Dériver ce Modèle", "Форкнуть и модифицировать"};
inline constexpr Tr kBacktest{"Run 1-Click Backtest", "Lancer le Backtest en 1 clic", "Запустить бэктест в 1 клик"};
// kFollow and kUnfollow name what a press will do, not the present state: a followed strategy
// shows the filled star with "Unfollow" as its tooltip.
inline constexpr Tr kFollow{"Follow", "Suivre", "Отслеживать"};
inline constexpr Tr kUnfollow{"Unfollow", "Ne plus suivre", "Перестать отслеживать"};
// Run and stop share one button, and the longer word depends on the language: "Exécuter" has 8
// letters against 7 in "Arrêter", but "Запустить" has 9 against 10 in "Остановить". The table row
// therefore measures both, and a longer translation widens its actions box.
inline constexpr Tr kRun{"Run", "Exécuter", "Запустить"};
inline constexpr Tr kStop{"Stop", "Arrêter", "Остановить"};

// Statistics.
inline constexpr Tr kVolume{"Collective Return (Proof of Crowd)", "Rendement collectif (Proof of Crowd)",
                            "Коллективная доходность (Proof of Crowd)"};
inline constexpr Tr kVolumeSubtitle{"Generated for active users", "Généré pour les utilisateurs actifs",
                                    "Сформировано для активных пользователей"};
inline constexpr Tr kActiveStrategies{"100% Open Strategies", "Stratégies 100 % ouvertes", "100% открытые стратегии"};
inline constexpr Tr kActiveSubtitle{"Live-audited algorithms", "Algorithmes audités en direct",
                                    "Алгоритмы с аудитом в реальном времени"};
inline constexpr Tr kTopGrowth{"Top Growth Today", "Plus forte croissance aujourd'hui", "Лидеры роста сегодня"};
inline constexpr Tr kTopGrowthSubtitle{"Across high-volatility markets", "Sur les marchés à forte volatilité",
                                       "На рынках с высокой волатильностью"};

// Following.
inline constexpr Tr kNoFollowed{"You do not follow any strategy yet.", "Vous ne suivez encore aucune stratégie.",
                                "Вы пока не отслеживаете ни одной стратегии."};
inline constexpr Tr kBrowse{"Browse the leaderboard", "Parcourir le classement", "Открыть таблицу лидеров"};
inline constexpr Tr kOngoing{"Ongoing", "En cours", "Открытые"};
inline constexpr Tr kExecuted{"Executed", "Exécutées", "Исполненные"};
inline constexpr Tr kAllStrategies{"All strategies", "Toutes les stratégies", "Все стратегии"};
// Supposes strategies in use that have no deals yet, whereas kNoFollowed is for a trader who
// follows nothing, so the two empty states need their own texts.
inline constexpr Tr kNoActivity{"No Recent Activity", "Aucune activité récente", "Нет недавней активности"};
inline constexpr Tr kNoActivityText{
    "The strategies you use have not registered any deals in the history database yet.",
    "Les stratégies que vous utilisez n'ont encore enregistré aucune transaction dans l'historique.",
    "Используемые вами стратегии пока не зарегистрировали сделок в истории торговли."};
inline constexpr Tr kReadFailed{"Could not load: ", "Chargement impossible : ", "Не удалось загрузить: "};
inline constexpr Tr kRetry{"Retry", "Réessayer", "Повторить"};
inline constexpr Tr kUsedPips{"Pips of used strategies", "Pips des stratégies utilisées", "Пункты используемых стратегий"};
inline constexpr Tr kAverageWinRate{"Average win rate", "Taux de réussite moyen", "Средний винрейт"};

// Inspector and lineage.
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
inline constexpr Tr kOriginalBlueprint{"Original Blueprint", "Plan d'origine", "Исходный шаблон (Blueprint)"};
inline constexpr Tr kGenealogy{"Genealogy Tree & Fork Traceability", "Arbre généalogique et traçabilité des forks",
                               "Дерево генеалогии и отслеживание форков"};
inline constexpr Tr kNotFound{"Strategy details not found.", "Détails de la stratégie introuvables.", "Детали стратегии не найдены."};
inline constexpr Tr kBaseline{"Baseline Strategy", "Stratégie de référence", "Базовая стратегия"};
inline constexpr Tr kPickMarket{"Choose a market for this strategy", "Choisissez un marché pour cette stratégie",
                                "Выберите рынок для этой стратегии"};
inline constexpr Tr kOpen{"Open", "Ouvrir", "Открыть"};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};

// Fork.
inline constexpr Tr kForkTitle{"Fork Strategy", "Forker la stratégie", "Форк стратегии"};
// Stops after the colon because the dialog appends the strategy's name in double quotes. Each
// language is split over two literals that the compiler joins, and the space at the end of the
// first piece keeps the words apart. A comma between the pieces would make them two separate
// texts.
inline constexpr Tr kForkBody{
    "A copy of this strategy becomes yours: stopped, unpublished, with no reputation of its own. It keeps its parent "
    "as lineage: ",
    "Une copie de cette stratégie devient la vôtre : arrêtée, non publiée, sans réputation propre. Elle garde son "
    "parent comme lignée : ",
    "Копия этой стратегии станет вашей: остановленной, неопубликованной, без собственной репутации. Родитель "
    "останется в её происхождении: "};
// The threshold is written into the sentence of each language, so a new value has to be entered
// three times here. By this wording exactly 25 % is not yet enough.
inline constexpr Tr kForkRule{"Diverge by more than 25 % to count as an original blueprint.",
                              "Divergez de plus de 25 % pour compter comme un modèle original.",
                              "Отличие более чем на 25 % делает форк оригинальным шаблоном."};
inline constexpr Tr kForkConfirm{"Fork", "Forker", "Форкнуть"};
inline constexpr Tr kForkFailed{"Failed to duplicate strategy: ", "Échec de la duplication de la stratégie : ",
                                "Не удалось продублировать стратегию: "};

// Originality.
inline constexpr Tr kMeterTitle{"Algorithmic Originality Index", "Indice d'Originalité Algorithmique",
                                "Индекс оригинальности алгоритма"};
// Leaves a parenthesis open in all three languages: the code that shows it has to append what
// belongs inside and the closing parenthesis.
inline constexpr Tr kMeterVs{"Live structural divergence vs Parent Blueprint (", "Divergence structurelle en direct vs Modèle parent (",
                             "Структурное расхождение в реальном времени с ("};
// Divergence and similarity run in opposite directions, so a figure for one cannot be put under
// the other's label as it is. The 25 % in kForkRule is a divergence.
inline constexpr Tr kDivergence{"Divergence", "Divergence", "Расхождение"};
inline constexpr Tr kSimilarity{"Similarity", "Similarité", "Сходство"};
inline constexpr Tr kJitter{
    "Parameter Jitter Detected: minor parameter tweaks without structural changes are penalized as curve-fitting.",
    "Jitter Paramétrique Détecté : les légères variations numériques sans apport logique sont pénalisées (anti curve-fitting).",
    "Обнаружен джиттер параметров: незначительные правки без изменения структуры считаются подгонкой."};
// The three facets are worded as similarity: a high figure means close to the parent, while
// kMeterTitle speaks of originality, where high means the reverse.
inline constexpr Tr kIndicatorsFacet{"Indicators Similarity", "Similarité des Indicateurs", "Сходство индикаторов"};
inline constexpr Tr kLogicFacet{"Logic & Conditions Similarity", "Similarité des Règles & Conditions", "Сходство условий и логики"};
inline constexpr Tr kRiskFacet{"Risk Sizing Similarity", "Similarité du Money Management", "Сходство параметров риска"};
inline constexpr Tr kFingerprint{"DNA Fingerprint", "Empreinte ADN", "Цифровой отпечаток ДНК"};
inline constexpr Tr kAnalyzing{"Analyzing structural divergence...", "Analyse de la divergence structurelle...",
                               "Анализ структурного расхождения..."};

}  // namespace zedevid::community_texts
