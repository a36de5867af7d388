// Market-data streams through the WebSocket client against the loopback exchange: kline updates
// pushed to subscribers, each way a connection can end, and a new connection after a drop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "domain/core/json.h"
#include "domain/services/backend_exception.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "domain/services/websocket_connection.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::FakeExchange;
using testing::FakeKline;
using testing::FaultReply;

// One client connection and what its events brought, in order.
struct StreamClient {
  bool open = false;
  std::vector<Json> messages;
  std::optional<int> closedCode;
  std::string closedReason;
  std::exception_ptr failure;
  std::unique_ptr<WebSocketConnection> connection;

  void connect(NetworkThread& network, EventLoop& loop, const std::string& url) {
    connection = std::make_unique<WebSocketConnection>(
        network, loop, url, WebSocketOptions{},
        WebSocketEvents{[this] { open = true; }, [this](std::string text) { messages.push_back(decodeJson(text)); },
                        [this](int code, std::string reason, std::exception_ptr e) {
                          closedCode = code;
                          closedReason = std::move(reason);
                          failure = e;
                        }});
  }
  void send(const Json& message) { connection->send(encodeJson(message)); }
};

std::optional<BackendFailureKind> failureKind(const std::exception_ptr& failure) {
  if (!failure) return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const BackendException& e) {
    return e.kind();
  } catch (...) {
    return std::nullopt;
  }
}

class ExchangeStream : public ::testing::Test {
 protected:
  ExchangeStream() {
    exchange.generateSeries("BTCUSDT", minutes(1), kFirst, 10);
    exchange.generateSeries("ETHUSDT", minutes(1), kFirst, 10);
  }

  bool waitMessages(StreamClient& client, std::size_t n) {
    return loop.runUntil([&] { return client.messages.size() >= n; });
  }
  // The client's handshake can end before the exchange has attached the stream: a kline pushed in
  // between would reach nobody.
  bool waitSubscriptions(std::size_t n) {
    return loop.runUntil([&] { return exchange.subscriptions().size() >= n; });
  }
  bool waitClosed(StreamClient& client) {
    return loop.runUntil([&] { return client.closedCode.has_value(); });
  }

  static constexpr DateTime kFirst = DateTime::fromMillisecondsSinceEpoch(1'717'200'000'000, true);
  static FakeKline bar(int minute, double close) {
    return {kFirst.add(minutes(minute)), 100.0, close + 1, 99.0, close, 2.5};
  }

  FakeExchange exchange;
  NetworkThread network;
  ManualEventLoop loop;
};

