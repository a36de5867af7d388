// The backtest results as the window drives them, on the offscreen platform with the whole
// backtester tab shown:
// - the equity card on a 50,000-trade report: its display state (`fromReport`, with the reduction
//   to 500 points) and one paint of its chart into an image;
// - Monte Carlo of 1,000 sequences over a run of 1,000 trades, from the action on the controller
//   to the result in the state (the tab rendered), with the window loop's longest gap meanwhile;
// - the sweep on 10,000 candles of the example strategy, from the action on the controller to the
//   state: the controller's own grid, and 100 combinations through the same controller;
// - a run of 10,000 candles from the button to its results shown, with the loop's gaps from the
//   report's arrival on (the results' first layout).
// The window loop's gap is the longest time between two ticks of a 1 ms timer on Qt's loop; goal:
// an analysis and its first result never keep the loop from ticking for more than 8 ms
// (`gapGoalMs` beside `gapMeanwhileMs` and `gapOverallMs`).
// Run it pinned (taskset): the analyses spread over the cores of the affinity mask.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QtCharts/QChartView>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "bench_inputs.h"
#include "app/core/state/background_worker.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/features/backtester/application/backtester_controller.h"
#include "app/features/backtester/domain/backtest_chart.h"
#include "app/features/backtester/domain/backtester_result_cards.h"
#include "app/features/backtester/presentation/backtester_kpi_grid.h"
#include "app/features/backtester/presentation/backtester_result_tabs.h"
#include "app/features/backtester/presentation/backtester_screen.h"
#include "app/features/backtester/presentation/backtester_turn_queue.h"
#include "domain/analysis/analysis_concurrency.h"
#include "app/features/chart/presentation/chart_model_canvas.h"
#include "app/window/qt_event_loop.h"
#include "domain/analysis/monte_carlo_simulation.h"
#include "domain/analysis/strategy_optimizer.h"
#include "domain/analysis/strategy_replay_evaluator.h"
#include "domain/core/json.h"
#include "domain/engine/simulation/backtest_run.h"

