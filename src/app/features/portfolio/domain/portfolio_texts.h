/*
 * Holds the fixed wording of the portfolio desk, its dialogs and the toolbar pill as compile-time
 * constants, each with its English, French and Russian form in that order. Many entries are
 * fragments, not sentences: the widgets put figures, currencies and account names between them, so
 * leading and trailing spaces, colons and open brackets are part of the text. The arrays are read
 * by position or searched by key, which ties their order and keys to the code that reads them. A
 * changed fragment has to be read together with its neighbours in all three languages.
 */
#pragma once

// The portfolio desk's texts in English, French and Russian. The audit ledger's content stays
// English in every language.

#include <string_view>
#include <utility>

#include "app/core/l10n/language.h"

namespace zedevid::portfolio_texts {

inline constexpr Tr kTitle{"ZEDEVID // Portfolio Cockpit", "ZEDEVID // Cockpit du portefeuille", "ZEDEVID // Кокпит портфеля"};
inline constexpr Tr kReread{"Re-read figures", "Relire les chiffres", "Перечитать данные"};
inline constexpr Tr kRebalance{"Rebalance", "Rééquilibrer", "Ребалансировка"};
inline constexpr Tr kStress{"Stress Test", "Test de stress", "Стресс-тест"};
inline constexpr Tr kExportAudit{"Export Audit", "Exporter l'audit", "Экспорт аудита"};
// The label of the account pill whose key is "ALL", which stands first in the account row.
inline constexpr Tr kConsolidated{"Consolidated NAV", "VL consolidée", "Консолидированная СЧА"};
// Differs from kNotSynchronised: this one is shown before the accounts have been read at all, the
// other once accounts are linked but the selected group has no synchronisation time.
inline constexpr Tr kNotRead{"Figures not read yet", "Chiffres pas encore lus", "Данные ещё не прочитаны"};
inline constexpr Tr kNotSynchronised{"Not synchronised", "Non synchronisé", "Не синхронизировано"};
// Followed by the time and " UTC", which the desk appends itself.
inline constexpr Tr kAsOf{"Runner figures as of ", "Chiffres du runner au ", "Данные раннера на "};
inline constexpr Tr kKpiNav{"Net Liquidity Value", "Valeur liquidative nette", "Чистая ликвидационная стоимость"};
inline constexpr Tr kKpiExposure{"Gross Exposure", "Exposition brute", "Валовая экспозиция"};
inline constexpr Tr kKpiFloating{"Floating Unrealized PnL", "P&L latent flottant", "Плавающий нереализованный P&L"};
inline constexpr Tr kKpiRealized{"Realized PnL", "P&L réalisé", "Реализованный P&L"};
inline constexpr Tr kKpiVar{"1-Day VaR (99%)", "VaR 1 jour (99%)", "VaR за 1 день (99%)"};
inline constexpr Tr kKpiMargin{"Margin Utilization", "Utilisation de la marge", "Использование маржи"};
inline constexpr Tr kKpiSharpe{"Sharpe / Sortino", "Sharpe / Sortino", "Шарп / Сортино"};
inline constexpr Tr kKpiDrawdown{"Drawdown", "Drawdown", "Просадка"};
// The third line of the value-at-risk card; the second line carries the figure, or a dash when
// there is none.
inline constexpr Tr kNotAvailable{"not available", "non disponible", "нет данных"};
inline constexpr Tr kLowestFloating{"Lowest floating P/L ", "P/L flottant le plus bas ", "Минимальный плавающий P/L "};
// Written straight after a number, so it brings its own percent sign: 55 gives "55% Win".
inline constexpr Tr kWin{"% Win", "% gagnants", "% прибыльных"};
// The bracket stays open here and in kTradesTab; the desk appends the count and the closing
// bracket, as in "Live Positions (3)".
inline constexpr Tr kPositionsTab{"Live Positions (", "Positions ouvertes (", "Открытые позиции ("};
inline constexpr Tr kTradesTab{"Last Trades (", "Dernières transactions (", "Последние сделки ("};
inline constexpr Tr kFilterSymbol{"Filter symbol...", "Filtrer le symbole...", "Фильтр по символу..."};
inline constexpr Tr kAllSides{"All Sides", "Tous Sens", "Все стороны"};
inline constexpr Tr kBuyOnly{"BUY Only", "ACHAT Seul", "Только покупки"};
inline constexpr Tr kSellOnly{"SELL Only", "VENTE Seule", "Только продажи"};
// Holds a single "&". This text goes on a button, and PortfolioTab::retranslate doubles the mark
// there, so it must not be doubled here.
inline constexpr Tr kAllPnl{"All P&L", "Tous P&L", "Все P&L"};
inline constexpr Tr kProfit{"Profit (+)", "Gains (+)", "Прибыль (+)"};
inline constexpr Tr kLoss{"Loss (-)", "Pertes (-)", "Убыток (-)"};
inline constexpr Tr kNoPositions{"No Open Positions. You currently have no open positions in your portfolio.",
                                 "Aucune position ouverte. Votre portefeuille ne contient actuellement aucune position ouverte.",
                                 "Нет открытых позиций. Сейчас в вашем портфеле нет открытых позиций."};
// Takes the place of the rebalance and stress buttons: it shows while the count of open positions
// is 0, they show when it is above 0.
inline constexpr Tr kAllocationEmpty{
    "Allocation: no open positions are known (no broker position source), so there is nothing to allocate yet.",
    "Répartition : aucune position ouverte n'est connue (pas de source de positions du courtier), rien à répartir pour l'instant.",
    "Распределение: открытые позиции неизвестны (нет источника позиций брокера), распределять пока нечего."};
inline constexpr Tr kCurveUnavailable{"Growth curve unavailable", "Courbe de croissance indisponible", "Кривая роста недоступна"};
inline constexpr Tr kGrowth{"Growth", "Croissance", "Рост"};
inline constexpr Tr kNoBroker{"No Broker Connected: link an account; its figures appear once the runner has written them.",
                              "Aucun courtier connecté : liez un compte ; ses chiffres apparaissent dès que le runner les a écrits.",
                              "Брокер не подключён: привяжите счёт; его данные появятся, когда раннер их запишет."};
inline constexpr Tr kNoAccountLinked{"No broker account linked yet", "Aucun compte de courtier lié pour l'instant",
                                    "Брокерский счёт пока не привязан"};
// Followed by the names of the accounts concerned, separated by commas; the whole line is hidden
// when there are none.
inline constexpr Tr kUnsynchronised{"Not synchronised yet (no runner figures): ", "Pas encore synchronisés (aucun chiffre du runner) : ",
                                    "Ещё не синхронизированы (нет данных раннера): "};
inline constexpr Tr kLinkBroker{"Link a broker", "Lier un courtier", "Привязать брокера"};
// With the next two fragments it frames a currency and its net exposure: "High " + "USD" + "
// Exposure (Net: " + "41000 EUR" + "). Nearing limit.". The bracket opened by the tail is closed
// by kNearingLimit, so the two must change together.
inline constexpr Tr kHighExposure{"High ", "Forte exposition ", "Высокая экспозиция "};
inline constexpr Tr kHighExposureTail{" Exposure (Net: ", " (net : ", " (нетто: "};
inline constexpr Tr kNearingLimit{"). Nearing limit.", "). Limite proche.", "). Близко к лимиту."};
// The currency is inserted twice, after this fragment and after the tail: "Correlated USD Risk:
// Monitoring active trades exposed to USD fluctuations.". Word order differs by language, which is
// why the French and Russian forms carry different parts of the sentence in each fragment.
inline constexpr Tr kCorrelated{"Correlated ", "Risque corrélé ", "Коррелированный риск "};
inline constexpr Tr kCorrelatedTail{" Risk: Monitoring active trades exposed to ", " : surveillance des transactions actives exposées aux variations de ",
                                    ": отслеживаются активные сделки, зависящие от колебаний "};
inline constexpr Tr kFluctuations{" fluctuations.", ".", "."};
inline constexpr Tr kRefused{"Refused entry: ", "Entrée refusée : ", "Вход отклонён: "};
// Follows the leverage figure without a space: 1.25 gives "1.25x Lev".
inline constexpr Tr kLeverage{"x Lev", "x levier", "x плечо"};
inline constexpr Tr kScore{"Score ", "Score ", "Оценка "};
inline constexpr Tr kSortino{"Sortino ", "Sortino ", "Сортино "};
// This one, kBalance and kMarginUsage introduce values in the middle of a broker card's line,
// hence the lower case.
inline constexpr Tr kEquity{"equity ", "capitaux ", "капитал "};
inline constexpr Tr kBalance{"balance ", "solde ", "баланс "};
inline constexpr Tr kMarginUsage{"margin usage ", "marge utilisée ", "использование маржи "};
// The first of five labels joined into the one line of metrics above the blotter; each ends in a
// space because its figure follows directly.
inline constexpr Tr kClosedVolume{"Closed Volume ", "Volume clôturé ", "Закрытый объём "};
inline constexpr Tr kNetRealized{"Net Realized P&L ", "P&L net réalisé ", "Чистый реализованный P&L "};
inline constexpr Tr kWinRate{"Win Rate ", "Taux de réussite ", "Доля прибыльных "};
inline constexpr Tr kProfitFactor{"Profit Factor ", "Facteur de profit ", "Профит-фактор "};
inline constexpr Tr kAverageTrade{"Avg Trade P&L ", "P&L moyen par transaction ", "Средний P&L сделки "};

// Dialogs.
inline constexpr Tr kLedgerOf{"Ledger of the deals and key figures of ", "Registre des transactions et chiffres clés de ",
                              "Журнал сделок и ключевых показателей: "};
// The four scope texts fill the export dialog's list in this order, and the chosen position is
// cast to AuditScope, so the sequence has to agree with that enum.
inline constexpr Tr kScopeFull{"Full Compliance Pack", "Dossier de conformité complet", "Полный пакет соответствия"};
inline constexpr Tr kScopePositions{"Positions Ledger (", "Registre des positions (", "Журнал позиций ("};
inline constexpr Tr kScopeTrades{"Trade Blotter (", "Journal des transactions (", "Журнал сделок ("};
inline constexpr Tr kScopeSummary{"NAV & Risk Summary", "Synthèse VL et risque", "Сводка СЧА и риска"};
// Followed by the digest, " (", the length of the content and kBytes, which closes the bracket:
// "... (2048 bytes)".
inline constexpr Tr kChecksum{"SHA-256 consistency checksum: ", "Somme de contrôle SHA-256 : ", "Контрольная сумма SHA-256: "};
inline constexpr Tr kBytes{" bytes)", " octets)", " байт)"};
inline constexpr Tr kCopy{"Copy to Clipboard", "Copier dans le presse-papiers", "Копировать в буфер обмена"};
inline constexpr Tr kCopied{"Copied", "Copié", "Скопировано"};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};
inline constexpr Tr kNav{"NAV ", "VL ", "СЧА "};
inline constexpr Tr kTargetSum{"Target Sum ", "Somme des cibles ", "Сумма целей "};
inline constexpr Tr kTurnover{"Turnover ", "Rotation ", "Оборот "};
inline constexpr Tr kFees{"Est. fees ", "Frais estimés ", "Оценка комиссий "};
// An order line is built as "BUY " + class + " " + amount + kFee + fee + ")", for example "BUY
// Crypto 1000 (fee ~1.50)". kFee leaves its bracket open for that last character.
inline constexpr Tr kBuyOrder{"BUY ", "ACHAT ", "КУПИТЬ "};
inline constexpr Tr kSellOrder{"SELL / REDUCE ", "VENTE / RÉDUCTION ", "ПРОДАТЬ / СОКРАТИТЬ "};
inline constexpr Tr kFee{" (fee ~", " (frais ~", " (комиссия ~"};
inline constexpr Tr kBalanced{"Portfolio is balanced within tolerance. No rebalance trades required.",
                              "Le portefeuille est équilibré dans la tolérance. Aucun ordre de rééquilibrage requis.",
                              "Портфель сбалансирован в пределах допуска. Ордера ребалансировки не нужны."};