TEST_F(ExchangeStream, BinanceKlinesReachTheirSubscriberAndANewConnectionAfterADrop) {
  StreamClient first;
  first.connect(network, loop, exchange.binanceStreamUrl("BTCUSDT", minutes(1)));
  ASSERT_TRUE(loop.runUntil([&] { return first.open; }));
  ASSERT_TRUE(waitSubscriptions(1));

  const DateTime event = kFirst.add(minutes(10)).add(seconds(30));
  exchange.pushKline("BTCUSDT", minutes(1), bar(10, 101.25), false, event);
  // Another symbol and another interval are other streams; had they come, they would come before
  // the last update.
  exchange.pushKline("ETHUSDT", minutes(1), bar(10, 55.0), false, event);
  exchange.pushKline("BTCUSDT", minutes(5), bar(10, 101.5), false, event);
  exchange.pushKline("BTCUSDT", minutes(1), bar(10, 101.75), true, event.add(seconds(30)));
  ASSERT_TRUE(waitMessages(first, 2));
  const Json& update = first.messages[0];
  EXPECT_EQ(update["e"], "kline");
  EXPECT_EQ(update["E"], event.millisecondsSinceEpoch());
  EXPECT_EQ(update["s"], "BTCUSDT");
  const Json& k = update["k"];
  EXPECT_EQ(k["t"], kFirst.add(minutes(10)).millisecondsSinceEpoch());
  EXPECT_EQ(k["T"], kFirst.add(minutes(11)).millisecondsSinceEpoch() - 1);
  EXPECT_EQ(k["i"], "1m");
  EXPECT_EQ(k["o"], "100.00000000");
  EXPECT_EQ(k["c"], "101.25000000");
  EXPECT_EQ(k["x"], false);
  EXPECT_EQ(first.messages[1]["k"]["c"], "101.75000000");
  EXPECT_EQ(first.messages[1]["k"]["x"], true);
  // The closed bar joins the history the REST interface serves.
  EXPECT_EQ(exchange.series("BTCUSDT", minutes(1)).back().close, 101.75);

  exchange.dropStreams();
  ASSERT_TRUE(waitClosed(first));
  EXPECT_EQ(*first.closedCode, kWebSocketAbnormalClosure);
  EXPECT_TRUE(failureKind(first.failure).has_value());

  StreamClient second;
  second.connect(network, loop, exchange.binanceStreamUrl("BTCUSDT", minutes(1)));
  ASSERT_TRUE(loop.runUntil([&] { return second.open; }));
  ASSERT_TRUE(waitSubscriptions(2));
  exchange.pushKline("BTCUSDT", minutes(1), bar(11, 102.0), false, event.add(minutes(1)));
  ASSERT_TRUE(waitMessages(second, 1));
  EXPECT_EQ(second.messages[0]["k"]["t"], kFirst.add(minutes(11)).millisecondsSinceEpoch());
  EXPECT_EQ(first.messages.size(), 2u);

  const auto upgrades = exchange.server().upgrades();
  ASSERT_EQ(upgrades.size(), 2u);
  EXPECT_EQ(upgrades[0].target, "/ws/btcusdt@kline_1m");
  EXPECT_EQ(upgrades[1].target, "/ws/btcusdt@kline_1m");
  EXPECT_NE(upgrades[0].connection, upgrades[1].connection);
  const auto subscriptions = exchange.subscriptions();
  ASSERT_EQ(subscriptions.size(), 2u);
  EXPECT_EQ(subscriptions[1].connection, upgrades[1].connection);
  EXPECT_EQ(subscriptions[1].topic, "btcusdt@kline_1m");
  EXPECT_EQ(exchange.openStreamCount(), 1);
}

