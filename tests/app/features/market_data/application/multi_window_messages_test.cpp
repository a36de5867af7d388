// The main window's answers to window messages, on a stand-in host: who may trade and for which
// market, the size rule, strategy control, drawings forwarding, the sender the host names against
// a forged "windowId", the relay to a slow or closed sub-window, and the start arguments of a
// sub-window.

#include <gtest/gtest.h>

#include <deque>

#include "app/core/connectivity/connectivity_controller.h"
#include "app/core/state/core_providers.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/application/workspace_providers.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// The host as the manager sees it: calls come in with the sender the test names; calls the manager
// makes to sub-windows wait until the test answers them.
struct StandInHost final : WindowHost {
  // A call made to a sub-window, kept with its reply. The test chooses when to answer and whether
  // with success or failure, which is how it plays a slow window or one that has gone.
  struct Sent {
    std::string windowId, name;
    Json argument;
    Reply reply;
  };
  std::string currentWindowId() const override { return "0"; }
  void createWindow(const std::string&, std::function<void(Outcome<std::string>)>) override {}
  void showWindow(const std::string&, std::function<void(Outcome<bool>)>) override {}
  std::vector<std::string> windowIds() const override { return open; }
  // Holds a single listener under the fixed id 1; a second registration would replace the first,
  // and cancelling ignores the id it is given.
  std::uint64_t onWindowsChanged(std::function<void()> l) override {
    listener = std::move(l);
    return 1;
  }
  void cancelWindowsChanged(std::uint64_t) override { listener = {}; }
  void setMethodHandler(const std::string&, MethodHandler h) override { handler = std::move(h); }
  void invokeMethod(const std::string& windowId, const std::string& name, const Json& argument, Reply reply) override {
    sent.push_back(Sent{windowId, name, argument, std::move(reply)});
  }

  // Delivers a call as if `sender` had made it and returns the answer. The reply writes to a local
  // variable, so the handler must answer before it returns; without an answer the result is a "no
  // reply" failure. A handler must have been set before, since calling an empty std::function
  // throws.
  Outcome<Json> call(const std::string& sender, const std::string& name, const Json& argument) {
    std::optional<Outcome<Json>> out;
    handler(sender, name, argument, [&](Outcome<Json> r) { out.emplace(std::move(r)); });
    return out.value_or(Outcome<Json>::failure(std::make_exception_ptr(GeneralException("no reply"))));
  }

  MethodHandler handler;
  std::function<void()> listener;
  std::vector<std::string> open{"0", "1", "2"};
  std::deque<Sent> sent;
};

struct RecordingFeed final : ChartSubscription {
  ChartEventStream& stream() override { return events; }
  void setOnReconnected(std::function<void()> c) override { onReconnected = std::move(c); }
  void updateIndicator(const IndicatorSettings&) override { ++indicatorUpdates; }
  void updateIndicators(const std::vector<IndicatorSettings>&) override { ++indicatorUpdates; }
  // Closes the stream and reports completion at once, so a test can read events.isClosed()
  // straight after the action that should end the feed.
  void close(std::function<void()> done = {}) override {
    events.close();
    if (done) done();
  }
  ChartEventStream events;
  std::function<void()> onReconnected;
  int indicatorUpdates = 0;
  std::string epic;
};

