/*
 * Holds the translated wording as compile-time constants, each entry listing English, French and
 * Russian in that order. Code picks a language with in() at the moment of use, and the
 * illustration also takes the addresses of some entries to choose a caption or a label by step.
 * Painted texts go on a single line and are cut with an ellipsis when too long, so a longer
 * translation costs visible text and not layout. Figures inside these strings are sample wording
 * and are not computed from anything.
 */
#pragma once

// The walkthrough frame's and illustrations' texts in English, French and Russian, written once.
// The illustration captions exist in English and Russian only: French shows the English caption.

#include "app/core/l10n/language.h"

namespace zedevid::walkthrough_texts {

// The languages are told apart by position alone: swapping two strings still compiles and shows
// the wrong language.
inline constexpr Tr kSuiteBadge{"GUIDED WALKTHROUGH // LUMIVEX SUITE", "WALKTHROUGH GUIDÉ // SUITE LUMIVEX",
                                "ОЗНАКОМИТЕЛЬНЫЙ ТУР // LUMIVEX SUITE"};
inline constexpr Tr kSkipToCockpit{"Skip to Cockpit", "Passer au Cockpit", "Перейти в Кокпит"};
inline constexpr Tr kSkip{"Skip", "Passer", "Пропустить"};
inline constexpr Tr kSkipGuide{"Skip introduction guide", "Passer le guide d'introduction", "Пропустить вводное руководство"};
inline constexpr Tr kOverLine{"GETTING STARTED GUIDE • LUMIVEX SUITE", "GUIDE DE DÉMARRAGE • SUITE LUMIVEX",
                              "РУКОВОДСТВО ПО СТАРТУ • LUMIVEX SUITE"};
// The step count is written into all three strings and does not follow the number of steps in the
// code.
inline constexpr Tr kHeading{"Master Zedevid in 4 Key Steps", "Maîtrisez Zedevid en 4 Étapes Clés",
                             "Освойте Zedevid за 4 ключевых шага"};
inline constexpr Tr kHeadingShort{"Master Zedevid", "Maîtrisez Zedevid", "Освойте Zedevid"};
// Starts with the percent sign and carries no number, so a figure has to be put directly in front,
// as in "25% COMPLETED".
inline constexpr Tr kCompleted{"% COMPLETED", "% ACHEVÉ", "% ЗАВЕРШЕНО"};
inline constexpr Tr kInProgress{"IN PROGRESS", "EN COURS", "В ПРОЦЕССЕ"};
inline constexpr Tr kUpcoming{"UPCOMING", "À VENIR", "СКОРО"};
// Russian uses the same word here and in kBack, while English and French have two.
inline constexpr Tr kPrevious{"Previous", "Précédent", "Назад"};
inline constexpr Tr kBack{"Back", "Retour", "Назад"};
// Each language needs both placeholders, the step as %1 and the total as %2: 2 and 4 give "Step 2
// of 4".
inline constexpr Tr kStepOf{"Step %1 of %2", "Étape %1 sur %2", "Шаг %1 из %2"};
inline constexpr Tr kLaunchCockpit{"Launch Cockpit →", "Lancer le Cockpit →", "Запустить кокпит →"};
inline constexpr Tr kLaunch{"Launch →", "Lancer →", "Старт →"};
// The arrow is part of the text; kNext is the same word without it.
inline constexpr Tr kNextArrow{"Next →", "Suivant →", "Далее →"};
inline constexpr Tr kNext{"Next", "Suivant", "Далее"};
inline constexpr Tr kCarouselTitle{"WALKTHROUGH STEPS OVERVIEW", "APERÇU DES AUTRES ÉTAPES DU WALKTHROUGH",
                                   "ОБЗОР ДРУГИХ ШАГОВ ОЗНАКОМЛЕНИЯ"};

// Step 1.
inline constexpr Tr kForgeCaption{"CANVAS // THE_FORGE: SCALPING_M5", "CANVAS // THE_FORGE: SCALPING_M5",
                                  "ХОЛСТ // THE_FORGE: SCALPING_M5"};
// The header pills are drawn in the desktop layout only. Their width follows the text and is taken
// from the caption, so a longer pill shortens the caption beside it.
inline constexpr Tr kForgePill{"Signal Ready • 0ms Latency", "Signal Prêt • 0ms Latence", "Сигнал готов • 0мс задержка"};
inline constexpr Tr kNode1Label{"ATOMIC CONDITION 1", "CONDITION ATOMIQUE 1", "АТОМАРНОЕ УСЛОВИЕ 1"};
inline constexpr Tr kNode1{"RSI (Period 14) < 30.0 [Oversold Zone]", "RSI (Période 14) < 30.0 [Zone Survente]",
                           "RSI (Период 14) < 30.0 [Зона перепроданности]"};
// The pill around this text is sized to it and centred, so a longer translation grows evenly to
// both sides.
inline constexpr Tr kOperator{"LOGICAL AND (AND)", "ET LOGIQUE (AND)", "ЛОГИЧЕСКОЕ И (AND)"};
inline constexpr Tr kNode2Label{"ATOMIC CONDITION 2", "CONDITION ATOMIQUE 2", "АТОМАРНОЕ УСЛОВИЕ 2"};
inline constexpr Tr kNode2{"EMA (20) Crosses above EMA (50)", "EMA (20) Croise au-dessus de EMA (50)",
                           "EMA (20) пересекает снизу вверх EMA (50)"};
inline constexpr Tr kTrigger{"IMMEDIATE ORDER TRIGGER", "DÉCLENCHEUR D'ORDRE IMMÉDIAT", "МГНОВЕННЫЙ ТРИГГЕР ОРДЕРА"};
// Has one line of the trigger box, 58 narrower than the panel's inner width, and whatever goes
// beyond that is cut.
inline constexpr Tr kOrder{"BUY EUR/USD • 1.0 Lot • SL: 20 pips • TP: 2x ATR(14)",
                           "ACHAT EUR/USD • 1.0 Lot • SL: 20 pips • TP: 2x ATR(14)",
                           "ПОКУПКА EUR/USD • 1.0 лот • SL: 20 пунктов • TP: 2x ATR(14)"};

// Step 2.
inline constexpr Tr kLedgerCaption{"SIMULATION // TIME_MACHINE_LEDGER", "SIMULATION // TIME_MACHINE_LEDGER",
                                   "SIMULATION // ЖУРНАЛ TIME_MACHINE"};
inline constexpr Tr kLedgerPill{"SHA-256 AUDIT VALIDATED", "AUDIT SHA-256 VALIDÉ", "АУДИТ SHA-256 ПОДТВЕРЖДЕН"};
inline constexpr Tr kNetProfit{"NET PROFIT", "PROFIT NET", "ЧИСТАЯ ПРИБЫЛЬ"};
// Used twice, as is kProfitFactor: on a chip of the time machine picture and on the community
// strategy card. A new wording has to suit both.
inline constexpr Tr kWinRate{"WIN RATE", "TAUX DE RÉUSSITE", "ВИНРЕЙТ"};
// The French label has 33 characters against 4 in the value "2.31", so there the label alone
// decides how wide the chip gets and how soon the row wraps.
inline constexpr Tr kProfitFactor{"Profit factor", "Facteur de profit (Profit Factor)", "Профит-фактор"};
// Stands alone as a chip label and also follows "-3.0% " in the cockpit's risk panel.
inline constexpr Tr kMaxDrawdown{"Max Drawdown", "Drawdown maximal", "Макс. просадка"};
inline constexpr Tr kBuyTag{"BUY +42 pips", "ACHAT +42 pips", "КУПИТЬ +42 пипсов"};
inline constexpr Tr kSellTag{"SELL +28 pips", "VENTE +28 pips", "ПРОДАТЬ +28 пипсов"};
// The 142 orders match the 97W and 45L of the win rate chip, which is written in the painting
// code; the two have to change together.
inline constexpr Tr kLedgerFooter{"Hash: 0x8f4b...39e1 • 142 Orders", "Hash: 0x8f4b...39e1 • 142 Ordres",
                                  "Хэш: 0x8f4b...39e1 • 142 Ордеров"};
// The painter puts the tick in front, so it does not belong in the string.
inline constexpr Tr kZeroBias{"Zero Bias", "Zéro Biais", "Без погрешностей"};

// Step 3.
inline constexpr Tr kSecurityNote{"Zero-Knowledge Architecture • Private keys encrypted locally (AES-256)",
                                  "Architecture Zero-Knowledge • Clés privées chiffrées localement (AES-256)",
                                  "Zero-Knowledge архитектура • Приватные ключи зашифрованы локально (AES-256)"};
// Drawn through captionText, which asks for Russian or else English, so the French string is not
// read there. The same goes for the other captions and kRiskCaption.
inline constexpr Tr kGatewayCaption{"TERMINAL // BROKER_GATEWAY_MONITOR", "TERMINAL // BROKER_GATEWAY_MONITOR",
                                    "ТЕРМИНАЛ // МОНИТОР ШЛЮЗА БРОКЕРА"};
inline constexpr Tr kGatewayPill{"KILL-SWITCH ARMED", "KILL-SWITCH ARMÉ", "KILL-SWITCH АКТИВИРОВАН"};
inline constexpr Tr kRiskCaption{"RISK GUARDIAN // AUTOMATED RISK MANAGEMENT", "RISK GUARDIAN // AUTOMATED RISK MANAGEMENT",
                                 "RISK GUARDIAN // АВТОМАТИЧЕСКИЙ РИСК-МЕНЕДЖМЕНТ"};
inline constexpr Tr kRouting{"Routing: 4.2ms", "Routage : 4.2ms", "Маршрутизация: 4.2мс"};
inline constexpr Tr kExposure{"Max Allowed Exposure", "Exposition maximale autorisée", "Макс. допустимый риск"};
// Follows the figure "2.0% " set in the painting code, so it begins in lower case and holds no
// number.
inline constexpr Tr kPerPosition{"per position", "par position", "на позицию"};
inline constexpr Tr kBreaker{"Daily Circuit Breaker", "Coupe-circuit journalier", "Дневной предохранитель"};
// The trailing space here and the leading one in kBots separate the words from the figures,
// because the painter joins the pieces without adding any.
inline constexpr Tr kLatency{"Latency: ", "Latence: ", "Задержка: "};
inline constexpr Tr kBots{" bot(s)", " bot(s)", " бот(ов)"};

// Step 4.
inline constexpr Tr kManifesto{"Zedevid Manifesto: 100% Free • Zero subscription • No signal selling",
                               "Manifeste Zedevid : 100% Gratuit • Zéro abonnement • Aucune vente de signaux",
                               "Манифест Zedevid: 100% бесплатно • Без подписок • Без продажи сигналов"};
// The ampersand shows as it is because the painter does not ask for mnemonics; on a button or menu
// Qt would turn it into a shortcut mark.
inline constexpr Tr kHubCaption{"CANVAS // YOUTUBE_IMPORTER_&_OPEN_HUB", "CANVAS // YOUTUBE_IMPORTER_&_OPEN_HUB",
                                "ХОЛСТ // YOUTUBE_IMPORTER_&_OPEN_HUB"};
inline constexpr Tr kHubPill{"VERIFIED OPEN HUB", "HUB LIBRE VÉRIFIÉ", "ПРОВЕРЕННЫЙ ОТКРЫТЫЙ ХАБ"};
// Its pill is sized to the text and takes that width from the address shown on the left.
inline constexpr Tr kExtract{"Extract AI", "Extraire IA", "Извлечь ИИ"};
inline constexpr Tr kExtracted{"Extraction Succeeded: 3 Conditions + ATR Stop Loss",
                               "Extraction Réussie : 3 Conditions + Stop Loss ATR",
                               "Успешное извлечение: 3 условия + ATR Stop Loss"};
// Shares its line with the kFree pill and gets what the pill leaves, less 32 for padding and gap.
inline constexpr Tr kSampleStrategy{"Alpha Scalper Pro [Community Edition]", "Alpha Scalper Pro [Édition Communauté]",
                                    "Alpha Scalper Pro [Версия сообщества]"};
inline constexpr Tr kFree{"100% FREE", "100% GRATUIT", "100% БЕСПЛАТНО"};
inline constexpr Tr kAuthor{"Shared by @Marovik • MIT Open License", "Partagé par @Marovik • Licence Libre MIT",
                            "Опубликовано @Marovik • Свободная лицензия MIT"};
inline constexpr Tr kVerifiedPips{"Verified Pips", "Pips vérifiés", "Подтвержденные пипсы"};
// The unit is translated, so the number is repeated in each string. The value has a third of the
// card to itself, about 127 pixels at the hinted width.
inline constexpr Tr kPipsValue{"+1,240 Pips", "+1,240 Pips", "+1,240 пт"};
// Read once, when the illustration is built, unlike the painted texts, which are looked up on each
// paint.
inline constexpr Tr kClone{"Clone into Vud Adava (Free)", "Cloner dans Vud Adava (gratuit)", "Клонировать в Vud Adava (Бесплатно)"};
// The label does not wrap and is sized to its text, so a longer message makes a wider box, not a
// second line.
inline constexpr Tr kPreview{"Interactive preview: Strategy ready to be cloned into Vud Adava.",
                             "Aperçu interactif : stratégie prête à être clonée dans Vud Adava.",
                             "Интерактивный просмотр: стратегия готова к клонированию в Vud Adava."};

}  // namespace zedevid::walkthrough_texts
