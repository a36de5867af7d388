/*
 * Holds the tab's wording as compile-time constants, each a `Tr` with its English, French and
 * Russian strings in that order. A sentence that carries a runtime value is cut into pieces, and
 * the spaces, colons and parentheses at the cut ends belong to the text: the code that joins them
 * adds only the values. The arrays are read by position, so moving a row puts another label on the
 * same index without any compile error. Nothing here picks a language or keeps state.
 */
#pragma once

// The texts of the backtester tab (setup steps, loading view, results shell, key figures) in
// English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::backtester_texts {

// The three strings are told apart by position only. Two of them swapped still compile, and the
// wrong language then shows on screen.
inline constexpr Tr kTitle{"Backtester", "Backtester", "Тестер стратегий"};
// The step's number is part of the text, so adding or moving a step means renumbering the labels
// in three languages.
inline constexpr Tr kStepStrategy{"1. Strategy", "1. Stratégie", "1. Стратегия"};
inline constexpr Tr kStepData{"2. Market Data", "2. Données de marché", "2. Рыночные данные"};
inline constexpr Tr kStepProperties{"3. Properties", "3. Propriétés", "3. Параметры"};
inline constexpr Tr kChooseStrategy{"Strategy to test", "Stratégie à tester", "Стратегия для теста"};
inline constexpr Tr kNoStrategies{"No strategy yet: create one in the Strategy Hub.",
                                  "Aucune stratégie : créez-en une dans le Hub de stratégies.",
                                  "Стратегий нет: создайте её в Центре стратегий."};
inline constexpr Tr kLoadingStrategy{"Loading the strategy…", "Chargement de la stratégie…", "Загрузка стратегии…"};
inline constexpr Tr kLiveMarket{"Live Market", "Marché en direct", "Рынок"};
inline constexpr Tr kCsvImport{"CSV Dataset", "Jeu de données CSV", "Набор CSV"};
inline constexpr Tr kSymbol{"Symbol", "Symbole", "Символ"};
inline constexpr Tr kDistributor{"Data source", "Source de données", "Источник данных"};
inline constexpr Tr kResolution{"Timeframe", "Unité de temps", "Таймфрейм"};
// French and Russian use the prepositions that go before a date ("Du … Au", "С … По"), so the pair
// reads as a range and suits no other kind of origin or destination.
inline constexpr Tr kFrom{"From", "Du", "С"};
inline constexpr Tr kTo{"To", "Au", "По"};
inline constexpr Tr kImportCsv{"Import CSV File", "Importer un fichier CSV", "Импорт CSV-файла"};
inline constexpr Tr kChangeFile{"Change File", "Changer de fichier", "Сменить файл"};
inline constexpr Tr kDownloadFromProvider{"Download from Provider (API)", "Télécharger depuis un Fournisseur (API)",
                                          "Загрузить от провайдера (API)"};
inline constexpr Tr kApiProvider{"API Provider", "Fournisseur API", "Провайдер API"};
// `CUSTOM.` stays the same in the three languages, being the fixed part of the name; only the
// placeholder between the angle brackets is translated.
inline constexpr Tr kStoredDataset{"Stored dataset (CUSTOM.<NAME>)", "Jeu stocké (CUSTOM.<NOM>)",
                                   "Сохранённый набор (CUSTOM.<ИМЯ>)"};
