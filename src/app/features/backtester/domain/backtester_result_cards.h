#pragma once

// What the result cards of a backtest show, computed once per report (or per analysis result) so
// that the widgets only lay it out. Pure: no Qt, no state container. Each card takes the report and
// the account currency it is shown in; money texts carry that currency.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/analysis/macro_crisis_stress_tester.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/analysis/portfolio_backtester.h"
#include "domain/analysis/strategy_optimizer.h"
#include "domain/analysis/walk_forward_analyzer.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/report/backtest_report.h"

namespace zedevid {

struct ChartPoint {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const ChartPoint&) const = default;
};

// Which colour role a figure takes.
enum class CardTone { neutral, success, warning, error, primary };

// "+12.50 USD", "-3.46 USD", "NaN USD": "+" for 0 or more.
std::string signedMoneyText(double value, const std::string& currency);

// ---- Equity and drawdown ----

struct BacktesterEquityChartState {
  std::vector<ChartPoint> equityPoints;
  std::vector<ChartPoint> benchmarkPoints;
  // One per equity point: the trade ending there had a net result of 0 or more (point 0: true).
  std::vector<bool> winFlags;
  double maxX = 1.0;
  double minY = 0.0;
  double maxY = 0.0;
  double yRange = 0.0;
  double minYWithBenchmark = 0.0;
  double maxYWithBenchmark = 0.0;
  bool showBenchmark = false;
  bool hasTrades = false;
  bool isProfitable = true;
  std::string netPnlText;
  std::string alphaText;
  std::string betaText;
  std::string correlationText;
  std::string benchmarkReturnText;
  // One per trade: its close date (its open date while open) as "MM/dd".
  std::vector<std::string> dateLabels;
  // The labels name years (trades over more than one): the axis marks where each year begins.
  bool yearLabels = false;

  // Series longer than 500 points are reduced once, here. The equity is net of commission and swap
  // and its axis may go below 0.
  static BacktesterEquityChartState fromReport(const BacktestReport* report, const std::string& currency = "USD");
  BacktesterEquityChartState copyWith(bool showBenchmark) const;
  // Point 0 and point 1 carry the first trade's label, point i trade i's.
  std::string getDateLabel(int index) const;
  // Points of a series this small carry dots.
  bool showsDots() const { return equityPoints.size() <= 60; }
};

struct BacktesterDrawdownChartState {
  std::vector<ChartPoint> points;
  double maxX = 1.0;
  double minY = 0.0;
  double maxDrawdownPercent = 0.0;
  std::string ulcerIndexText = "0.00%";
  std::string maxDrawdownDurationText = "0s";
  // The screens word the duration in their language from this.
  std::int64_t maxDrawdownDurationSeconds = 0;
  bool hasTrades = false;

  static BacktesterDrawdownChartState fromReport(const BacktestReport* report);
  // The chart's lower y bound: -10 for a drawdown no deeper than 1 %, else 1.2 × the deepest.
  double lowerBound() const { return minY >= -1.0 ? -10.0 : minY * 1.2; }
};

// ---- Advanced statistics ----

// "59s", "1m", "1h 0m", "1d 1h" (units in the language).
std::string toLocalizedStatsDuration(std::int64_t seconds, Language language);

// The risk chip whose text the screen words from `maxDrawdownDurationSeconds`.
inline constexpr const char* kMaxDrawdownDurationChip = "Max DD Dur: ";
// The trade details dialog's duration: "1d 2h 5m", "3h 7m", "5m 3s", "45s".
std::string formatTradeDuration(std::int64_t seconds, Language language);

struct BacktesterAdvancedStatsState {
  bool isEmpty = true;
  double averageWin = 0.0;
  double averageLoss = 0.0;
  double winLossRatio = 0.0;
  double expectancy = 0.0;
  double largestWin = 0.0;
  double largestLoss = 0.0;
  int longestWinStreak = 0;
  int longestLossStreak = 0;
  std::int64_t averageTradeDurationSeconds = 0;
  double recoveryFactor = 0.0;
  std::vector<SessionExecutionBreakdown> sessionRows;
  std::string costDragText;
  std::string spreadCostText;
  std::string spreadPipsText;
  std::string commissionText;
  double totalSwapCost = 0.0;
  std::string swapText;
  std::string slippageText;
  std::string totalFrictionText;
  std::string grossPnlText;
  // The risk chips, prefix and text, in their order.
  std::vector<std::pair<std::string, std::string>> riskChips;
  std::int64_t maxDrawdownDurationSeconds = 0;

  static BacktesterAdvancedStatsState fromReport(const BacktestReport* report);
};

// ---- Monte Carlo ----

// Each line longer than 500 points is reduced as the equity card's are, x still the trade's index.
struct MonteCarloFanChartState {
  std::vector<ChartPoint> p95;
  std::vector<ChartPoint> median;
  std::vector<ChartPoint> p5;
  bool isEmpty() const { return median.empty(); }
  static MonteCarloFanChartState fromResult(const MonteCarloResult* result);
};

struct MonteCarloPnlDistributionState {
  std::vector<MonteCarloPnlDistributionItem> items;
  bool isEmpty() const { return items.empty(); }
  static MonteCarloPnlDistributionState fromReport(const BacktestReport* report);
};

struct MonteCarloLongShortSummary {
  std::int64_t longTrades = 0;
  std::int64_t shortTrades = 0;
  double longWinRate = 0.0;
  double shortWinRate = 0.0;
  std::string longResultText = "0.00";
  std::string shortResultText = "0.00";
  bool longNotNegative = true;
  bool shortNotNegative = true;
  static MonteCarloLongShortSummary fromReport(const BacktestReport* report);
};