// The stage button switches from this text to kStaged after a click. Both say that nothing is
// sent, since staging only sets a flag in the dialog.
inline constexpr Tr kStage{"Stage orders (not sent)", "Préparer les ordres (non envoyés)", "Подготовить ордера (не отправляются)"};
inline constexpr Tr kStaged{"Orders staged (not sent)", "Ordres préparés (non envoyés)", "Ордера подготовлены (не отправлены)"};
inline constexpr Tr kProjectedNav{"Projected NAV ", "VL projetée ", "Прогнозная СЧА "};
inline constexpr Tr kStressNote{
    "Linear positions move with the equity and crypto shocks; the volatility shock moves no linear position.",
    "Les positions linéaires suivent les chocs actions et crypto ; le choc de volatilité ne déplace aucune position linéaire.",
    "Линейные позиции следуют шокам акций и криптовалют; шок волатильности линейные позиции не меняет."};
// Indexed by the circuit breaker level of the stress result, 0 to 3, so level 2 reads "Level 2
// (-13%) Triggered". The stress dialog clamps its index to these four entries; a further level
// needs that clamp widened as well.
inline constexpr Tr kLevels[] = {
    {"Optimal: No exchange circuit breakers tripped.", "Optimal : aucun coupe-circuit de marché déclenché.",
     "Оптимально: биржевые автоматы остановки не сработали."},
    {"Level 1 (-7%) Triggered", "Niveau 1 (-7%) déclenché", "Уровень 1 (-7%) сработал"},
    {"Level 2 (-13%) Triggered", "Niveau 2 (-13%) déclenché", "Уровень 2 (-13%) сработал"},
    {"Level 3 (-20%) MARKET HALT", "Niveau 3 (-20%) ARRÊT DU MARCHÉ", "Уровень 3 (-20%) ОСТАНОВКА ТОРГОВ"}};
