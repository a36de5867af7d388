// The main window serving a workspace sub-window, two program windows in one process as the
// program runs them (calls and replies cross as JSON text through the program's window host):
//
//   BM_SubWindowMarketCall     the sub-window's "subscribe_chart" to the main window until its
//                              reply is back: time per call, with the median and 99th percentile
//                              of the round trips;
//   BM_RelayedCandleThroughput candles of the main window's feed reaching the sub-window's relayed
//                              feed, each its own bar (so none is merged on the way): candles a
//                              second, from the first push to the last candle heard.
//
// The main window's feed is a stand-in that the benchmark feeds by hand: no exchange, no network.
// Runs on the offscreen platform.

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

struct TwoProgramWindows {
  TwoProgramWindows() {
    std::filesystem::create_directories(folder);
    Program::Options options;
    auto served = [this](Ref&) { return std::static_pointer_cast<IMarketStreamingRepository>(streams); };
    options.mainOverrides.push_back(marketStreamingRepositoryProvider.overrideWith(served));
    options.mainOverrides.push_back(marketStreamingRepositoryFamily.overrideWith([served](const BrokerEnvKey&) {
      return Provider<MarketStreamingRepositoryPtr>("benchStreams", served);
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
