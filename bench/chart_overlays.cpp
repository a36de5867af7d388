// What lies over a live chart, on 50,000 candles: the legend of ten indicators brought up to date
// for one live candle (its view models alone, and the chart view's rows offscreen), the volume
// profile calculated on the window's worker with what the window thread does meanwhile, and its
// paint (the bars' picture kept, and drawn again at every frame of a zoom); the settings dialog of the kind with the most inputs opened, and one Bollinger length
// edit with its live preview. Runs on the offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "app/core/state/background_worker.h"
#include "app/features/chart/application/chart_controller.h"
#include "chart_bench_fakes.h"
#include "app/features/chart/application/chart_legend.h"
#include "app/features/chart/application/volume_profile_service.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/chart/presentation/indicator_settings_dialog.h"
#include "app/features/chart/presentation/volume_profile_overlay.h"
#include "domain/core/enum_traits.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

const DateTime kStart = DateTime::utc(2020, 1, 1);
constexpr int kBars = 50'000;

std::vector<Candle> series(int count) {
  std::vector<Candle> out;
  out.reserve(static_cast<std::size_t>(count));
  double price = 100;
  for (int i = 0; i < count; ++i) {
    const double next = price * (1 + 0.002 * std::sin(i * 0.37) + 0.001 * std::cos(i * 1.3));
    const DateTime open = kStart.add(minutes(i));
    out.emplace_back(open, open.add(minutes(1)), price, std::max(price, next) * 1.001, std::min(price, next) * 0.999, next,
                     10 + (i % 7));
    price = next;
  }
  return out;
}

using bench::InstantHistory;
using bench::PushFeed;
using bench::PushStreaming;

// Ten indicators of five kinds, overlays and oscillators.
std::vector<IndicatorSettings> tenIndicators() {
  const IndicatorName kinds[] = {IndicatorName::exponentialMovingAverage, IndicatorName::bollingerBands,
                                 IndicatorName::relativeStrengthIndex, IndicatorName::simpleMovingAverage,
                                 IndicatorName::macd};
  std::vector<IndicatorSettings> out;
  for (int i = 0; i < 10; ++i) {
    const IndicatorName kind = kinds[i % 5];
    out.push_back(IndicatorSettings::createDefault(i + 1, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
  }
  return out;
}

struct LiveChart {
  explicit LiveChart(std::vector<IndicatorSettings> indicators) {
    ChartParams params;
    params.epic = "BTCUSDT";
    params.indicators = std::move(indicators);
    ChartController::Platform platform;
    platform.loop = &loop;
    platform.history = history;
    platform.streaming = streaming;
    controller = std::make_shared<ChartController>(params, platform);
    controller->start();
    candles = series(kBars);
    history->answer(candles);
    controller->chart()->layout({0, 0, 1440, 860});
    loop.runPending();
  }
  // The newest candle ticks: same bar, a new close.
  void tick(int i) {
    Candle last = candles.back();
    const double close = last.close() * (1 + 0.0001 * ((i % 5) - 2));
    streaming->feed->push(Candle(last.openTime(), last.closeTime(), last.open(), std::max(last.high(), close),
                                 std::min(last.low(), close), close, last.volume() + 1));
    loop.runPending();
  }
  ManualEventLoop loop{kStart};
  std::shared_ptr<InstantHistory> history = std::make_shared<InstantHistory>();
  std::shared_ptr<PushStreaming> streaming = std::make_shared<PushStreaming>();
  std::shared_ptr<ChartController> controller;
  std::vector<Candle> candles;
};

// Goal: 50 µs per live candle for the ten rows' view models (the tick itself not counted).
void BM_LegendViewModelsPerLiveCandleTenIndicators(benchmark::State& state) {
  LiveChart chart(tenIndicators());
  auto& handler = chart.controller->indicatorsHandler();
  std::vector<IndicatorLegendRowController> rows(handler.view().size());
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    chart.tick(++i);
    state.ResumeTiming();
    std::size_t r = 0;
    for (const Indicator* indicator : handler.view()) {
      rows[r++].updateData("BTCUSDT", chart.controller->feed(), 0, *indicator, handler);
    }
    benchmark::DoNotOptimize(rows.front().state());
  }
}
BENCHMARK(BM_LegendViewModelsPerLiveCandleTenIndicators)->Unit(benchmark::kMicrosecond);

// Goal: 0.2 ms per live candle for the chart view's legend rows, widgets included (offscreen), beyond
// the same tick without a view below.
void BM_LegendWidgetsPerLiveCandleTenIndicators(benchmark::State& state) {
  LiveChart chart(tenIndicators());
  ChartViewServices services;
  ChartView view(chart.controller, services, {}, {});
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Candle last = chart.candles.back();
    const double close = last.close() * (1 + 0.0001 * ((++i % 5) - 2));
    const Candle next(last.openTime(), last.closeTime(), last.open(), std::max(last.high(), close), std::min(last.low(), close),
                      close, last.volume() + 1);
    state.ResumeTiming();
    // The tick reaches the legend through the controller's value change, as on screen; the paint
    // that follows is the canvas's, not counted here.
    chart.streaming->feed->push(next);
    chart.loop.runPending();
  }
  QApplication::processEvents();
}
BENCHMARK(BM_LegendWidgetsPerLiveCandleTenIndicators)->Unit(benchmark::kMicrosecond);