namespace zedevid {
using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }
namespace {

const DateTime kWalkStart = DateTime::utc(1950, 1, 1);

// Trades of the example strategy over the first `count` candles of the walk.
std::int64_t tradesOver(const StrategyByMarket& strategy, const std::vector<Candle>& walk, std::size_t count) {
  BacktestRunInput input(strategy);
  input.resolution = Resolution::DAY;
  input.fromFile = true;
  input.startDate = walk.front().openTime();
  input.endDate = walk[count - 1].openTime();
  input.series[Resolution::DAY] = std::vector<Candle>(walk.begin(), walk.begin() + static_cast<std::ptrdiff_t>(count));
  auto run = buildBacktestRun(std::move(input));
  return run->report() ? run->report()->totalTrades() : 0;
}

// The fewest candles of the walk on which the example strategy closes `trades` trades.
std::size_t candlesForTrades(const StrategyByMarket& strategy, const std::vector<Candle>& walk, std::int64_t trades) {
  std::size_t lo = 300, hi = walk.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (tradesOver(strategy, walk, mid) >= trades) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// With ZEDEVID_TRACE_LOOP set, each gap of the window loop over 16 ms (or over the variable's value
// in milliseconds) is printed with the events
// that ran in it (type, receiver, time), to tell which work holds the loop. Its end is printed on
// the steady clock, in seconds, as `perf record -k mono` stamps its samples, to read what ran in it;
// a scroll bar shown or hidden is marked with its scroll area (the page is laid out again at
// another width), with ZEDEVID_TRACE_SHOWS set every named widget shown or hidden, and with
// ZEDEVID_TRACE_LAYOUTS set every layout request and resize (how a growth climbs the page, a turn a level).
struct LoopEvent {
  std::string what;
  double ms;
};
std::vector<LoopEvent> eventsSinceTick;
bool traceLoop = false;
bool traceShows = false;
bool traceLayouts = false;
int eventsCounted = 0;
double eventsMs = 0;
double traceAbove = 16;
// Paints shorter than this are not listed; ZEDEVID_TRACE_PAINTS lists nearly all (which widgets a
// change repaints).
double tracePaintsAbove = 1.0;

std::string nameOf(const QObject* o) {
  return std::string(o->metaObject()->className()) + " '" + o->objectName().toStdString() + "'";
}
std::string sizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

class TracingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (!traceLoop) return QApplication::notify(receiver, event);
    if (depth_ > 0) {
      if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && receiver->inherits("QScrollBar")) {
        // Whose: a chart view is a scroll area too.
        const QObject* area = receiver->parent() != nullptr ? receiver->parent()->parent() : nullptr;
        eventsSinceTick.push_back({std::string(event->type() == QEvent::Show ? "scroll bar shown" : "scroll bar hidden") +
                                       (area != nullptr ? " of " + nameOf(area) : std::string()),
                                   0});
      }
      if (traceShows && (event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
          !receiver->objectName().isEmpty()) {
        eventsSinceTick.push_back({std::string(event->type() == QEvent::Show ? "show " : "hide ") + receiver->objectName().toStdString(), 0});
      }
      if (traceLayouts && event->type() == QEvent::Resize) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        eventsSinceTick.push_back(
            {"resize " + nameOf(receiver) + " " + sizeText(resize->oldSize()) + " -> " + sizeText(resize->size()), 0});
      }
      if (event->type() != QEvent::Paint) return QApplication::notify(receiver, event);
      const auto at = Clock::now();
      const QRect r = static_cast<QPaintEvent*>(event)->rect();
      const bool ok = QApplication::notify(receiver, event);
      const double ms = msSince(at);
      if (ms > tracePaintsAbove) {
        eventsSinceTick.push_back({std::string("paint ") + receiver->metaObject()->className() + " '" +
                                       receiver->objectName().toStdString() + "' " + std::to_string(r.width()) + "x" +
                                       std::to_string(r.height()),
                                   ms});
      }
      return ok;
    }
    ++depth_;
    const auto at = Clock::now();
    const int type = event->type();
    std::string what = std::to_string(type) + " " + receiver->metaObject()->className();
    if (!receiver->objectName().isEmpty()) what += " '" + receiver->objectName().toStdString() + "'";
    const bool ok = QApplication::notify(receiver, event);
    const double ms = msSince(at);
    --depth_;
    ++eventsCounted;
    eventsMs += ms;
    if (ms > 0.5 || (traceLayouts && type == QEvent::LayoutRequest)) eventsSinceTick.push_back({std::move(what), ms});
    return ok;
  }

 private:
  int depth_ = 0;
};

void reportGap(double gap) {
  if (!traceLoop) return;
  if (gap > traceAbove) {
    std::fprintf(stderr, "gap %.1f ms at %.6f (%d events, %.1f ms):", gap,
                 std::chrono::duration<double>(Clock::now().time_since_epoch()).count(), eventsCounted, eventsMs);
    for (const auto& e : eventsSinceTick) std::fprintf(stderr, " [%s %.1f]", e.what.c_str(), e.ms);
    std::fprintf(stderr, "\n");
  }
  eventsSinceTick.clear();
  eventsCounted = 0;
  eventsMs = 0;
}

struct Gaps {
  // While the analysis ran, and over the whole, the shown result's render and paint included.
  double meanwhile = 0;
  double overall = 0;
  // From the result on: its render, layouts and paints.
  double after = 0;
  // Every gap, for a percentile.
  std::vector<double> all;
  void take(const Gaps& g) {
    meanwhile = std::max(meanwhile, g.meanwhile);
    overall = std::max(overall, g.overall);
    after = std::max(after, g.after);
    all.insert(all.end(), g.all.begin(), g.all.end());
  }
  double p99() const {
    if (all.empty()) return 0;
    std::vector<double> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  }
};

// Runs Qt's loop until `done` holds and `ticksAfter` ticks more (the new widgets paint), ticking a
// 1 ms timer; answers the longest gaps between ticks.
Gaps pumpUntil(const std::function<bool()>& done, int ticksAfter = 5) {
  QEventLoop wait;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  Gaps gaps;
  int after = 0;
  auto last = Clock::now();
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double gap = msSince(last);
    last = Clock::now();
    reportGap(gap);
    gaps.overall = std::max(gaps.overall, gap);
    gaps.all.push_back(gap);
    if (after == 0 && !done()) {
      gaps.meanwhile = std::max(gaps.meanwhile, gap);
      return;
    }
    // The tick on which the result was first seen was held by its arrival too.
    gaps.after = std::max(gaps.after, gap);
    if (++after > ticksAfter) wait.quit();
  });
  tick.start();
  wait.exec();
  return gaps;
}

