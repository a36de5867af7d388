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
  // Refused by the checks of window 1's account (Binance live, signed out: no keys, read-only).
  try {
    std::rethrow_exception(answer->error());
  } catch (const GeneralException& e) {
    EXPECT_EQ(e.message(), std::optional<std::string>("Workspace is in read-only mode."));
  } catch (...) {
    ADD_FAILURE() << "the order went past window 1's account checks";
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

// A backlog longer than one delivery holds crosses as a few batched calls: the sub-window hears every
// bar once, in the order they first came, each with its newest update; a reconnection splits the
// backlog, comes before the first event after it, and an update after it is not merged into a bar
// queued before it.
TEST(WindowRelay, ABatchedBacklogKeepsOrderMergesPerBarAndSplitsAtAReconnection) {
  TwoWindows w;
  auto relay = w.sub().container().read(marketStreamingRepositoryProvider);
  auto feed = relay->subscribeChartConsolidatedCandleData(CandleType::mid, "BTCUSDT", {}, Resolution::MINUTE);
  const DateTime t0 = DateTime::utc(2024, 3, 1, 10);
  std::vector<std::string> heard;
  feed->setOnReconnected([&] { heard.push_back("reconnected"); });
  auto listening = feed->stream().listen(ChartStreamListener{[&](const ChartStreamEvent& e) {
    if (const auto* c = e.as<NewCandleEvent>()) {
      const auto minute = (c->response.candle().openTime().millisecondsSinceEpoch() - t0.millisecondsSinceEpoch()) / 60'000;
      heard.push_back(std::to_string(minute) + "=" + encodeJson(Json(c->response.candle().close())));
    }
  }, {}, {}});
  pump([&] { return w.streams->feeds.size() == 1; });
  ASSERT_EQ(w.streams->feeds.size(), 1u);
  auto& source = *w.streams->feeds[0];
  auto push = [&](int minute, double close) {
    const DateTime open = t0.add(minutes(minute));
    source.events.add(NewCandleEvent{CandleResponse(Candle(open, open.add(minutes(1)), 1, 2000, 0.5, close, 3))});
  };
  const int beforeBars = 700, afterBars = 600;  // each more than one delivery carries
  ASSERT_GT(static_cast<std::size_t>(beforeBars), RelayOutbox::kMaxBatch);
  std::vector<std::string> expected;
  auto expect = [&](int minute, double close) { expected.push_back(std::to_string(minute) + "=" + encodeJson(Json(close))); };
  // All pushed before the loop runs: bar 0 is in flight, the rest wait.
  for (int m = 0; m <= beforeBars; ++m) push(m, m);
  push(5, 5.5);
  push(beforeBars, beforeBars + 0.5);
  source.reconnected();
  push(beforeBars, beforeBars + 0.75);  // after the reconnection: heard after it, not merged back
  for (int m = beforeBars + 1; m <= beforeBars + afterBars; ++m) push(m, m);
  push(beforeBars + 300, beforeBars + 300.5);
  for (int m = 0; m <= beforeBars; ++m) expect(m, m == 5 ? 5.5 : m == beforeBars ? beforeBars + 0.5 : m);
  expected.push_back("reconnected");
  expect(beforeBars, beforeBars + 0.75);
  for (int m = beforeBars + 1; m <= beforeBars + afterBars; ++m) expect(m, m == beforeBars + 300 ? m + 0.5 : m);
  const auto outbox = w.registry().at("1").outbox;
  pump([&] { return heard.size() >= expected.size() && !outbox->inFlight; });
  EXPECT_EQ(heard, expected);
  const auto batches = [](std::size_t events) { return (events + RelayOutbox::kMaxBatch - 1) / RelayOutbox::kMaxBatch; };
  EXPECT_EQ(outbox->replaced, 3u);
  EXPECT_EQ(outbox->eventsDelivered, expected.size() - 1);
  EXPECT_EQ(outbox->delivered, 1 + batches(beforeBars) + 1 + batches(afterBars + 1))
      << "bar 0 alone, the backlog before the reconnection, the reconnection, the backlog after it";
}

// What the sub-window makes of a batch as it arrives: a malformed event is skipped without its
// neighbours, and a batch of another subscription is not heard.
TEST(WindowRelay, ASubWindowHearsTheEventsOfItsOwnBatchesInOrder) {
  TwoWindows w;
  auto relay = w.sub().container().read(marketStreamingRepositoryProvider);
  auto feed = relay->subscribeChartConsolidatedCandleData(CandleType::mid, "BTCUSDT", {}, Resolution::MINUTE);
  std::vector<double> closes;
  std::vector<std::string> errors;
  auto listening = feed->stream().listen(ChartStreamListener{[&](const ChartStreamEvent& e) {
    if (const auto* c = e.as<NewCandleEvent>()) closes.push_back(c->response.candle().close());
    if (const auto* f = e.as<ErrorStreamEvent>()) errors.push_back(f->message);
  }, {}, {}});
  pump([&] { return w.registry().count("1") == 1; });
  ASSERT_EQ(w.registry().count("1"), 1u);
  const std::string mine = w.registry().at("1").subscriptionId;
  const DateTime open = DateTime::utc(2024, 3, 1, 10);
  auto candle = [&](double close) {
    return ChartStreamEvent(NewCandleEvent{CandleResponse(Candle(open, open.add(minutes(1)), 1, 9, 0.5, close, 3))}).toJson();
  };
  struct Case {
    std::string name;
    Json argument;
    std::vector<double> closes;
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases{
      {"a batch in order", Json{{"subscriptionId", mine}, {"events", Json::array({candle(1), candle(2), candle(3)})}},
       {1, 2, 3}, {}},
      {"malformed events skipped",
       Json{{"subscriptionId", mine},
            {"events", Json::array({candle(4), Json("x"), Json{{"type", "new_candle"}}, candle(5),
                                    ChartStreamEvent(ErrorStreamEvent{"gone"}).toJson()})}},
       {4, 5}, {"gone"}},
      {"another subscription's batch", Json{{"subscriptionId", mine + "9"}, {"events", Json::array({candle(6)})}}, {}, {}},
      {"events not a list", Json{{"subscriptionId", mine}, {"events", candle(7)}}, {}, {}},
      {"a single event still heard", [&] {
         Json one = candle(8);
         one["subscriptionId"] = mine;
         return one;
       }(), {8}, {}},
  };
  auto host = w.program->mainWindow().container().read(windowHostProvider);
  for (const Case& c : cases) {
    closes.clear();
    errors.clear();
    std::optional<Outcome<Json>> reply;
    host->invokeMethod("1", "new_candle", c.argument, [&](Outcome<Json> r) { reply.emplace(std::move(r)); });
    pump([&] { return reply.has_value(); });
    ASSERT_TRUE(reply && *reply) << c.name;
    EXPECT_EQ(closes, c.closes) << c.name;
    EXPECT_EQ(errors, c.errors) << c.name;
  }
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
