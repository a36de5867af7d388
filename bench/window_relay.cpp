// The main window serving a workspace sub-window, two program windows in one process as the
// program runs them (calls and replies cross as JSON text through the program's window host):
//
//   BM_SubWindowMarketCall     the sub-window's "subscribe_chart" to the main window until its
//                              reply is back: time per call, with the median and 99th percentile
//                              of the round trips;
//   BM_RelayedCandleThroughput candles of the main window's feed reaching the sub-window's relayed
//                              feed, each its own bar (so none is merged on the way): candles a
//                              second, from the first push to the last candle heard;
//   BM_SubWindowPlaceTrade     an order of the sub-window's workspace through its order gate: one
//                              "place_trade" to the main window, whose read-only, connection and
//                              pre-trade checks pass, then its markets service's refusal (no order
//                              route, no broker asked) back in the sub-window: median and 99th
//                              percentile of the round trips;
//   BM_WorkspaceWindowFirstChart a workspace window going to its account's workspace on a market,
//                              from the request to the first paint of its chart holding the
//                              market's 1,000 candles (screen, controller, market detail, history
//                              over real HTTP from the loopback exchange of the test support, live
//                              stream, first frame); the first visit and the median of later ones.
//                              No backend here, so no saved layout's row is read: a layout names
//                              the market the same way once read.
//
// The main window's feed is a stand-in that the benchmark feeds by hand (no exchange, no network),
// except in the first-chart benchmark. Runs on the offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <vector>

#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/core/state/core_providers.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "app/window/router_host.h"
#include "support/fakes/fake_exchange.h"
#include "app/window/app_main.h"
#include "app/window/window_application.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {
namespace {

using Clock = std::chrono::steady_clock;

struct BenchFeed final : ChartSubscription {
  ChartEventStream& stream() override { return events; }
  void setOnReconnected(std::function<void()>) override {}
  void updateIndicator(const IndicatorSettings&) override {}
  void updateIndicators(const std::vector<IndicatorSettings>&) override {}
  void close(std::function<void()> done = {}) override {
    events.close();
    if (done) done();
  }
  ChartEventStream events;
};

struct BenchStreams final : IMarketStreamingRepository {
  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType, const std::string&,
                                                            const std::vector<IndicatorSettings>&, Resolution) override {
    latest = std::make_shared<BenchFeed>();
    ++subscriptions;
    return latest;
  }
  void launchStrategyHeadless(CandleType, const std::string&, Resolution, const std::string&, const std::string&,
                              Done done) override {
    done(std::make_exception_ptr(PreconditionException()));
  }
  void controlStrategy(StrategyControlAction, const std::string&, Done done) override { done(nullptr); }
  void setTradingExecutionDisabled(bool, Done done) override { done(nullptr); }
  void getTradingExecutionDisabled(std::function<void(bool)> done) override { done(false); }
  Subscription subscribeTrade(TradeStreamListener listener) override {
    if (listener.onDone) listener.onDone();
    return Subscription();
  }
  std::shared_ptr<BenchFeed> latest;
  std::int64_t subscriptions = 0;
};

// Runs the windows' events until `done` holds; false when nothing moves any more.
bool pumpUntil(const std::function<bool()>& done) {
  for (int idle = 0; !done();) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (done()) return true;
    if (++idle > 1'000'000) return false;
  }
  return true;
}

bool pumpFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

struct TwoProgramWindows {
  // `probeRoot` answers the connectivity probe (none: the public root, unreachable here, so the
  // windows count as offline).
  explicit TwoProgramWindows(const std::string& probeRoot = {}) {
    std::filesystem::create_directories(folder);
    Program::Options options;
    if (!probeRoot.empty()) options.startup.probe.dnsOverHttpsRoot = probeRoot;
    auto served = [this](Ref&) { return std::static_pointer_cast<IMarketStreamingRepository>(streams); };
    options.mainOverrides.push_back(marketStreamingRepositoryProvider.overrideWith(served));
    options.mainOverrides.push_back(marketStreamingRepositoryFamily.overrideWith([served](const BrokerEnvKey&) {
      return Provider<MarketStreamingRepositoryPtr>("benchStreams", served);
    }));
    // A linked account with its keys: the main window's checks let the order through to the service.
    options.mainOverrides.push_back(isBrokerReadOnlyProvider.overrideWith([](const BrokerEnvKey&) {
      return AsyncProvider<bool>("benchNotReadOnly", [](Ref&, AsyncSink<bool> sink) { sink.data(false); });
    }));
    program = std::make_unique<Program>(folder / "preferences.json", std::move(options));
    QCoreApplication::processEvents();  // the first frame creates the main window's manager
    auto& manager = program->mainWindow().container().notifier(multiWindowManagerProvider);
    std::optional<Outcome<std::string>> opened;
    manager.openWorkspaceWindow("binance", false, std::nullopt, [&](Outcome<std::string> id) { opened = std::move(id); });
    if (!opened || !*opened) throw std::runtime_error("the sub-window did not open");
    sub = program->window(opened->value());
  }
  ~TwoProgramWindows() {
    program.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zedevid-bench-relay-" + std::to_string(::getpid()));
  std::shared_ptr<BenchStreams> streams = std::make_shared<BenchStreams>();
  std::unique_ptr<Program> program;
  WindowApplication* sub = nullptr;
};

double quantileMicros(std::vector<double> samples, double q) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1))];
}

