// The relay between two program windows in one process: values cross as JSON text (integers,
// reals, null and nested lists keep their kind), a sub-window's feed hears the main window's
// candles of its own subscription only, a second subscription closes the first, a closed window
// loses its entry, and a forged "windowId" changes nothing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <unistd.h>

#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/window/app_main.h"
#include "app/window/window_application.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {
namespace {

struct RelayFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("zedevid-relay-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  RelayFolder() { std::filesystem::create_directories(path); }
  ~RelayFolder() { std::filesystem::remove_all(path); }
};

struct MainFeed final : ChartSubscription {
  ChartEventStream& stream() override { return events; }
  void setOnReconnected(std::function<void()> c) override { reconnected = std::move(c); }
  void updateIndicator(const IndicatorSettings&) override {}
  void updateIndicators(const std::vector<IndicatorSettings>&) override {}
  void close(std::function<void()> done = {}) override {
    events.close();
    if (done) done();
  }
  ChartEventStream events;
  std::function<void()> reconnected;
};

struct MainStreams final : IMarketStreamingRepository {
  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType, const std::string& epic,
                                                            const std::vector<IndicatorSettings>&, Resolution) override {
    feeds.push_back(std::make_shared<MainFeed>());
    epics.push_back(epic);
    return feeds.back();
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
  std::vector<std::shared_ptr<MainFeed>> feeds;
  std::vector<std::string> epics;
};

void pump(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) QCoreApplication::processEvents();
}

struct TwoWindows {
  TwoWindows() {
    Program::Options options;
    options.mainOverrides.push_back(marketStreamingRepositoryProvider.overrideWithValue(streams));
    // Whatever broker a sub-window names, the main window serves it from these streams.
    options.mainOverrides.push_back(marketStreamingRepositoryFamily.overrideWith([this](const BrokerEnvKey& key) {
      return Provider<MarketStreamingRepositoryPtr>("streams", [this, key](Ref&) {
        keys.push_back(key);
        return std::static_pointer_cast<IMarketStreamingRepository>(streams);
      });
    }));
    program = std::make_unique<Program>(folder.path / "preferences.json", std::move(options));
    QCoreApplication::processEvents();  // the first frame creates the manager
    auto& manager = program->mainWindow().container().notifier(multiWindowManagerProvider);
    std::optional<Outcome<std::string>> opened;
    manager.openWorkspaceWindow("binance", false, std::nullopt, [&](Outcome<std::string> id) { opened = std::move(id); });
    EXPECT_TRUE(opened && *opened);
  }
  WindowApplication& sub() { return *program->window("1"); }
  SubWindowRegistry registry() { return program->mainWindow().container().read(multiWindowManagerProvider); }

  RelayFolder folder;
  std::shared_ptr<MainStreams> streams = std::make_shared<MainStreams>();
  std::vector<BrokerEnvKey> keys;
  std::unique_ptr<Program> program;
};

TEST(WindowRelay, ValuesCrossAsTextAndKeepTheirKinds) {
  TwoWindows w;
  auto dispatcher = w.sub().container().read(subWindowIpcDispatcherProvider);
  std::optional<Json> received;
  dispatcher->registerHandler("echo", [&](const Json& argument, Done done) {
    received = argument;
    done(nullptr);
  });
  const Json sent = decodeJson(R"({"int":7,"real":7.0,"none":null,"big":9007199254740993,
                                   "lists":[[1,[2.5,null]],[],{"k":[true,"t"]}],"text":"Ünïcode ₿"})");
  auto host = w.program->mainWindow().container().read(windowHostProvider);
  std::optional<Outcome<Json>> reply;
  host->invokeMethod("1", "echo", sent, [&](Outcome<Json> r) { reply.emplace(std::move(r)); });
  pump([&] { return reply.has_value(); });
  ASSERT_TRUE(reply && *reply);
  EXPECT_TRUE(reply->value().is_null()) << "the dispatcher answers with no value";
  ASSERT_TRUE(received);
  EXPECT_EQ(*received, sent);
  EXPECT_TRUE((*received)["int"].is_number_integer());
  EXPECT_TRUE((*received)["real"].is_number_float());
  EXPECT_EQ((*received)["big"].get<std::int64_t>(), 9007199254740993LL);
  EXPECT_TRUE((*received)["lists"][0][1][1].is_null());
}