// Records what reaches the main window's repository and completes each request synchronously.
// `feeds` shares ownership of every feed handed out, so a test can push events into one and still
// inspect it after the manager has dropped it.
struct RecordingStreams final : IMarketStreamingRepository {
  ChartSubscriptionPtr subscribeChartConsolidatedCandleData(CandleType, const std::string& epic,
                                                            const std::vector<IndicatorSettings>&,
                                                            Resolution resolution) override {
    auto feed = std::make_shared<RecordingFeed>();
    feed->epic = epic;
    feeds.push_back(feed);
    resolutions.push_back(resolution);
    return feed;
  }
  void launchStrategyHeadless(CandleType, const std::string&, Resolution, const std::string&, const std::string&,
                              Done done) override {
    done(nullptr);
  }
  void controlStrategy(StrategyControlAction action, const std::string&, Done done) override {
    actions.push_back(action);
    done(nullptr);
  }
  void setTradingExecutionDisabled(bool disabled, Done done) override {
    switched.push_back(disabled);
    done(nullptr);
  }
  void getTradingExecutionDisabled(std::function<void(bool)> done) override { done(false); }
  Subscription subscribeTrade(TradeStreamListener listener) override {
    // The trade stream ends as soon as it is subscribed, so nothing waits for trades here.
    if (listener.onDone) listener.onDone();
    return Subscription();
  }
  std::vector<std::shared_ptr<RecordingFeed>> feeds;
  std::vector<Resolution> resolutions;
  std::vector<StrategyControlAction> actions;
  std::vector<bool> switched;
};


// The window's container: the workspace places the sub-windows' orders.
std::vector<Override> withWorkspace(bool workspace, std::vector<Override> overrides) {
  if (workspace) {
    for (Override& entry : workspaceOverrides()) overrides.push_back(std::move(entry));
  }
  return overrides;
}

struct ManagerHarness {
  // `workspace`: the workspace's entries are in the container, as in the window.
  explicit ManagerHarness(bool workspace = true)
      : container(withWorkspace(workspace, {windowHostProvider.overrideWithValue(host),
                                 marketStreamingRepositoryProvider.overrideWithValue(streams),
                                 marketsRepositoryProvider.overrideWith([this](Ref&) {
                                   return std::make_shared<MarketsRepository>(gateway, ActiveBrokerSource{});
                                 }),
                                 connectivityControllerProvider.overrideWithValue(nullptr),
                                 supabaseServiceProvider.overrideWithValue(&gateway)})) {
    // Reading the provider builds the manager, which installs its handler in the host. Without
    // this line the first host->call() would find no handler.
    container.read(multiWindowManagerProvider);
    // A trading account: the orders below pass its checks and meet the markets service.
    container.notifier(activeWorkspaceAccountProvider).set(ActiveWorkspaceAccount{SupportedBroker::igGroup, false});
  }
  const SubWindowRegistry& registry() { return container.notifier(multiWindowManagerProvider).state(); }
  // Registers `sender` for a market with an empty indicator list, which must be present even when
  // empty. ASSERT_TRUE leaves only this helper on failure; the calling test goes on.
  void subscribe(const std::string& sender, const std::string& epic) {
    ASSERT_TRUE(host->call(sender, "subscribe_chart", Json{{"epic", epic}, {"indicators", Json::array()}}));
  }

  std::shared_ptr<StandInHost> host = std::make_shared<StandInHost>();
  std::shared_ptr<RecordingStreams> streams = std::make_shared<RecordingStreams>();
  ManualEventLoop loop;
  SupabaseService gateway{loop};
  // Must stay the last member: its overrides refer to the host, the streams and the gateway, so it
  // has to be built after them and destroyed before them.
  ProviderContainer container;
};

