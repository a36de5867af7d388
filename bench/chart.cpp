// The chart engine's costs on long histories: a live candle on a 50,000-bar chart (rows and
// markers updated), painting 2,000 visible bars with ten curves and 50,000 bars zoomed out into a
// 1920x1080 image (painted again as it was, and while panning), a period change with eight
// indicators from the history's reply to the first frame, a full reassembly, a 5,000-bar page prepended onto 45,000, a forward replay step
// at tenX on 50,000 candles, the volume profile of 50,000 candles, and the memory of a 50,000-bar
// chart with ten curves. Runs on the offscreen platform.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "app/features/chart/application/chart_controller.h"
#include "chart_bench_fakes.h"
#include "app/features/chart/application/chart_strategy_binding.h"
#include "bench_inputs.h"
#include "app/features/chart/domain/volume_profile_calculator.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2020, 1, 1);

std::vector<Candle> series(int count, DateTime first) {
  std::vector<Candle> out;
  out.reserve(static_cast<std::size_t>(count));
  double price = 100;
  for (int i = 0; i < count; ++i) {
    const double next = price * (1 + 0.002 * std::sin(i * 0.37) + 0.001 * std::cos(i * 1.3));
    const DateTime open = first.add(minutes(i));
    out.emplace_back(open, open.add(minutes(1)), price, std::max(price, next) * 1.001, std::min(price, next) * 0.999, next, 10);
    price = next;
  }
  return out;
}

using bench::InstantHistory;
using bench::PushFeed;
using bench::PushStreaming;

// Ten moving averages of lengths 5, 10, .. 50: ten curves on the price panel.
std::vector<IndicatorSettings> tenAverages() {
  std::vector<IndicatorSettings> out;
  for (int c = 0; c < 10; ++c) {
    auto inputs = IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::exponentialMovingAverage);
    for (auto& input : inputs) {
      if (input.title() == "length") input.updateValue(InputValue(std::int64_t{5 * (c + 1)}));
    }
    out.push_back(IndicatorSettings::createDefault(c + 1, IndicatorName::exponentialMovingAverage, std::move(inputs)));
  }
  return out;
}

struct LoadedChart {
  explicit LoadedChart(int bars, std::vector<IndicatorSettings> indicators = {}) {
    ChartParams params;
    params.epic = "BTCUSDT";
    params.indicators = std::move(indicators);
    ChartController::Platform platform;
    platform.loop = &loop;
    platform.history = history;
    platform.streaming = streaming;
    platform.replay = replay;
    controller = std::make_unique<ChartController>(params, platform);
    controller->start();
    candles = series(bars, kStart);
    history->answer(candles);
    controller->chart()->layout({0, 0, 1920, 1080});
  }
  ManualEventLoop loop{kStart};
  std::shared_ptr<InstantHistory> history = std::make_shared<InstantHistory>();
  std::shared_ptr<PushStreaming> streaming = std::make_shared<PushStreaming>();
  std::shared_ptr<ReplayController> replay = std::make_shared<ReplayController>(loop);
  std::unique_ptr<ChartController> controller;
  std::vector<Candle> candles;
};

