/*
 * Holds constant texts only, as compile-time values that need no set-up and can be included
 * anywhere. Plain strings are the directives and the phrases that identify them; Tr entries carry
 * one wording per language, and a caller picks one with the language of its screen. The position
 * in the braces decides the language, always English, French, Russian, so swapped strings compile
 * and show the wrong language. Some entries are halves of a sentence that a caller joins around a
 * name or a number, so their outer spaces and quotation marks are part of the text.
 */
#pragma once

// The texts of a strategy's AI manager screens (the instructions tab, its confirmations and the
// thoughts dialog) in English, French and Russian. The directive texts are the same in every
// language: the AI manager reads them.

#include "app/core/l10n/language.h"

namespace zedevid::ai_manager_texts {

// Adjacent literals are joined by the compiler, so each "\n" is the only thing that separates two
// bullets: leaving one out runs two directives together. The last line has none, which avoids an
// empty line at the end. The figures, such as the 0.8 multiplier, are words in a prompt here and
// set no limit in code.
inline constexpr const char* kDefaultDirectives =
    "- Act as an institutional quantitative risk manager for this asset.\n"
    "- Prioritize capital preservation while maintaining favorable risk-reward entries.\n"
    "- Confirm 15m and 1h multi-timeframe trend alignment before approving directional entries.\n"
    "- During high-volatility sideways regimes or wide spreads, recommend HOLD and tighten trailing stops.\n"
    "- Scale down position sizing (risk multiplier < 0.8) during impending high-impact economic news.";
// Stricter than the default directives: it asks for a risk multiplier of 0.5 under uncertainty,
// where the default asks for less than 0.8 around major news.
inline constexpr const char* kCapitalShield =
    "- Maximize capital protection as top priority.\n"
    "- Strictly veto trades if 14-bar ATR volatility regime is abnormally high.\n"
    "- Require tight stop losses and reduce risk multiplier to 0.5 under uncertainty.\n"
    "- In choppy sideways markets, recommend HOLD without taking risk.";
// The loosest of the three texts, as it lets the multiplier go up to 1.0, though only when strong
// volume confirms the trend.
inline constexpr const char* kTrendMomentum =
    "- Focus on trend continuation and momentum breakouts.\n"
    "- Confirm multi-timeframe alignment across 15m and 1h charts.\n"
    "- Allow aggressive risk multiplier (up to 1.0) when strong volume confirms trend.\n"
    "- Trail stops aggressively as position reaches 1.5x ATR target.";
// A phrase copied letter for letter from the first line of kCapitalShield, so a substring search
// still recognises the preset after other lines were edited. Rewording that line without changing
// the marker would stop the preset from matching its own text.
inline constexpr const char* kCapitalShieldMarker = "Maximize capital protection";
// Works the same way for kTrendMomentum. Neither phrase occurs in the other preset or in the
// default directives, so searching for both tells the three texts apart; a new preset must keep
// clear of them too.
inline constexpr const char* kTrendMomentumMarker = "Focus on trend continuation";

// Accented and Cyrillic letters stand here as literal characters, so the file must keep its
// encoding when it is edited or converted.
inline constexpr Tr kTab{"AI Instructions", "Instructions IA", "Инструкции ИИ"};
inline constexpr Tr kTitle{"Autonomous AI Instructions & Directives", "Instructions et directives de l'IA autonome",
                           "Инструкции и директивы автономного ИИ"};
inline constexpr Tr kSubtitle{
    "Define trading directives, behavioral guidelines, and risk rules the Autonomous AI must follow.",
    "Définissez les directives de trading, les règles de comportement et de risque que l'IA autonome doit suivre.",
    "Задайте торговые директивы, правила поведения и риска, которым должен следовать автономный ИИ."};
inline constexpr Tr kLiveThoughts{"Live Thoughts", "Pensées en direct", "Мысли в реальном времени"};
inline constexpr Tr kAutonomous{"Autonomous AI", "IA autonome", "Автономный ИИ"};
inline constexpr Tr kActive{"ACTIVE", "ACTIVE", "АКТИВЕН"};
// The French form is feminine to agree with "IA", unlike the masculine one in kHaltOff, so the two
// badges cannot share one entry.
inline constexpr Tr kOff{"OFF", "DÉSACTIVÉE", "ВЫКЛ"};
inline constexpr Tr kAutonomousLine{
    "Allow the AI to dynamically rewrite strategy rules and parameters to optimize performance.",
    "Autoriser l'IA à réécrire les règles et paramètres de la stratégie pour optimiser ses performances.",
    "Разрешить ИИ переписывать правила и параметры стратегии для улучшения результатов."};
inline constexpr Tr kModel{"AI Model", "Modèle d'IA", "Модель ИИ"};
inline constexpr Tr kApiKey{"API Key", "Clé API", "Ключ API"};
// This text states a fact while the next one invites an action, so the wording alone tells the
// user whether a key is still needed.
inline constexpr Tr kKeyStored{"Key stored", "Clé enregistrée", "Ключ сохранён"};
inline constexpr Tr kKeyMissing{"Add key", "Ajouter une clé", "Добавить ключ"};
inline constexpr Tr kDirectives{"Strategy Directives & Prompts", "Directives et consignes de la stratégie",
                                "Директивы и подсказки стратегии"};
inline constexpr Tr kReset{"Reset to Default", "Rétablir par défaut", "Сбросить по умолчанию"};
inline constexpr Tr kDirectivesLine{
    "Instructions for the AI Manager. Describe how it should analyze the market and respond to wake-up events.",
    "Instructions pour le gestionnaire IA. Décrivez comment il doit analyser le marché et réagir aux réveils.",
    "Инструкции для ИИ-менеджера. Опишите, как анализировать рынок и реагировать на пробуждения."};
inline constexpr Tr kPresets{"Quick Directives Presets", "Directives prédéfinies", "Быстрые шаблоны директив"};
inline constexpr Tr kCapitalShieldChip{"Capital Shield", "Bouclier du capital", "Защита капитала"};
inline constexpr Tr kTrendMomentumChip{"Trend Momentum", "Élan de tendance", "Импульс тренда"};
inline constexpr Tr kBalancedChip{"Balanced Quant", "Quant équilibré", "Сбалансированный квант"};
// Reads like a set of directives but is translated, because it is an example addressed to the
// user. Where a literal breaks in mid-sentence, the space before the closing quote keeps the words
// apart, as in "any " followed by "trigger".
inline constexpr Tr kHint{
    "Define instructions for the Autonomous AI:\n- E.g.: Analyze 15m and 1h trend alignment before approving any "
    "trigger.\n- In choppy sideways ranges, enforce hold or reduce risk multiplier.\n- Protect capital during "
    "high-impact macro news.",
    "Définissez les instructions de l'IA autonome :\n- Ex. : vérifier l'alignement des tendances 15m et 1h avant "
    "tout déclenchement.\n- En range agité, imposer l'attente ou réduire le multiplicateur de risque.\n- Protéger le "
    "capital pendant les annonces macro importantes.",
    "Задайте инструкции для автономного ИИ:\n- Например: проверять совпадение трендов 15m и 1h перед любым "
    "срабатыванием.\n- В рваном боковике удерживать позицию или снижать множитель риска.\n- Защищать капитал во "
    "время важных макроновостей."};
inline constexpr Tr kPermissions{"Permissions", "Autorisations", "Разрешения"};
inline constexpr Tr kDirect{"Direct Execution Authority", "Exécution directe", "Право прямого исполнения"};
// Badges are stored in capitals in every language rather than converted when shown, so a new
// translation has to be typed in capitals too.
inline constexpr Tr kDirectOn{"AUTONOMOUS", "AUTONOME", "АВТОНОМНО"};
inline constexpr Tr kDirectOff{"MANUAL ONLY", "MANUEL SEULEMENT", "ТОЛЬКО ВРУЧНУЮ"};
inline constexpr Tr kDirectLine{
    "Allow AI to autonomously place buy/sell orders and close positions without human intervention.",
    "Autoriser l'IA à passer des ordres d'achat/vente et à clôturer des positions sans intervention humaine.",
    "Разрешить ИИ самостоятельно выставлять ордера на покупку/продажу и закрывать позиции без участия человека."};
// Speaks of a permission that is already in force. kDirectQuestion describes the same consequence
// as something that would follow, so a change in what the permission covers has to be made in
// both, and in kDirectLine.
inline constexpr Tr kDirectWarning{
    "Autonomous dealing is active. AI-triggered orders will be placed on your broker without manual confirmation.",
    "Le trading autonome est actif. Les ordres déclenchés par l'IA seront passés chez votre courtier sans "
    "confirmation manuelle.",
    "Автономная торговля включена. Ордера ИИ будут отправляться брокеру без ручного подтверждения."};
inline constexpr Tr kHalt{"Halt Authority", "Droit d'arrêt", "Право остановки"};
inline constexpr Tr kHaltOn{"CIRCUIT BREAKER", "COUPE-CIRCUIT", "АВТОМАТ ЗАЩИТЫ"};
// Masculine in French for "droit" and neuter in Russian for "право", the nouns of kHalt; renaming
// the permission may change these endings.
inline constexpr Tr kHaltOff{"DISABLED", "DÉSACTIVÉ", "ОТКЛЮЧЕНО"};
inline constexpr Tr kHaltLine{"Allow AI to stop all automated trading for this strategy.",
                              "Autoriser l'IA à arrêter tout trading automatique de cette stratégie.",
                              "Разрешить ИИ останавливать всю автоматическую торговлю этой стратегии."};
inline constexpr Tr kGoal{"Optimization Goal", "Objectif d'optimisation", "Цель оптимизации"};
inline constexpr Tr kGoalLine{"What the AI should prioritize when rewriting the strategy.",
                              "Ce que l'IA doit privilégier lorsqu'elle réécrit la stratégie.",
                              "Что ИИ должен ставить на первое место при переписывании стратегии."};
inline constexpr Tr kMaximizePips{"Maximize Pips", "Maximiser les pips", "Максимум пунктов"};
inline constexpr Tr kMinimizeDrawdown{"Minimize Drawdown", "Minimiser le drawdown", "Минимум просадки"};
inline constexpr Tr kBalancedGrowth{"Balanced Growth", "Croissance équilibrée", "Сбалансированный рост"};
inline constexpr Tr kSave{"Save Instructions", "Enregistrer les instructions", "Сохранить инструкции"};
// Uses the single ellipsis character, whereas kSearchHint has three full stops; a search for one
// does not find the other.
inline constexpr Tr kSaving{"Saving…", "Enregistrement…", "Сохранение…"};
inline constexpr Tr kSaved{"AI Instructions saved successfully", "Instructions IA enregistrées",
                           "Инструкции ИИ сохранены"};
inline constexpr Tr kRecent{"AI Quant Mutation & Audit Logs", "Journal des mutations et audits de l'IA",
                            "Журнал изменений и аудита ИИ"};
inline constexpr Tr kViewThoughts{"View AI Thoughts", "Voir les pensées de l'IA", "Мысли ИИ"};
inline constexpr Tr kNoLogs{
    "When Autonomous AI evaluates market signals and executes triggers, its internal thoughts, market sentiment, and "
    "decisions will stream here in real time.",
    "Quand l'IA autonome évalue les signaux du marché et déclenche des actions, ses réflexions, le sentiment du marché "
    "et ses décisions s'affichent ici en temps réel.",
    "Когда автономный ИИ оценивает рыночные сигналы и выполняет триггеры, его размышления, настроение рынка и решения "
    "появляются здесь в реальном времени."};
inline constexpr Tr kDecisionLogged{"Decision logged", "Décision enregistrée", "Решение записано"};
// The Russian form is an adverb, while kFilterNeutral has the adjective, so the two entries are
// not interchangeable although they match in English and French.
inline constexpr Tr kNeutral{"Neutral", "Neutre", "Нейтрально"};
// Ends with a space because the strategy's name follows directly: "Autonomous AI enabled for " and
// "Gold" give "Autonomous AI enabled for Gold". The same holds for kDisabledFor.
inline constexpr Tr kEnabledFor{"Autonomous AI enabled for ", "IA autonome activée pour ", "Автономный ИИ включён для "};
inline constexpr Tr kDisabledFor{"Autonomous AI disabled for ", "IA autonome désactivée pour ",
                                 "Автономный ИИ выключен для "};
inline constexpr Tr kTurnOffTitle{"Turn off Autonomous AI?", "Désactiver l'IA autonome ?", "Выключить автономный ИИ?"};
// Opens a quotation that kTurnOffEnd closes, each language with its own marks. With the name
// "Gold" the English reads: turn off Autonomous AI for "Gold"? The French gives « Gold » with
// inner spaces and the Russian «Gold» without. A caller adds the bare name, and both halves must
// be changed together.
inline constexpr Tr kTurnOffStart{"Are you sure you want to turn off Autonomous AI for \"",
                                  "Voulez-vous vraiment désactiver l'IA autonome pour « ",
                                  "Вы уверены, что хотите выключить автономный ИИ для «"};
inline constexpr Tr kTurnOffEnd{
    "\"? The AI engine will cease monitoring market signals and executing autonomous adjustments for this strategy.",
    " » ? Le moteur d'IA cessera de surveiller les signaux du marché et d'ajuster cette stratégie de façon autonome.",
    "»? ИИ перестанет следить за рыночными сигналами и автономно корректировать эту стратегию."};
// The namespace ai_texts has a kCancel and a kSave as well, so code that uses both sets has to
// qualify these names.
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kTurnOff{"Turn Off", "Désactiver", "Выключить"};
inline constexpr Tr kDirectTitle{"Allow direct execution?", "Autoriser l'exécution directe ?",
                                 "Разрешить прямое исполнение?"};
// Names the broker and live trading outright, so that the user agrees to the real consequence and
// not just to a switch.
inline constexpr Tr kDirectQuestion{
    "The AI manager of this strategy may then place and close orders on your broker without asking you first. "
    "This applies to the strategy's live trading.",
    "Le gestionnaire IA de cette stratégie pourra alors passer et clôturer des ordres chez votre courtier sans vous "
    "demander d'abord. Cela concerne le trading réel de la stratégie.",
    "Тогда ИИ-менеджер этой стратегии сможет выставлять и закрывать ордера у вашего брокера, не спрашивая вас. Это "
    "касается реальной торговли стратегии."};
inline constexpr Tr kAllow{"Allow", "Autoriser", "Разрешить"};

inline constexpr Tr kThoughtsTitle{"AI Thoughts & Realtime Reasoning", "Pensées et raisonnement en temps réel de l'IA",
                                   "Ход мыслей и рассуждения ИИ в реальном времени"};
inline constexpr Tr kLiveStream{"LIVE STREAM", "FLUX EN DIRECT", "ПРЯМОЙ ЭФИР"};
// The trailing space is needed here too, as the strategy's name comes after it.
inline constexpr Tr kStreamFor{"Live autonomous decision stream for ", "Flux de décisions autonomes en direct pour ",
                               "Прямой поток автономных решений для "};
// Starts with a space because the number goes in front: "12" and " thoughts" give "12 thoughts".
inline constexpr Tr kThoughtsCount{" thoughts", " pensées", " мыслей"};
inline constexpr Tr kSearchOpen{"Search thoughts", "Rechercher des pensées", "Поиск мыслей"};
inline constexpr Tr kSearchClose{"Close search", "Fermer la recherche", "Закрыть поиск"};
inline constexpr Tr kSearchHint{"Search reasoning, actions, context...", "Rechercher un raisonnement, des actions, un contexte...",
                                "Поиск рассуждений, действий, контекста..."};
inline constexpr Tr kFilterAll{"All", "Tous", "Все"};
inline constexpr Tr kFilterBullish{"Bullish", "Haussier", "Бычий"};
inline constexpr Tr kFilterBearish{"Bearish", "Baissier", "Медвежий"};
inline constexpr Tr kFilterNeutral{"Neutral", "Neutre", "Нейтральный"};
inline constexpr Tr kFilterVetoed{"Vetoed", "Rejeté", "Отклоненный"};
// Separate from kHaltOn, which has the same English words: the Russian translations differ, so a
// change to one does not carry over to the other.
inline constexpr Tr kFilterBreaker{"Circuit Breaker", "Coupe-circuit", "Автоматический выключатель"};
// Says that nothing has been recorded at all, whereas kNoMatch says that thoughts exist but the
// filter leaves none. Swapping them would make a filtered list look like a lost history.
inline constexpr Tr kNoThoughts{"No AI Thoughts Recorded Yet", "Aucune pensée IA enregistrée pour le moment",
                                "Записи мыслей ИИ пока отсутствуют"};
inline constexpr Tr kNoMatch{"No thoughts matching the selected filter", "Aucune pensée ne correspond au filtre sélectionné",
                             "Нет мыслей, соответствующих выбранному фильтру"};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
// Feminine in French and Russian because it describes a thought, "pensée" or "мысль"; it would not
// suit a masculine noun.
inline constexpr Tr kLatest{"LATEST", "DERNIÈRE", "ПОСЛЕДНЯЯ"};

}  // namespace zedevid::ai_manager_texts
