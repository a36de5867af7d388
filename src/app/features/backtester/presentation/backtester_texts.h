#pragma once

// The texts of the backtester tab (setup steps, loading view, results shell, key figures) in
// English, French and Russian.

#include "app/core/l10n/language.h"

namespace zedevid::backtester_texts {

inline constexpr Tr kTitle{"Backtester", "Backtester", "Тестер стратегий"};
inline constexpr Tr kStepStrategy{"1. Strategy", "1. Stratégie", "1. Стратегия"};
inline constexpr Tr kStepData{"2. Market Data", "2. Données de marché", "2. Рыночные данные"};
inline constexpr Tr kStepProperties{"3. Properties", "3. Propriétés", "3. Параметры"};
inline constexpr Tr kChooseStrategy{"Strategy to test", "Stratégie à tester", "Стратегия для теста"};
inline constexpr Tr kNoStrategies{"No strategy yet: create one in the Strategy Hub.",
                                  "Aucune stratégie : créez-en une dans le Strategy Hub.",
                                  "Стратегий нет: создайте её в Strategy Hub."};
inline constexpr Tr kLoadingStrategy{"Loading the strategy…", "Chargement de la stratégie…", "Загрузка стратегии…"};
inline constexpr Tr kLiveMarket{"Live Market", "Marché en direct", "Рынок"};
inline constexpr Tr kCsvImport{"CSV Dataset", "Jeu de données CSV", "Набор CSV"};
inline constexpr Tr kSymbol{"Symbol", "Symbole", "Символ"};
inline constexpr Tr kDistributor{"Data source", "Source de données", "Источник данных"};
inline constexpr Tr kResolution{"Timeframe", "Unité de temps", "Таймфрейм"};
inline constexpr Tr kFrom{"From", "Du", "С"};
inline constexpr Tr kTo{"To", "Au", "По"};
inline constexpr Tr kImportCsv{"Import CSV File", "Importer un fichier CSV", "Импорт CSV-файла"};
inline constexpr Tr kChangeFile{"Change File", "Changer de fichier", "Сменить файл"};
inline constexpr Tr kDownloadFromProvider{"Download from Provider (API)", "Télécharger depuis un Fournisseur (API)",
                                          "Загрузить от провайдера (API)"};
inline constexpr Tr kApiProvider{"API Provider", "Fournisseur API", "Провайдер API"};
inline constexpr Tr kStoredDataset{"Stored dataset (CUSTOM.<NAME>)", "Jeu stocké (CUSTOM.<NOM>)",
                                   "Сохранённый набор (CUSTOM.<ИМЯ>)"};
inline constexpr Tr kLoadDataset{"Load", "Charger", "Загрузить"};
inline constexpr Tr kExportCandles{"Export Candles", "Exporter les bougies", "Экспорт свечей"};
inline constexpr Tr kParsing{"Reading the file…", "Lecture du fichier…", "Чтение файла…"};
inline constexpr Tr kDatasetCandles{" candles, ", " bougies, ", " свечей, "};
inline constexpr Tr kNoDataset{"No dataset imported yet.", "Aucun jeu de données importé.", "Набор данных не импортирован."};
inline constexpr Tr kInitialCapital{"Initial capital", "Capital initial", "Начальный капитал"};
inline constexpr Tr kSlippage{"Slippage (pips)", "Slippage (pips)", "Проскальзывание (пипсы)"};
inline constexpr Tr kCommission{"Commission per trade", "Commission par trade", "Комиссия за сделку"};
inline constexpr Tr kPyramiding{"Pyramiding", "Pyramidage", "Пирамидинг"};
inline constexpr Tr kOrderSize{"Order size", "Taille d'ordre", "Размер ордера"};
inline constexpr Tr kAtrMultiplier{"ATR multiplier", "Multiplicateur ATR", "Множитель ATR"};
inline constexpr Tr kStrategyValue{" (strategy's)", " (de la stratégie)", " (из стратегии)"};
inline constexpr Tr kAdoptedParameters{"Adopted from the sweep", "Adopté de l'optimisation", "Принято из оптимизации"};
inline constexpr Tr kAdoptedNote{" (next run only, not saved to the strategy)",
                                 " (prochain test seulement, non enregistré dans la stratégie)",
                                 " (только для следующего теста, в стратегию не сохраняется)"};
inline constexpr Tr kIntraBar{"Stop and target in one bar", "Stop et objectif dans une barre", "Стоп и цель в одном баре"};
// In the order of the policies.
inline constexpr Tr kPolicies[] = {{"Conservative (stop first)", "Prudent (stop d'abord)", "Консервативно (сначала стоп)"},
                                   {"By candle flow", "Selon le flux de la bougie", "По ходу свечи"},
                                   {"Optimistic (target first)", "Optimiste (objectif d'abord)", "Оптимистично (сначала цель)"},
                                   {"Four-point micro-steps", "Micro-étapes en quatre points", "Микрошаги по четырём точкам"}};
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
inline constexpr Tr kSourceNoFile{"the CSV file", "le fichier CSV", "CSV-файла"};
inline constexpr Tr kSourceNoMarket{"the selected market", "le marché sélectionné", "выбранного рынка"};
inline constexpr Tr kFailed{"Backtest failed: ", "Échec du backtest : ", "Тест не выполнен: "};
inline constexpr Tr kDismiss{"Dismiss", "Fermer", "Закрыть"};
inline constexpr Tr kRefusedNeeds{"Choose a strategy and a market (or a dataset) first.",
                                  "Choisissez d'abord une stratégie et un marché (ou un jeu de données).",
                                  "Сначала выберите стратегию и рынок (или набор данных)."};
inline constexpr Tr kRefusedSoon{"A backtest has just started: wait a moment.",
                                 "Un backtest vient de démarrer : patientez un instant.",
                                 "Тест только что запущен: подождите немного."};
inline constexpr Tr kCapped{"Capped at 50,000 candles: tested ", "Limité à 50 000 bougies : testé ",
                            "Ограничено 50 000 свечей: протестировано "};
inline constexpr Tr kNewSetup{"Edit setup", "Modifier la configuration", "Изменить настройку"};
inline constexpr Tr kExportJournal{"Journal CSV", "Journal CSV", "Журнал CSV"};
inline constexpr Tr kExportAudit{"Audit JSON", "Audit JSON", "Аудит JSON"};
inline constexpr Tr kResultTabs[] = {{"Overview & KPIs", "Synthèse & KPIs", "Обзор и KPI"},
                                     {"Chart & Orders", "Graphique & Ordres", "График и ордера"},
                                     {"Robustness & Monte Carlo", "Robustesse & Monte Carlo", "Устойчивость и Монте-Карло"},
                                     {"Trade Journal", "Journal des Trades", "Журнал сделок"},
                                     {"Walk-Forward", "Walk-Forward", "Walk-Forward"},
                                     {"Optimization", "Optimisation", "Оптимизация"}};

// Key figures.
inline constexpr Tr kNetProfit{"Net Profit", "Profit Net", "Чистая прибыль"};
inline constexpr Tr kWinRate{"Win Rate", "Taux de Réussite", "Винрейт"};
inline constexpr Tr kProfitFactor{"Profit Factor", "Facteur de Profit", "Профит-фактор"};
inline constexpr Tr kSharpe{"Sharpe Ratio", "Ratio de Sharpe", "Коэффициент Шарпа"};
inline constexpr Tr kMaxDrawdown{"Max Drawdown", "Drawdown Max", "Макс. просадка"};
inline constexpr Tr kTotalTrades{"Total Trades", "Total des Trades", "Всего сделок"};
inline constexpr Tr kWins{" Wins / ", " Gagnants / ", " Прибыль / "};
inline constexpr Tr kLosses{" Losses", " Perdants", " Убыток"};
inline constexpr Tr kGrossRatio{"Gross Win / Gross Loss", "Gain brut / Perte brute", "Валовая прибыль / Убыток"};
inline constexpr Tr kAudited{"Audited Executions", "Exécutions auditées", "Проверенные исполнения"};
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
