/*
 * Supplies the wording of one screen as compile-time constants that hold no state and run no code.
 * A constant is either a whole phrase or a fragment, and a fragment carries its own edge spaces
 * and colon, so code that adds a count, a name or an error can join the pieces without adding
 * punctuation. The braces take the strings by position, so two languages swapped by mistake still
 * compile and appear to the wrong reader. Several constants look alike in English yet differ in
 * French or Russian, or describe different causes of the same blank area, and are therefore kept
 * apart.
 */
#pragma once

// The dashboard's texts in English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::dashboard_texts {

// inline gives the constant one definition shared by the sources that include this header, and
// constexpr fixes the text at compile time. A value known only at run time therefore has to be
// joined to the text by the code that shows it.
inline constexpr Tr kHeading{"Account overview", "Aperçu du compte", "Обзор счёта"};
inline constexpr Tr kSubheading{"Manage your linked broker accounts and AI agents.",
                                "Gérez vos comptes de courtier liés et vos agents IA.",
                                "Управляйте привязанными брокерскими счетами и ИИ-агентами."};
// The two mode titles spell out the consequence in brackets, virtual trading or real capital. Keep
// that part in all three languages when rewording, since it is what tells a reader which mode puts
// money at risk.
inline constexpr Tr kDemoTitle{"DEMO MODE (Virtual Trading Active)", "MODE DÉMO (trading virtuel actif)",
                               "ДЕМО-РЕЖИМ (активна виртуальная торговля)"};
inline constexpr Tr kLiveTitle{"LIVE MODE (Real Capital at Risk)", "MODE RÉEL (capital réel en jeu)",
                               "РЕАЛЬНЫЙ РЕЖИМ (реальный капитал под риском)"};
inline constexpr Tr kLiveSwitch{"Live Mode", "Mode réel", "Реальный режим"};
// These two report a change that has happened, while kDemoTitle and kLiveTitle name the mode in
// force. They repeat the same bracketed warning, so a change of wording belongs in both pairs.
inline constexpr Tr kSwitchedDemo{"Switched to Demo Simulation mode (Virtual Trading)",
                                  "Passage en mode simulation démo (trading virtuel)",
                                  "Переключено в демо-режим (виртуальная торговля)"};
inline constexpr Tr kSwitchedLive{"Switched to Live Trading mode (Real Capital at Risk)",
                                  "Passage en mode trading réel (capital réel en jeu)",
                                  "Переключено в режим реальной торговли (реальный капитал под риском)"};
// Zero has a sentence of its own, because kLiveRunnersSome needs a number in front of it and "0 of
// your runners" would read badly.
inline constexpr Tr kLiveRunnersNone{"No runner of yours trades a live account right now.",
                                     "Aucun de vos runners ne trade un compte réel en ce moment.",
                                     "Сейчас ни один ваш раннер не торгует на реальном счёте."};
// Starts with a space because the count comes directly before it: 3 joined to this text reads "3
// of your runners trade live accounts with real money." Without that space the digit would touch
// the first word in all three languages.
inline constexpr Tr kLiveRunnersSome{" of your runners trade live accounts with real money.",
                                     " de vos runners tradent des comptes réels avec de l'argent réel.",
                                     " ваших раннеров торгуют на реальных счетах реальными деньгами."};