inline constexpr Tr kTradeAudit{"Trade Audit // ", "Audit de transaction // ", "Аудит сделки // "};
// Paired by position with the values built in tradeAuditRows: nine labels for nine values.
// Inserting or moving a label without doing the same there puts values under the wrong names.
inline constexpr Tr kAuditLabels[] = {{"Deal ID", "ID de transaction", "ID сделки"},
                                      {"Broker", "Courtier", "Брокер"},
                                      {"Direction", "Sens", "Направление"},
                                      {"Position Size", "Taille de position", "Размер позиции"},
                                      {"Entry Fill Price", "Prix d'entrée exécuté", "Цена входа"},
                                      {"Current Mark / Exit", "Cours actuel / sortie", "Текущая цена / выход"},
                                      {"Net Realized P&L", "P&L net réalisé", "Чистый реализованный P&L"},
                                      {"Close Reason", "Motif de clôture", "Причина закрытия"},
                                      {"Execution Time", "Heure d'exécution", "Время исполнения"}};
// The long form for the audit dialog; the blotter's side column uses kBuy and kSell.
inline constexpr Tr kLong{"BUY (LONG)", "ACHAT (LONG)", "ПОКУПКА (ЛОНГ)"};
inline constexpr Tr kShort{"SELL (SHORT)", "VENTE (COURT)", "ПРОДАЖА (ШОРТ)"};
// Stands in for the close reason in the audit dialog when the deal carries none. The blotter shows
// kOpen or kClosed in that case.
inline constexpr Tr kManualClose{"Manual / Strategy Trigger", "Manuel / déclencheur de stratégie", "Вручную / сигнал стратегии"};
// Column titles in the order of the cases in DeskTradesModel::data. The model also has the column
// count 9 and the last index 8 written out, so a new column touches all of these places.
inline constexpr Tr kBlotterHeaders[] = {{"Asset", "Actif", "Актив"},
                                         {"Broker", "Courtier", "Брокер"},
                                         {"Side", "Sens", "Сторона"},
                                         {"Size", "Taille", "Размер"},
                                         {"Entry", "Entrée", "Вход"},
                                         {"Exit", "Sortie", "Выход"},
                                         {"Realized PnL", "P&L réalisé", "Реализованный P&L"},
                                         {"Execution Time", "Heure d'exécution", "Время исполнения"},
                                         {"Status / Reason", "État / motif", "Статус / причина"}};