inline constexpr Tr kLoadDataset{"Load", "Charger", "Загрузить"};
inline constexpr Tr kExportCandles{"Export Candles", "Exporter les bougies", "Экспорт свечей"};
inline constexpr Tr kParsing{"Reading the file…", "Lecture du fichier…", "Чтение файла…"};
// Goes between a count and a further detail: the leading space parts it from the number and the
// final comma expects more text, as in "1200 candles, " and then the rest.
inline constexpr Tr kDatasetCandles{" candles, ", " bougies, ", " свечей, "};
inline constexpr Tr kNoDataset{"No dataset imported yet.", "Aucun jeu de données importé.", "Набор данных не импортирован."};
inline constexpr Tr kInitialCapital{"Initial capital", "Capital initial", "Начальный капитал"};
inline constexpr Tr kSlippage{"Slippage (pips)", "Slippage (pips)", "Проскальзывание (пипсы)"};
inline constexpr Tr kCommission{"Commission per trade", "Commission par trade", "Комиссия за сделку"};
inline constexpr Tr kPyramiding{"Pyramiding", "Pyramidage", "Пирамидинг"};
inline constexpr Tr kOrderSize{"Order size", "Taille d'ordre", "Размер ордера"};
inline constexpr Tr kAtrMultiplier{"ATR multiplier", "Multiplicateur ATR", "Множитель ATR"};
// A suffix, hence the leading space: it follows a value and tells that the value is the strategy's
// own.
inline constexpr Tr kStrategyValue{" (strategy's)", " (de la stratégie)", " (из стратегии)"};
inline constexpr Tr kAdoptedParameters{"Adopted from the sweep", "Adopté de l'optimisation", "Принято из оптимизации"};
// Also a suffix. It states how far adopted parameters reach, the next run and no further, so it
// has to change if they are ever written back to the strategy.
inline constexpr Tr kAdoptedNote{" (next run only, not saved to the strategy)",
                                 " (prochain test seulement, non enregistré dans la stratégie)",
                                 " (только для следующего теста, в стратегию не сохраняется)"};
// One candle's range can hold both the stop and the target, and its four prices do not tell which
// was touched first. Take a long from 100 with its stop at 98 and its target at 103, on a bar from
// 97 to 104: "stop first" closes it at a loss of 2, "target first" at a gain of 3. The choices
// below name the ways to settle it.
inline constexpr Tr kIntraBar{"Stop and target in one bar", "Stop et objectif dans une barre", "Стоп и цель в одном баре"};
// In the order of the policies.
inline constexpr Tr kPolicies[] = {{"Conservative (stop first)", "Prudent (stop d'abord)", "Консервативно (сначала стоп)"},
                                   {"By candle flow", "Selon le flux de la bougie", "По ходу свечи"},
                                   {"Optimistic (target first)", "Optimiste (objectif d'abord)", "Оптимистично (сначала цель)"},
                                   {"Four-point micro-steps", "Micro-étapes en quatre points", "Микрошаги по четырём точкам"}};
// The capitals are typed into each translation, so the label needs no change of case when it is
// drawn.
inline constexpr Tr kBannerBadge{"STRATEGY SIMULATOR", "SIMULATEUR DE STRATÉGIE", "СИМУЛЯТОР СТРАТЕГИЙ"};
inline constexpr Tr kBannerTitle{"Algorithmic Backtesting Lab", "Laboratoire de Backtesting Algorithmique",
                                 "Лаборатория алгоритмического тестирования"};
inline constexpr Tr kRun{"Launch backtest in Raru Didezur", "Lancer le backtest dans le Raru Didezur",
                         "Запустить тест в Raru Didezur"};
inline constexpr Tr kLoadingTitle{"Raru Didezur Engine is simulating...", "Raru Didezur Engine en cours de simulation...",
                                  "Raru Didezur Engine выполняет симуляцию..."};
// The line names the source the candles come from; no claim on how finely they are replayed.
inline constexpr Tr kLoadingLine{"Replaying the strategy on candles from ", "Rejeu de la stratégie sur les bougies de ",
                                 "Прогон стратегии на свечах из "};
