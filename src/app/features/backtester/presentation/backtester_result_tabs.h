#pragma once

// The body of the backtest results: one page per results tab. Each card is handed its data (a
// report, an analysis result, the account currency) and the operations it may start, and rebuilds
// only when that data changes; the card's display values come from the pure states of the
// feature's domain.

#include <QLabel>
#include <QPointer>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/l10n/language.h"
#include "app/features/backtester/domain/backtester_result_cards.h"
#include "app/features/backtester/domain/backtester_state.h"
#include "app/features/backtester/presentation/backtester_chart_view.h"
#include "app/features/backtester/presentation/backtester_report_cards.h"

class QFrame;
class QVBoxLayout;
class QTableWidget;

namespace zedevid {

class BacktesterKpiGrid;

struct BacktesterResultActions {
  std::function<void()> runMonteCarlo;
  std::function<void()> runWalkForward;
  std::function<void()> runCrisisTest;
  std::function<void()> runBasket;
  std::function<void()> exportJournal;
  std::function<void(OptimizationObjective)> runSweep;
  std::function<void(const OptimizationCandidate&)> applyCandidate;
  std::function<void(const MacroCrisisScenario&)> selectScenario;
  // The last finished run, for its candle chart.
  std::function<std::shared_ptr<const BacktestRun>()> currentRun;
};

// Opens the details of one trade (its number as shown) over `parent`.
void showTradeDetailsDialog(QWidget* parent, const Trade& trade, int number, const std::string& currency,
                            Language language);
// Opens the full journal of `trades` over `parent`.
void showTradeJournalDialog(QWidget* parent, const std::vector<Trade>& trades, const std::string& currency,
                            Language language, std::function<void()> exportCsv);

// The pages stack in one column with only the current one shown, so the body is as tall as that page.
class BacktesterResultTabs : public QWidget {
 public:
  BacktesterResultTabs(BacktesterKpiGrid* kpiGrid, BacktesterResultActions actions, QWidget* parent = nullptr);
  // Shows the state's tab and refreshes the cards whose data changed.
  void render(const BacktesterState& state, Language language);
  // What draws the candle chart; without one the chart tab shows its header alone.
  void setChartCanvasFactory(BacktestChartCanvasFactory factory) { chartCanvas_ = std::move(factory); }

 private:
  struct Inputs {
    std::shared_ptr<const BacktestReport> report;
    std::shared_ptr<const MonteCarloResult> monteCarlo;
    bool monteCarloRunning = false;
    int monteCarloDone = 0;
    std::shared_ptr<const WalkForwardAnalysisResult> walkForward;
    bool walkForwardRunning = false;
    std::shared_ptr<const MacroCrisisReport> crisis;
    bool crisisRunning = false;
    std::string scenarioId;
    std::shared_ptr<const PortfolioBacktestReport> basket;
    bool basketRunning = false;
    std::shared_ptr<const OptimizationResult> sweep;
    bool sweepRunning = false;
    double sweepProgress = 0.0;
    std::optional<std::string> sweepMessage;
    std::size_t sweepDone = 0;
    std::size_t sweepTotal = 0;
    bool sweepPyramidingOnly = false;
    std::optional<ParameterMap> overrides;
    std::optional<std::string> strategyId;
    Language language = Language::en;
    std::string currency;
  };

  // The overview's cards come one a turn of the loop, the equity card at once: built and laid out
  // together they held the loop for several frames.
  void buildOverview(const Inputs& in);
  void addOverviewCard(const Inputs& in, int generation, int index);
  // The rules card's texts, from the run's strategy.
  void keepRules(const BacktesterState& s, Language l);
  void showChart(const Inputs& in);
  void buildMonteCarlo(const Inputs& in);
  static ReportCardInputs cardInputsOf(const Inputs& in) { return {in.report, in.currency, in.language}; }
  void buildTrades(const Inputs& in);
  void buildRobustness(const Inputs& in);
  void buildOptimization(const Inputs& in);
  // The studio's run button, objective and progress strip for the running state, in place.
  void showSweepProgress(const Inputs& in);
  void addBoardRows(QTableWidget* table, std::shared_ptr<const OptimizationResult> sweep,
                    std::shared_ptr<const std::vector<OptimizationLeaderboardRow>> rows, int from, Language l);
  QWidget* equityCard(const Inputs& in, QWidget* parent);
  QWidget* drawdownCard(const Inputs& in, QWidget* parent);
  // The statistics card built a part a turn, handed to `ready` once whole (none without trades).
  void statsCardInTurns(const Inputs& in, QWidget* parent, std::function<void(QWidget*)> ready);
  QWidget* rulesCard(const Inputs& in, QWidget* parent);
  QWidget* tradeLogCard(const Inputs& in, QWidget* parent);

  QWidget* widget(int i) const { return pageWidgets_[i]; }

  BacktesterKpiGrid* kpiGrid_;
  BacktesterResultActions actions_;
  QWidget* pageWidgets_[6];
  QVBoxLayout* pages_[6];
  int current_ = -1;
  // Pages whose data changed while they were hidden: each is built when it is next shown.
  bool stale_[6] = {};
  // Counts the overview's builds: the cards of an older one stop coming.
  int overviewGeneration_ = 0;
  std::optional<Inputs> shown_;
  // The equity card's benchmark toggle, per report.
  const BacktestReport* benchmarkFor_ = nullptr;
  bool showBenchmark_ = false;
  OptimizationObjective objective_ = OptimizationObjective::sharpeRatio;
  // The running analyses' progress widgets, moved in place between rebuilds of their cards.
  QPointer<BacktesterMonteCarloCard> monteCarlo_;
  QPointer<QWidget> studio_;
  QPointer<QWidget> sweepRow_;
  QPointer<QPushButton> sweepRun_;
  QPointer<QComboBox> sweepObjective_;
  // The chart tab's view, only while that tab is shown.
  BacktestChartCanvasFactory chartCanvas_;
  QPointer<BacktesterChartView> chartView_;
  Language chartLanguage_ = Language::en;
  // The rules of the shown run's strategy, kept for rebuilds that do not see the state.
  QString rulesEntry_;
  QString rulesExit_;
};

}  // namespace zedevid