// A chart of `bars` rows with OHLC and ten curves, as the engine lays out a main panel with ten
// indicator lines.
std::shared_ptr<chart::Chart> tenCurveChart(int bars, double curveWidth = 1.5) {
  std::vector<chart::SeriesProperty> props = {{"open", "Open", 2}, {"high", "High", 2}, {"low", "Low", 2},
                                              {"close", "Close", 2}, {"volume", "Volume", 0}};
  for (int c = 0; c < 10; ++c) props.push_back({std::to_string(c) + "_EMA", "EMA", 2});
  auto data = std::make_shared<chart::ChartDataSource>(props);
  std::vector<chart::DataRow> rows;
  const auto candles = series(bars, kStart);
  for (std::size_t i = 0; i < candles.size(); ++i) {
    const Candle& k = candles[i];
    chart::DataRow row{k.openTime().millisecondsSinceEpoch(), {k.open(), k.high(), k.low(), k.close(), k.volume()}};
    for (int c = 0; c < 10; ++c) row.values.push_back(k.close() * (1 + 0.001 * (c - 5)));
    rows.push_back(std::move(row));
  }
  data->setRows(rows);
  auto chart = std::make_shared<chart::Chart>(data, std::make_shared<chart::AnnotationList>());
  chart::Panel main;
  main.id = "panel_main";
  main.timeAxis = true;
  main.valueViewport.setStrategy(std::make_shared<chart::MarginAutoScale>(std::vector<std::string>{"open", "high", "low", "close"}, 0.1, 0.1));
  chart::Graph grid;
  grid.id = "grid";
  grid.kind = chart::GraphKind::grid;
  grid.layer = 0;
  main.graphs.push_back(grid);
  chart::Graph candleGraph;
  candleGraph.id = "candles";
  candleGraph.kind = chart::GraphKind::candles;
  candleGraph.seriesKeys = {"open", "high", "low", "close"};
  main.graphs.push_back(candleGraph);
  for (int c = 0; c < 10; ++c) {
    chart::Graph line;
    line.id = std::to_string(c) + "_EMA";
    line.kind = chart::GraphKind::line;
    line.seriesKeys = {line.id};
    line.stroke = chart::StrokeStyle{0xFF000000u | (0x202020u * static_cast<std::uint32_t>(c + 1)), curveWidth, {}};
    main.graphs.push_back(line);
  }
  auto marker = std::make_shared<chart::ValueAxisMarker>();
  marker->value = candles.back().close();
  main.overlayAxisMarker = marker;
  chart->panels().push_back(std::move(main));
  chart->setTimeLabelFormatter([](std::int64_t ms, bool) {
    return chart::formatFixed(static_cast<double>(ms % 86'400'000) / 3'600'000.0, 2);
  });
  chart->layout({0, 0, 1920, 1080});
  return chart;
}