// The backtester tab of one window after a run of the example strategy over `candles`.
struct ShownTab {
  using Grid = std::function<std::vector<ParameterMap>(const StrategyByMarket&)>;
  explicit ShownTab(std::vector<Candle> candles, Grid sweepGrid = {}) {
    if (traceLoop) std::fprintf(stderr, "-- setup\n");
    service = std::make_shared<BacktestService>(loop, worker, [](const BacktestHistoryRequest&, CandleRepository::Done done) {
      done(CandleHistory{});
    });
    BacktesterPorts ports;
    ports.loadStrategy = [this](const std::string&, BacktesterPorts::Answer<std::optional<StrategyByMarket>> answer) {
      answer(Result<std::optional<StrategyByMarket>>::success(strategy));
    };
    ports.sweepGrid = std::move(sweepGrid);
    // Two seconds a reading, so a run may follow the last at once (the button refuses a second
    // within one).
    ports.steadyClock = [this] { return seconds(2 * ++clockReadings); };
    controller = std::make_shared<BacktesterController>(loop, worker, service, std::move(ports));
    // Heard before the screen renders, so a time taken here is the state's, not the screen's.
    controller->addListener([this](const BacktesterState& s) {
      stateAt = Clock::now();
      if (onState) onState(s);
    });
    screen = std::make_unique<BacktesterScreen>(controller, BacktesterRouteParams{});
    // Heard after the screen's own listener: the time the screen took to render the change.
    controller->addListener([this](const BacktesterState&) { longestRender = std::max(longestRender, msSince(stateAt)); });
    screen->resize(1280, 900);
    screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen->show();
    controller->selectStrategy(strategy.id());
    controller->injectDownloadedCandles("walk.csv", std::move(candles), {}, Resolution::DAY);
    ran = static_cast<bool>(controller->runBacktest());
    // Until the results' cards have all come, a turn each.
    pumpUntil([this] { return !controller->state().isLoading; }, 60);
    QCoreApplication::processEvents();
  }
  std::int64_t trades() const {
    const auto& report = controller->state().backtestReport;
    return report ? report->totalTrades() : -1;
  }

  QtEventLoop loop;
  ThreadWorker worker;
  StrategyByMarket strategy = bench_inputs::exampleStrategy();
  std::shared_ptr<BacktestService> service;
  std::shared_ptr<BacktesterController> controller;
  std::unique_ptr<BacktesterScreen> screen;
  bool ran = false;
  std::int64_t clockReadings = 0;
  std::function<void(const BacktesterState&)> onState;
  Clock::time_point stateAt;
  double longestRender = 0;
};

// ---- Equity card ----

std::shared_ptr<const BacktestReport> reportOf(std::size_t count) {
  std::mt19937_64 rng(5);
  std::normal_distribution<double> result(4.0, 60.0);
  std::vector<Trade> trades;
  trades.reserve(count);
  const DateTime first = DateTime::utc(2000, 1, 3);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string id = "T" + std::to_string(i + 1);
    const DateTime open = first.add(hours(static_cast<std::int64_t>(i) * 6));
    Trade t(id, id, "EURUSD", "-", 1.1, i % 3 == 0 ? DealDirection::SELL : DealDirection::BUY, 1.0, open, "Entry",
            TradeType::projection, 1.5, 0.0);
    t.closePrice = 1.1;
    t.closeTime = open.add(hours(4));
    t.profit = result(rng);
    t.profitPips = *t.profit / 10.0;
    t.status = TradeStatus::closed;
    trades.push_back(std::move(t));
  }
  return std::make_shared<const BacktestReport>(100'000, std::move(trades));
}

