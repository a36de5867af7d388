/*
 * Compile-time constants, each a Tr that lists its strings in the order English, French, Russian,
 * so a new text must keep that order. Code that shows one picks the language when it draws, as the
 * YouTube dialog does with str(language) on its own Tr values. Being inline, the constants can be
 * included from several source files and still count as one definition. Accented and Cyrillic
 * letters stand directly in the literals, so the source has to be saved and compiled as UTF-8.
 */
#pragma once

// The video importer's own texts in English, French and Russian. The progress and failure
// sentences of a run come from the controller and stay English.

#include "app/core/l10n/language.h"

namespace zedevid::video_importer_texts {

inline constexpr Tr kTab{"YouTube-to-Strategy (Video Importer)", "YouTube vers Stratégie (Importateur vidéo)",
                         "YouTube в стратегию (Импорт видео)"};
inline constexpr Tr kTitle{"Turn Any YouTube Trading Tutorial into an Algorithm",
                           "Transformez n'importe quel tutoriel de trading YouTube en algorithme",
                           "Превратите любой торговый видеоурок YouTube в алгоритм"};
// Adjacent literals are joined without a separator, so the space that ends each continued piece is
// needed: "into a " and "backtestable" would otherwise run together as "abacktestable". Only a
// comma starts the next language; dropping one would merge two translations into a single string.
inline constexpr Tr kIntro{
    "Paste the URL of a trading strategy video. Its captions (or your own notes) are compiled by your chosen AI into a "
    "backtestable blueprint.",
    "Collez l'URL d'une vidéo de stratégie de trading. Ses sous-titres (ou vos propres notes) sont compilés par l'IA "
    "choisie en un modèle testable.",
    "Вставьте ссылку на видео о торговой стратегии. Выбранный ИИ превратит его субтитры (или ваши заметки) в схему, "
    "готовую к тестированию."};
inline constexpr Tr kChosenAi{"Chosen AI", "IA choisie", "Выбранный ИИ"};
// States a condition, while kAddKey below asks for an action; the two describe opposite situations
// of the key and belong to the same choice.
inline constexpr Tr kKeyActive{"Key Active", "Clé active", "Ключ активен"};
inline constexpr Tr kAddKey{"Add AI Key", "Ajouter une clé IA", "Добавить ключ ИИ"};
inline constexpr Tr kUrlCaption{"YouTube URL", "URL YouTube", "Ссылка YouTube"};
// The longer wording that names both transcript and notes; kPasteNotes further down is the short
// form for the same action.
inline constexpr Tr kPasteNotesLink{"Paste Transcript / Notes", "Coller la transcription / les notes",
                                    "Вставить расшифровку / заметки"};
inline constexpr Tr kClear{"Clear", "Effacer", "Очистить"};
inline constexpr Tr kPaste{"Paste", "Coller", "Вставить"};
// The & is plain text here. A Qt button takes a single & as the mark of a shortcut letter and
// shows one only where it is doubled, whereas a label without a buddy shows it as it stands.
inline constexpr Tr kAnalyze{"Analyze & Extract Strategy", "Analyser et extraire la stratégie", "Анализировать и извлечь стратегию"};
inline constexpr Tr kAnalyzing{"Analyzing Video & Indicators...", "Analyse de la vidéo et des indicateurs...",
                               "Анализ видео и индикаторов..."};
// The sentence asks for a valid URL and doesn't say that the field was empty, so it reads
// correctly for a missing link as well as for a malformed one.
inline constexpr Tr kEmptyField{"Please enter a valid YouTube video URL", "Veuillez saisir une URL de vidéo YouTube valide",
                                "Пожалуйста, введите корректную ссылку на видео YouTube"};
// First half of a sentence that is completed by a name and kMissingKeyEnd. The halves split
// differently by language: "API key" is in the English end, but in the French and Russian start.
// With the name X, English gives "Please configure your X API key to analyze this video."
inline constexpr Tr kMissingKeyStart{"Please configure your ", "Veuillez configurer votre clé API ",
                                     "Пожалуйста, настройте свой ключ API для "};
// The English and French ends begin with a space because the name comes directly before them; the
// Russian one begins with a comma and must not have a space in front. The joining code therefore
// adds no spacing of its own.
inline constexpr Tr kMissingKeyEnd{" API key to analyze this video.", " pour analyser cette vidéo.",
                                   ", чтобы проанализировать это видео."};
inline constexpr Tr kConfigureKey{"Configure Key", "Configurer la clé", "Настроить ключ"};
inline constexpr Tr kPasteNotes{"Paste Notes", "Coller les notes", "Вставить заметки"};
inline constexpr Tr kAiSettings{"AI Settings", "Paramètres IA", "Настройки ИИ"};
inline constexpr Tr kDismiss{"Dismiss", "Fermer", "Закрыть"};
// The colon is part of the text, with the space before it that French typography asks for, so
// nothing should be appended after it.
inline constexpr Tr kRecent{"Recent Tutorials Imported:", "Tutoriels importés récemment :", "Недавно импортированные уроки:"};
inline constexpr Tr kSample{"Sample", "Exemple", "Пример"};

inline constexpr Tr kSourceCaption{"Source Analysis", "Analyse de la source", "Анализ источника"};
inline constexpr Tr kSourceAnalyzingText{"Fetching closed captions and processing speech with AI...",
                                         "Récupération des sous-titres et traitement vocal avec l'IA...",
                                         "Получение субтитров и обработка речи с помощью ИИ..."};
// Wording for the time before there is anything to show; kSourceAnalyzingText is its counterpart
// while a run is under way. The blueprint texts below form the same pair.
inline constexpr Tr kSourceIdle{
    "Paste any YouTube video URL or select an example above to analyze its audio and subtitles.",
    "Collez l'URL d'une vidéo YouTube ou sélectionnez un exemple ci-dessus pour analyser son audio et ses sous-titres.",
    "Вставьте URL любого видео на YouTube или выберите пример выше для анализа аудио и субтитров."};
inline constexpr Tr kHighlights{"Transcript Highlights", "Extraits marquants de la transcription", "Ключевые моменты расшифровки"};
// Takes the place of the list under the kHighlights caption when a tutorial has none.
inline constexpr Tr kNoHighlights{"No transcript highlights available.", "Aucun point clé de transcription disponible.",
                                  "Ключевые фрагменты транскрипта отсутствуют."};
inline constexpr Tr kSynthesis{"AI Synthesis in Progress", "Synthèse IA en cours", "Выполняется синтез с помощью ИИ"};
inline constexpr Tr kBlueprint{"Extracted Strategy Blueprint", "Modèle de stratégie extrait", "Извлеченная структура стратегии"};
inline constexpr Tr kBlueprintAnalyzing{
    "Generating indicators, buy/sell conditions, and risk rules for Zedevid...",
    "Génération des indicateurs, des conditions d'achat/vente et des règles de risque pour Zedevid...",
    "Генерация индикаторов, условий покупки/продажи и правил риск-менеджмента для Zedevid..."};
inline constexpr Tr kBlueprintIdle{
    "The compiled strategy blueprint (indicators, entry/exit logic, and risk controls) will appear here in real time.",
    "Le plan de stratégie compilé (indicateurs, logique d'entrée/sortie et contrôles de risque) apparaîtra ici en temps "
    "réel.",
    "Скомпилированная схема стратегии (индикаторы, логика входа/выхода и контроль рисков) появится здесь в режиме "
    "реального времени."};
inline constexpr Tr kIndicators{"Indicators", "Indicateurs", "Индикаторы"};
// Long means a position opened by buying, which the French text spells out in brackets. Entries
// are captioned for this side only.
inline constexpr Tr kLongEntry{"Long Entry Logic", "Logique d'entrée longue (Achat)", "Логика входа в Long"};
// French keeps the English term here and in kTakeProfit, so equal strings in two languages are
// intended.
inline constexpr Tr kStopLoss{"Stop Loss", "Stop Loss", "Стоп-лосс"};
inline constexpr Tr kTakeProfit{"Take Profit", "Take Profit", "Тейк-профит"};
inline constexpr Tr kBacktest{"Backtest in Raru Didezur", "Backtester dans Raru Didezur", "Тестировать в Raru Didezur"};
inline constexpr Tr kEdit{"Edit in Vud Adava", "Modifier dans Ve Vozud", "Редактировать в Vud Adava"};

inline constexpr Tr kNotesTitle{"Paste Transcript / Strategy Notes", "Coller la transcription / les notes de stratégie",
                                "Вставьте расшифровку / заметки о стратегии"};
inline constexpr Tr kNotesIntro{
    "Paste spoken video captions, webinar transcript, or trading strategy rules. Our AI compiler will instantly extract "
    "indicators, entry conditions, and generate a backtestable algorithm.",
    "Collez les sous-titres d'une vidéo, la transcription d'un webinaire ou les règles d'une stratégie de trading. Notre "
    "compilateur IA en extraira les indicateurs et les conditions d'entrée et générera un algorithme testable.",
    "Вставьте субтитры видео, расшифровку вебинара или правила торговой стратегии. Наш ИИ-компилятор извлечёт "
    "индикаторы и условия входа и создаст алгоритм, готовый к тестированию."};
inline constexpr Tr kNotesName{"Strategy / Video Title (Optional)", "Titre de la stratégie / vidéo (facultatif)",
                               "Название стратегии / видео (необязательно)"};
inline constexpr Tr kNotesNameHint{"e.g. 5-Min EMA Trend Scalper", "ex. Scalper de tendance EMA 5 min",
                                   "напр. 5-минутный трендовый скальпер EMA"};
// The asterisk marks the field as required, in contrast to "(Optional)" in kNotesName. It is only
// text and enforces nothing by itself.
inline constexpr Tr kNotesText{"Transcript or Strategy Rules *", "Transcription ou règles de la stratégie *",
                               "Расшифровка или правила стратегии *"};
inline constexpr Tr kNotesTextHint{
    "e.g. In this strategy, we use the 9 and 20 EMA. When the 9 EMA crosses above the 20 EMA and price is above the 200 "
    "EMA, wait for a pullback and enter long. Place stop loss at 1.5x ATR and take profit at 2:1 risk-reward...",
    "ex. Dans cette stratégie, nous utilisons les EMA 9 et 20. Quand l'EMA 9 croise au-dessus de l'EMA 20 et que le prix "
    "est au-dessus de l'EMA 200, attendez un repli et achetez. Stop loss à 1,5x ATR, take profit à 2:1...",
    "напр. В этой стратегии используются EMA 9 и 20. Когда EMA 9 пересекает EMA 20 снизу вверх и цена выше EMA 200, "
    "дождитесь отката и входите в long. Стоп-лосс 1,5x ATR, тейк-профит 2:1..."};
inline constexpr Tr kCancel{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kGenerate{"Generate Strategy Blueprint", "Générer le modèle de stratégie", "Создать схему стратегии"};

}  // namespace zedevid::video_importer_texts