struct MonteCarloMetricBox {
  // 0 ruin, 1 drawdown, 2 median, 3 worst case: the widget words the label and the caption.
  int kind = 0;
  std::string value;
  // Caption variant of the ruin box: 0 excellent, 1 moderate, 2 high.
  int captionVariant = 0;
  CardTone tone = CardTone::neutral;
};
std::vector<MonteCarloMetricBox> monteCarloMetricBoxes(const MonteCarloResult& result, const std::string& currency);

// ---- Walk-forward ----

struct WalkForwardWindowRow {
  int windowIndex = 0;
  std::string inSamplePnl;
  std::string outOfSamplePnl;
  bool outOfSampleProfit = false;
  std::string outOfSampleWinRate;
  std::string efficiency;
  // The window's best parameters as "key: value, …".
  std::string parameters;
};

struct WalkForwardCardState {
  bool isRobust = false;
  std::string wfeText;
  std::string consistencyText;
  int windowCount = 0;
  std::vector<WalkForwardWindowRow> rows;
  std::string combinedNetPnl;
  std::int64_t combinedTrades = 0;
  std::string combinedSharpe;
  std::string combinedMaxDrawdown;
  static WalkForwardCardState fromResult(const WalkForwardAnalysisResult& result, const std::string& currency);
};

// ---- Moment badges: crisis, distribution moments, basket ----

struct MomentBadgeState {
  // The widget words `label` and the notes given as keys; values are figures.
  std::string label;
  std::string value;
  std::string note;
  CardTone tone = CardTone::neutral;
};

struct CrisisCardState {
  bool survived = true;
  std::string scenarioId;
  std::string riskRating;
  std::string scoreText;
  // Capital preservation, stressed drawdown, margin call, stressed net, stressed Sharpe, recovery.
  std::vector<MomentBadgeState> badges;
  static CrisisCardState fromReport(const MacroCrisisReport& report);
};
// "-9.0%", "8x", "6x", "2.5x".
std::vector<std::string> crisisScenarioParameters(const MacroCrisisScenario& scenario);
// "+$12.50", "$-12.50".
std::string crisisMoneyText(double value);

struct DistributionMomentsState {
  // PSR, skewness, excess kurtosis, tail ratio, omega.
  std::vector<MomentBadgeState> badges;
  static DistributionMomentsState fromReport(const BacktestReport& report);
};

struct PortfolioBasketState {
  // Diversification, Sharpe, drawdown, trades.
  std::vector<MomentBadgeState> badges;
  std::vector<std::string> assets;
  // Row by row, "0.00" where the matrix has no cell.
  std::vector<std::vector<std::string>> matrix;
  static PortfolioBasketState fromReport(const PortfolioBacktestReport& report);
};

// ---- Trade log and journal ----

// "yyyy-MM-dd HH:mm" from the time's own fields.
std::string tradeTimeLabel(DateTime time, bool twoLines);

struct TradeLogRowItem {
  std::string timeLabel;
  bool isLong = false;
  // The trade's net result: after spread, commission and financing.
  double pnl = 0.0;
  const Trade* trade = nullptr;
  int number = 0;
  bool isActive = false;
};

struct BacktesterTradeLogState {
  std::vector<TradeLogRowItem> rows;
  std::int64_t totalTradeCount = 0;
  // Supplied trades first (all of them, ACTIVE), then up to five rows in all from the report's end.
  static BacktesterTradeLogState fromData(const std::vector<Trade>* supplied, const BacktestReport* report);
};

enum class TradeLogFilter { all, wins, losses, longs, shorts };

struct TradeDialogItem {
  const Trade* trade = nullptr;
  int number = 0;
  bool isLong = false;
  // The trade's net result.
  double pnl = 0.0;
  bool isNonNegative = true;
  std::string timeLabel;
  bool isActive = false;
};

struct TradeHistoryDialogState {
  std::vector<TradeDialogItem> allItems;
  // Positions in `allItems`.
  std::vector<std::size_t> winItems, lossItems, longItems, shortItems;
  TradeLogFilter filter = TradeLogFilter::all;
  static TradeHistoryDialogState fromTrades(const std::vector<Trade>& trades);
  const std::vector<std::size_t>* listOf(TradeLogFilter f) const;
  std::vector<const TradeDialogItem*> visibleItems() const;
};

// ---- Optimisation studio ----

struct OptimizationLeaderboardRow {
  int rank = 0;
  std::string parameters;       // "k: v, k: v"
  std::string bulletParameters; // "k: v • k: v"
  std::string tileParameters;   // "v / v"
  std::string score;
  // A negative score is no good result, however it ranks.
  bool scoreNotNegative = true;
  std::string sharpe;
  std::string maxDrawdown;
  std::string netPnl;
  bool netPnlNotNegative = true;
  std::string winRate;
  // 0 for the lowest score, 1 for the highest.
  double tint = 0.0;
  std::string tooltip;
};
std::vector<OptimizationLeaderboardRow> optimizationLeaderboard(const OptimizationResult& result,
                                                                const std::string& currency);
// The board's row of the candidate at `index` alone, as the whole board has it.
OptimizationLeaderboardRow optimizationLeaderboardRow(const OptimizationResult& result, std::size_t index,
                                                      const std::string& currency);
// The objectives the studio offers: every one but the custom score.
std::vector<OptimizationObjective> supportedOptimizationObjectives();

// ---- Rules card ----

std::string formatEntryConditions(const StrategyByMarket& strategy, Language language);
std::string formatExitConditions(const StrategyByMarket& strategy, Language language = Language::en);

}  // namespace zedevid