// Fits after `kLoadingLine`: "Replaying the strategy on candles from the CSV file". The Russian is
// in the genitive that "из" calls for, so it does not serve as a label standing alone.
inline constexpr Tr kSourceNoFile{"the CSV file", "le fichier CSV", "CSV-файла"};
inline constexpr Tr kSourceNoMarket{"the selected market", "le marché sélectionné", "выбранного рынка"};
// Ends with a colon and a space for the reason to follow. The refusals further down that begin in
// lower case are worded to continue such a line.
inline constexpr Tr kFailed{"Backtest failed: ", "Échec du backtest : ", "Тест не выполнен: "};
inline constexpr Tr kDismiss{"Dismiss", "Fermer", "Закрыть"};
// A whole sentence with its capital and full stop, unlike the lower-case refusals further down: it
// stands alone and needs no prefix.
inline constexpr Tr kRefusedNeeds{"Choose a strategy and a market (or a dataset) first.",
                                  "Choisissez d'abord une stratégie et un marché (ou un jeu de données).",
                                  "Сначала выберите стратегию и рынок (или набор данных)."};
inline constexpr Tr kRefusedSoon{"A backtest has just started: wait a moment.",
                                 "Un backtest vient de démarrer : patientez un instant.",
                                 "Тест только что запущен: подождите немного."};
// The limit is written into the text, grouped as each language does it (50,000 or 50 000), and is
// tied to no constant. A change of the cap has to be made here three times. With the next two
// pieces it reads "Capped at 50,000 candles: tested 50000 of 120000 candles, ".
inline constexpr Tr kCapped{"Capped at 50,000 candles: tested ", "Limité à 50 000 bougies : testé ",
                            "Ограничено 50 000 свечей: протестировано "};
inline constexpr Tr kCappedOf{" of ", " sur ", " из "};
// The closing comma leaves the sentence open, so a further detail has to come after it.
inline constexpr Tr kCappedCandles{" candles, ", " bougies, ", " свечей, "};

// The results header: what was tested and what it was charged.
inline constexpr Tr kHeaderCandles{" candles tested", " bougies testées", " свечей протестировано"};
// The French "de " suits a name that starts with a consonant; before a vowel the next constant
// takes its place.
inline constexpr Tr kHeaderCostsOf{"Costs of ", "Coûts de ", "Издержки "};
// French shortens "de" to "d'" before a vowel, and the name then follows with no space. English
// and Russian repeat the text above, so the caller can choose by the name's first letter without
// looking at the language.
inline constexpr Tr kHeaderCostsOfElided{"Costs of ", "Coûts d'", "Издержки "};
inline constexpr Tr kHeaderSpread{"spread ", "spread ", "спред "};
inline constexpr Tr kHeaderPips{" pips", " pips", " пипс."};
// Opens a parenthesis that no piece here closes: the caller writes the pip's size and then ")", as
// in "spread 1.2 pips (1 pip = 0.0001)".
inline constexpr Tr kHeaderPipOf{" (1 pip = ", " (1 pip = ", " (1 пипс = "};
// Takes the long side's figure; `kHeaderShort` brings its own comma and the other side, as in
// "financing per night: long 0.01, short 0.02", with the unit after the figures.
inline constexpr Tr kHeaderFinancing{"financing per night: long ", "financement par nuit : long ",
                                     "финансирование за ночь: лонг "};