inline constexpr Tr kTotalBalance{"Total Balance", "Solde total", "Общий баланс"};
// "P/L" stays in Latin letters in all three languages; only the word for "total" is translated and
// moves to the place the language wants.
inline constexpr Tr kTotalPl{"Total P/L", "P/L total", "Общий P/L"};
inline constexpr Tr kEquity{"Equity (Margin)", "Capitaux (marge)", "Собственные средства (маржа)"};
inline constexpr Tr kAvailable{"Available Funds", "Fonds disponibles", "Доступные средства"};
// Two different reasons for having no figure: here an account may exist without figures, while
// kNoLinkedAccount says there is no account at all. Using one for the other would send the user to
// the wrong remedy.
inline constexpr Tr kNotSynchronised{"Not synchronised", "Non synchronisé", "Не синхронизировано"};
inline constexpr Tr kNoLinkedAccount{"No linked account", "Aucun compte lié", "Нет привязанного счёта"};
// The longer explanations cover three separate cases: no account linked, accounts linked but none
// with figures (kNoneSyncedWhy), and only some with figures (kSomeUnsynced). Of the three, this
// one asks the user to act, by linking an account.
inline constexpr Tr kNoAccountsWhy{"No broker account is linked: link one, and the figures its runner writes appear here.",
                                   "Aucun compte de courtier n'est lié : liez-en un, et les chiffres écrits par son runner apparaîtront ici.",
                                   "Брокерский счёт не привязан: привяжите счёт, и данные, которые запишет его раннер, появятся здесь."};
inline constexpr Tr kNoneSyncedWhy{"No runner has written the figures of your linked accounts yet.",
                                   "Aucun runner n'a encore écrit les chiffres de vos comptes liés.",
                                   "Ни один раннер ещё не записал данные ваших привязанных счетов."};
// A prefix for the accounts left out of the totals, ending in a colon and a space so that names
// can follow at once. With two of five accounts lacking figures, the totals cover three and this
// line names the other two.
inline constexpr Tr kSomeUnsynced{"Not synchronised yet, so not in these totals: ", "Pas encore synchronisés, donc absents de ces totaux : ",
                                  "Ещё не синхронизированы и не входят в эти итоги: "};
inline constexpr Tr kLinkBroker{"Link a broker", "Lier un courtier", "Привязать брокера"};
// Explains an empty list of switches by its cause, so that the absence is not mistaken for
// execution being turned off.
inline constexpr Tr kNoSwitches{"No linked account: there is no execution to switch.",
                                "Aucun compte lié : aucune exécution à commuter.",
                                "Нет привязанных счетов: переключать нечего."};
inline constexpr Tr kCreateStrategy{"Create Strategy", "Créer une stratégie", "Создать стратегию"};
inline constexpr Tr kColCurrency{"Currency", "Devise", "Валюта"};
inline constexpr Tr kLinkedAccounts{"Linked accounts", "Comptes liés", "Привязанные счета"};
// Means that the list was read and is empty. A read that failed has kReadFailed, because showing
// this text then would tell a user with linked accounts that there are none.
inline constexpr Tr kNoAccounts{"No linked broker account yet.", "Aucun compte de courtier lié pour l'instant.",
                                "Пока нет привязанных брокерских счетов."};
inline constexpr Tr kReadFailed{"The accounts could not be read.", "Les comptes n'ont pas pu être lus.",
                                "Не удалось прочитать счета."};
// Only the English title says "Live"; the French and Russian ones name just the equity curve. The
// three are not word-for-word copies, so translate the meaning when changing one.
inline constexpr Tr kCurveTitle{"Live Equity Curve", "Courbe des capitaux", "Кривая капитала"};
inline constexpr Tr kCurveUnavailable{"Equity curve unavailable", "Courbe des capitaux indisponible",
                                      "Кривая капитала недоступна"};
inline constexpr Tr kRecentTrades{"Recent Trades", "Transactions récentes", "Последние сделки"};
// Keeps an empty period apart from kDealsUnavailable, which says that the read failed. The first
// is a true statement about trading, while the second says nothing about whether trades exist.
inline constexpr Tr kNoTrades{"No recent trades for this period", "Aucune transaction récente sur cette période",
                              "Нет сделок за этот период"};
inline constexpr Tr kDealsUnavailable{"Deals unavailable: the read failed", "Transactions indisponibles : la lecture a échoué",
                                      "Сделки недоступны: чтение не удалось"};