inline constexpr Tr kBuy{"BUY", "ACHAT", "ПОКУПКА"};
inline constexpr Tr kSell{"SELL", "VENTE", "ПРОДАЖА"};
// The first member is the key the controller works with and stays the same in every language; only
// the second is shown. "1W" is thus displayed as "1S" in French while the controller still
// receives "1W".
inline constexpr std::pair<std::string_view, Tr> kTimeframes[] = {{"1D", {"1D", "1J", "1Д"}},
                                                                  {"1W", {"1W", "1S", "1Н"}},
                                                                  {"1M", {"1M", "1M", "1М"}},
                                                                  {"YTD", {"YTD", "1er janv.", "С нач. года"}},
                                                                  {"ALL", {"ALL", "TOUT", "ВСЕ"}}};
// Status for a deal without a close reason: this text when it has no closing time, kClosed when it
// has one.
inline constexpr Tr kOpen{"Open", "Ouverte", "Открыта"};
inline constexpr Tr kClosed{"Closed", "Clôturée", "Закрыта"};
// The keys are compared exactly with the class names in weights, orders and stress results. A
// renamed key no longer matches, and the class is then shown under its untranslated name.
inline constexpr std::pair<std::string_view, Tr> kAssetClasses[] = {
    {"Crypto", {"Crypto", "Crypto", "Крипто"}},
    {"Equities", {"Equities", "Actions", "Акции"}},
    {"Index Futures", {"Index Futures", "Contrats à terme sur indices", "Индексные фьючерсы"}},
    {"FX & Other", {"FX & Other", "FX et autres", "FX и прочее"}},
    {"Cash & Reserves", {"Cash & Reserves", "Liquidités et réserves", "Денежные средства и резервы"}}};