inline constexpr Tr kHeaderShort{", short ", ", short ", ", шорт "};
// Replaces the whole financing phrase and takes no figure, hence no colon or space at its end.
inline constexpr Tr kHeaderNoFinancing{"no financing", "pas de financement", "без финансирования"};
inline constexpr Tr kHeaderOfValue{" % of the position", " % de la position", " % от позиции"};
// A yearly rate, while the text above gives no period of its own. The two are not interchangeable:
// 3.65 % a year is about 0.01 % a night, so the wrong suffix misstates the cost some 365 times.
inline constexpr Tr kHeaderOfValueYear{" % a year of the position", " % par an de la position", " % в год от позиции"};
inline constexpr Tr kHeaderCommission{"commission ", "commission ", "комиссия "};
// This and the next two are the units of a commission, and the same figure costs differently under
// each. On an order of 10 contracts worth 5000 in all, a commission of 2 is 100 as a percentage of
// the value, 2 per order and 20 per contract.
inline constexpr Tr kHeaderOfTradeValue{" % of the value", " % de la valeur", " % от стоимости"};
inline constexpr Tr kHeaderPerOrder{" per order", " par ordre", " за ордер"};
inline constexpr Tr kHeaderPerContract{" per contract", " par contrat", " за контракт"};
// This and the next tell whose commission was charged, since a strategy may carry its own in place
// of the broker's.
inline constexpr Tr kHeaderStrategyCommission{" (the strategy's)", " (celle de la stratégie)", " (из стратегии)"};
inline constexpr Tr kHeaderBrokerCommission{" (the broker's)", " (celle du courtier)", " (брокера)"};
inline constexpr Tr kAccountExhausted{"Account exhausted on ", "Compte épuisé le ", "Счёт исчерпан "};
// Follows the date directly. The colon is here and not in the first piece, and French sets a space
// before it, so the caller adds no punctuation.
inline constexpr Tr kAccountExhaustedTail{": no position opened after it.", " : aucune position ouverte ensuite.",
                                          ": после этого позиции не открывались."};
// "The strategy reads monthly candles: the 4000 candles of the run never complete one (one takes 43200)."
inline constexpr Tr kIncompleteA{"The strategy reads ", "La stratégie lit des bougies ", "Стратегия читает свечи "};
// The Russian is a bare colon because "свечи" already stands in the first piece. It still has to
// be joined in, or the resolution runs into the count.
inline constexpr Tr kIncompleteB{" candles: the ", " : les ", ": "};
inline constexpr Tr kIncompleteC{" candles of the run never complete one (one takes ",
                                 " bougies du test n'en complètent aucune (il en faut ",
                                 " свечей теста не составляют ни одной (нужно "};
// Closes the parenthesis that the third piece opens, so the two are used together or not at all.
inline constexpr Tr kIncompleteD{"), so nothing that reads them trades.", "), donc rien de ce qui les lit ne trade.",
                                 "), поэтому то, что их читает, не торгует."};
// Resolutions in words, in the order of `Resolution`.
inline constexpr Tr kResolutionWords[] = {
    {"daily", "journalier", "дневной"},          {"hourly", "horaire", "часовой"},
    {"2 hours", "2 heures", "2 часа"},           {"3 hours", "3 heures", "3 часа"},
    {"4 hours", "4 heures", "4 часа"},           {"1 minute", "1 minute", "1 минута"},
    {"10 minutes", "10 minutes", "10 минут"},    {"15 minutes", "15 minutes", "15 минут"},
    {"2 minutes", "2 minutes", "2 минуты"},      {"3 minutes", "3 minutes", "3 минуты"},
    {"30 minutes", "30 minutes", "30 минут"},    {"5 minutes", "5 minutes", "5 минут"},
    {"monthly", "mensuel", "месячный"},          {"1 second", "1 seconde", "1 секунда"},
    {"weekly", "hebdomadaire", "недельный"}};
inline constexpr Tr kNewSetup{"Edit setup", "Modifier la configuration", "Изменить настройку"};
inline constexpr Tr kExportJournal{"Journal CSV", "Journal CSV", "Журнал CSV"};
inline constexpr Tr kExportAudit{"Audit JSON", "Audit JSON", "Аудит JSON"};
// One row per results tab, from left to right. The index is the only link between a title and its
// page, so both have to be reordered together.
inline constexpr Tr kResultTabs[] = {{"Overview & KPIs", "Synthèse & KPIs", "Обзор и KPI"},
                                     {"Chart & Orders", "Graphique & Ordres", "График и ордера"},
                                     {"Robustness & Monte Carlo", "Robustesse & Monte Carlo", "Устойчивость и Монте-Карло"},
                                     {"Trade Journal", "Journal des Trades", "Журнал сделок"},
                                     {"Walk-Forward", "Walk-Forward", "Walk-Forward"},
                                     {"Optimization", "Optimisation", "Оптимизация"}};