inline constexpr Tr kViewAll{"View All Activity", "Voir toute l'activité", "Вся активность"};
// Has a space on both sides because it stands between two values: 2 and 5 give "2 of 5", "2 sur 5"
// or "2 из 5".
inline constexpr Tr kOf{" of ", " sur ", " из "};
// The period labels are short forms in each language: the day is D in English, J in French and Д
// in Russian. The Russian 1М ends in a Cyrillic letter that looks like the Latin M, so comparing
// or searching for these labels as text can mislead.
inline constexpr Tr kLast24h{"24H", "24H", "24Ч"};
inline constexpr Tr kLast7d{"7D", "7J", "7Д"};
inline constexpr Tr kLast1m{"1M", "1M", "1М"};
inline constexpr Tr kAll{"ALL", "TOUT", "ВСЕ"};
// French names the starting day, the first of January, instead of using an abbreviation, and
// Russian says "from the start of the year". Both are longer than the English, which matters for
// the width given to the label.
inline constexpr Tr kYearToDate{"YTD", "1er janv.", "С нач. года"};
inline constexpr Tr kColMarket{"Market", "Marché", "Рынок"};
inline constexpr Tr kColSide{"Side", "Sens", "Направление"};
inline constexpr Tr kColBroker{"Broker", "Courtier", "Брокер"};
inline constexpr Tr kColAccount{"Account", "Compte", "Счёт"};
// The French and Russian words for opened and closed are feminine, to agree with the word for a
// trade in those languages. They would be wrong beside a masculine noun such as the one for an
// account.
inline constexpr Tr kColOpened{"Opened", "Ouverte", "Открыта"};
inline constexpr Tr kColClosed{"Closed", "Clôturée", "Закрыта"};
inline constexpr Tr kColResult{"Result", "Résultat", "Результат"};
// French uses the words for buying and selling instead of a literal long and short, while Russian
// borrows the English terms. The pair must stay opposite in each language, since it tells the
// direction of a trade.
inline constexpr Tr kLong{"Long", "Achat", "Лонг"};
inline constexpr Tr kShort{"Short", "Vente", "Шорт"};
inline constexpr Tr kQuickActions{"Quick Execution Center", "Centre d'exécution rapide", "Центр быстрого исполнения"};
inline constexpr Tr kDeployAgent{"Deploy Agent", "Déployer l'agent", "Развернуть агента"};
inline constexpr Tr kSyncAccounts{"Sync Accounts", "Synchroniser les comptes", "Синхронизировать счета"};
inline constexpr Tr kSyncing{"Re-reading the accounts the runners synchronised...",
                             "Relecture des comptes synchronisés par les runners...",
                             "Повторное чтение счетов, синхронизированных раннерами..."};
// Opens the result line that kSyncedWith closes. With 3 between them it reads "Accounts re-read: 3
// with runner figures", so the space at the end here and the one at the start there are both
// needed.
inline constexpr Tr kSynced{"Accounts re-read: ", "Comptes relus : ", "Счета перечитаны: "};
inline constexpr Tr kSyncedWith{" with runner figures", " avec des chiffres des runners", " с данными раннеров"};
inline constexpr Tr kSwitches{"LIVE EXECUTION SWITCHES", "COMMUTATEURS D'EXÉCUTION RÉELLE", "ПЕРЕКЛЮЧАТЕЛИ РЕАЛЬНОГО ИСПОЛНЕНИЯ"};
// Three distinct states of execution: ACTIVE, BLOCKED and READ-ONLY. The French and Russian forms
// of the first two are masculine singular, so they describe one item and do not fit a count.
inline constexpr Tr kActive{"ACTIVE", "ACTIF", "АКТИВЕН"};
inline constexpr Tr kBlocked{"BLOCKED", "BLOQUÉ", "ЗАБЛОКИРОВАН"};
inline constexpr Tr kReadOnly{"READ-ONLY", "LECTURE SEULE", "ТОЛЬКО ЧТЕНИЕ"};
inline constexpr Tr kRequested{"requested", "demandé", "запрошено"};
// Ends in a space so that a name can follow. The verb is in capitals because it is the one word
// that differs in meaning from kSwitchDisabled, and the two messages are otherwise easy to
// confuse.
inline constexpr Tr kSwitchEnabled{"Trading execution ENABLED for ", "Exécution de trading ACTIVÉE pour ",
                                   "Исполнение сделок ВКЛЮЧЕНО для "};
