#include "app/features/backtester/presentation/backtester_result_tabs.h"

#include "app/features/backtester/presentation/backtester_result_parts.h"

namespace zedevid {

// ---- Tabs ----

BacktesterResultTabs::BacktesterResultTabs(BacktesterKpiGrid* kpiGrid, BacktesterResultActions actions, QWidget* parent)
    : QWidget(parent), kpiGrid_(kpiGrid), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("resultPages"));
  // A card arriving at a page's foot repaints the card alone, not the page's cards above it.
  setAttribute(Qt::WA_StaticContents);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  const char* names[] = {"overviewPage", "chartPage", "monteCarloPage", "tradesPage", "robustnessPage", "optimizationPage"};
  for (int i = 0; i < 6; ++i) {
    auto* page = new QWidget(this);
    page->setObjectName(QString::fromLatin1(names[i]));
    page->setAttribute(Qt::WA_StaticContents);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    if (i == 0) outer->addWidget(kpiGrid_);
    pages_[i] = new QVBoxLayout();
    outer->addLayout(pages_[i]);
    outer->addStretch(1);
    pageWidgets_[i] = page;
    column->addWidget(page);
    page->setVisible(i == 0);
  }
}

void BacktesterResultTabs::render(const BacktesterState& s, Language language) {
  const int current = static_cast<int>(s.activeResultsTab);
  if (current_ != current) {
    current_ = current;
    for (int i = 0; i < 6; ++i) pageWidgets_[i]->setVisible(i == current);
  }
  Inputs in;
  in.report = s.backtestReport;
  in.monteCarlo = s.monteCarloResult;
  in.monteCarloRunning = s.isRunningMonteCarlo;
  in.monteCarloDone = s.monteCarloDone;
  in.walkForward = s.walkForwardResult;
  in.walkForwardRunning = s.isRunningWalkForward;
  in.crisis = s.macroCrisisReport;
  in.crisisRunning = s.isRunningCrisisTest;
  in.scenarioId = s.selectedCrisisScenario.id;
  in.basket = s.portfolioReport;
  in.basketRunning = s.isRunningPortfolio;
  in.sweep = s.optimizationResult;
  in.sweepRunning = s.isRunningOptimization;
  in.sweepProgress = s.optimizationProgress;
  in.sweepMessage = s.optimizationProgressMessage;
  in.sweepDone = s.optimizationDone;
  in.sweepTotal = s.optimizationTotal;
  in.sweepPyramidingOnly = s.sweepsPyramidingOnly;
  in.overrides = s.parameterOverrides;
  in.strategyId = s.runRecord ? std::optional<std::string>(s.runRecord->strategyId) : std::nullopt;
  in.language = language;
  in.currency = s.runRecord ? s.runRecord->baseCurrency : "USD";
  const bool first = !shown_;
  const Inputs old = shown_.value_or(Inputs{});
  const bool base = first || old.report != in.report || old.language != in.language || old.currency != in.currency;
  // Only the shown page is built or changed in place; a hidden page whose data changed is marked
  // and built afresh when it is next shown.
  const auto due = [&](BacktesterResultsTab tab, bool changed) {
    const int i = static_cast<int>(tab);
    stale_[i] = stale_[i] || changed;
    if (i != current_ || !stale_[i]) return false;
    stale_[i] = false;
    return true;
  };
  const bool rulesChanged = base || old.strategyId != in.strategyId;
  if (rulesChanged) keepRules(s, language);
  if (due(BacktesterResultsTab::overview, rulesChanged)) buildOverview(in);
  if (due(BacktesterResultsTab::trades, base)) buildTrades(in);
  showChart(in);
  // Progress alone moves the running card's bar and count in place: rebuilding the card on each
  // step kept the window's loop busy for as long as the analysis took.
  const bool runChanged = old.monteCarlo != in.monteCarlo || old.monteCarloRunning != in.monteCarloRunning;
  const bool stepped = old.monteCarloDone != in.monteCarloDone;
  const bool monteCarloShown = current_ == static_cast<int>(BacktesterResultsTab::monteCarlo);
  if (due(BacktesterResultsTab::monteCarlo, base || (!monteCarloShown && (runChanged || stepped)))) {
    buildMonteCarlo(in);
  } else if (monteCarloShown && runChanged) {
    // A start or a result: the report's distribution and sides stay as they are.
    if (monteCarlo_) monteCarlo_->showRun(in.monteCarlo, in.monteCarloRunning, in.monteCarloDone);
  } else if (monteCarloShown && stepped && monteCarlo_) {
    monteCarlo_->setProgress(in.monteCarloDone);
  }
  if (due(BacktesterResultsTab::robustness,
          base || old.walkForward != in.walkForward || old.walkForwardRunning != in.walkForwardRunning || old.crisis != in.crisis ||
              old.crisisRunning != in.crisisRunning || old.scenarioId != in.scenarioId || old.basket != in.basket ||
              old.basketRunning != in.basketRunning)) {
    buildRobustness(in);
  }
  // A sweep that starts or fails switches the studio in place; only its result rebuilds it.
  const bool sweepShown = current_ == static_cast<int>(BacktesterResultsTab::optimization);
  const bool sweepStepped = old.sweepRunning != in.sweepRunning || old.sweepProgress != in.sweepProgress ||
                            old.sweepMessage != in.sweepMessage || old.sweepDone != in.sweepDone;
  if (due(BacktesterResultsTab::optimization, base || old.sweep != in.sweep || old.overrides != in.overrides ||
                                                  old.sweepPyramidingOnly != in.sweepPyramidingOnly || !sweepRow_ ||
                                                  (!sweepShown && sweepStepped))) {
    buildOptimization(in);
  } else if (sweepShown && sweepStepped) {
    showSweepProgress(in);
  }
  shown_ = in;
}