// The tab's messages, by id (the pieces around their arguments).
inline constexpr Tr kMsgCompletedA{"Backtest completed: ", "Backtest terminé : ", "Тест завершён: "};
// Follows the count, as in "Backtest completed: 42 trades generated". The message ends without a
// full stop, like the two export confirmations below.
inline constexpr Tr kMsgCompletedB{" trades generated", " trades générés", " сделок"};
inline constexpr Tr kMsgJournalExported{"Trade journal exported", "Journal des trades exporté", "Журнал сделок экспортирован"};
// Ends open for the error's own text, as the other "failed" messages here do; the success messages
// take no argument.
inline constexpr Tr kMsgJournalFailed{"The trade journal could not be exported: ",
                                      "Le journal des trades n'a pas pu être exporté : ",
                                      "Не удалось экспортировать журнал сделок: "};
inline constexpr Tr kMsgAuditExported{"Audit bundle exported", "Dossier d'audit exporté", "Пакет аудита экспортирован"};
inline constexpr Tr kMsgAuditFailed{"The audit bundle could not be exported: ", "Le dossier d'audit n'a pas pu être exporté : ",
                                    "Не удалось экспортировать пакет аудита: "};
inline constexpr Tr kMsgMonteCarloFailed{"Monte Carlo simulation failed: ", "La simulation Monte Carlo a échoué : ",
                                         "Симуляция Монте-Карло не удалась: "};
// The minimum is passed in between the two pieces, unlike the candle cap above, which is spelled
// out in the text. A new minimum needs no change here.
inline constexpr Tr kMsgWalkForwardNeedsA{"Walk-forward analysis needs at least ",
                                          "L'analyse walk-forward demande au moins ",
                                          "Для walk-forward анализа нужно не менее "};
inline constexpr Tr kMsgWalkForwardNeedsB{" candles.", " bougies.", " свечей."};
inline constexpr Tr kMsgWalkForwardFailed{"Walk-forward analysis failed: ", "L'analyse walk-forward a échoué : ",
                                          "Walk-forward анализ не удался: "};
inline constexpr Tr kMsgOptimizationNeeds{"The optimisation needs the run's candles.",
                                          "L'optimisation a besoin des bougies du test.",
                                          "Для оптимизации нужны свечи теста."};
inline constexpr Tr kMsgOptimizationFailed{"Optimisation failed: ", "L'optimisation a échoué : ", "Оптимизация не удалась: "};
// The number sign is translated too ("#", "n°", "№"), so the caller passes the bare number.
inline constexpr Tr kMsgAdoptedA{"Parameters of candidate #", "Paramètres du candidat n°", "Параметры кандидата №"};
// Leaves its parenthesis open for the score: the caller ends the message with ")", as in
// "Parameters of candidate #3 adopted (score 1.8)".
inline constexpr Tr kMsgAdoptedB{" adopted (score ", " adoptés (score ", " приняты (оценка "};
inline constexpr Tr kMsgCrisisFailed{"Crisis stress test failed: ", "Le test de crise a échoué : ", "Кризисный стресс-тест не удался: "};
inline constexpr Tr kMsgPortfolioFailed{"Portfolio simulation failed: ", "La simulation de portefeuille a échoué : ",
                                        "Симуляция портфеля не удалась: "};
// The data step's problems.
inline constexpr Tr kCsvUnreadable{"The CSV file could not be read. Check its columns (Date, Open, High, Low, Close).",
                                   "Impossible d'analyser le fichier CSV. Vérifiez le format (Date, Open, High, Low, Close).",
                                   "Не удалось прочитать CSV-файл. Проверьте столбцы (Date, Open, High, Low, Close)."};
// Differs from the message above: here the file was read, but none of its rows gave a valid
// candle, so checking the column names is not the advice to give.
inline constexpr Tr kCsvNoCandle{"The CSV file holds no valid candle.", "Le fichier CSV ne contient aucune bougie valide.",
                                 "В CSV-файле нет ни одной корректной свечи."};