TEST(WindowRelay, ASubWindowFeedHearsItsOwnCandlesFromTheMainWindow) {
  TwoWindows w;
  auto relay = w.sub().container().read(marketStreamingRepositoryProvider);
  auto first = relay->subscribeChartConsolidatedCandleData(CandleType::mid, "BTCUSDT", {}, Resolution::MINUTE);
  std::vector<double> heardFirst;
  auto firstListen = first->stream().listen(ChartStreamListener{[&](const ChartStreamEvent& e) {
    if (const auto* c = e.as<NewCandleEvent>()) heardFirst.push_back(c->response.candle().close());
  }, {}, {}});
  pump([&] { return w.registry().count("1") == 1; });
  ASSERT_EQ(w.registry().count("1"), 1u);
  ASSERT_EQ(w.keys.size(), 1u);
  EXPECT_EQ(w.keys[0], (BrokerEnvKey{SupportedBroker::binance, false})) << "the feed follows the sub-window's account";

  const DateTime open = DateTime::utc(2024, 3, 1, 10);
  w.streams->feeds[0]->events.add(NewCandleEvent{CandleResponse(Candle(open, open.add(minutes(1)), 1, 2, 0.5, 1.5, 3))});
  pump([&] { return !heardFirst.empty(); });
  EXPECT_EQ(heardFirst, std::vector<double>{1.5});

  // A second subscription closes the first feed in the main window; the old one hears nothing more.
  auto second = relay->subscribeChartConsolidatedCandleData(CandleType::mid, "ETHUSDT", {}, Resolution::MINUTE);
  std::vector<double> heardSecond;
  bool reconnected = false;
  second->setOnReconnected([&] { reconnected = true; });
  auto secondListen = second->stream().listen(ChartStreamListener{[&](const ChartStreamEvent& e) {
    if (const auto* c = e.as<NewCandleEvent>()) heardSecond.push_back(c->response.candle().close());
  }, {}, {}});
  pump([&] { return w.streams->feeds.size() == 2; });
  ASSERT_EQ(w.streams->feeds.size(), 2u);
  EXPECT_TRUE(w.streams->feeds[0]->events.isClosed());
  EXPECT_EQ(w.registry().at("1").epic, "ETHUSDT");
  w.streams->feeds[1]->reconnected();
  w.streams->feeds[1]->events.add(NewCandleEvent{CandleResponse(Candle(open, open.add(minutes(1)), 1, 2, 0.5, 9.5, 3))});
  pump([&] { return !heardSecond.empty(); });
  EXPECT_TRUE(reconnected) << "the reconnection is forwarded";
  EXPECT_EQ(heardSecond, std::vector<double>{9.5});
  EXPECT_EQ(heardFirst, std::vector<double>{1.5}) << "the older subscription hears only its own feed";

  // A forged id: window 1 claims to be window 7; the registry still knows only window 1.
  auto subHost = w.sub().container().read(windowHostProvider);
  std::optional<Outcome<Json>> answer;
  subHost->invokeMethod("0", "place_trade", Json{{"windowId", "7"}, {"epic", "ETHUSDT"}, {"size", "1"}},
                        [&](Outcome<Json> r) { answer.emplace(std::move(r)); });
  pump([&] { return answer.has_value(); });
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer) << "refused: this system places no direct orders";
  try {
    std::rethrow_exception(answer->error());
  } catch (const PreconditionException&) {
  } catch (...) {
    ADD_FAILURE() << "the order reached the market operations as window 1's";
  }

  // The sub-window closes: its entry and feed go.
  w.sub().window().close();
  pump([&] { return w.program->windowCount() == 1; });
  EXPECT_TRUE(w.registry().empty());
  EXPECT_TRUE(w.streams->feeds[1]->events.isClosed());
}

// Candles pushed faster than the sub-window answers wait in the main window's queue: an update of a
// queued bar replaces it there (the sub-window hears the bar's newest state once), a new bar queues
// behind, and the bars reach the sub-window in the order they first came.
TEST(WindowRelay, ABacklogMergesUpdatesOfAQueuedBarAndKeepsTheOrder) {
  TwoWindows w;
  auto relay = w.sub().container().read(marketStreamingRepositoryProvider);
  auto feed = relay->subscribeChartConsolidatedCandleData(CandleType::mid, "BTCUSDT", {}, Resolution::MINUTE);
  std::vector<std::pair<std::int64_t, double>> heard;
  auto listening = feed->stream().listen(ChartStreamListener{[&](const ChartStreamEvent& e) {
    if (const auto* c = e.as<NewCandleEvent>()) {
      heard.emplace_back(c->response.candle().openTime().millisecondsSinceEpoch(), c->response.candle().close());
    }
  }, {}, {}});
  pump([&] { return w.streams->feeds.size() == 1; });
  ASSERT_EQ(w.streams->feeds.size(), 1u);
  const DateTime t0 = DateTime::utc(2024, 3, 1, 10);
  auto push = [&](int minute, double close) {
    const DateTime open = t0.add(minutes(minute));
    w.streams->feeds[0]->events.add(
        NewCandleEvent{CandleResponse(Candle(open, open.add(minutes(1)), 1, 10, 0.5, close, 3))});
  };
  // All pushed before the loop runs: the first is in flight, the rest wait.
  push(0, 1.0);
  push(1, 2.0);
  push(1, 2.5);
  push(2, 3.0);
  push(1, 2.75);  // still queued behind bar 2: replaced where it waits
  push(3, 4.0);
  push(2, 3.5);
  push(3, 4.5);
  pump([&] { return heard.size() >= 4; });
  const auto ms = [&](int minute) { return t0.add(minutes(minute)).millisecondsSinceEpoch(); };
  const std::vector<std::pair<std::int64_t, double>> expected{{ms(0), 1.0}, {ms(1), 2.75}, {ms(2), 3.5}, {ms(3), 4.5}};
  EXPECT_EQ(heard, expected);
}

TEST(WindowRelay, AnUnknownBrokerInStartArgumentsFailsTheStart) {
  RelayFolder folder;
  Program program(folder.path / "preferences.json");
  QCoreApplication::processEvents();
  auto& manager = program.mainWindow().container().notifier(multiWindowManagerProvider);
  std::optional<Outcome<std::string>> opened;
  manager.openWorkspaceWindow("Binance", true, std::nullopt, [&](Outcome<std::string> id) { opened = std::move(id); });
  ASSERT_TRUE(opened);
  EXPECT_FALSE(*opened) << "a display name is no broker: no window for another account";
  EXPECT_EQ(program.windowCount(), 1u);
}

}  // namespace
}  // namespace zedevid