void BM_EquityCardFromReport(benchmark::State& state) {
  const auto report = reportOf(50'000);
  std::size_t points = 0;
  for (auto _ : state) {
    const auto card = BacktesterEquityChartState::fromReport(report.get());
    points = card.equityPoints.size();
    benchmark::DoNotOptimize(card);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_EquityCardFromReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// One paint of the shown equity chart (1,200 × 240) into an image.
void BM_EquityCardPaint(benchmark::State& state) {
  BacktesterState shown;
  shown.backtestReport = reportOf(50'000);
  auto* grid = new BacktesterKpiGrid();
  BacktesterResultTabs tabs(grid, BacktesterResultActions{});
  tabs.resize(1280, 900);
  tabs.render(shown, Language::en);
  tabs.show();
  QCoreApplication::processEvents();
  auto* view = tabs.findChild<QChartView*>(QStringLiteral("equityChart"));
  if (view == nullptr) {
    state.SkipWithError("no equity chart");
    return;
  }
  view->resize(1200, 240);
  QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
  // To look at what was painted.
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    image.save(QString::fromUtf8(dir) + QStringLiteral("/bench_equity_card.png"));
  }
}
BENCHMARK(BM_EquityCardPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

constexpr std::size_t kSweepCandles = 10'000;
constexpr double kGapGoalMs = 8.0;

// ---- Candle chart ----

// The "Chart & Orders" chart of a 10,000-candle run: its build from the engine, and one paint of the
// whole run (1,200 × 520) into an image.
void BM_CandleChartBuild(benchmark::State& state) {
  ShownTab tab(bench_inputs::dailyWalk(kSweepCandles, kWalkStart));
  const auto run = tab.controller->currentRun();
  if (!tab.ran || !run) {
    state.SkipWithError("the run gave no report");
    return;
  }
  std::size_t annotations = 0;
  for (auto _ : state) {
    BacktestChartController entry(run, DateTime::now(), Language::en);
    annotations = entry.chart()->annotations().size();
    benchmark::DoNotOptimize(entry.chart().get());
  }
  state.counters["candles"] = static_cast<double>(run->primaryFeed().length());
  state.counters["annotations"] = static_cast<double>(annotations);
}
BENCHMARK(BM_CandleChartBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CandleChartPaint(benchmark::State& state) {
  ShownTab tab(bench_inputs::dailyWalk(kSweepCandles, kWalkStart));
  const auto run = tab.controller->currentRun();
  if (!tab.ran || !run) {
    state.SkipWithError("the run gave no report");
    return;
  }
  BacktestChartController entry(run, DateTime::now(), Language::en);
  ChartModelCanvas canvas(entry.chart());
  canvas.resize(1200, 520);
  canvas.show();
  QCoreApplication::processEvents();
  QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    canvas.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    image.save(QString::fromUtf8(dir) + QStringLiteral("/bench_candle_chart.png"));
  }
}
BENCHMARK(BM_CandleChartPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// ---- Results ----

// A run from the button to its results on screen, over 10,000 candles, the overview shown: the
// window loop's longest gap from the report's arrival on (`gapResultMs`: the results' first build,
// layout and paint), and the 99th percentile of all its gaps over the run (`gapP99Ms`).
void BM_RunToShownResults(benchmark::State& state) {
  ShownTab tab(bench_inputs::dailyWalk(kSweepCandles, kWalkStart));
  if (!tab.ran || tab.trades() < 1) {
    state.SkipWithError("the run gave no report");
    return;
  }
  Gaps gaps;
  for (auto _ : state) {
    const auto before = tab.controller->state().backtestReport;
    const auto start = Clock::now();
    if (!tab.controller->runBacktest()) state.SkipWithError("the run was refused");
    double took = 0;
    tab.onState = [&](const BacktesterState& s) {
      if (took == 0 && s.backtestReport && s.backtestReport != before) took = msSince(start);
    };
    // Enough ticks after the report for the results' pieces and their paints.
    gaps.take(pumpUntil([&] { return took > 0; }, 60));
    tab.onState = nullptr;
    state.SetIterationTime(took / 1000.0);
  }
  state.counters["trades"] = static_cast<double>(tab.trades());
  state.counters["gapResultMs"] = gaps.after;
  state.counters["gapOverallMs"] = gaps.overall;
  state.counters["gapP99Ms"] = gaps.p99();
  state.counters["gapP99GoalMs"] = 16;
}
BENCHMARK(BM_RunToShownResults)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// ---- Monte Carlo ----

void BM_MonteCarloActionToState(benchmark::State& state) {
  const StrategyByMarket strategy = bench_inputs::exampleStrategy();
  const std::vector<Candle> walk = bench_inputs::dailyWalk(60'000, kWalkStart);
  const std::size_t count = candlesForTrades(strategy, walk, 1'000);
  ShownTab tab(std::vector<Candle>(walk.begin(), walk.begin() + static_cast<std::ptrdiff_t>(count)));
  if (!tab.ran || tab.trades() < 1) {
    state.SkipWithError("the run gave no report");
    return;
  }
  tab.controller->setActiveResultsTab(BacktesterResultsTab::monteCarlo);
  // The tab's own showing is the click's, before any analysis.
  pumpUntil([] { return true; }, 20);
  Gaps gaps;
  std::shared_ptr<const MonteCarloResult> before;
  double startCall = 0;
  double longestRender = 0;
  for (auto _ : state) {
    before = tab.controller->state().monteCarloResult;
    if (traceLoop) std::fprintf(stderr, "-- monte carlo round\n");
    tab.longestRender = 0;
    const auto start = Clock::now();
    if (!tab.controller->runMonteCarloStressTest()) state.SkipWithError("the start was refused");
    // The click's own time on the loop: the start and the card switching to its running state.
    startCall = std::max(startCall, msSince(start));
    double took = 0;
    tab.onState = [&](const BacktesterState& s) {
      if (took == 0 && s.monteCarloResult && s.monteCarloResult != before) {
        took = msSince(start);
        if (traceLoop) std::fprintf(stderr, "-- result\n");
      }
    };
    gaps.take(pumpUntil([&] { return took > 0; }));
    tab.onState = nullptr;
    // The screen's longest render of the start, the steps and the result.
    longestRender = std::max(longestRender, tab.longestRender);
    state.SetIterationTime(took / 1000.0);
  }
  state.counters["startCallMs"] = startCall;
  state.counters["renderMaxMs"] = longestRender;
  state.counters["trades"] = static_cast<double>(tab.trades());
  state.counters["sequences"] = tab.controller->state().monteCarloResult
                                    ? static_cast<double>(tab.controller->state().monteCarloResult->simulations)
                                    : 0;
  state.counters["cores"] = machineCores();
  state.counters["gapMeanwhileMs"] = gaps.meanwhile;
  // From the result's arrival until it is on screen.
  state.counters["gapResultMs"] = gaps.after;
  state.counters["gapOverallMs"] = gaps.overall;
  state.counters["gapGoalMs"] = kGapGoalMs;
}
BENCHMARK(BM_MonteCarloActionToState)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// The same sequences on the worker alone: the share of the action's time the simulation takes.
void BM_MonteCarloSimulationAlone(benchmark::State& state) {
  std::mt19937_64 rng(3);
  std::normal_distribution<double> result(5.0, 80.0);
  std::vector<double> pnls(1'000);
  for (double& p : pnls) p = result(rng);
  MonteCarloConfig config;
  config.concurrency = kAllCores;
  for (auto _ : state) benchmark::DoNotOptimize(MonteCarloSimulation::runWithPnls(config, pnls, 10'000));
  state.counters["cores"] = machineCores();
}
BENCHMARK(BM_MonteCarloSimulationAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// ---- Sweep ----

// 100 combinations: pyramiding 1–4 × 25 risk/reward targets.
std::vector<ParameterMap> hundredCandidates(const StrategyByMarket&) {
  std::vector<ParameterMap> grid;
  for (int pyramiding = 1; pyramiding <= 4; ++pyramiding) {
    for (int k = 0; k < 25; ++k) grid.push_back({{"pyramiding", pyramiding}, {"risk_reward_ratio", 0.5 + 0.125 * k}});
  }
  return grid;
}

// The sweep from the action on the controller to the result in the state, the optimisation tab
// shown: the controller's own grid (pyramiding × the ticket's swept value; argument 0), or 100
// combinations through the same controller (argument 100).
void BM_SweepActionToState(benchmark::State& state) {
  ShownTab tab(bench_inputs::dailyWalk(kSweepCandles, kWalkStart),
               state.range(0) == 100 ? ShownTab::Grid(hundredCandidates) : ShownTab::Grid());
  if (!tab.ran || tab.trades() < 1) {
    state.SkipWithError("the run gave no report");
    return;
  }
  tab.controller->setActiveResultsTab(BacktesterResultsTab::optimization);
  pumpUntil([] { return true; }, 20);
  Gaps gaps;
  std::size_t candidates = 0;
  double renderRunning = 0;
  double renderAll = 0;
  double startCall = 0;
  double startRender = 0;
  for (auto _ : state) {
    const auto before = tab.controller->state().optimizationResult;
    if (traceLoop) std::fprintf(stderr, "-- sweep round\n");
    tab.longestRender = 0;
    const auto start = Clock::now();
    if (!tab.controller->runStrategyOptimization()) state.SkipWithError("the start was refused");
    // The click's own time on the loop: the start and the studio switching to its running state.
    startCall = std::max(startCall, msSince(start));
    startRender = std::max(startRender, tab.longestRender);
    tab.longestRender = 0;
    double took = 0;
    tab.onState = [&](const BacktesterState& s) {
      if (took == 0 && s.optimizationResult && s.optimizationResult != before) {
        took = msSince(start);
        if (traceLoop) std::fprintf(stderr, "-- result\n");
        // The renders of the progress steps until the result.
        renderRunning = std::max(renderRunning, tab.longestRender);
      }
    };
    // The board comes a few turns after its result and its rows in view a band a turn: 40 ticks
    // take it all in, so that the next round's gaps are its own.
    gaps.take(pumpUntil([&] { return took > 0 || tab.controller->state().errorMessage; }, 40));
    tab.onState = nullptr;
    // With the result's own render.
    renderAll = std::max(renderAll, tab.longestRender);
    if (took == 0) state.SkipWithError("the sweep failed");
    candidates = tab.controller->state().optimizationResult ? tab.controller->state().optimizationResult->candidateCount() : 0;
    state.SetIterationTime(took / 1000.0);
  }
  state.counters["candidates"] = static_cast<double>(candidates);
  state.counters["trades"] = static_cast<double>(tab.trades());
  state.counters["renderProgressMaxMs"] = renderRunning;
  state.counters["renderMaxMs"] = renderAll;
  state.counters["startCallMs"] = startCall;
  state.counters["startRenderMs"] = startRender;
  {
    const auto at = Clock::now();
    benchmark::DoNotOptimize(tab.controller->analysisCandles());
    state.counters["candlesCopyMs"] = msSince(at);
  }
  state.counters["gapMeanwhileMs"] = gaps.meanwhile;
  // From the result's arrival until it is on screen.
  state.counters["gapResultMs"] = gaps.after;
  state.counters["gapOverallMs"] = gaps.overall;
  state.counters["gapGoalMs"] = kGapGoalMs;
}
BENCHMARK(BM_SweepActionToState)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(2)->ReportAggregatesOnly(true);


}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (const char* trace = std::getenv("ZEDEVID_TRACE_LOOP"); trace != nullptr) {
    zedevid::traceLoop = true;
    zedevid::traceShows = std::getenv("ZEDEVID_TRACE_SHOWS") != nullptr;
    zedevid::traceLayouts = std::getenv("ZEDEVID_TRACE_LAYOUTS") != nullptr;
    if (std::getenv("ZEDEVID_TRACE_PAINTS") != nullptr) zedevid::tracePaintsAbove = 0.05;
    // A number sets the gap, in milliseconds, above which the events are printed.
    if (const double above = std::atof(trace); above > 0) zedevid::traceAbove = above;
    // The pieces of the results built a turn at a time, by where they were queued.
    zedevid::setTurnPieceTimer([](const char* at, int line, double ms) {
      if (ms <= 0.5) return;
      std::string file = at;
      file = file.substr(file.find_last_of('/') + 1);
      zedevid::eventsSinceTick.push_back({"piece " + file + ":" + std::to_string(line), ms});
    });
  }
  zedevid::TracingApplication app(argc, argv);
  zedevid::applyApplicationTheme(zedevid::obsidianHybridStyle());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