// The dataset's name comes after the final space.
inline constexpr Tr kCsvNotStored{"No stored dataset ", "Aucun jeu de données enregistré ", "Нет сохранённого набора данных "};
inline constexpr Tr kMsgCancelled{"Backtest cancelled.", "Backtest annulé.", "Тест отменён."};
// Tells the user that the feature is absent from this version. Once a strategy runner exists this
// is no longer true, and the live message below goes with it.
inline constexpr Tr kMsgPaperNeedsRunner{"Paper trading runs on the strategy runner, which this version does not have yet.",
                                         "Le paper trading passe par l'exécuteur de stratégies, absent de cette version.",
                                         "Бумажная торговля работает через исполнитель стратегий, которого в этой версии пока нет."};
inline constexpr Tr kMsgLiveNeedsRunner{"Live deployment runs on the strategy runner, which this version does not have yet.",
                                        "Le déploiement en réel passe par l'exécuteur de stratégies, absent de cette version.",
                                        "Реальное развёртывание работает через исполнитель стратегий, которого в этой версии пока нет."};
inline constexpr Tr kCancelRun{"Cancel", "Annuler", "Отмена"};
inline constexpr Tr kRunAgain{"Run Backtest", "Lancer le backtest", "Запустить тест"};
inline constexpr Tr kChangeParameters{"Change Parameters", "Modifier les paramètres", "Изменить параметры"};
inline constexpr Tr kPaperTrade{"Paper Trade", "Paper trading", "Бумажная торговля"};
// The word in parentheses separates real orders from the paper trading above; a shorter
// translation has to keep it.
inline constexpr Tr kDeployLive{"Deploy to Broker (Live)", "Déployer chez le courtier (réel)", "Развернуть у брокера (реал)"};
// A run refused before it started, by the refusal.
inline constexpr Tr kRefusedStartAfterEnd{"the start of the range is after its end.",
                                          "le début de la période est après sa fin.",
                                          "начало периода позже его конца."};
// Takes the name of the market or dataset between its two pieces. The data may well exist, but
// none of it falls between the chosen dates.
inline constexpr Tr kRefusedNoCandleA{"no candle of ", "aucune bougie de ", "ни одна свеча из "};
inline constexpr Tr kRefusedNoCandleB{" lies in the tested range.", " ne tombe dans la période testée.",
                                      " не попадает в тестируемый период."};
// Candles can be merged into longer ones but not split. Twelve 5-minute candles make an hour,
// while an hourly candle does not tell what its twelve parts were, so a strategy that reads 5
// minutes cannot run on an hourly file.
inline constexpr Tr kRefusedFinerA{"the strategy reads ", "la stratégie lit des bougies ", "стратегия читает свечи "};
inline constexpr Tr kRefusedFinerB{" candles, finer than the dataset's.", ", plus fines que celles du jeu de données.",
                                   ", более мелкие, чем в наборе данных."};
// The run is refused instead of being fed generated prices, whose results would say nothing about
// the market named between the two pieces.
inline constexpr Tr kRefusedSyntheticA{"no market-data source has ", "aucune source de données n'a ",
                                       "ни один источник данных не содержит "};
inline constexpr Tr kRefusedSyntheticB{": the run does not trade made-up candles.",
                                       " : le test ne trade pas de bougies inventées.",
                                       ": тест не торгует на выдуманных свечах."};
// The detail and the closing parenthesis come from the caller. Bars are built from whole candles:
// 15-minute candles make a 30-minute bar (two each) but not a 10-minute one.
inline constexpr Tr kRefusedFileResolutionA{"the dataset's candles cannot make the chosen bars (",
                                            "les bougies du jeu de données ne forment pas les barres choisies (",
                                            "свечи набора данных не складываются в выбранные бары ("};
