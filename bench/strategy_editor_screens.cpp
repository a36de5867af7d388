// The editor's screens offscreen on a 60-reason strategy (20 buy, 20 sell, 20 close, three
// composites each) over 20 indicators. An engine announcement reaching the reason area: with no
// met flag flipping (goal <= 0.5 ms) and with every flag flipping on a new candle (goal <= 5 ms; the
// candle's own simulation is not timed). Opening the editor on that strategy to its first painted
// frame (goal <= 200 ms). The open editor reloading a 30-reason strategy's new stored value to its
// next painted frame (goal <= 50 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <cstdlib>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "domain/candles/candles_feed.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace {

CompositeConditionString bullish(const std::string& id) {
  AtomicConditionsString::Fields a;
  a.name = "CandleIsBullish";
  CompositeConditionString::Fields f;
  f.id = id;
  f.name = "Composite " + id;
  f.expressionString = "0";
  f.children = {{"0", AtomicConditionsString(a)}};
  return CompositeConditionString(f);
}

std::vector<IndicatorSettings> twentyIndicators() {
  const IndicatorName kinds[] = {IndicatorName::exponentialMovingAverage, IndicatorName::simpleMovingAverage,
                                 IndicatorName::relativeStrengthIndex, IndicatorName::bollingerBands,
                                 IndicatorName::macd};
  std::vector<IndicatorSettings> out;
  for (int i = 0; i < 20; ++i) {
    const IndicatorName kind = kinds[i % 5];
    out.push_back(IndicatorSettings::createDefault(i + 1, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
  }
  return out;
}

ReasonCompositeMap reasons(int count) {
  ReasonCompositeMap map;
  const ReasonCategory categories[] = {ReasonCategory::buy, ReasonCategory::sell, ReasonCategory::close};
  for (int i = 0; i < count; ++i) {
    ReasonString::Fields r;
    r.id = "r" + std::to_string(i);
    r.reason = "Reason " + std::to_string(i);
    r.category = categories[i % 3];
    std::vector<CompositeConditionString> composites;
    for (int c = 0; c < 3; ++c) composites.push_back(bullish(r.id + "c" + std::to_string(c)));
    map.set(ReasonString(r), std::move(composites));
  }
  return map;
}

StrategyByMarket largeStrategy(int reasonCount = 60, const std::string& name = "Sixty reasons") {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = name;
  f.recommendedMarkets = {"EURUSD"};
  f.indicatorSettings = twentyIndicators();
  f.strategyReasonStringAndCompositeList = reasons(reasonCount);
  return StrategyByMarket(f);
}

Candle candleAt(int minute, bool up) {
  const DateTime t = DateTime::utc(2024, 5, 7, 10).add(minutes(minute));
  return up ? Candle(t, t.add(minutes(1)), 1.00, 1.02, 0.99, 1.01, 5) : Candle(t, t.add(minutes(1)), 1.01, 1.02, 0.99, 1.00, 5);
}

struct Editor {
  Editor() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        supabaseServiceProvider.overrideWithValue(&gateway),
        isStrategyLockedProvider.overrideWith([](const std::string&) {
          return AsyncProvider<bool>("lockedForBench", [](Ref&, AsyncSink<bool> sink) { sink.data(false); });
        })});
  }
  ManualEventLoop loop{DateTime::utc(2024, 5, 7, 12)};
  SupabaseService gateway{loop};
  std::unique_ptr<ProviderContainer> container;
};

// The reason area over an engine whose announcements go through the loop, so that the timed part
// is the delivery and the area's update alone.
void BM_ReasonAreaAnnouncement(benchmark::State& state) {
  const bool flipping = state.range(0) == 1;
  Editor editor;
  const StrategyByMarket strategy = largeStrategy();
  CandlesFeed feed(1000);
  for (int i = 0; i < 200; ++i) feed.onNewCandle(candleAt(i, i % 2 == 0), Resolution::MINUTE);
  IndicatorsHandler handler;
  TradeController engine(&strategy);
  engine.initNamesAndStrings(strategy.id(), strategy.indicatorSettings(), strategy.strategyReasonStringAndCompositeList(), {});
  engine.init(feed, handler);
  engine.setEventLoop(&editor.loop);
  auto* panel = new StrategyBuilderPanel(*editor.container, engine, "s1", BuilderPanelHost{});
  panel->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  panel->resize(1440, 900);
  panel->show();
  QApplication::processEvents();
  editor.loop.runPending();
  int minute = 200;
  for (auto _ : state) {
    if (flipping) {
      state.PauseTiming();
      // Every composite's result turns with the newest candle's colour.
      feed.onNewCandle(candleAt(minute, minute % 2 == 0), Resolution::MINUTE);
      ++minute;
      state.ResumeTiming();
    } else {
      engine.notify();
    }
    editor.loop.runPending();
  }
  state.counters["reasons"] = 60;
  delete panel;
  engine.dispose();
  handler.dispose();
}
BENCHMARK(BM_ReasonAreaAnnouncement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// From the route's screen being built to its first painted frame, the strategy already loaded.
void BM_OpenEditorToFirstFrame(benchmark::State& state) {
  Editor editor;
  editor.container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))).setOverride(largeStrategy());
  for (auto _ : state) {
    auto* screen = new StrategyForgeScreen(*editor.container, "s1");
    screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    screen->resize(1440, 900);
    screen->show();
    QPixmap painted = screen->grab();
    benchmark::DoNotOptimize(painted);
    state.PauseTiming();
    delete screen;
    QApplication::processEvents();
    editor.loop.runPending();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenEditorToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The open editor taking a new stored value of a 30-reason strategy (a save coming back, another
// window's edit): from the value to the next painted frame. Goal: 50 ms.
void BM_ReloadEditorThirtyReasons(benchmark::State& state) {
  Editor editor;
  auto& stored = editor.container->notifier(strategyOverrideProvider(StrategyOverrideKey::ofId("s1")));
  stored.setOverride(largeStrategy(30, "Thirty reasons"));
  auto* screen = new StrategyForgeScreen(*editor.container, "s1");
  screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  screen->resize(1440, 900);
  screen->show();
  QApplication::processEvents();
  editor.loop.runPending();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Another name each time, so that every value is a change.
    const StrategyByMarket next = largeStrategy(30, "Thirty reasons " + std::to_string(++round));
    state.ResumeTiming();
    stored.setOverride(next);
    editor.loop.runPending();
    QApplication::processEvents();
    QPixmap painted = screen->grab();
    benchmark::DoNotOptimize(painted);
  }
  // A reload that showed nothing new would time nothing.
  const auto* title = screen->findChild<QLabel*>(QStringLiteral("forgeTitle"));
  if (title == nullptr || !title->text().endsWith(QString::number(round))) state.SkipWithError("the editor kept the old value");
  state.counters["goal_ms"] = 50;
  state.counters["reasons"] = 30;
  delete screen;
  QApplication::processEvents();
  editor.loop.runPending();
}
BENCHMARK(BM_ReloadEditorThirtyReasons)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