// The exposure pill of the workspace toolbar.
inline constexpr Tr kPillExposure{"Exp: ", "Expo : ", "Эксп.: "};
// Sits between the list of exposures and the list of profits, so one pill carries both: "Exp: EUR
// 45000 | PnL: EUR -20.00".
inline constexpr Tr kPillPnl{" | PnL: ", " | P&L : ", " | P&L: "};
inline constexpr Tr kRiskMetrics{"Portfolio Risk Metrics", "Indicateurs de risque du portefeuille", "Показатели риска портфеля"};
// Starts by closing the bracket that the tooltip opens before the currency: "IG Group (EUR" + "):
// exposure " + "45000.00".
inline constexpr Tr kTipExposure{"): exposure ", ") : exposition ", "): экспозиция "};
inline constexpr Tr kTipLowest{", lowest floating P/L ", ", P/L flottant le plus bas ", ", минимальный плавающий P/L "};
inline constexpr Tr kTipProfit{", current profit ", ", résultat actuel ", ", текущая прибыль "};
// The tooltip's counterpart of kRefused, which heads the same refusal in the desk's alert list.
inline constexpr Tr kLastRefused{"Last refused entry: ", "Dernière entrée refusée : ", "Последний отклонённый вход: "};

}  // namespace zedevid::portfolio_texts