inline constexpr Tr kSwitchDisabled{"Trading execution DISABLED for ", "Exécution de trading DÉSACTIVÉE pour ",
                                    "Исполнение сделок ВЫКЛЮЧЕНО для "};
// Takes the reason after the colon. French puts a space before the colon as well as after it, here
// and in the other prefixes, so the punctuation has to stay inside the translated string and
// cannot be added by shared code.
inline constexpr Tr kSwitchFailed{"Failed to update trading execution: ", "Échec de la mise à jour de l'exécution de trading : ",
                                  "Не удалось обновить статус исполнения сделок: "};
inline constexpr Tr kDemo{"DEMO", "DÉMO", "ДЕМО"};
inline constexpr Tr kLive{"LIVE", "RÉEL", "РЕАЛЬНЫЙ"};
inline constexpr Tr kHaltAll{"Halt All Strategies", "Arrêter toutes les stratégies", "Остановить все стратегии"};
// Speaks of pausing, whereas kLiquidateSub speaks of an emergency stop. The two subtitles are what
// separates the actions for the user, so each must keep matching what its action does.
inline constexpr Tr kHaltAllSub{"Pause every running strategy's runner", "Mettre en pause le runner de chaque stratégie active",
                                "Приостановить раннер каждой запущенной стратегии"};
inline constexpr Tr kLiquidate{"Emergency Liquidation", "Liquidation d'urgence", "Экстренная ликвидация"};
inline constexpr Tr kLiquidateSub{"Emergency stop of every runner", "Arrêt d'urgence de chaque runner",
                                  "Экстренная остановка каждого раннера"};
// Three stages of a press-and-hold action: the invitation, the text while it is held, and the text
// once it has been carried out. kExecuted is worded as a finished fact, so it does not suit an
// action that is still waiting for an answer.
inline constexpr Tr kHold{"HOLD", "MAINTENIR", "УДЕРЖАНИЕ"};
inline constexpr Tr kHolding{"HOLDING TO EXECUTE...", "MAINTENIR POUR EXÉCUTER...", "УДЕРЖИВАЙТЕ ДЛЯ ВЫПОЛНЕНИЯ..."};
inline constexpr Tr kExecuted{"ACTION EXECUTED", "ACTION EXÉCUTÉE", "ДЕЙСТВИЕ ВЫПОЛНЕНО"};
inline constexpr Tr kHalting{"Halting: waiting for the runners...", "Arrêt : en attente des runners...",
                             "Остановка: ожидание раннеров..."};
inline constexpr Tr kPaused{"paused", "en pause", "приостановлено"};
// Plural or impersonal in French and Russian, to go with a number of runners. kRunnerStopped has
// the same English word but the singular forms, so merging the two would break the grammar of both
// translations.
inline constexpr Tr kStopped{"stopped", "arrêtés", "остановлено"};
inline constexpr Tr kRunnerStopped{"stopped", "arrêté", "остановлен"};
// The outcome prefixes keep a partial halt apart from a complete one: "incomplete" allows that
// some runners did stop, and kHaltDone reports the halt as done.
inline constexpr Tr kHaltFailed{"Halt incomplete: ", "Arrêt incomplet : ", "Остановка не завершена: "};
inline constexpr Tr kHaltDone{"Strategies halted: ", "Stratégies arrêtées : ", "Стратегии остановлены: "};
// Says that nothing was begun, which differs from a stop that began and ended badly. Compare
// kHaltFailed, whose wording leaves room for a partial effect.
inline constexpr Tr kLiquidationUnstarted{"Liquidation not started: ", "Liquidation non lancée : ",
                                          "Ликвидация не начата: "};