void BM_SubWindowMarketCall(benchmark::State& state) {
  TwoProgramWindows w;
  auto host = w.sub->container().read(windowHostProvider);
  const Json argument = {{"epic", "BTCUSDT"}, {"scale", "MINUTE"}, {"candleType", "mid"}, {"indicators", Json::array()}};
  std::vector<double> micros;
  micros.reserve(100'000);
  for (auto _ : state) {
    std::optional<Outcome<Json>> reply;
    const auto start = Clock::now();
    host->invokeMethod("0", "subscribe_chart", argument, [&](Outcome<Json> r) { reply.emplace(std::move(r)); });
    if (!pumpUntil([&] { return reply.has_value(); }) || !*reply) {
      state.SkipWithError("the main window did not answer");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["p50_us"] = quantileMicros(micros, 0.50);
  state.counters["p99_us"] = quantileMicros(micros, 0.99);
}
BENCHMARK(BM_SubWindowMarketCall)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RelayedCandleThroughput(benchmark::State& state) {
  const auto count = static_cast<std::int64_t>(state.range(0));
  TwoProgramWindows w;
  auto relay = w.sub->container().read(marketStreamingRepositoryProvider);
  const DateTime first = DateTime::utc(2025, 1, 6);
  std::int64_t heard = 0;
  std::int64_t pushedTotal = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto feed = relay->subscribeChartConsolidatedCandleData(CandleType::mid, "BTCUSDT", {}, Resolution::MINUTE);
    std::int64_t heardHere = 0;
    auto listening = feed->stream().listen(ChartStreamListener{[&](const ChartStreamEvent& e) {
      if (e.as<NewCandleEvent>() != nullptr) ++heardHere;
    }, {}, {}});
    const std::int64_t before = w.streams->subscriptions;
    if (!pumpUntil([&] { return w.streams->subscriptions > before && w.streams->latest != nullptr; })) {
      state.SkipWithError("the main window did not subscribe");
      break;
    }
    auto source = w.streams->latest;
    state.ResumeTiming();
    for (std::int64_t i = 0; i < count; ++i) {
      const DateTime open = first.add(minutes(pushedTotal + i));
      const double p = 100 + static_cast<double>(i % 89) * 0.01;
      source->events.add(NewCandleEvent{CandleResponse(Candle(open, open.add(minutes(1)), p, p + 0.1, p - 0.1, p, 5))});
    }
    if (!pumpUntil([&] { return heardHere == count; })) {
      state.SkipWithError("candles were lost on the way");
      break;
    }
    pushedTotal += count;
    heard += heardHere;
  }
  state.SetItemsProcessed(heard);
}
BENCHMARK(BM_RelayedCandleThroughput)->Arg(20'000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SubWindowPlaceTrade(benchmark::State& state) {
  // Only the connectivity probe's answer comes from the loopback server: the order asks no one.
  testing::FakeExchange probe;
  TwoProgramWindows w(probe.url());
  ConnectivityController* connectivity = w.program->mainWindow().container().read(connectivityControllerProvider);
  if (!pumpFor([&] { return connectivity != nullptr && connectivity->state().status == ConnectionStatus::connected; },
               std::chrono::seconds(20))) {
    state.SkipWithError("the main window never counted as connected");
    return;
  }
  // The sub-window's chart feed registers it for its market in the main window.
  auto relay = w.sub->container().read(marketStreamingRepositoryProvider);
  auto feed = relay->subscribeChartConsolidatedCandleData(CandleType::mid, "BTCUSDT", {}, Resolution::MINUTE);
  const auto registered = [&] { return w.program->mainWindow().container().read(multiWindowManagerProvider).count(w.sub->windowId()) == 1; };
  if (!pumpUntil(registered)) {
    state.SkipWithError("the main window did not register the sub-window");
    return;
  }
  const BrokerEnvKey account{SupportedBroker::binance, false};
  (void)w.program->mainWindow().container().read(isBrokerReadOnlyProvider(account));
  const OrderGate gate = orderGateFor(w.sub->container(), account);
  CreatePositionRequest::Fields f;
  f.epic = "BTCUSDT";
  f.currencyCode = "USDT";
  f.expiry = "-";
  f.size = NumberValue::real(0.01);
  const CreatePositionRequest order(std::move(f));
  std::vector<double> micros;
  micros.reserve(100'000);
  std::int64_t refusedByService = 0;
  for (auto _ : state) {
    std::optional<OtcOrderResult> answer;
    const auto start = Clock::now();
    placeGuardedOrder(account.broker, gate, order, nullptr, [&](OtcOrderResult r) { answer = std::move(r); });
    if (!pumpUntil([&] { return answer.has_value(); })) {
      state.SkipWithError("the main window did not answer");
      break;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    try {
      if (answer->error) std::rethrow_exception(answer->error);
    } catch (const PreconditionException&) {
      ++refusedByService;
    } catch (...) {
    }
  }
  if (refusedByService != state.iterations()) state.SkipWithError("an order stopped before the markets service");
  state.SetItemsProcessed(state.iterations());
  state.counters["p50_us"] = quantileMicros(micros, 0.50);
  state.counters["p99_us"] = quantileMicros(micros, 0.99);
}
BENCHMARK(BM_SubWindowPlaceTrade)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// Notes the first paint of a chart canvas that holds `candles` bars.
class FirstChartPaint : public QObject {
 public:
  explicit FirstChartPaint(std::size_t candles) : candles_(candles) {}
  std::optional<Clock::time_point> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!painted && event->type() == QEvent::Paint) {
      if (auto* canvas = dynamic_cast<ChartCanvas*>(watched); canvas != nullptr && canvas->controller().feed().length() >= candles_) {
        painted = Clock::now();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::size_t candles_;
};

void BM_WorkspaceWindowFirstChart(benchmark::State& state) {
  constexpr std::size_t kCandles = 1'000;
  testing::FakeExchange exchange;
  exchange.generateSeries("BTCUSDT", minutes(1), DateTime::utc(2024, 5, 1), static_cast<int>(kCandles), 64000);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zedevid-bench-open-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    Program::Options options;
    options.startup.probe.dnsOverHttpsRoot = exchange.url();
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
    // No backend answers the account's links: the window's account counts as linked with its keys.
    options.subWindowOverrides.push_back(isBrokerReadOnlyProvider.overrideWith([](const BrokerEnvKey&) {
      return AsyncProvider<bool>("benchNotReadOnly", [](Ref&, AsyncSink<bool> sink) { sink.data(false); });
    }));
    Program program(folder / "preferences.json", std::move(options));
    QCoreApplication::processEvents();  // the first frame creates the main window's manager
    auto& manager = program.mainWindow().container().notifier(multiWindowManagerProvider);
    std::optional<Outcome<std::string>> opened;
    manager.openWorkspaceWindow("binance", true, std::nullopt, [&](Outcome<std::string> id) { opened = std::move(id); });
    if (!opened || !*opened) {
      state.SkipWithError("the workspace window did not open");
      return;
    }
    WindowApplication& window = *program.window(opened->value());
    window.window().resize(1440, 900);
    std::vector<double> millis;
    for (auto _ : state) {
      state.PauseTiming();
      // Away first, so that the next layout builds its screen, controller and chart afresh.
      window.router().go("/dashboard");
      pumpFor([] { return false; }, std::chrono::seconds(0));
      FirstChartPaint watch(kCandles);
      qApp->installEventFilter(&watch);
      state.ResumeTiming();
      const auto start = Clock::now();
      window.router().go("/broker-workspace/binance?epic=BTCUSDT");
      const bool drawn = pumpFor([&] { return watch.painted.has_value(); }, std::chrono::seconds(20));
      qApp->removeEventFilter(&watch);
      if (!drawn) {
        std::string seen;
        auto* screen = dynamic_cast<BrokerWorkspaceScreen*>(window.router().currentPage());
        if (screen != nullptr) {
          seen = std::string(screen->controller().restoring() ? "restoring, " : "restored, ") +
                 (screen->controller().state().activeMarket ? screen->controller().state().activeMarket->epic() : "no market") + ", ";
        }
        auto* canvas = window.window().findChild<ChartCanvas*>(QStringLiteral("chartCanvas"));
        seen += canvas == nullptr ? "no chart"
                                  : "a chart of " + std::to_string(canvas->controller().feed().length()) + " candles, " +
                                        (canvas->isVisible() ? "shown" : "hidden");
        state.SkipWithError(("the window's chart was not drawn: " + seen).c_str());
        break;
      }
      millis.push_back(std::chrono::duration<double, std::milli>(*watch.painted - start).count());
    }
    if (!millis.empty()) state.counters["first_ms"] = millis.front();
    state.counters["median_ms"] = quantileMicros(millis, 0.50);
    state.counters["max_ms"] = quantileMicros(millis, 1.0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_WorkspaceWindowFirstChart)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
}  // namespace zedevid

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