TEST_F(ExchangeStream, SubscriptionsByMessageOnBothExchanges) {
  StreamClient binance, bybit;
  binance.connect(network, loop, exchange.webSocketUrl() + "/ws");
  bybit.connect(network, loop, exchange.bybitStreamUrl("spot"));
  // Sent before the connections open: they go out once they do.
  binance.send({{"method", "SUBSCRIBE"}, {"params", {"btcusdt@kline_1m", "ethusdt@kline_1m"}}, {"id", 1}});
  binance.send({{"method", "UNSUBSCRIBE"}, {"params", {"ethusdt@kline_1m"}}, {"id", 2}});
  bybit.send({{"req_id", "s1"}, {"op", "subscribe"}, {"args", {"kline.1.BTCUSDT"}}});
  bybit.send({{"req_id", "s2"}, {"op", "subscribe"}, {"args", {"kline.1.NOPEUSDT"}}});
  bybit.send({{"req_id", "p1"}, {"op", "ping"}});
  ASSERT_TRUE(waitMessages(binance, 2));
  ASSERT_TRUE(waitMessages(bybit, 3));
  EXPECT_EQ(encodeJson(binance.messages[0]), R"({"result":null,"id":1})");
  EXPECT_EQ(encodeJson(binance.messages[1]), R"({"result":null,"id":2})");
  EXPECT_EQ(bybit.messages[0]["success"], true);
  EXPECT_EQ(bybit.messages[0]["op"], "subscribe");
  EXPECT_EQ(bybit.messages[0]["req_id"], "s1");
  EXPECT_EQ(bybit.messages[1]["success"], false);
  EXPECT_EQ(bybit.messages[1]["req_id"], "s2");
  EXPECT_EQ(bybit.messages[2]["ret_msg"], "pong");

  const DateTime event = kFirst.add(minutes(10)).add(seconds(5));
  exchange.pushKline("ETHUSDT", minutes(1), bar(10, 56.0), false, event);
  exchange.pushKline("BTCUSDT", minutes(1), bar(10, 101.5), true, event);
  ASSERT_TRUE(waitMessages(binance, 3));
  ASSERT_TRUE(waitMessages(bybit, 4));
  EXPECT_EQ(binance.messages[2]["s"], "BTCUSDT");
  const Json& pushed = bybit.messages[3];
  EXPECT_EQ(pushed["topic"], "kline.1.BTCUSDT");
  EXPECT_EQ(pushed["type"], "snapshot");
  EXPECT_EQ(pushed["ts"], event.millisecondsSinceEpoch());
  ASSERT_EQ(pushed["data"].size(), 1u);
  const Json& data = pushed["data"][0];
  EXPECT_EQ(data["start"], kFirst.add(minutes(10)).millisecondsSinceEpoch());
  EXPECT_EQ(data["end"], kFirst.add(minutes(11)).millisecondsSinceEpoch() - 1);
  EXPECT_EQ(data["interval"], "1");
  EXPECT_EQ(data["close"], "101.5");
  EXPECT_EQ(data["confirm"], true);

  std::vector<std::string> topics;
  for (const auto& s : exchange.subscriptions()) topics.push_back(s.topic);
  // Kept as they arrived: the two exchanges' connections subscribe in either order.
  EXPECT_THAT(topics, ::testing::UnorderedElementsAre("btcusdt@kline_1m", "ethusdt@kline_1m", "kline.1.BTCUSDT"));
  // The two connections' frames interleave as they arrived; each connection's keep their order.
  std::map<std::string, std::vector<Json>> frames;
  for (const auto& f : exchange.server().frames()) frames[f.path].push_back(decodeJson(f.text));
  ASSERT_EQ(frames["/ws"].size(), 2u);
  EXPECT_EQ(frames["/ws"][0]["method"], "SUBSCRIBE");
  EXPECT_EQ(frames["/ws"][1]["method"], "UNSUBSCRIBE");
  ASSERT_EQ(frames["/v5/public/spot"].size(), 3u);
  EXPECT_EQ(frames["/v5/public/spot"][0]["args"], Json::array({"kline.1.BTCUSDT"}));
  EXPECT_EQ(frames["/v5/public/spot"][2]["op"], "ping");
}

TEST_F(ExchangeStream, EachWayAConnectionEnds) {
  const std::string path = "/ws/btcusdt@kline_1m";
  const struct Case {
    const char* what;
    std::optional<FaultReply> upgrade;  // a scripted answer instead of the upgrade
    std::function<void(FakeExchange&)> end;
    int code;
    std::string reason;
    std::optional<BackendFailureKind> kind;
  } cases[] = {
      {"a normal close", std::nullopt, [](FakeExchange& e) { e.closeStreams(1000); }, 1000, "", std::nullopt},
      {"a close with a server code", std::nullopt,
       [](FakeExchange& e) { e.server().newestSocket()->close(1013, "try again later"); }, 1013, "try again later",
       BackendFailureKind::connectionClosed},
      {"a dropped connection", std::nullopt, [](FakeExchange& e) { e.dropStreams(); }, kWebSocketAbnormalClosure, "",
       BackendFailureKind::connectionClosed},
      {"a refused upgrade", FaultReply{429, R"({"code":-1003,"msg":"Too many requests."})", {}, testing::Fault::none}, nullptr,
       kWebSocketAbnormalClosure, "", BackendFailureKind::subscribeFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeExchange e;
    e.generateSeries("BTCUSDT", minutes(1), kFirst, 1);
    if (c.upgrade) e.server().script("GET", path, *c.upgrade);
    StreamClient client;
    client.connect(network, loop, e.webSocketUrl() + path);
    if (c.end) {
      ASSERT_TRUE(loop.runUntil([&] { return client.open; }));
      c.end(e);
    }
    ASSERT_TRUE(waitClosed(client));
    EXPECT_EQ(*client.closedCode, c.code);
    EXPECT_EQ(client.closedReason, c.reason);
    EXPECT_EQ(failureKind(client.failure), c.kind);
    EXPECT_EQ(e.server().upgrades().size(), c.upgrade ? 0u : 1u);
    EXPECT_EQ(e.server().count("GET", path), 1u);
  }
}

}  // namespace
}  // namespace zedevid