inline constexpr Tr kLiquidationDone{"Emergency stop: ", "Arrêt d'urgence : ", "Экстренная остановка: "};
inline constexpr Tr kThoughtStream{"AI Agent Thought Stream", "Flux de pensée de l'agent IA", "Поток мыслей ИИ-агента"};
inline constexpr Tr kThoughtStreamText{"Your AI agents' reasoning and the copilot live in the strategy hub.",
                                       "Le raisonnement de vos agents IA et le copilote sont dans le hub de stratégies.",
                                       "Рассуждения ваших ИИ-агентов и копилот находятся в центре стратегий."};
// Short capital labels for what an agent is doing, from acting through analysing to waiting. The
// French word for the last also means "pending", so it is not a sign of an error.
inline constexpr Tr kExecuting{"EXECUTING", "EXÉCUTION", "ИСПОЛНЕНИЕ"};
inline constexpr Tr kAnalyzing{"ANALYZING", "ANALYSE", "АНАЛИЗ"};
inline constexpr Tr kStandby{"STANDBY", "EN ATTENTE", "ОЖИДАНИЕ"};
inline constexpr Tr kLoadingStrategies{"Loading active strategies...", "Chargement des stratégies actives...",
                                       "Загрузка активных стратегий..."};
// The loading text before this one says that the answer is not known yet; this one says that it is
// known and nothing runs. Showing it too early would report idle strategies that are in fact
// running.
inline constexpr Tr kSystemStandby{"System Standby. No active running strategies.",
                                   "Système en veille. Aucune stratégie active en cours d'exécution.",
                                   "Система в режиме ожидания. Нет активных запущенных стратегий."};
inline constexpr Tr kStartHint{"Start a strategy to activate the AI agent.", "Démarrez une stratégie pour activer l'agent IA.",
                               "Запустите стратегию, чтобы активировать ИИ-агента."};
// Log-style lines follow: the ones ending in a colon and a space expect a value, such as a
// strategy name here or a reason in kWakeup, while kWaitingWakeup and kMutations stand alone.
inline constexpr Tr kMonitoring{"Monitoring strategy: ", "Surveillance de la stratégie : ", "Мониторинг стратегии: "};
inline constexpr Tr kWaitingWakeup{"Waiting for first AI wakeup event...", "En attente du premier événement de réveil de l'IA...",
                                   "Ожидание первого события пробуждения ИИ..."};
inline constexpr Tr kWakeup{"AI agent wakeup triggered. Reason: ", "Réveil de l'agent IA déclenché. Raison : ",
                            "Сработало пробуждение ИИ-агента. Причина: "};
inline constexpr Tr kBias{"Bias Direction adjusted: ", "Direction du biais ajustée : ", "Направление смещения (Bias) скорректировано: "};
inline constexpr Tr kMutations{"Parameter mutations applied to technical indicators.",
                               "Mutations de paramètres appliquées aux indicateurs techniques.",
                               "Мутации параметров применены к техническим индикаторам."};
inline constexpr Tr kOpenCopilot{"Open Copilot", "Ouvrir le copilote", "Открыть копилот"};
inline constexpr Tr kMyStrategies{"My Strategies", "Mes stratégies", "Мои стратегии"};
inline constexpr Tr kNoStrategies{"No active strategies found.", "Aucune stratégie active trouvée.", "Активные стратегии не найдены."};
inline constexpr Tr kRun{"Run", "Lancer", "Запустить"};
inline constexpr Tr kStop{"Stop", "Arrêter", "Остановить"};
// Begins with a space to follow a number, and the bracketed ending serves one runner and several
// alike: 1 gives "1 runner(s)" and 4 gives "4 runner(s)".
inline constexpr Tr kRunners{" runner(s)", " runner(s)", " раннер(ов)"};

}  // namespace zedevid::dashboard_texts
