// The workspace's window-thread cost of market data, offscreen at 1440x900 with the chart, the deal
// ticket, the depth ladder and the strategy report open:
// - one live candle: the chart's rows and markers, the ticket's prices and estimate, the ladder's
//   price, and the paint of what changed as the window does it (argument 3; goal: p99 <= 2 ms).
//   Arguments 0 to 2 break it down: the state alone, a full paint of the chart, of the ticket;
//   argument 4 is a run of new highs, each of which rescales the price axis (the whole chart painted);
// - a timeframe switch: from the history's reply to the new period's candles painted on the
//   chart (goal: <= 100 ms).
// The history and the stream are answered by hand, so the network is not timed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/core/theme/app_theme_style.h"
#include "app/features/chart/application/chart_controller.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"
#include "app/features/workspace/presentation/depth_of_market_panel.h"
#include "app/features/workspace/presentation/resizable_panels.h"
#include "app/features/workspace/presentation/strategy_report_panel.h"
#include "chart_bench_fakes.h"
#include "app/features/market_data/domain/market_detail_rules.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2024, 5, 1);

std::vector<Candle> series(int count, DateTime first, Duration step) {
  std::vector<Candle> out;
  out.reserve(static_cast<std::size_t>(count));
  double price = 64000;
  for (int i = 0; i < count; ++i) {
    const double next = price * (1 + 0.002 * std::sin(i * 0.37) + 0.001 * std::cos(i * 1.3));
    const DateTime open = first.add(step * i);
    out.emplace_back(open, open.add(step), price, std::max(price, next) * 1.001, std::min(price, next) * 0.999, next, 10);
    price = next;
  }
  return out;
}

// The workspace's body as the screen lays it out: the ticket left of the chart and the ladder, the
// report under them.
struct Workspace {
  Workspace() {
    window.resize(1440, 900);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    column->addLayout(row, 3);
    chart = open(Resolution::MINUTE);
    DealTicketInputs inputs;
    inputs.broker = SupportedBroker::binance;
    inputs.epic = "BTCUSDT";
    inputs.marketDetail = marketDetailFromRules("BTCUSDT", SupportedBroker::binance);
    inputs.limits = DealTicketLimits::fromDetail(SupportedBroker::binance, &*inputs.marketDetail);
    inputs.feed = const_cast<CandlesFeed*>(&chart->feed());
    ticket = new DealTicketPanel(std::move(inputs), [] {}, [](const CreatePositionRequest&, auto done) { done(std::nullopt); }, &window);
    ticket->setFixedWidth(320);
    canvas = new ChartCanvas(chart, &window);
    dom = new DepthOfMarketPanel([] {}, [](const QString&) {}, &window);
    row->addWidget(ticket);
    row->addWidget(canvas, 1);
    row->addWidget(dom);
    report = new StrategyReportWidget(BottomPanelCommands{}, [] {}, ReportCardFactories{}, &window);
    column->addWidget(report, 1);
    const ScreenContext context{Language::en, &obsidianHybridStyle()};
    ticket->applyContext(context);
    dom->applyContext(context);
    report->applyContext(context);
    window.show();
    QApplication::processEvents();
  }

  std::shared_ptr<ChartController> open(Resolution resolution) {
    ChartParams params;
    params.epic = "BTCUSDT";
    params.resolution = resolution;
    ChartController::Platform platform;
    platform.loop = &loop;
    platform.history = history;
    platform.streaming = streaming;
    auto controller = std::make_shared<ChartController>(params, platform);
    controller->start();
    return controller;
  }

  ManualEventLoop loop{kStart};
  std::shared_ptr<bench::InstantHistory> history = std::make_shared<bench::InstantHistory>();
  std::shared_ptr<bench::PushStreaming> streaming = std::make_shared<bench::PushStreaming>();
  std::shared_ptr<ChartController> chart;
  QWidget window;
  DealTicketPanel* ticket = nullptr;
  ChartCanvas* canvas = nullptr;
  DepthOfMarketPanel* dom = nullptr;
  StrategyReportWidget* report = nullptr;
};

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(samples.size()))) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

void BM_WorkspaceLiveCandle(benchmark::State& state) {
  Workspace w;
  const auto candles = series(1000, kStart, minutes(1));
  w.history->answer(candles);
  w.loop.runPending();
  QApplication::processEvents();
  const Candle newest = candles.back();
  double close = newest.close();
  const auto paints = state.range(0);
  int i = 0;
  std::vector<double> ms;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    // Ticks inside the newest candle's range, as most are; argument 4 makes a new high each time,
    // which rescales the price axis and so paints the whole chart.
    close = paints == 4 ? close * 1.0001 : newest.close() * (1 + 0.0002 * ((++i % 5) - 2));
    const Candle tick(newest.openTime(), newest.closeTime(), newest.open(), std::max(newest.high(), close),
                      std::min(newest.low(), close), close, 12);
    w.streaming->feed->push(tick);
    w.loop.runPending();
    w.dom->setPrice(close);
    // The breakdown: 0 the state only; 1 and 2 with a full paint of the chart or of the ticket; 3 as
    // the window does it, painting what changed (the chart's columns and tags the candle moved, the
    // ticket's prices and estimate, the ladder) in one pass; 4 the same for new highs.
    if (paints == 1) {
      w.canvas->setLanguage(Language::en);  // which asks for the whole chart again
      w.canvas->repaint();
    }
    if (paints == 2) w.ticket->repaint();
    if (paints >= 3) QApplication::processEvents();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["median_ms"] = percentile(ms, 0.5);
  if (state.range(0) == 3) state.counters["goal_p99_ms"] = 2;
}
BENCHMARK(BM_WorkspaceLiveCandle)->Unit(benchmark::kMicrosecond)->Iterations(2000)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

void BM_WorkspaceTimeframeSwitch(benchmark::State& state) {
  Workspace w;
  w.history->answer(series(1000, kStart, minutes(1)));
  w.loop.runPending();
  const auto hourCandles = series(1000, kStart.subtract(hours(1000)), hours(1));
  bool hourly = true;
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    // The toolbar's new period: a new chart asks for its history, as the workspace's one chart does.
    auto next = w.open(hourly ? Resolution::HOUR : Resolution::MINUTE);
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    w.history->answer(hourly ? hourCandles : series(1000, kStart, minutes(1)));
    w.loop.runPending();
    auto* canvas = new ChartCanvas(next, &w.window);
    canvas->setGeometry(w.canvas->geometry());
    canvas->show();
    canvas->repaint();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    state.PauseTiming();
    delete w.canvas;
    w.canvas = canvas;
    w.chart->dispose();
    w.chart = next;
    hourly = !hourly;
    state.ResumeTiming();
  }
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["max_ms"] = percentile(ms, 1.0);
  state.counters["goal_max_ms"] = 100;
}
BENCHMARK(BM_WorkspaceTimeframeSwitch)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