// ---- Chart ----

void BacktesterResultTabs::showChart(const Inputs& in) {
  // Built when the tab is shown, for the run shown; dropped on leaving, with the run it holds.
  if (current_ != static_cast<int>(BacktesterResultsTab::chart) || !in.report) {
    if (chartView_) clearLayout(pages_[1]);
    chartView_ = nullptr;
    return;
  }
  const auto run = actions_.currentRun ? actions_.currentRun() : nullptr;
  const std::uint64_t generation = run ? run->generation() : 0;
  if (chartView_ && chartView_->generation() == generation && chartLanguage_ == in.language) return;
  clearLayout(pages_[1]);
  chartLanguage_ = in.language;
  chartView_ = new BacktesterChartView(run, chartCanvas_, in.language, widget(1));
  pages_[1]->addWidget(chartView_);
}

// ---- Overview ----

void BacktesterResultTabs::buildOverview(const Inputs& in) {
  clearLayout(pages_[0]);
  const int generation = ++overviewGeneration_;
  if (in.report) addOverviewCard(in, generation, 0);
}

void BacktesterResultTabs::addOverviewCard(const Inputs& in, int generation, int index) {
  if (generation != overviewGeneration_) return;
  QWidget* page = widget(0);
  QWidget* card = nullptr;
  switch (index) {
    case 0: card = equityCard(in, page); break;
    case 1: card = drawdownCard(in, page); break;
    case 2:
      // It comes whole, after its parts' turns; the rules card follows it.
      statsCardInTurns(in, page, [this, in, generation](QWidget* stats) {
        if (generation != overviewGeneration_) {
          if (stats != nullptr) stats->deleteLater();
          return;
        }
        if (stats != nullptr) pages_[0]->addWidget(stats);
        onLaterTurn(widget(0), [this, in, generation] { addOverviewCard(in, generation, 3); });
      });
      return;
    case 3: card = rulesCard(in, page); break;
    case 4: card = tradeLogCard(in, page); break;
    default: return;
  }
  if (card != nullptr) pages_[0]->addWidget(card);
  onLaterTurn(page, [this, in, generation, index] { addOverviewCard(in, generation, index + 1); });
}

}  // namespace zedevid
