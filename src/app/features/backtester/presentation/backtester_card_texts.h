/*
 * Holds fixed wording as compile-time constants, each a `Tr` with its English, French and Russian
 * text in that order; callers pick one with `in(language)`. Some constants are whole phrases,
 * others are pieces with blanks, colons or open parentheses at their edges, to be joined with a
 * number or a name at run time. The arrays are read by position or, where they are pairs, by an
 * English or technical key, so the order of entries and the spelling of keys are part of their
 * contract. `wordedParameters` is the one function: it rewrites the parameter keys inside a
 * finished label using `kParameterNames`. As the constants are `inline constexpr`, the header can
 * be included from several sources without duplicate definitions.
 */
#pragma once

// The texts of the backtest result cards in English, French and Russian.

#include <string>
#include <string_view>
#include <utility>

#include "app/core/l10n/language.h"

namespace zedevid::backtester_card_texts {

// Equity and drawdown.
inline constexpr Tr kEquityTitle{"EQUITY CURVE (CUMULATIVE P&L)", "COURBE D'ÉQUITÉ (P&L CUMULÉ)", "КРИВАЯ ЭКВИТИ (КУМУЛЯТИВНЫЙ P&L)"};
// Stands without a colon or an outer blank, so code that puts a figure beside it has to bring its
// own spacing. The same goes for the plain labels below, such as `kAlpha` and `kBeta`.
inline constexpr Tr kVsBenchmark{"vs Benchmark", "vs Référence", "vs Бенчмарк"};
inline constexpr Tr kAlpha{"Alpha (Jensen)", "Alpha (Jensen)", "Альфа (Дженсен)"};
inline constexpr Tr kBeta{"Beta", "Bêta", "Бета"};
inline constexpr Tr kCorrelation{"Correlation", "Corrélation", "Корреляция"};
inline constexpr Tr kBuyHold{"Buy & Hold", "Buy & Hold", "Купи и держи"};
inline constexpr Tr kDrawdownTitle{"UNDERWATER DRAWDOWN (%)", "DRAWDOWN HISTORIQUE UNDERWATER (%)", "ГЛУБИНА ПРОСАДКИ UNDERWATER (%)"};
// The closing blank is part of the text, so a value can be appended directly: "UI: " and "4.2"
// give "UI: 4.2". French also sets a blank before the colon, which is why the colon belongs in the
// translation and not in the calling code.
inline constexpr Tr kUlcer{"UI: ", "UI : ", "UI: "};
inline constexpr Tr kMaxUnderwater{"Max Underwater", "Durée max sous l'eau", "Макс. время под водой"};
// The minus sign is already in the text, so the value to append is the size of the drawdown
// without a sign: 12.5 gives "Max DD: -12.5". A value that is itself negative would show two minus
// signs.
inline constexpr Tr kMaxDd{"Max DD: -", "Max DD : -", "Макс. просадка: -"};

// Advanced statistics.
inline constexpr Tr kStatsTitle{"DETAILED QUANTITATIVE STATISTICS", "STATISTIQUES QUANTITATIVES DÉTAILLÉES", "ДЕТАЛЬНАЯ КВАНТ-СТАТИСТИКА"};
inline constexpr Tr kExpectancy{"Mathematical Expectancy", "Espérance mathématique", "Математическое ожидание"};
inline constexpr Tr kAverageWin{"Average Win", "Gain moyen", "Средний выигрыш"};
inline constexpr Tr kAverageLoss{"Average Loss", "Perte moyenne", "Средний убыток"};
// Reads as a ratio, so the figure beside it is a plain number and not a percentage. An account
// with no losing trade has no divisor for it, a case to be settled before the text is shown.
inline constexpr Tr kWinLoss{"Win / Loss Ratio", "Ratio Gain / Perte", "Соотношение прибыль/убыток"};
// The same three wordings stand again as the last entry of `kObjectives`. Change both together, or
// the statistics and the optimisation studio will name one measure in two ways.
inline constexpr Tr kRecovery{"Recovery Factor", "Facteur de récupération", "Фактор восстановления"};
inline constexpr Tr kLargestWin{"Largest Win", "Plus grand gain", "Самый большой выигрыш"};
inline constexpr Tr kLargestLoss{"Largest Loss", "Plus grande perte", "Самый большой убыток"};
inline constexpr Tr kMaxWins{"Max Consecutive Wins", "Victoires consécutives max", "Макс. побед подряд"};
inline constexpr Tr kMaxLosses{"Max Consecutive Losses", "Pertes consécutives max", "Макс. убытков подряд"};
inline constexpr Tr kAverageDuration{"Average Trade Duration", "Durée moyenne d'un trade", "Средняя длительность сделки"};
// Begins with a blank because it follows a count: 12 gives "12 trades". The word is fixed and
// doesn't bend with the count, in Russian either, where it is the form used after numbers such as
// 5 or 12.
inline constexpr Tr kTradesSuffix{" trades", " trades", " сделок"};
// Unlike `kTradesSuffix` this has no leading blank, so the amount before it must bring one if a
// gap is wanted.
inline constexpr Tr kPerTrade{"/ trade", "/ trade", "/ сделка"};
inline constexpr Tr kTca{"Institutional Transaction Cost Analysis (TCA)", "Analyse Institutionnelle des Coûts (TCA)",
                         "Институциональный анализ издержек (TCA)"};
inline constexpr Tr kCostDrag{"Cost Drag", "Impact sur l'edge", "Потеря преимущества"};
// First of the cost labels that run to `kGross`. They end in a colon and a blank and are completed
// by appending an amount; trimming the blank would glue the amount to the colon.
inline constexpr Tr kSpread{"Dynamic Spread: ", "Spread dynamique : ", "Динамический спред: "};
inline constexpr Tr kCommissions{"Commissions: ", "Commissions : ", "Комиссии: "};
inline constexpr Tr kSwap{"Overnight Carry (Swap): ", "Carry overnight (Swap) : ", "Перенос позиции (Своп): "};
inline constexpr Tr kSlippageChip{"Slippage: ", "Slippage : ", "Проскальзывание: "};
// Stands for the sum of the costs, while `kGross` below names the result before them. With a gross
// result of 500 and a friction of 120, the net is 380; putting a net figure under `kGross` would
// count the costs twice.
inline constexpr Tr kFriction{"Total Friction: ", "Friction totale : ", "Всего издержек: "};
inline constexpr Tr kGross{"Gross P&L (Pre-cost): ", "PnL Brut (Avant coûts) : ", "Валовая прибыль (до затрат): "};
inline constexpr Tr kSessions{"Intraday Session Execution Matrix", "Matrice d'Exécution par Session",
                              "Матрица исполнения по торговым сессиям"};
// A shorter wording than `kFriction`, without "total", as it speaks of one session and not of the
// whole run. In Russian both use the same noun, so keep the two in step.
inline constexpr Tr kSessionFriction{"Friction: ", "Friction : ", "Издержки: "};
inline constexpr Tr kSessionNet{"Net: ", "Net : ", "Чистая: "};
inline constexpr Tr kRisk{"Institutional Risk & Asymmetry Analysis", "Analyse Institutionnelle du Risque et Asymétrie",
                          "Институциональный анализ рисков и асимметрии"};

// Rules.
inline constexpr Tr kRulesTitle{"STRATEGY RULES IN ACTION", "RÈGLES DE STRATÉGIE EN ACTION", "ДЕЙСТВУЮЩИЕ ПРАВИЛА СТРАТЕГИИ"};
// Ends in a colon with no blank after it, so it works as a heading over the conditions; text
// appended on the same line needs its own blank.
inline constexpr Tr kEntry{"ENTRY CONDITION:", "CONDITION D'ENTRÉE :", "УСЛОВИЕ ВХОДА:"};
inline constexpr Tr kExit{"EXIT CONDITION:", "CONDITION DE SORTIE :", "УСЛОВИЕ ВЫХОДА:"};
// Takes the place of the list of conditions when there are none, so the heading above isn't left
// with nothing under it.
inline constexpr Tr kNoEntry{"No entry conditions specified.", "Aucune condition d'entrée spécifiée.", "Условия входа не указаны."};
// One text with a line break inside, covering stop loss and take profit together. It only reads
// properly where two lines have room, and it fits only when both are undefined: with one of them
// set, half of it would be untrue.
inline constexpr Tr kNoExit{"Stop Loss: Undefined\nTake Profit: Undefined", "Stop Loss: Non défini\nTake Profit: Non défini",
                            "Стоп-лосс: Не задан\nТейк-профит: Не задан"};

// The crisis test's ratings, by the engine's English words, best first.
inline constexpr std::pair<std::string_view, Tr> kCrisisRatings[] = {
    {"Tier-1 Institutional (Robust)", {"Tier-1 Institutional (Robust)", "Niveau 1 institutionnel (robuste)", "Уровень 1, институциональный (устойчивый)"}},
    {"Tier-2 Resilient (Moderate Vulnerability)",
     {"Tier-2 Resilient (Moderate Vulnerability)", "Niveau 2 résilient (vulnérabilité modérée)", "Уровень 2, стойкий (умеренная уязвимость)"}},
    {"High Risk (Severe Drawdown Vulnerability)",
     {"High Risk (Severe Drawdown Vulnerability)", "Risque élevé (forte vulnérabilité au drawdown)", "Высокий риск (сильная уязвимость к просадке)"}},
    {"Critical (Account Liquidation Hazard)",
     {"Critical (Account Liquidation Hazard)", "Critique (risque de liquidation du compte)", "Критический (угроза ликвидации счёта)"}},
};
// The trading sessions, in the order of `MarketSession`.
inline constexpr Tr kSessionNames[] = {
    {"London / NY Overlap (Peak Liquidity)", "Overlap Londres / New York (Pic de liquidité)", "Пересечение Лондона и Нью-Йорка (пик ликвидности)"},
    {"European Session (High Liquidity)", "Session Européenne (Haute liquidité)", "Европейская сессия (высокая ликвидность)"},
    {"US Afternoon (Standard Liquidity)", "Après-midi US (Liquidité standard)", "Вторая половина дня в США (обычная ликвидность)"},
    {"Asian Session (Moderate Liquidity)", "Session Asiatique (Liquidité modérée)", "Азиатская сессия (умеренная ликвидность)"},
    {"Daily Rollover Window (Low Liquidity)", "Fenêtre de Rollover (Basse liquidité / Spreads élargis)",
     "Окно ежедневного переноса (низкая ликвидность)"},
    {"Weekend / Closed Market Hours", "Week-end / Heures hors marché", "Выходные / рынок закрыт"},
};
// "-63.3 to -45.3": the word between a P&L bucket's bounds.
inline constexpr Tr kBucketTo{" to ", " à ", " до "};

// Monte Carlo.
inline constexpr Tr kMcTitle{"STATISTICAL ROBUSTNESS & MONTE CARLO TEST", "TEST DE ROBUSTESSE STATISTIQUE & MONTE CARLO",
                             "ТЕСТ СТАТИСТИЧЕСКОЙ НАДЕЖНОСТИ МОНТЕ-КАРЛО"};
// The count of 1,000 is written into the wording here and again in `kMcRunningDetail`,
// `kMcSequences`, `kMcIntroA`, `kMcIntroB` and `kMcRun`. None of them takes it from a variable, so
// a simulation with another count needs all of them edited, in each language. English groups
// thousands with a comma, French and Russian with a blank.
inline constexpr Tr kMcSubtitle{"1,000 resampled trade sequences (drawn with replacement) to assess ruin risk and drawdown percentiles.",
                                "1 000 séquences de trades rééchantillonnées (tirage avec remise) pour évaluer le risque de ruine et les percentiles de drawdown.",
                                "1 000 последовательностей сделок, выбранных с возвращением, для оценки риска разорения и процентилей просадки."};
inline constexpr Tr kMcRelaunch{"Relaunch Monte Carlo simulation", "Relancer la simulation Monte Carlo", "Перезапустить симуляцию Монте-Карло"};
// Tells the user that the work goes on in the background. It promises worker threads by name, so
// it has to change if the simulation is ever run on the interface's own thread.
inline constexpr Tr kMcRunning{"Monte Carlo simulation running on worker threads...", "Simulation Monte Carlo en cours sur des threads de calcul...",
                               "Симуляция Монте-Карло выполняется в рабочих потоках..."};
inline constexpr Tr kMcRunningDetail{"Computing 1,000 portfolio equity paths and analyzing statistical percentiles",
                                     "Calcul des 1 000 trajectoires d'équité et analyse des percentiles",
                                     "Расчет 1 000 траекторий эквити и анализ процентилей"};
// Follows a number and so begins with a blank: 40 gives "40 of 1,000 sequences". The total is
// fixed in the text, which means the number before it must be counted out of 1,000 and not given
// as a percentage.
inline constexpr Tr kMcSequences{" of 1,000 sequences", " sur 1 000 séquences", " из 1 000 последовательностей"};
inline constexpr Tr kMcFan{"EQUITY FAN CHART (MONTE CARLO PERCENTILES)", "ÉVENTAIL DES COURBES D'ÉQUITÉ (PERCENTILES MONTE CARLO)",
                           "ВЕЕР КРИВЫХ ЭКВИТИ (ПРОЦЕНТИЛИ МОНТЕ-КАРЛО)"};
// Names the three percentiles in the order of `kMcFanLegend` below: P95, P50, P5. If the fan gets
// another band, this line and the legend both need it.
inline constexpr Tr kMcFanLine{"Trajectory visualization: P95 (Optimistic), P50 (Median), P5 (Pessimistic)",
                               "Visualisation des trajectoires : P95 (Optimiste), P50 (Médiane), P5 (Pessimiste)",
                               "Траектории эквити: P95 (Оптимистичный), P50 (Медиана), P5 (Пессимистичный)"};
// The fan's legend, best case first, and its time axis: one step a trade of the sequence.
inline constexpr Tr kMcFanLegend[] = {{"P95 (optimistic)", "P95 (optimiste)", "P95 (оптимистичный)"},
                                      {"P50 (median)", "P50 (médiane)", "P50 (медиана)"},
                                      {"P5 (pessimistic)", "P5 (pessimiste)", "P5 (пессимистичный)"}};
// The axis counts trades and not dates, since a resampled sequence has no calendar of its own:
// drawing with replacement can put one trade in several places and leave another out.
inline constexpr Tr kMcFanAxis{"Trades into the sequence", "Trades dans la séquence", "Сделок в последовательности"};
inline constexpr Tr kMcQuestion{"Is your strategy curve-fitted or statistically robust?",
                                "Votre stratégie est-elle sur-optimisée ou statistiquement robuste ?",
                                "Является ли стратегия переоптимизированной или статистически устойчивой?"};
// First half of a sentence whose middle is the number of trades: with 250 trades, English reads
// "The Monte Carlo test resamples the 250 historical trades with replacement into 1,000
// sequences...". The halves are not translated piece by piece: Russian says "1,000 times" and
// "with replacement" already here, while English and French say it in `kMcIntroB`. Edit a
// language's two halves together.
inline constexpr Tr kMcIntroA{"The Monte Carlo test resamples the ", "Le test de Monte Carlo rééchantillonne les ",
                              "Тест Монте-Карло 1 000 раз выбирает с возвращением сделки из "};
// The leading blank separates this from the trade count, which the caller has to place between the
// halves. It also carries the closing full stop, so nothing should be added after it.
inline constexpr Tr kMcIntroB{" historical trades with replacement into 1,000 sequences to compute ruin risk and project worst-case drawdown distributions.",
                              " trades historiques avec remise en 1 000 séquences pour calculer le risque de ruine et projeter les pires drawdowns.",
                              " исторических сделок, чтобы оценить риск разорения и распределение худших просадок."};
inline constexpr Tr kMcRun{"Run Monte Carlo Test (1,000 Iterations)", "Lancer le test Monte Carlo (1 000 itérations)",
                           "Запустить тест Монте-Карло (1 000 итераций)"};
// Read by position: ruin, 95th percentile drawdown, median equity, P5 equity. `kMcCaptions` has
// the same length and order, so inserting or moving a box here means doing the same there, or
// captions will sit under the wrong figure.
inline constexpr Tr kMcBoxes[] = {{"Probability of Ruin", "Probabilité de Ruine", "Вероятность разорения"},
                                  {"95th Percentile Drawdown", "Drawdown 95e percentile", "95-й процентиль просадки"},
                                  {"Median Equity (P50)", "Équité Médiane (P50)", "Медианное эквити (P50)"},
                                  {"Worst Case P5 (Pessimistic)", "Pire Cas P5 (Pessimiste)", "Худший случай P5 (пессимистичный)"}};
// Three levels for the ruin probability, lowest first. By the wording 0.4% belongs to the first,
// 3% to the second and 7% to the third; exactly 1% and exactly 5% both fall in the middle, as the
// outer texts say "less than" and "more than". The code that picks the index has to use these same
// bounds, because they are printed to the user.
inline constexpr Tr kMcRuinCaptions[] = {{"Excellent robustness (< 1%)", "Excellente robustesse (< 1%)", "Отличная надежность (< 1%)"},
                                         {"Moderate risk", "Risque modéré", "Умеренный риск"},
                                         {"High risk (> 5%)", "Risque élevé (> 5%)", "Высокий риск (> 5%)"}};
// Matches `kMcBoxes` by index: entry 1 explains the drawdown percentile, entry 2 the median and
// entry 3 the P5 threshold. The ruin box at index 0 has its wording by level in `kMcRuinCaptions`.
inline constexpr Tr kMcCaptions[] = {{"", "", ""},
                                     {"Worst case in 95% of scenarios", "Pire cas dans 95% des scénarios", "Худший случай в 95% сценариев"},
                                     {"Most probable central scenario", "Scénario central le plus probable", "Наиболее вероятный базовый сценарий"},
                                     {"Minimum 5th percentile threshold", "Seuil minimum 5e percentile", "Нижний порог 5-го процентиля"}};
inline constexpr Tr kDistribution{"TRADE P&L DISTRIBUTION", "DISTRIBUTION DU P&L DES TRADES", "РАСПРЕДЕЛЕНИЕ P&L СДЕЛОК"};
// Shown in place of the histogram when the trades are too few to be sorted into buckets, so an
// empty chart isn't mistaken for a result.
inline constexpr Tr kNoDistribution{"Not enough trades for distribution analysis.", "Pas assez de trades pour la distribution.",
                                    "Недостаточно сделок для построения распределения."};
inline constexpr Tr kLongShort{"LONG VS SHORT COMPARATIVE ANALYSIS", "ANALYSE COMPARATIVE LONG VS SHORT", "СРАВНИТЕЛЬНЫЙ АНАЛИЗ LONG VS SHORT"};
// The translations aren't word for word: English explains "Long" with "Buy", while French and
// Russian lead with the purchase and put "Long" in parentheses. The same pattern holds for
// `kShorts`, so a change to one side should be mirrored in the other.
inline constexpr Tr kLongs{"Long Positions (Buy)", "Achats (Long)", "Покупки (Long)"};
inline constexpr Tr kShorts{"Short Positions (Sell)", "Ventes (Short)", "Продажи (Short)"};
// No blank after the colon, unlike labels such as `kSessionNet`. It is ready to stand in its own
// place beside a value; code that joins the two must add the blank.
inline constexpr Tr kWinRateColon{"Win Rate:", "Taux de réussite :", "Винрейт:"};
inline constexpr Tr kNetColon{"Net P&L:", "P&L Net :", "Чистый P&L:"};

// Walk-forward.
inline constexpr Tr kWfTitle{"Walk-Forward Analysis & Distribution Diagnostics", "Analyse Walk-Forward & Diagnostic de Distribution",
                             "Анализ Walk-Forward и диагностика распределения"};
inline constexpr Tr kWfRun{"Run Walk-Forward Analysis", "Lancer l'analyse Walk-Forward", "Запустить анализ Walk-Forward"};
inline constexpr Tr kWfRunning{"Executing Walk-Forward Folds...", "Exécution des fenêtres glissantes...", "Выполнение скользящих окон..."};
// A strong verdict, with `kOverfit` as its opposite. There is no wording for an undecided result,
// so an analysis without usable folds has to be handled before either one is shown.
inline constexpr Tr kRobust{"ROBUST QUANTITATIVE EDGE CERTIFIED", "EDGE QUANTITATIF ROBUSTE CERTIFIÉ", "ПОДТВЕРЖДЕННОЕ УСТОЙЧИВОЕ ПРЕИМУЩЕСТВО"};
inline constexpr Tr kOverfit{"OVERFITTING RISK DETECTED", "RISQUE DE SURAPPRENTISSAGE DÉTECTÉ", "ОБНАРУЖЕН РИСК ПЕРЕОБУЧЕНИЯ"};
inline constexpr Tr kWfe{"Walk-Forward Efficiency (WFE)", "Efficacité Walk-Forward (WFE)", "Эффективность Walk-Forward (WFE)"};
inline constexpr Tr kConsistency{"OOS Consistency Rate", "Taux de régularité OOS", "Коэффициент стабильности OOS"};
inline constexpr Tr kFolds{"Folds Analyzed", "Partitions analysées", "Проанализировано интервалов"};
// Follows a count, hence the leading blank: 6 gives "6 rolling windows".
inline constexpr Tr kRollingWindows{" rolling windows", " fenêtres glissantes", " скользящих окон"};
inline constexpr Tr kFoldsTitle{"Rolling In-Sample vs. Out-of-Sample Folds", "Comparaison Fenêtres In-Sample vs. Hors-Échantillon",
                                "Сравнение окон выборки и вне выборки"};
// Seven headings in display order, from the window to its status. The cells of a row have to be
// filled in this same order, as nothing but the position ties a heading to its value.
inline constexpr Tr kWfColumns[] = {{"Window", "Fenêtre", "Окно"},
                                    {"Parameters", "Paramètres", "Параметры"},
                                    {"In-Sample PnL", "PnL In-Sample", "PnL выборки (IS)"},
                                    {"Out-of-Sample PnL", "PnL Out-of-Sample", "PnL вне выборки (OOS)"},
                                    {"OOS Win Rate", "Taux Réussite OOS", "Винрейт OOS"},
                                    {"WFE Ratio", "Ratio WFE", "Коэффициент WFE"},
                                    {"Status", "Statut", "Статус"}};
// Together with `kOosLoss` this gives a fold's out-of-sample result in a word. Neither speaks of a
// result of exactly zero, so whoever picks between them has to decide which side zero belongs to.
inline constexpr Tr kOosProfit{"OOS PROFIT", "OOS PROFIT", "ПРИБЫЛЬ OOS"};
inline constexpr Tr kOosLoss{"OOS LOSS", "OOS PERTE", "УБЫТОК OOS"};
inline constexpr Tr kCombined{"Combined Out-of-Sample Portfolio Performance", "Performance de portefeuille combinée hors-échantillon (OOS)",
                              "Совокупная эффективность портфеля вне выборки (OOS)"};
// Four labels matched to their figures by position: net profit, trades, Sharpe, maximum drawdown.
// The second is a count and the others are not, so a shifted index shows up as a figure in the
// wrong format.
inline constexpr Tr kCombinedItems[] = {{"Combined OOS Net PnL", "PnL net OOS combiné", "Чистая прибыль OOS (совокупно)"},
                                        {"Combined OOS Trades", "Trades OOS combinés", "Сделки OOS (совокупно)"},
                                        {"Combined OOS Sharpe", "Sharpe OOS combiné", "Коэффициент Шарпа OOS (совокупно)"},
                                        {"Combined OOS Max Drawdown", "Drawdown max OOS combiné", "Макс. просадка OOS (совокупно)"}};

// Crisis, moments and basket.
inline constexpr Tr kCrisisTitle{"Macroeconomic & Crisis Shock Testing (Black Swan)", "Tests de Choc Macroéconomique et de Crise (Cygne Noir)",
                                 "Макроэкономический стресс-тест и кризисные шоки (Черный лебедь)"};
// The button's wording at rest; `kSimulating` is the one for a run in progress. Both should be set
// from the same state, so that the label comes back when the run ends.
inline constexpr Tr kSimulateShock{"Simulate Shock", "Simuler le Choc", "Симулировать шок"};
inline constexpr Tr kSimulating{"Simulating...", "Simulation en cours...", "Симуляция..."};
// Four scenario settings by position. The first and last are a price shock and a margin increase,
// the two in the middle are multipliers, where 1 means no change and 3 means three times the usual
// cost.
inline constexpr Tr kScenarioParams[] = {{"Instant Price Shock", "Choc Instantané de Prix", "Мгновенный ценовой шок"},
                                         {"Spread Multiplier", "Multiplicateur de Spread", "Множитель спреда"},
                                         {"Slippage Multiplier", "Multiplicateur de Glissement (Slippage)", "Множитель проскальзывания"},
                                         {"Margin Requirement Hike", "Hausse d'Exigence de Marge", "Повышение маржинальных требований"}};
// Six badge titles read by index. Three of them, the stressed drawdown, profit and Sharpe, are
// figures after the shock, so they should not be filled with the values of the ordinary backtest.
inline constexpr Tr kCrisisBadges[] = {{"Capital Preservation", "Préservation du Capital", "Сохранение капитала"},
                                       {"Stressed Max DD", "Drawdown Max Stressé", "Стресс-макс. просадка"},
                                       {"Margin Call Risk", "Risque d'Appel de Marge", "Риск маржин-колла"},
                                       {"Stressed Net PnL", "PnL Net Stressé", "Стресс-чистый PnL"},
                                       {"Stressed Sharpe", "Sharpe Stressé", "Стресс-коэффициент Шарпа"},
                                       {"Recovery Trades", "Trades de Récupération", "Сделок для восстановления"}};
inline constexpr Tr kSevere{"Severe Margin Breach Risk", "Risque Critique d'Appel de Marge", "Критический риск маржин-колла"};
// The 15% bound is part of the wording in all three languages, so the comparison that picks this
// text must use the same limit: 12% fits it, 15% and 18% do not. Changing the limit in code alone
// would make the card contradict itself.
inline constexpr Tr kTolerance{"Within Tolerance (< 15%)", "Dans la Tolérance (< 15%)", "В пределах нормы (< 15%)"};
// Prefix for the unstressed figure that a stressed one is compared with; the closing blank lets
// the value follow directly.
inline constexpr Tr kBase{"Base: ", "Base : ", "Базовая: "};
inline constexpr Tr kDrawdownExit{"Drawdown exit duration", "Durée de sortie de drawdown", "Длительность выхода из просадки"};
// Ends in a colon and a blank so that more text can follow, and `kCritical` is built the same way.
// The two can be swapped without touching the code that joins them.
inline constexpr Tr kSurvived{"Survived Scenario: ", "Scénario Survécu : ", "Сценарий пройден: "};
inline constexpr Tr kCritical{"Critical Risk: ", "Risque Critique : ", "Критический риск: "};
// Four scenarios, tied by index to `kScenarioDates`: entry 1, the CHF de-peg, goes with January
// 15, 2015. Add, remove or reorder in both arrays at once, or a scenario will carry another one's
// date.
inline constexpr Tr kScenarioNames[] = {{"2010 Flash Crash", "Flash Crash de 2010", "Флэш-крэш 2010 года"},
                                        {"2015 CHF De-peg (Black Swan)", "Désarrimage du CHF en 2015 (Cygne Noir)",
                                         "Отмена привязки CHF в 2015 г. (Черный лебедь)"},
                                        {"2020 COVID-19 Liquidity Shock", "Choc de liquidité COVID-19 de 2020", "Кризис ликвидности COVID-19 2020 г."},
                                        {"Central Bank Emergency Rate Shock", "Choc de taux d'urgence des banques centrales",
                                         "Экстренное решение центрального банка по ставке"}};
// Same order as `kScenarioNames`. The last entry is a phrase and not a date, since the rate shock
// it belongs to is hypothetical; these texts are for display and can't be parsed as dates. Each
// language has its own date format written out.
inline constexpr Tr kScenarioDates[] = {{"May 6, 2010", "6 mai 2010", "6 мая 2010 г."},
                                        {"January 15, 2015", "15 janvier 2015", "15 января 2015 г."},
                                        {"March 16, 2020", "16 mars 2020", "16 марта 2020 г."},
                                        {"Hypothetical Regime", "Régime hypothétique", "Гипотетический сценарий"}};
inline constexpr Tr kMomentsTitle{"Higher-Moment Statistics & Statistical Significance", "Moments Statistiques & Significativité",
                                  "Статистические моменты высших порядков"};
// Five labels by position. The third says "excess" kurtosis, which is measured against the normal
// distribution's 3: a raw kurtosis of 4.5 has to be shown as 1.5, and a normal distribution as 0.
inline constexpr Tr kMomentLabels[] = {{"PSR Confidence", "Confiance PSR", "Достоверность PSR"},
                                       {"Skewness (γ₁)", "Asymétrie (γ₁)", "Асимметрия (γ₁)"},
                                       {"Excess Kurtosis (γ₂)", "Excès de kurtosis (γ₂)", "Эксцесс (γ₂)"},
                                       {"Tail Ratio", "Ratio de queue", "Коэффициент хвостов"},
                                       {"Omega Ratio", "Ratio Omega", "Коэффициент Омега"}};
// The risk chips whose names are words; the others are ratios known by their English abbreviation.
inline constexpr Tr kPipsUnit{" pips", " pips", " пипс."};
// The key is the whole English label, with its colon and closing blank, and it equals the English
// text of its own entry. A lookup by equality therefore needs "Skew: " and not "Skew". If the
// English label changes where it is made, the key here must follow, or the chip will find no
// translation; ratios that aren't listed are meant to keep their label.
inline constexpr std::pair<std::string_view, Tr> kRiskChipWords[] = {
    {"Skew: ", {"Skew: ", "Asymétrie : ", "Асимметрия: "}},
    {"Ex. Kurt: ", {"Ex. Kurt: ", "Excès de kurtosis : ", "Эксцесс: "}},
    {"Tail Ratio: ", {"Tail Ratio: ", "Ratio de queue : ", "Коэф. хвостов: "}},
    {"Gain-to-Pain: ", {"Gain-to-Pain: ", "Gain/Douleur : ", "Прибыль/боль: "}},
    {"Max DD Dur: ", {"Max DD Dur: ", "Durée DD max : ", "Длит. макс. DD: "}},
    {"Correl: ", {"Correl: ", "Corrél. : ", "Коррел.: "}}};
// The parameters a sweep or a walk-forward varies, by the key their labels carry ("pyramiding: 2.0").
inline constexpr std::pair<std::string_view, Tr> kParameterNames[] = {
    {"pyramiding", {"Pyramiding", "Pyramidage", "Пирамидинг"}},
    {"risk_reward_ratio", {"Risk/reward ratio", "Ratio risque/rendement", "Соотношение риск/прибыль"}},
    {"fixed_stop_loss_pips", {"Fixed stop (pips)", "Stop fixe (pips)", "Фиксированный стоп (пипсы)"}},
    {"slippage", {"Slippage", "Glissement", "Проскальзывание"}},
    {"commission", {"Commission", "Commission", "Комиссия"}}};
// A parameter label ("key: value" joined by any separator) with each known key in the language;
// an unknown key stays as it is.
inline std::string wordedParameters(std::string label, Language l) {
  // Goes through the keys one at a time and edits `label` in place; it was passed by value, so the
  // caller's string is untouched. A later key can't match words put in by an earlier one: the
  // search is case-sensitive, and no translation in the table contains a lower-case key followed
  // by a colon and a blank.
  for (const auto& [key, words] : kParameterNames) {
    // The colon and blank belong to the search text, so a key is replaced only where a value
    // follows it. The word "slippage" without ": " stays as it is, and so does a longer name that
    // merely begins with a key.
    const std::string from = std::string(key) + ": ";
    // Uses a plain ": " in each language, French included, although the French labels elsewhere
    // have a blank before the colon. English goes through the same replacement, which turns
    // "risk_reward_ratio: " into "Risk/reward ratio: ".
    const std::string to = std::string(words.in(l)) + ": ";
    // Starts again from the beginning for each key, as the keys may stand in the label in another
    // order than in the table.
    std::size_t at = 0;
    // Finds each place where the key occurs, not just the first. With "pyramiding: 2.0, slippage:
    // 1.0" in French, the first key matches at 0; the second then matches at 17, after the blank
    // that follows the comma, and the result is "Pyramidage: 2.0, Glissement: 1.0". An empty label
    // ends the loop at once.
    while ((at = label.find(from, at)) != std::string::npos) {
      // Whole keys only: at the start or after a separator's blank.
      if (at == 0 || label[at - 1] == ' ') {
        // Reached only at the start of the label or after a blank, so a separator has to end in a
        // blank: ", " and " | " work, while a bare comma leaves the next key untranslated. Testing
        // for position 0 first also keeps `at - 1` from wrapping around.
        label.replace(at, from.size(), to);
        // Moves past the new text by its own length, which can differ from the key's. Positions
        // and sizes are both in bytes, so Cyrillic words, with two bytes a letter in UTF-8, are
        // skipped whole. Moving by `from.size()` could resume inside the inserted words.
        at += to.size();
      } else {
        // Steps over a match that is only the tail of a longer name, such as "max_slippage: ".
        // Without this step `find` would return the same position again and the loop would never
        // end.
        at += from.size();
      }
    }
  }
  // A label in which no key was found comes back unchanged, so the function can be used on labels
  // with unknown parameters too.
  return label;
}
inline constexpr Tr kBasketTitle{"Multi-Asset Basket & Diversification Analysis", "Panier Multi-Actifs & Analyse de Diversification",
                                 "Мультиактивная корзина и анализ диверсификации"};
inline constexpr Tr kSimulateBasket{"Simulate Basket", "Simuler le Panier", "Симулировать корзину"};
inline constexpr Tr kSimulatingBasket{"Simulating Basket...", "Simulation du Panier...", "Симуляция корзины..."};
// Four badge titles read by index: ratio, Sharpe, maximum drawdown, trade count. They speak of the
// basket as a whole and not of a single asset.
inline constexpr Tr kBasketBadges[] = {{"Diversification Ratio", "Ratio de Diversification", "Коэффициент диверсификации"},
                                       {"Portfolio Sharpe", "Sharpe du Portefeuille", "Шарп портфеля"},
                                       {"Portfolio Max DD", "Drawdown Max Portefeuille", "Макс. DD портфеля"},
                                       {"Basket Trades", "Trades du Panier", "Сделки корзины"}};
inline constexpr Tr kMatrix{"Cross-Asset Correlation Matrix", "Matrice de Corrélation Multi-Actifs", "Матрица кросс-активной корреляции"};
inline constexpr Tr kAsset{"Asset", "Actif", "Актив"};

// Trade log, journal and details.
inline constexpr Tr kLogTitle{"TRADE EXECUTION LOG", "JOURNAL D'EXÉCUTION DES TRADES", "ЖУРНАЛ ИСПОЛНЕНИЯ СДЕЛОК"};
// Contains the file type, so it has to change if the export gets another format.
inline constexpr Tr kJournalCsv{"Journal CSV", "Journal CSV", "Журнал CSV"};
inline constexpr Tr kZeroTrades{"0 Trades", "0 Trades", "0 сделок"};
// The count goes between this and `kLastB`, and the blanks are already in the two pieces: 10 gives
// "Last 10 Trades". Adding blanks in code would double them.
inline constexpr Tr kLastA{"Last ", "Derniers ", "Последние "};
inline constexpr Tr kLastB{" Trades", " Trades", " сделок"};
// Four headings by position: time, type, net result, detail. Row cells must follow the same order.
inline constexpr Tr kLogColumns[] = {{"DATE/TIME", "DATE/HEURE", "ДАТА/ВРЕМЯ"}, {"TYPE", "TYPE", "ТИП"}, {"Net P&L", "P&L Net", "Чистый P&L"},
                                     {"DETAIL", "DÉTAIL", "ДЕТАЛИ"}};
inline constexpr Tr kActive{"ACTIVE", "ACTIF", "АКТИВЕН"};
inline constexpr Tr kViewAllA{"VIEW ALL TRADES (", "VOIR TOUS LES TRADES (", "СМОТРЕТЬ ВСЕ СДЕЛКИ ("};
// Closes the parenthesis opened in `kViewAllA`: with 42 trades English gives "VIEW ALL TRADES (42
// TRADES)". Russian has already named the trades before the parenthesis, so its piece is the
// closing sign alone and the text ends in "(42)". The code that joins them must not add a closing
// sign itself.
inline constexpr Tr kViewAllB{" TRADES)", " TRADES)", ")"};
inline constexpr Tr kNoTrades{"No trades executed by the strategy for this period.", "Aucun trade exécuté par la stratégie sur cette période.",
                              "Стратегия не совершила сделок за этот период."};
// Ends in an open parenthesis, so the caller has to add both the count and the closing sign.
inline constexpr Tr kJournalTitle{"FULL TRADE JOURNAL (", "JOURNAL COMPLET DES TRADES (", "ПОЛНЫЙ ЖУРНАЛ СДЕЛОК ("};
// The position in this array is the filter's identity: all, wins, losses, longs, shorts. The first
// two after "All" sort by result and the last two by direction, so a trade can match one of each
// pair.
inline constexpr Tr kFilters[] = {{"All", "Tous", "Все"}, {"Wins", "Gagnants", "Прибыльные"}, {"Losses", "Perdants", "Убыточные"},
                                  {"Longs", "Longs", "Длинные"}, {"Shorts", "Shorts", "Короткие"}};
// Differs from `kNoTrades`: here trades may exist but the chosen filter hides them. Showing the
// wrong one would tell the user that the strategy never traded.
inline constexpr Tr kNoMatch{"No trades match the active filter.", "Aucune transaction ne correspond au filtre.",
                             "Нет сделок, соответствующих фильтру."};
inline constexpr Tr kNetResult{"NET RESULT", "RÉSULTAT NET", "ЧИСТЫЙ РЕЗУЛЬТАТ"};
inline constexpr Tr kPipVariation{"PIP VARIATION", "VARIATION EN PIPS", "ИЗМЕНЕНИЕ В ПИПСАХ"};
// Written with a capital and, in Russian, with another abbreviation than `kPipsUnit`, so the two
// are not interchangeable. The leading blank follows the number: 12.5 gives "12.5 Pips".
inline constexpr Tr kPips{" Pips", " Pips", " пт"};
// A market without a pip size (crypto, indexes): the move in price.
inline constexpr Tr kPriceMove{"PRICE MOVE", "VARIATION DU PRIX", "ИЗМЕНЕНИЕ ЦЕНЫ"};
// The exits the engine makes by itself; a reason's exit goes by the reason's own name.
inline constexpr Tr kStopLossReached{"Stop loss reached", "Stop loss atteint", "Достигнут стоп-лосс"};
// Describes an exit at the target, as `kStopLossReached` does for the stop. Neither names a profit
// or a loss, which costs could turn around.
inline constexpr Tr kTakeProfitReached{"Take profit reached", "Take profit atteint", "Достигнут тейк-профит"};
// Sixteen rows found by position, in the order they are read: prices, dates, duration, protective
// levels, excursions, costs, then signal and reason. Whoever fills in the values needs this same
// order, so a new row in the middle shifts all those after it.
inline constexpr Tr kDetailRows[] = {
    {"Entry Price", "Prix d'entrée", "Цена входа"},
    {"Exit Price", "Prix de sortie", "Цена выхода"},
    {"Entry Date", "Date d'entrée", "Дата входа"},
    {"Exit Date", "Date de sortie", "Дата выхода"},
    {"Holding Duration", "Durée de rétention", "Длительность удержания"},
    {"Initial Stop Loss", "Stop Loss initial", "Начальный Stop Loss"},
    {"Initial Take Profit", "Take Profit initial", "Начальный Take Profit"},
    {"Max Favorable Excursion (MFE)", "Excursion Favorable Max (MFE)", "Макс. благоприятное отклонение (MFE)"},
    {"Max Adverse Excursion (MAE)", "Excursion Adverse Max (MAE)", "Макс. неблагоприятное отклонение (MAE)"},
    {"Commissions Paid", "Commissions payées", "Уплаченная комиссия"},
    {"Spread Friction (Midpoint)", "Friction de spread (Midpoint)", "Издержки спреда (Midpoint)"},
    {"Overnight Financing (Swap)", "Financement overnight (Swap)", "Плата за перенос (Своп)"},
    {"Gross P&L (Pre-friction)", "PnL Brut (Avant frictions)", "Валовая прибыль (до издержек)"},
    {"Slippage Incurred", "Slippage subi", "Проскальзывание"},
    {"Entry Signal", "Signal d'ouverture", "Сигнал на вход"},
    {"Exit Reason", "Raison de clôture", "Причина закрытия"}};
// For a trade that has no exit yet, where an exit price or date would otherwise have nothing to
// show.
inline constexpr Tr kNotClosed{"Open / Not closed", "Non clôturé", "Не закрыта"};
inline constexpr Tr kNone{"None", "Aucun", "Нет"};
inline constexpr Tr kClose{"Close", "Fermer", "Закрыть"};

// Optimisation studio.
inline constexpr Tr kStudio{"Optimization Studio", "Studio d'Optimisation", "Студия оптимизации"};
inline constexpr Tr kStudioLine{"Systematic parameter sweep grid search to maximize risk-adjusted performance.",
                                "Balayage systématique par grille pour maximiser la performance ajustée au risque.",
                                "Систематический сеточный поиск параметров для максимизации доходности с поправкой на риск."};
inline constexpr Tr kRunSweep{"Run Sweep", "Lancer le Balayage", "Запустить перебор"};
inline constexpr Tr kObjective{"Target Objective:", "Objectif Visé :", "Целевой показатель:"};
inline constexpr Tr kEvaluating{"Evaluating configurations...", "Évaluation des configurations...", "Оценка конфигураций..."};
// The sweep's progress: "Simulating candidate 3 of 12...", then "Optimization complete (12 configurations evaluated).".
inline constexpr Tr kSweepPreparing{"Initializing parameter grid search...", "Préparation de la grille de paramètres...",
                                    "Подготовка сетки параметров..."};
// Needs two numbers: the candidate's, then `kSweepCandidateB`, then the total. The closing dots
// are in neither piece and have to be added by the caller.
inline constexpr Tr kSweepCandidateA{"Simulating candidate ", "Simulation du candidat ", "Симуляция кандидата "};
inline constexpr Tr kSweepCandidateB{" of ", " sur ", " из "};
inline constexpr Tr kSweepDoneA{"Optimization complete (", "Optimisation terminée (", "Оптимизация завершена ("};
// Supplies the closing parenthesis and the full stop for `kSweepDoneA`, so only the count goes
// between them.
inline constexpr Tr kSweepDoneB{" configurations evaluated).", " configurations évaluées).", " конфигураций проверено)."};
inline constexpr Tr kLeaderboard{"Candidate Leaderboard", "Classement des Candidats", "Таблица лидеров конфигураций"};
inline constexpr Tr kSensitivity{"Parameter Sensitivity Matrix", "Matrice de Sensibilité des Paramètres", "Матрица чувствительности параметров"};
inline constexpr Tr kSensitivityLine{"Color intensity reflects objective performance across parameter interactions.",
                                     "L'intensité de couleur reflète la performance de l'objectif sur les interactions de paramètres.",
                                     "Интенсивность цвета отражает целевую эффективность при взаимодействии параметров."};
// Quotes the button's label, which has to equal `kRunSweep` in each language. Renaming the button
// there without changing it here would send the user looking for a button that doesn't exist. The
// quotation marks follow the language: escaped straight ones in English, angled ones in French and
// Russian.
inline constexpr Tr kHint{"Ready to run parameter sweep. Select target objective and press \"Run Sweep\" to discover optimal trade settings.",
                          "Prêt pour le balayage de paramètres. Sélectionnez un objectif et cliquez sur « Lancer le Balayage ».",
                          "Готово к перебору параметров. Выберите целевой показатель и нажмите «Запустить перебор» для поиска оптимальных настроек."};
// Explains a sweep along one parameter only. The three it mentions are the keys
// "fixed_stop_loss_pips", "risk_reward_ratio" and "pyramiding" of `kParameterNames`; if another
// parameter becomes variable, the claim that pyramiding is varied alone has to be looked at again.
inline constexpr Tr kPyramidingOnly{"This strategy has no fixed-pip stop or risk/reward target to vary: the sweep varies pyramiding alone.",
                                    "Cette stratégie n'a ni stop en pips fixes ni objectif risque/rendement à faire varier : le balayage ne fait varier que le pyramidage.",
                                    "У стратегии нет стопа в пипсах или цели риск/прибыль: перебор меняет только пирамидинг."};
inline constexpr Tr kOptimal{"Optimal Candidate #", "Candidat Optimal #", "Оптимальная конфигурация #"};
// Comes after the candidate's number and opens a parenthesis that the caller must close:
// `kOptimal`, 1, this piece, 1.85 and ")" give "Optimal Candidate #1 (Score: 1.85)".
inline constexpr Tr kScore{" (Score: ", " (Score : ", " (Оценка: "};
inline constexpr Tr kApplyToStrategy{"Apply to Strategy", "Appliquer à la Stratégie", "Применить к стратегии"};
// Eight columns by position. The third, the score, depends on the chosen objective, while Sharpe,
// drawdown, net result and win rate are fixed measures; the last one is for the row's button and
// holds no figure.
inline constexpr Tr kBoardColumns[] = {{"Rank", "Rang", "Ранг"},       {"Parameters", "Paramètres", "Параметры"},
                                       {"Score", "Score", "Оценка"},   {"Sharpe", "Sharpe", "Шарп"},
                                       {"Max DD", "Max DD", "Макс. DD"}, {"Net P&L", "P&L Net", "Чистый P&L"},
                                       {"Win Rate", "Taux de Réussite", "Винрейт"}, {"Action", "Action", "Действие"}};
inline constexpr Tr kApply{"Apply", "Appliquer", "Применить"};
// What follows is the adopted setting. The wording says "next run", so the results on screen still
// belong to the settings used before.
inline constexpr Tr kAdopted{"Adopted for the next run: ", "Adopté pour le prochain test : ", "Принято для следующего теста: "};
// Read by position, so the order has to match that of the objectives it is indexed with. The net
// result is given in USD and CAGR in percent; the other entries are ratios without a unit.
inline constexpr Tr kObjectives[] = {{"Sharpe Ratio", "Ratio de Sharpe", "Коэффициент Шарпа"},
                                     {"Sortino Ratio", "Ratio de Sortino", "Коэффициент Сортино"},
                                     {"Calmar Ratio", "Ratio de Calmar", "Коэффициент Калмара"},
                                     {"Profit Factor", "Facteur de Profit", "Профит-фактор"},
                                     {"Net P&L (USD)", "P&L Net (USD)", "Чистый P&L (USD)"},
                                     {"CAGR (%)", "CAGR (%)", "CAGR (%)"},
                                     {"Recovery Factor", "Facteur de récupération", "Фактор восстановления"}};
// Candle chart.
inline constexpr Tr kNoSimulation{"No active simulation to display chart.", "Aucune simulation active pour afficher le graphique.",
                                  "Нет активной симуляции для отображения графика."};
inline constexpr Tr kChartHeader{"INTERACTIVE CHART & ORDER REPLAY", "GRAPHIQUE INTERACTIF & REPLAY DES ORDRES",
                                 "ИНТЕРАКТИВНЫЙ ГРАФИК И ПОВТОР ОРДЕРОВ"};
// The triangle is written as an escape of exactly four hex digits, so the blank and the word after
// it are ordinary text. It points up for a long entry and down for a short one, and the exit has a
// cross; if the chart's markers change shape, these texts must follow.
inline constexpr Tr kLegendLong{"\u25B2 Long Entry", "\u25B2 Entrée Long", "\u25B2 Вход Long"};
inline constexpr Tr kLegendShort{"\u25BC Short Entry", "\u25BC Entrée Short", "\u25BC Вход Short"};
inline constexpr Tr kLegendExit{"\u2715 Exit", "\u2715 Sortie", "\u2715 Выход"};
// English speaks of a target and a stop, while French and Russian call both a zone, so the legend
// has to suit a marked area as well as a single level.
inline constexpr Tr kLegendTp{"TP Target", "Zone TP", "Зона TP"};
inline constexpr Tr kLegendSl{"SL Stop", "Zone SL", "Зона SL"};

}  // namespace zedevid::backtester_card_texts