void BM_LiveCandleOnFiftyThousandBars(benchmark::State& state) {
  LoadedChart chart(50'000);
  const Candle newest = chart.candles.back();
  double close = newest.close();
  for (auto _ : state) {
    close *= 1.0001;
    const Candle tick(newest.openTime(), newest.closeTime(), newest.open(), std::max(newest.high(), close),
                      std::min(newest.low(), close), close, 12);
    chart.streaming->feed->stream_.add(ChartStreamEvent(NewCandleEvent{CandleResponse(tick)}));
    chart.loop.runPending();
  }
  state.counters["rows"] = static_cast<double>(chart.controller->chart()->data().rowCount());
}
BENCHMARK(BM_LiveCandleOnFiftyThousandBars)->Unit(benchmark::kMicrosecond);

// The same with ten indicator curves computed over the feed: the event, the indicators' newest
// values, the rows and the markers.
void BM_LiveCandleOnFiftyThousandBarsTenCurves(benchmark::State& state) {
  LoadedChart chart(50'000, tenAverages());
  const Candle newest = chart.candles.back();
  double close = newest.close();
  for (auto _ : state) {
    close *= 1.0001;
    const Candle tick(newest.openTime(), newest.closeTime(), newest.open(), std::max(newest.high(), close),
                      std::min(newest.low(), close), close, 12);
    chart.streaming->feed->stream_.add(ChartStreamEvent(NewCandleEvent{CandleResponse(tick)}));
    chart.loop.runPending();
  }
  state.counters["series"] = static_cast<double>(chart.controller->chart()->data().seriesCount());
}
BENCHMARK(BM_LiveCandleOnFiftyThousandBarsTenCurves)->Unit(benchmark::kMicrosecond);

// `panning`: each paint after the view moved by a bar, so that nothing of the last paint's columns
// is kept.
void paintBench(benchmark::State& state, double visibleBars, double curveWidth = 1.5, double goalMs = 0, bool panning = false) {
  auto chart = tenCurveChart(50'000, curveWidth);
  chart->pointViewport().setRange({50'000 - visibleBars, 50'000 + 5}, false);
  chart->autoScale();
  QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  std::size_t drawn = 0;
  std::vector<double> ms;
  const chart::PointRange first = *chart->pointViewport().range();
  int step = 0;
  for (auto _ : state) {
    if (panning) {
      // Left by up to 40 bars and back, a bar a paint.
      const double by = std::abs(step++ % 80 - 40);
      chart->pointViewport().setRange({first.start - by, first.end - by}, false);
    }
    const auto begin = std::chrono::steady_clock::now();
    QPainter painter(&image);
    drawn = ChartCanvas::paintInto(painter, *chart).barsDrawn;
    painter.end();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["bars_or_columns_drawn"] = static_cast<double>(drawn);
  if (!ms.empty()) state.counters["p99_ms"] = ms[std::min(ms.size() - 1, static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(ms.size()))) - 1)];
  if (goalMs > 0) state.counters["goal_p99_ms"] = goalMs;
}

void BM_PaintTwoThousandBarsTenCurves(benchmark::State& state) { paintBench(state, 2'000); }
BENCHMARK(BM_PaintTwoThousandBarsTenCurves)->Unit(benchmark::kMillisecond);

void BM_PaintFiftyThousandBarsZoomedOut(benchmark::State& state) { paintBench(state, 50'000, 1.5, 5); }
BENCHMARK(BM_PaintFiftyThousandBarsZoomedOut)->Unit(benchmark::kMillisecond);

// The same while the view pans a bar between paints: every paint reduces the 50,000 rows again.
void BM_PaintFiftyThousandBarsZoomedOutPanning(benchmark::State& state) { paintBench(state, 50'000, 1.5, 5, true); }
BENCHMARK(BM_PaintFiftyThousandBarsZoomedOutPanning)->Unit(benchmark::kMillisecond);

// Ten curves three pixels wide with one bar per pixel column: every column holds one point of
// each curve, the densest case the segment painter meets before it reduces columns.
void BM_PaintThickCurvesOnePixelPerBar(benchmark::State& state) { paintBench(state, 1'850, 3.0); }
BENCHMARK(BM_PaintThickCurvesOnePixelPerBar)->Unit(benchmark::kMillisecond);

void BM_ReassemblyFiftyThousandBars(benchmark::State& state) {
  LoadedChart chart(50'000);
  for (auto _ : state) benchmark::DoNotOptimize(chart.controller->assembleForMeasurement());
}
BENCHMARK(BM_ReassemblyFiftyThousandBars)->Unit(benchmark::kMillisecond);

void BM_PrependFiveThousandOntoFortyFiveThousand(benchmark::State& state) {
  const auto older = series(5'000, kStart.subtract(minutes(5'000)));
  for (auto _ : state) {
    state.PauseTiming();
    auto chart = std::make_unique<LoadedChart>(45'000);
    chart->controller->chart()->pointViewport().setRange({0, 200});  // near the oldest bar: asks for a page
    state.ResumeTiming();
    chart->history->answer(older);
    benchmark::DoNotOptimize(chart->controller->chart()->data().rowCount());
    state.PauseTiming();
    chart.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PrependFiveThousandOntoFortyFiveThousand)->Unit(benchmark::kMillisecond)->Iterations(5);

// Replay from 1,000 bars before the end of 50,000, one step per tenX tick.
void BM_ReplayForwardStepAtTenX(benchmark::State& state) {
  LoadedChart chart(50'000);
  chart.replay->setSpeed(ReplaySpeed::tenX);
  chart.controller->startReplayAtBarIndex(49'000);
  chart.replay->play();
  for (auto _ : state) {
    if (chart.replay->state().currentStepIndex >= 49'998) {
      state.PauseTiming();
      chart.controller->startReplayAtBarIndex(49'000);
      chart.replay->play();
      state.ResumeTiming();
    }
    chart.loop.advance(replayInterval(ReplaySpeed::tenX));
  }
  state.counters["rows"] = static_cast<double>(chart.controller->chart()->data().rowCount());
}
BENCHMARK(BM_ReplayForwardStepAtTenX)->Unit(benchmark::kMillisecond);

// The same with the example strategy bound to the chart: each step also clears the signal memo
// and starts the strategy's simulation on the worker (applied when it is done).
void BM_ReplayForwardStepAtTenXWithTheExampleStrategy(benchmark::State& state) {
  LoadedChart chart(50'000);
  ChartStrategyContext context;
  context.panels = [] { return std::optional<chart::SignalPanels>(chart::SignalPanels{true, false, false}); };
  ChartStrategyBinding binding(*chart.controller, chart.loop, context);
  binding.updateStrategy(bench_inputs::exampleStrategy());
  chart.loop.runPending();
  binding.pollSimulations(true);
  chart.replay->setSpeed(ReplaySpeed::tenX);
  chart.controller->startReplayAtBarIndex(49'000);
  chart.replay->play();
  for (auto _ : state) {
    if (chart.replay->state().currentStepIndex >= 49'998) {
      state.PauseTiming();
      chart.controller->startReplayAtBarIndex(49'000);
      chart.replay->play();
      state.ResumeTiming();
    }
    chart.loop.advance(replayInterval(ReplaySpeed::tenX));
  }
  binding.pollSimulations(true);
  state.counters["simulations"] = binding.simulationsStarted();
}
BENCHMARK(BM_ReplayForwardStepAtTenXWithTheExampleStrategy)->Unit(benchmark::kMillisecond);

// Eight indicators of several kinds: three averages and Bollinger bands over the price, RSI, MACD,
// ATR and a stochastic in panels of their own.
std::vector<IndicatorSettings> eightIndicators() {
  const IndicatorName kinds[] = {IndicatorName::exponentialMovingAverage, IndicatorName::exponentialMovingAverage,
                                 IndicatorName::simpleMovingAverage,      IndicatorName::bollingerBands,
                                 IndicatorName::relativeStrengthIndex,    IndicatorName::macd,
                                 IndicatorName::atr,                      IndicatorName::stochastic};
  std::vector<IndicatorSettings> out;
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    out.push_back(IndicatorSettings::createDefault(static_cast<std::int64_t>(i + 1), kinds[i],
                                                   IndicatorSettings::getIndicatorSettingsByIndicatorName(kinds[i])));
  }
  return out;
}

// A period change: the chart of the new period is made and asks for its history (not timed); timed
// from the fake's reply of 50,000 candles to the first frame painted, the eight indicators computed
// over them and every panel laid out. Goal: 100 ms.
void BM_PeriodChangeFiftyThousandCandlesEightIndicators(benchmark::State& state) {
  const auto candles = series(50'000, kStart);
  QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  std::size_t drawn = 0;
  std::size_t panels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ManualEventLoop loop{kStart};
    auto history = std::make_shared<InstantHistory>();
    auto streaming = std::make_shared<PushStreaming>();
    ChartParams params;
    params.epic = "BTCUSDT";
    params.resolution = Resolution::MINUTE_5;
    params.indicators = eightIndicators();
    ChartController::Platform platform;
    platform.loop = &loop;
    platform.history = history;
    platform.streaming = streaming;
    auto controller = std::make_unique<ChartController>(params, platform);
    controller->start();
    std::vector<Candle> reply = candles;
    state.ResumeTiming();
    history->answer(std::move(reply));
    loop.runPending();
    auto& chart = *controller->chart();
    chart.layout({0, 0, 1920, 1080});
    QPainter painter(&image);
    drawn = ChartCanvas::paintInto(painter, chart).barsDrawn;
    painter.end();
    panels = chart.panels().size();
    state.PauseTiming();
    controller->dispose();
    controller.reset();
    state.ResumeTiming();
  }
  state.counters["goal_ms"] = 100;
  state.counters["panels"] = static_cast<double>(panels);
  state.counters["bars_drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_PeriodChangeFiftyThousandCandlesEightIndicators)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_VolumeProfileOfFiftyThousandCandles(benchmark::State& state) {
  const auto candles = series(50'000, kStart);
  for (auto _ : state) benchmark::DoNotOptimize(VolumeProfileCalculator::calculate(candles));
}
BENCHMARK(BM_VolumeProfileOfFiftyThousandCandles)->Unit(benchmark::kMillisecond);

void BM_MemoryOfAFiftyThousandBarTenCurveChart(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto chart = tenCurveChart(50'000);
    const auto& d = chart->data();
    bytes = d.rowCount() * (d.seriesCount() * sizeof(double) + sizeof(std::int64_t));
    benchmark::DoNotOptimize(chart);
  }
  state.counters["row_store_bytes"] = static_cast<double>(bytes);
  state.counters["feed_bytes"] = static_cast<double>(50'000 * sizeof(Candle));
}
BENCHMARK(BM_MemoryOfAFiftyThousandBarTenCurveChart)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