// A single candle is refused as well as none. The bound of two is part of the wording, so it has
// to follow the check if that changes.
inline constexpr Tr kRefusedFewCandles{"fewer than two candles lie in the tested range.",
                                       "moins de deux bougies dans la période testée.",
                                       "в тестируемом периоде меньше двух свечей."};

// Key figures.
inline constexpr Tr kNetProfit{"Net Profit", "Profit Net", "Чистая прибыль"};
inline constexpr Tr kWinRate{"Win Rate", "Taux de Réussite", "Винрейт"};
// Gross gains divided by gross losses: 3000 won against 2000 lost gives 1.5. With no losing trade
// there is nothing to divide by, so that case needs a display of its own.
inline constexpr Tr kProfitFactor{"Profit Factor", "Facteur de Profit", "Профит-фактор"};
inline constexpr Tr kSharpe{"Sharpe Ratio", "Ratio de Sharpe", "Коэффициент Шарпа"};
// Measured from a peak to the lowest point after it, not from the starting capital: equity that
// climbs from 10,000 to 12,000 and then falls to 9,000 has drawn down 25 %, not 10 %.
inline constexpr Tr kMaxDrawdown{"Max Drawdown", "Drawdown Max", "Макс. просадка"};
inline constexpr Tr kTotalTrades{"Total Trades", "Total des Trades", "Всего сделок"};
// Joined with the next piece around two counts: "12 Wins / 8 Losses".
inline constexpr Tr kWins{" Wins / ", " Gagnants / ", " Прибыль / "};
inline constexpr Tr kLosses{" Losses", " Perdants", " Убыток"};
inline constexpr Tr kGrossRatio{"Gross Win / Gross Loss", "Gain brut / Perte brute", "Валовая прибыль / Убыток"};
inline constexpr Tr kAudited{"Audited Executions", "Exécutions auditées", "Проверенные исполнения"};
// The rows follow the labels above, from net profit to total trades, and carry no name, so a new
// figure needs its row at the same place. Neighbouring literals with no comma between them are
// glued into one string, which is why a cut line ends with a space. A comma lost between two
// languages would glue these together as well and leave the Russian text unset.
inline constexpr Tr kDescriptions[] = {
    {"Total cumulative profit or loss generated across all closed trades after deducting brokerage commissions and "
     "slippage.",
     "Profit ou perte cumulé(e) net(te) généré(e) sur l'ensemble des transactions clôturées après déduction des "
     "commissions et du slippage.",
     "Общая накопленная прибыль или убыток по всем закрытым сделкам за вычетом комиссий и проскальзывания."},
    {"Percentage of closed round-trip trades that generated a positive net profit.",
     "Pourcentage de transactions clôturées ayant dégagé un gain net positif.",
     "Процент закрытых сделок, принесших положительную чистую прибыль."},
    {"Ratio of gross winning trades to gross losing trades. Values above 1.5 indicate solid algorithmic profitability.",
     "Ratio des gains bruts cumulés sur les pertes brutes cumulées. Une valeur supérieure à 1,5 indique une "
     "profitabilité algorithmique robuste.",
     "Отношение валовой прибыли к валовому убытку. Значения выше 1.5 указывают на устойчивую прибыльность."},
    {"Annualized risk-adjusted excess return over standard deviation of portfolio trade returns.",
     "Rendement excédentaire annualisé ajusté au risque divisé par l'écart-type de la distribution des rendements.",
     "Годовая доходность с поправкой на риск, деленная на стандартное отклонение доходности сделок."},
    {"Maximum observed peak-to-trough decline in portfolio equity expressed as a percentage.",
     "Baisse maximale observée entre un sommet historique et un creux d'équité, exprimée en pourcentage.",
     "Максимальное наблюдаемое падение эквити от пика к впадине в процентах."},
    {"Total number of round-trip trade executions executed and verified across the historical backtest window.",
     "Nombre total d'allers-retours de trading exécutés et audités sur l'historique du backtest.",
     "Общее число исполненных и проверенных сделок за период тестирования."},
};

}  // namespace zedevid::backtester_texts