// True only when the outcome is a failure whose exception is an E or derives from it. Success and
// other exception types both give false, so a wrong kind of refusal fails the expectation instead
// of escaping the test.
template <typename E>
bool failsWith(const Outcome<Json>& outcome) {
  if (outcome) return false;
  try {
    std::rethrow_exception(outcome.error());
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A one-minute bar whose four prices are all `close`. The opening time identifies the bar:
// candleAt(0, 2.0) and candleAt(0, 3.0) are two updates of the same bar, candleAt(1, 5.0) is the
// next one.
NewCandleEvent candleAt(int minute, double close) {
  const DateTime open = DateTime::utc(2024, 1, 1, 0, minute);
  return NewCandleEvent{CandleResponse(Candle(open, open.add(minutes(1)), close, close, close, close, 1.0))};
}

// The exception type tells which check refused the order: PermissionException for the sender,
// InvalidArgumentException for the market or the size, PreconditionException once the order has
// passed them all and reached the market operations.
TEST(WindowMessages, PlaceTradeChecksTheSenderTheMarketAndTheSize) {
  ManagerHarness h;
  // Unregistered, with a forged id of a window that is registered.
  h.subscribe("1", "EURUSD");
  EXPECT_TRUE(failsWith<PermissionException>(h.host->call("2", "place_trade", Json{{"windowId", "1"}, {"epic", "EURUSD"}})));
  // The main window has no entry in the registry either, so it is refused like any other
  // unregistered sender.
  EXPECT_TRUE(failsWith<PermissionException>(h.host->call("0", "place_trade", Json{{"epic", "EURUSD"}})));
  EXPECT_TRUE(failsWith<InvalidArgumentException>(h.host->call("1", "place_trade", Json{{"epic", "GBPUSD"}})));

  // Sizes outside (0, 10000] are refused before the market operations; the others reach them,
  // which refuse every direct order.
  const std::pair<Json, bool> sizes[] = {{"0", false}, {"-1", false},  {"10000", true}, {"10000.5", false},
                                         {"abc", true}, {nullptr, true}, {2.5, true},     {-3, false}};
  // The upper bound is inclusive: 10000 passes and 10000.5 does not. "abc" and a missing size pass
  // because both are read as the default of 1, while numbers that can be read but lie out of range
  // are refused rather than replaced.
  for (const auto& [size, passes] : sizes) {
    Json order{{"epic", "EURUSD"}};
    // A null in the table means that the field is left out of the order, not that a null is sent.
    if (!size.is_null()) order["size"] = size;
    const auto answer = h.host->call("1", "place_trade", order);
    if (passes) {
      EXPECT_TRUE(failsWith<PreconditionException>(answer)) << encodeJson(size);
    } else {
      EXPECT_TRUE(failsWith<InvalidArgumentException>(answer)) << encodeJson(size);
    }
  }
  // A window registered without a market may trade any.
  ManagerHarness any;
  any.subscribe("1", "");
  EXPECT_TRUE(failsWith<PreconditionException>(any.host->call("1", "place_trade", Json{{"epic", "GBPUSD"}})));
  // Arguments that are not an object fail as a type error, even from a window that may trade.
  EXPECT_TRUE(failsWith<TypeError>(any.host->call("1", "place_trade", Json::array())));
}

// The market data knows no order checks of its own: without the workspace's, a registered window's
// well-formed order is refused as unavailable, and the sender's checks still come first.
TEST(WindowMessages, WithoutTheWorkspaceASubWindowsOrderIsUnavailable) {
  ManagerHarness h(false);
  h.subscribe("1", "EURUSD");
  EXPECT_TRUE(failsWith<UnavailableException>(h.host->call("1", "place_trade", Json{{"epic", "EURUSD"}, {"size", 1}})));
  EXPECT_TRUE(failsWith<PermissionException>(h.host->call("2", "place_trade", Json{{"epic", "EURUSD"}})));
  EXPECT_TRUE(failsWith<InvalidArgumentException>(h.host->call("1", "place_trade", Json{{"epic", "GBPUSD"}})));
}

// The text of a refusal as the sub-window's ticket receives it.
std::string refusalOf(const Outcome<Json>& outcome) {
  if (outcome) return "accepted";
  try {
    std::rethrow_exception(outcome.error());
  } catch (const PreconditionException&) {
    // Handled ahead of the general case, so an order that got through every check has one fixed
    // text whatever the exception's own message says.
    return "no order route";
  } catch (const AppException& e) {
    // Falls back to the type's name when the exception carries no message.
    return e.message().value_or(e.typeName());
  } catch (const std::exception& e) {
    return std::string("other: ") + e.what();
  } catch (...) {
    return "other";
  }
}

TEST(WindowMessages, ASubWindowsOrderPassesTheWorkspaceChecksOfItsAccount) {
  struct Case {
    const char* name;
    ActiveWorkspaceAccount account;
    Json order;
    std::string refusal;
  };
  // The texts are compared whole, and "no order route" means that all checks passed. With a
  // minimum and step of 0.001, 0.0005 is too small and 0.0015 falls between the steps 0.001 and
  // 0.002. 0.005 is five whole steps and passes, though a minimum of 0.01 would have refused it.
  const Case cases[] = {
      {"a public feed without keys is read-only", {SupportedBroker::binance, true}, Json{{"epic", "EURUSD"}, {"size", "1"}},
       "Workspace is in read-only mode."},
      {"below the market's minimum", {SupportedBroker::igGroup, false}, Json{{"epic", "EURUSD"}, {"size", "0.0005"}},
       "Order size (0.0005) is below minimum allowable size of 0.001."},
      {"off the market's step", {SupportedBroker::igGroup, false}, Json{{"epic", "EURUSD"}, {"size", "0.0015"}},
       "Order size (0.0015) does not align with broker step increment of 0.001 (expected 0.001)."},
      {"the market's own rules, not the defaults (0.01)", {SupportedBroker::igGroup, false},
       Json{{"epic", "EURUSD"}, {"size", "0.005"}}, "no order route"},
      {"a stop at level 0", {SupportedBroker::igGroup, false}, Json{{"epic", "EURUSD"}, {"size", "1"}, {"stopLevel", "0"}},
       "Stop level must be a positive finite number."},
      {"every check passes", {SupportedBroker::igGroup, false}, Json{{"epic", "EURUSD"}, {"size", "1"}, {"stopLevel", "1.083"}},
       "no order route"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerHarness h;
    h.subscribe("1", "EURUSD");
    // Replaces the account the harness set in its constructor. It has to happen before the order
    // is sent, since the checks run inside that call; a new harness per case keeps one account
    // from leaking into the next.
    h.container.notifier(activeWorkspaceAccountProvider).set(c.account);
    EXPECT_EQ(refusalOf(h.host->call("1", "place_trade", c.order)), c.refusal);
  }
}

TEST(WindowMessages, StrategyControlAndTheTradingSwitchReachTheMainRepository) {
  ManagerHarness h;
  struct Case {
    Json action;
    StrategyControlAction expected;
  };
  // Upper and lower case do not matter. An unknown word such as "halt" and a missing action both
  // become stop, so an unclear request ends a strategy rather than leaving it running.
  const Case cases[] = {{"pause", StrategyControlAction::pause}, {"Stop", StrategyControlAction::stop},
                        {"RESUME", StrategyControlAction::resume}, {"halt", StrategyControlAction::stop},
                        {nullptr, StrategyControlAction::stop}};
  for (const Case& c : cases) {
    Json a{{"strategyId", "s-1"}};
    if (!c.action.is_null()) a["action"] = c.action;
    ASSERT_TRUE(h.host->call("1", "control_strategy", a));
    EXPECT_EQ(h.streams->actions.back(), c.expected) << encodeJson(c.action);
  }
  EXPECT_TRUE(failsWith<TypeError>(h.host->call("1", "control_strategy", Json{{"action", "PAUSE"}})))
      << "a strategy id is required";
  ASSERT_TRUE(h.host->call("1", "set_trading_execution_disabled", Json{{"disabled", true}}));
  EXPECT_EQ(h.streams->switched, std::vector<bool>{true}) << "the main window handles the kill switch";
  // A market and a user id alone are not enough to launch a strategy; the missing fields are a
  // type error and get no default.
  EXPECT_TRUE(failsWith<TypeError>(h.host->call("1", "launch_strategy_headless", Json{{"epic", "X"}, {"userId", "u"}})));
  // An unknown call name is answered with success, not with an error.
  EXPECT_TRUE(h.host->call("1", "no_such_call", Json{{"x", 1}}));
}

TEST(WindowMessages, SubscriptionsAreKeyedByTheHostsSenderAndReplaceEachOther) {
  ManagerHarness h;
  ASSERT_TRUE(h.host->call("1", "subscribe_chart", Json{{"windowId", "2"}, {"epic", "BTCUSDT"}, {"scale", "HOUR"},
                                                         {"indicators", Json::array()}}));
  ASSERT_EQ(h.registry().size(), 1u);
  EXPECT_EQ(h.registry().count("1"), 1u) << "the forged id names no entry";
  EXPECT_EQ(h.streams->resolutions.back(), Resolution::HOUR);
  // A second subscription from the same window takes over its entry: feeds[0] is the replaced
  // feed, feeds[1] the one now running.
  h.subscribe("1", "ETHUSDT");
  EXPECT_TRUE(h.streams->feeds[0]->events.isClosed()) << "the first feed closes";
  EXPECT_EQ(h.registry().at("1").epic, "ETHUSDT");
  EXPECT_TRUE(failsWith<TypeError>(h.host->call("1", "subscribe_chart", Json{{"epic", "X"}}))) << "indicators required";
  EXPECT_TRUE(failsWith<TypeError>(h.host->call("1", "subscribe_chart", Json{{"indicators", Json::array()}})));
  // Both malformed requests must leave the running subscription in place; a window does not lose
  // its market through a request that cannot be read.
  EXPECT_EQ(h.registry().at("1").epic, "ETHUSDT");
  // A forged unsubscribe of window 1, sent by window 2, leaves window 1's feed alone.
  ASSERT_TRUE(h.host->call("2", "unsubscribe_chart", Json{{"windowId", "1"}}));
  EXPECT_EQ(h.registry().count("1"), 1u);
  // The window list changes without window 1: its entry goes.
  h.host->open = {"0", "2"};
  // Stands for the host's notification. The list is changed first because the manager looks up the
  // open windows when it is told of a change.
  h.host->listener();
  EXPECT_TRUE(h.registry().empty());
  EXPECT_TRUE(h.streams->feeds[1]->events.isClosed());
}

TEST(WindowMessages, ASlowSubWindowKeepsTheNewestUpdatePerBarQueued) {
  ManagerHarness h;
  h.subscribe("1", "BTCUSDT");
  // The reference stays valid to the end of the test because `streams` keeps the feed alive, even
  // after the registry has let it go.
  auto& feed = *h.streams->feeds.back();
  feed.events.add(candleAt(0, 1.0));
  ASSERT_EQ(h.host->sent.size(), 1u) << "one call in flight";
  // All three belong to bar 0 and arrive while the first call is unanswered, so each replaces the
  // one queued before it and only 4.0 remains.
  for (double close : {2.0, 3.0, 4.0}) feed.events.add(candleAt(0, close));
  feed.events.add(candleAt(1, 5.0));
  // The reconnection holds its place in the queue. The 6.0 that follows is for the same bar as the
  // queued 5.0 but must not replace it across this point, so both are delivered.
  feed.onReconnected();
  feed.events.add(candleAt(1, 6.0));
  EXPECT_EQ(h.host->sent.size(), 1u);
  std::vector<std::string> delivered;
  std::vector<std::size_t> batches;
  // Answering a call makes the manager send the next one, which lands in `sent` again, so the loop
  // runs until the backlog is drained.
  while (!h.host->sent.empty()) {
    auto sent = std::move(h.host->sent.front());
    // Taken off the queue before it is answered, because the reply adds the next call to the same
    // deque.
    h.host->sent.pop_front();
    EXPECT_EQ(sent.windowId, "1");
    if (sent.name == "new_candle") {
      const Json& events = sent.argument.at("events");
      // Counts the events per call. The calls carry 1.0, then 4.0 with 5.0, then 6.0; the
      // reconnection is a call of its own and adds no batch.
      batches.push_back(events.size());
      for (const Json& event : events) delivered.push_back(encodeJson(event.at("candle").at("close")));
    } else {
      delivered.push_back(sent.name);
    }
    sent.reply(Outcome<Json>::success(nullptr));
  }
  EXPECT_EQ(delivered, (std::vector<std::string>{"1.0", "4.0", "5.0", "reconnected", "6.0"}))
      << "bar 0 once more with its newest close, bar 1, the reconnection before the event after it";
  EXPECT_EQ(batches, (std::vector<std::size_t>{1, 2, 1})) << "the backlog before the reconnection goes as one call";
  // A failed delivery ends the window's relay.
  feed.events.add(candleAt(2, 7.0));
  // The queue was empty and no call was in flight, so this candle goes out at once.
  ASSERT_EQ(h.host->sent.size(), 1u);
  h.host->sent.front().reply(Outcome<Json>::failure(std::make_exception_ptr(GeneralException("window gone"))));
  EXPECT_TRUE(h.registry().empty());
  EXPECT_TRUE(feed.events.isClosed());
}

TEST(WindowMessages, DrawingsGoToTheOtherWindowsOfTheirMarket) {
  ManagerHarness h;
  h.subscribe("1", "EURUSD");
  h.subscribe("2", "EURUSD");
  // Mixes an integer, a fraction and a null, so the comparison below shows that the drawings are
  // passed on as they came.
  const Json drawings = Json::array({Json{{"id", "d1"}, {"points", Json::array({1, 2.5, nullptr})}}});
  ASSERT_TRUE(h.host->call("0", "sync_drawings", Json{{"epic", "EURUSD"}, {"drawings", drawings}}));
  ASSERT_EQ(h.host->sent.size(), 2u) << "from the main window: both sub-windows";
  EXPECT_EQ(h.host->sent[0].name, "drawings_updated");
  EXPECT_EQ(h.host->sent[0].argument, (Json{{"epic", "EURUSD"}, {"drawings", drawings}}));
  // Drops the two calls without answering them. The next drawings still go out at once, so they do
  // not wait for an earlier reply as candles do.
  h.host->sent.clear();
  ASSERT_TRUE(h.host->call("1", "sync_drawings", Json{{"windowId", "2"}, {"epic", "EURUSD"}, {"drawings", drawings}}));
  ASSERT_EQ(h.host->sent.size(), 1u);
  EXPECT_EQ(h.host->sent[0].windowId, "2") << "the sender is the host's, not the forged id";
  h.host->sent.clear();
  ASSERT_TRUE(h.host->call("1", "sync_drawings", Json{{"drawings", drawings}}));
  EXPECT_TRUE(h.host->sent.empty()) << "no market: nothing";
}

TEST(WindowMessages, ATradeRequestIsReadWithItsDefaults) {
  struct Size {
    Json size;
    double read;
  };
  // Text and numbers are both accepted as a size; text that is no number and a missing size are
  // read as 1.
  for (const Size& s : {Size{"10000", 10000}, Size{"abc", 1}, Size{nullptr, 1}, Size{2.5, 2.5}, Size{"0.5", 0.5}}) {
    // Direction and order type are given in lower case, and the two flags once as text and once as
    // a boolean; both forms must be understood.
    Json order{{"direction", "sell"}, {"orderType", "limit"}, {"forceOpen", "TRUE"}, {"guaranteedStop", true},
               {"stopDistance", "12"}, {"limitLevel", "x"}, {"dealReference", "ref-1"}, {"level", 3}};
    if (!s.size.is_null()) order["size"] = s.size;
    const auto request = window_messages::tradeRequestOf(order, "EURUSD");
    EXPECT_DOUBLE_EQ(request.size().toDouble(), s.read) << encodeJson(s.size);
    EXPECT_EQ(request.direction(), DealDirection::SELL);
    EXPECT_EQ(request.orderType(), OrderType::LIMIT);
    EXPECT_TRUE(request.forceOpen());
    EXPECT_TRUE(request.guaranteedStop());
    EXPECT_EQ(request.expiry(), "-");
    // The currency follows the market's name: EURUSD gives USD here, and GBPJPY gives JPY below.
    EXPECT_EQ(request.currencyCode(), "USD");
    EXPECT_DOUBLE_EQ(request.stopDistance()->toDouble(), 12);
    EXPECT_FALSE(request.limitLevel().has_value()) << "not a number: none";
    EXPECT_EQ(request.dealReference(), "ref-1");
    EXPECT_FALSE(request.level().has_value()) << "fields outside the list stay empty";
  }
  const auto plain = window_messages::tradeRequestOf(Json{{"direction", "hold"}, {"orderType", "other"}}, "GBPJPY");
  // Unknown words do not fail the request: the direction falls back to buy and the order type to
  // market.
  EXPECT_EQ(plain.direction(), DealDirection::BUY);
  EXPECT_EQ(plain.orderType(), OrderType::MARKET);
  EXPECT_FALSE(plain.forceOpen());
  EXPECT_EQ(plain.currencyCode(), "JPY");
  // "1e9" is read as a number and is therefore out of range, unlike "abc", which is no number and
  // becomes 1.
  for (const char* bad : {"0", "-1", "10000.5", "1e9"}) {
    EXPECT_THROW(window_messages::tradeRequestOf(Json{{"size", bad}}, "EURUSD"), InvalidArgumentException) << bad;
  }
}

TEST(SubWindowStart, StartArgumentsAreReadOrTheStartFails) {
  // Only the window type is given, so the expectations below are the defaults: main window "0", a
  // demo account and Interactive Brokers.
  const auto workspace = parseSubWindowStart("3", Json{{"windowType", "workspace"}});
  EXPECT_TRUE(workspace.isWorkspace());
  EXPECT_EQ(workspace.mainWindowId, "0");
  EXPECT_TRUE(workspace.isDemo);
  EXPECT_EQ(workspace.broker, SupportedBroker::interactiveBrokers);
  const auto binance = parseSubWindowStart("3", Json{{"windowType", "workspace"}, {"broker", "binance"},
                                                     {"isDemo", false}, {"mainWindowId", "7"}, {"profileId", "p"}});
  EXPECT_EQ(binance.broker, SupportedBroker::binance);
  EXPECT_FALSE(binance.isDemo);
  EXPECT_EQ(binance.mainWindowId, "7");
  EXPECT_EQ(binance.profileId, "p");
  // Without a window type the arguments describe a chart window, which needs only its market.
  EXPECT_EQ(parseSubWindowStart("4", Json{{"epic", "BTCUSDT"}}).epic, "BTCUSDT") << "a chart window";

  // Defaults replace missing fields only. A value that is present but has the wrong type or names
  // no broker fails the start, and broker names are matched by exact case: "binance" is accepted
  // above, "Binance" is not.
  const Json failing[] = {
      Json{{"windowType", "workspace"}, {"broker", "Binance"}},  // a display name names no broker
      Json{{"windowType", "workspace"}, {"broker", "nyse"}},
      Json{{"windowType", "workspace"}, {"isDemo", "yes"}},
      Json{{"windowType", 3}},
      Json{{"windowType", "workspace"}, {"mainWindowId", 0}},
      Json::object(),  // a chart window without its epic
      Json::array(),
      Json(nullptr),
  };
  for (const Json& arguments : failing) EXPECT_ANY_THROW(parseSubWindowStart("3", arguments)) << encodeJson(arguments);
  // The same arguments succeed for window "3", so it is the empty window id that fails here.
  EXPECT_ANY_THROW(parseSubWindowStart("", Json{{"windowType", "workspace"}}));
}

}  // namespace
}  // namespace zedevid