// The same tick without a view: what the engine and the indicators take, to subtract from the above.
void BM_LiveCandleTenIndicatorsWithoutAView(benchmark::State& state) {
  LiveChart chart(tenIndicators());
  int i = 0;
  for (auto _ : state) {
    Candle last = chart.candles.back();
    const double close = last.close() * (1 + 0.0001 * ((++i % 5) - 2));
    chart.streaming->feed->push(Candle(last.openTime(), last.closeTime(), last.open(), std::max(last.high(), close),
                                       std::min(last.low(), close), close, last.volume() + 1));
    chart.loop.runPending();
  }
}
BENCHMARK(BM_LiveCandleTenIndicatorsWithoutAView)->Unit(benchmark::kMicrosecond);

// Goal: 15 ms on the worker for 50,000 candles; the window thread only copies the candles and posts.
void BM_VolumeProfileOnTheWorker(benchmark::State& state) {
  ManualEventLoop loop{kStart};
  ThreadWorker worker;
  VolumeProfileService service(loop, worker);
  const auto candles = series(kBars);
  double windowThread = 0;
  for (auto _ : state) {
    bool done = false;
    const auto started = std::chrono::steady_clock::now();
    service.calculateAsync(candles, [&](VolumeProfileData data) {
      benchmark::DoNotOptimize(data);
      done = true;
    });
    windowThread += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    while (!done) loop.runPending();
  }
  state.counters["window_thread_ms"] = benchmark::Counter(windowThread, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VolumeProfileOnTheWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// A profile over a 1440x860 price panel, painted into an image.
struct ProfilePaintFixture {
  LiveChart chart{{}};
  QWidget canvas;
  VolumeProfileOverlay overlay{
      chart.controller,
      [](std::vector<Candle> candles, std::function<void(VolumeProfileData)> done) { done(VolumeProfileCalculator::calculate(candles)); },
      &canvas};
  QImage image{1440, 860, QImage::Format_ARGB32_Premultiplied};
  QPainter painter;
  ProfilePaintFixture() {
    canvas.resize(1440, 860);
    overlay.setGeometry(canvas.rect());
    image.fill(Qt::transparent);
    painter.begin(&image);
  }
  void paint() {
    overlay.paintProfile(painter);
    benchmark::DoNotOptimize(image.bits());
  }
};

// Goal: 1 ms for one paint of the profile.
void BM_VolumeProfilePaint(benchmark::State& state) {
  ProfilePaintFixture f;
  for (auto _ : state) f.paint();
  state.counters["bars"] = f.overlay.paintedBars();
}
BENCHMARK(BM_VolumeProfilePaint)->Unit(benchmark::kMicrosecond);

// The same paint when every frame zooms the prices (the bars are drawn again each time).
void BM_VolumeProfilePaintWhileZooming(benchmark::State& state) {
  ProfilePaintFixture f;
  auto& viewport = f.chart.controller->chart()->panels().front().valueViewport;
  viewport.setAutoScale(false);
  const chart::ValueRange range = *viewport.range();
  const double span = range.max - range.min;
  int frame = 0;
  for (auto _ : state) {
    const double out = 0.02 * (++frame % 10);
    viewport.setRange({range.min - span * out, range.max + span * out});
    f.paint();
  }
  state.counters["bars"] = f.overlay.paintedBars();
}
BENCHMARK(BM_VolumeProfilePaintWhileZooming)->Unit(benchmark::kMicrosecond);

IndicatorName kindWithMostInputs() {
  IndicatorName best = IndicatorName::ichimoku;
  std::size_t most = 0;
  for (const auto& name : EnumTraits<IndicatorName>::names) {
    const IndicatorName kind = enumFromNameOrThrow<IndicatorName>(name);
    const std::size_t n = IndicatorSettings::getIndicatorSettingsByIndicatorName(kind).size();
    if (n > most) {
      most = n;
      best = kind;
    }
  }
  return best;
}

// Goal: 100 ms to open the settings dialog of the kind with the most inputs.
void BM_SettingsDialogOpenKindWithMostInputs(benchmark::State& state) {
  const IndicatorName kind = kindWithMostInputs();
  LiveChart chart({IndicatorSettings::createDefault(1, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind))});
  auto& handler = chart.controller->indicatorsHandler();
  const Indicator* indicator = handler.getIndicatorById(1);
  IndicatorSettings settings = chart.controller->indicatorList().front();
  settings.inputIndicators = indicator->inputs();
  for (auto _ : state) {
    IndicatorSettingsDialog dialog(settings, handler, {}, Language::en, chart.loop);
    dialog.show();
    QApplication::processEvents();
    dialog.reject();
  }
  state.SetLabel(std::string(enumName(kind)) + ", " + std::to_string(settings.inputIndicators.size()) + " inputs");
}
BENCHMARK(BM_SettingsDialogOpenKindWithMostInputs)->Unit(benchmark::kMillisecond);

// Goal: 25 ms for one Bollinger length edit, recomputed over 50,000 candles and previewed.
void BM_BollingerEditLivePreview(benchmark::State& state) {
  LiveChart chart({IndicatorSettings::createDefault(1, IndicatorName::bollingerBands,
                                                    IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands))});
  auto& handler = chart.controller->indicatorsHandler();
  IndicatorSettings settings = chart.controller->indicatorList().front();
  IndicatorSettingsDialog dialog(settings, handler, {}, Language::en, chart.loop);
  dialog.show();
  QApplication::processEvents();
  auto* length = dialog.findChild<QLineEdit*>(QStringLiteral("input_length"));
  if (length == nullptr) {
    state.SkipWithError("no length field");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    length->selectAll();
    const QString text = QString::number(20 + (++i % 10));
    length->insert(text);  // one edit, as typed
    chart.loop.runPending();
    QApplication::processEvents();
  }
  state.counters["live_updates"] = dialog.liveUpdates();
  dialog.reject();
}
BENCHMARK(BM_BollingerEditLivePreview)->Unit(benchmark::kMillisecond);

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
