// The direct exchange feeds against the loopback exchange, with every timer on the test's clock:
// addresses and handshakes, kline decoding, the reconnect schedule, fast reconnect, closing, the
// health reports, a silent exchange, a rate-limited refusal and the bars of resolutions the
// exchanges do not stream.

#include "app/features/market_data/data/direct_chart_subscription.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/features/market_data/application/market_stream_health_tracker.h"
#include "domain/candles/candle_resampler.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::FakeExchange;
using testing::FakeKline;

const DateTime kFeedStart = DateTime::utc(2025, 3, 3, 9);

// What one feed delivered. The listeners hold references to it, so it has to outlive the
// listening; errors and the end of the stream are kept apart from order.
struct FeedRecord {
  std::vector<Candle> candles;
  std::vector<std::string> errors;
  std::vector<std::string> order;  // "reconnected" and "candle", as they happened
  bool done = false;
};

struct FeedFixture : ::testing::Test {
  FakeExchange exchange;
  ManualEventLoop loop{kFeedStart};
  NetworkThread network;
  std::shared_ptr<MarketStreamHealthTracker> tracker = std::make_shared<MarketStreamHealthTracker>(loop);
  // Read anew at each call of random, so a test can change it before the next delay is drawn.
  double jitter = 0.5;

  // The fake's clock starts with the loop's, and BTCUSDT gets the 60 one-minute bars from 08:00 to
  // 09:00.
  FeedFixture() {
    exchange.setNow(kFeedStart);
    exchange.generateSeries("BTCUSDT", minutes(1), kFeedStart.subtract(hours(1)), 60, 60000);
  }

  // Hands out pointers into the fixture and a lambda that captures it, so a feed must not outlive
  // the fixture; the tests hold their feeds in locals, which go before these members do.
  DirectFeedContext context() {
    DirectFeedContext c;
    c.network = &network;
    c.loop = &loop;
    c.tracker = tracker;
    c.hosts.binance = exchange.webSocketUrl();
    c.hosts.bybit = exchange.webSocketUrl();
    c.random = [this] { return jitter; };
    return c;
  }

  // The test owns the feed, the record and the listening. The stream is listened to and the
  // reconnect hook set before the test pumps the loop, so early events keep their place in order.
  // Stream events are taken as candles without a check.
  template <typename Feed>
  std::shared_ptr<Feed> open(const std::string& symbol, Resolution resolution, FeedRecord& out,
                             Subscription& listening) {
    auto feed = std::make_shared<Feed>(symbol, resolution, context());
    listening = feed->stream().listen({[&out](const ChartStreamEvent& e) {
                                         out.candles.push_back(e.as<NewCandleEvent>()->response.candle());
                                         out.order.push_back("candle");
                                       },
                                       [&out](const AppExceptionPtr& error) { out.errors.push_back(error->message().value_or(error->toString())); },
                                       [&out] { out.done = true; }});
    feed->setOnReconnected([&out] { out.order.push_back("reconnected"); });
    return feed;
  }

  // Counts the subscriptions made since the test began, not those open now, so after a reconnect
  // the test waits for one more than before.
  bool waitSubscriptions(std::size_t n) {
    return loop.runUntil([&] { return exchange.subscriptions().size() >= n; });
  }
  bool waitCandles(const FeedRecord& r, std::size_t n) {
    return loop.runUntil([&] { return r.candles.size() >= n; });
  }
  // All prices hang on the close: 100 gives open 99, high 102 and low 97, and the volume is fixed.
  FakeKline kline(DateTime open, double close) { return FakeKline{open, close - 1, close + 2, close - 3, close, 7.5}; }
};

TEST(DirectFeedIntervals, ReconnectDelaysFollowTheSchedule) {
  // (losses before, lowest, highest)
  const std::tuple<int, int, int> rows[] = {{0, 1, 1},   {1, 2, 2},   {2, 4, 5},   {3, 8, 11},  {4, 16, 23},
                                            {5, 32, 47}, {6, 60, 60}, {10, 60, 60}, {14, 60, 60}};
  // The rows fit 2^n s plus up to half as much again, in whole seconds and capped at 60. For n =
  // 3: 8 + 0.999999 x 4 = 11.99, so 11; for n = 6 the 64 is already over the cap and chance has no
  // effect.
  for (const auto& [n, low, high] : rows) {
    EXPECT_EQ(DirectChartSubscription::reconnectDelay(n, 0.0), seconds(low)) << n;
    EXPECT_EQ(DirectChartSubscription::reconnectDelay(n, 0.999999), seconds(high)) << n;
  }
}

// Open times at and past the range of times (8.64e15 ms either side of the epoch) and past the
// integer range, in each exchange's frame: each is read or a format error, never wrapped or undefined.
TEST(DirectFeedFrames, KlineTimesAreRangeCheckedBeforeTheyBecomeIntegers) {
  constexpr std::int64_t kEdge = 8'640'000'000'000'000;
  struct Row {
    std::string time;   // the JSON text of the open time
    std::optional<std::int64_t> binance;  // the open time read; none: a format error
    std::optional<std::int64_t> bybit;
  };
  // -9223372036854775808 still fits a 64-bit integer but lies outside the range of times, so a
  // check for integer overflow alone would let it through. 8.640000000000002e15 is an exact double
  // just 2 ms past the edge.
  const std::vector<Row> rows{
      {"1741000000000", 1741000000000, 1741000000000},
      {"8640000000000000", kEdge, kEdge},
      {"-8640000000000000", -kEdge, -kEdge},
      {"8640000000000001", std::nullopt, std::nullopt},
      {"9223372036854775807", std::nullopt, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt},
      {"18446744073709551615", std::nullopt, std::nullopt},  // would wrap to -1
      {"-9223372036854775808", std::nullopt, std::nullopt},
      {"1741000000000.0", std::nullopt, 1741000000000},  // Bybit reads a whole number of any form
      {"8.64e15", std::nullopt, kEdge},
      {"8.640000000000002e15", std::nullopt, std::nullopt},
      {"1e300", std::nullopt, std::nullopt},
      {"-1e300", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, 0},  // not whole: Bybit's 0
      {"\"1e300\"", std::nullopt, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.time);
    // Spliced in as text, so the number reaches the decoder in the very form under test, such as
    // 8.64e15, with no serializer rewriting it.
    const std::string binance = R"({"e":"kline","k":{"t":)" + row.time + R"(,"T":1741000059999,"o":"1","c":"2"}})";
    const std::string bybit = R"({"topic":"kline.1.BTCUSDT","data":[{"start":)" + row.time + R"(,"end":1741000059999}]})";
    // Stays empty when a FormatException is thrown, which is how the table spells a format error.
    // Other exception types are not caught and fail the test.
    std::optional<std::int64_t> read;
    try {
      read = decodeBinanceKlineFrame(binance, minutes(1)).value().openTime().millisecondsSinceEpoch();
    } catch (const FormatException&) {
    }
    EXPECT_EQ(read, row.binance) << "Binance";
    // Without the reset Binance's value would stand in for Bybit's whenever Bybit's decoding
    // throws.
    read.reset();
    try {
      const auto candles = bybitKlineCandles(decodeJson(bybit), minutes(1)).value();
      ASSERT_EQ(candles.size(), 1u);
      read = candles[0].openTime().millisecondsSinceEpoch();
    } catch (const FormatException&) {
    }
    EXPECT_EQ(read, row.bybit) << "Bybit";
  }
}

TEST(DirectFeedFrames, BybitAcknowledgementsOfAnyShapeAreReadWithoutThrowing) {
  struct Row {
    std::string frame;
    std::optional<std::string> refusal;
    bool kline;  // a kline push (its candles read)
  };
  // A refusal needs op to be the string subscribe and success to be the boolean false: 0 does not
  // count, nor does an op of 5. A ret_msg that is absent or no string is replaced by a general
  // text.
  const std::vector<Row> rows{
      {R"({"op":"subscribe","success":false,"ret_msg":"Invalid topic"})", "Invalid topic", false},
      {R"({"op":"subscribe","success":false,"ret_msg":5})", "subscription refused", false},
      {R"({"op":"subscribe","success":false})", "subscription refused", false},
      {R"({"op":"subscribe","success":true,"ret_msg":""})", std::nullopt, false},
      {R"({"op":"subscribe","success":0})", std::nullopt, false},
      {R"({"op":5,"success":false})", std::nullopt, false},
      {R"({"op":["subscribe"],"success":false})", std::nullopt, false},
      {R"({"op":"pong"})", std::nullopt, false},
      {R"({"topic":5,"data":[]})", std::nullopt, false},
      {R"({"topic":"kline.1.BTCUSDT","data":[]})", std::nullopt, true},
      {R"([1,2])", std::nullopt, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frame);
    const Json message = decodeJson(row.frame);
    EXPECT_EQ(bybitSubscriptionRefusal(message), row.refusal);
    // An empty data list is still a kline push, with no candles in it; has_value() tells that
    // apart from other messages.
    EXPECT_EQ(bybitKlineCandles(message, minutes(1)).has_value(), row.kline);
  }
}

TEST_F(FeedFixture, BinanceStreamsTheLowerCaseKlineTopicAndAnswersProtocolPings) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  EXPECT_EQ(exchange.server().upgrades().back().path, "/ws/btcusdt@kline_1m");
  exchange.pingStreams();
  ASSERT_TRUE(loop.runUntil([&] { return exchange.server().newestSocket()->pongCount() == 1; }));

  const DateTime open = kFeedStart;
  exchange.pushKline("BTCUSDT", minutes(1), kline(open, 60123.5), false);
  ASSERT_TRUE(waitCandles(r, 1));
  const Candle& c = r.candles[0];
  EXPECT_EQ(c.openTime(), open);
  EXPECT_EQ(c.closeTime(), open.add(minutes(1)));
  EXPECT_DOUBLE_EQ(c.open(), 60122.5);
  EXPECT_DOUBLE_EQ(c.high(), 60125.5);
  EXPECT_DOUBLE_EQ(c.low(), 60120.5);
  EXPECT_DOUBLE_EQ(c.close(), 60123.5);
  EXPECT_DOUBLE_EQ(c.volume(), 7.5);
  EXPECT_EQ(r.order, (std::vector<std::string>{"candle"})) << "the first connection is no reconnection";
}

TEST_F(FeedFixture, AStringOpenTimeDropsThatMessageAndTheNextIsHandled) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  // t is a string here where the frame needs a number. Neither this nor the broken JSON after it
  // may close the connection or stop the candle that follows on the same socket.
  nlohmann::json bad = {{"e", "kline"}, {"k", {{"t", "1741000000000"}, {"T", 1741000059999LL}, {"o", "1"}, {"c", "2"}}}};
  exchange.server().newestSocket()->send(bad.dump());
  exchange.server().newestSocket()->send("not json");
  exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 100), false);
  ASSERT_TRUE(waitCandles(r, 1));
  loop.runPending();
  EXPECT_EQ(r.candles.size(), 1u);
  EXPECT_DOUBLE_EQ(r.candles[0].close(), 100);
  EXPECT_TRUE(feed->isConnected());
}

TEST_F(FeedFixture, SixteenLossesInARowFollowTheScheduleThenGiveUpUntilForced) {
  // With the watchdog off, the reconnect timer is the one timer on the loop, so nextTimerDelay and
  // fireNextTimer mean it, and timerCount can reach 0 at the end.
  tracker->pauseWatchdog();
  // One refusal for the first attempt and one for each of the 15 retries.
  for (int i = 0; i < 16; ++i) {
    exchange.server().script("GET", "/ws/btcusdt@kline_1m", {503, "busy", {}, testing::Fault::none});
  }
  jitter = 0.999;
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  std::vector<Duration> delays;
  for (int loss = 1; loss <= 15; ++loss) {
    ASSERT_TRUE(loop.runUntil([&] { return feed->hasPendingReconnect(); })) << loss;
    delays.push_back(*loop.nextTimerDelay());
    EXPECT_EQ(tracker->maxReconnectAttempts(), loss);
    // Runs the timer without waiting out its delay; the next refusal comes over the network, which
    // the runUntil above waits for.
    loop.fireNextTimer();
  }
  // With jitter at 0.999 the upper ends of the schedule come out: 4 + 0.999 x 2 = 5.998 gives 5 s.
  // From the seventh loss on it is 60 s, nine times.
  const std::vector<Duration> expected{seconds(1),  seconds(2),  seconds(5),  seconds(11), seconds(23),
                                       seconds(47), seconds(60), seconds(60), seconds(60), seconds(60),
                                       seconds(60), seconds(60), seconds(60), seconds(60), seconds(60)};
  EXPECT_EQ(delays, expected);
  // The sixteenth loss plans no timer and reports an error instead, without closing the stream;
  // that leaves room for the revival below.
  ASSERT_TRUE(loop.runUntil([&] { return !r.errors.empty(); }));
  EXPECT_EQ(r.errors, (std::vector<std::string>{"Binance WebSocket disconnected. Max reconnection attempts reached."}));
  EXPECT_FALSE(feed->hasPendingReconnect());
  EXPECT_EQ(loop.timerCount(), 0u);
  EXPECT_FALSE(r.done) << "a feed that gave up stays open";
  EXPECT_EQ(tracker->maxReconnectAttempts(), 16);
  EXPECT_FALSE(tracker->isHealthy());

  // The tracker's fast reconnect revives it at once, with the count at 0.
  tracker->triggerFastReconnect();
  // Checked before the loop runs again: the trigger itself clears the count.
  EXPECT_EQ(feed->reconnectAttempts(), 0);
  ASSERT_TRUE(waitSubscriptions(1));
  exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 100), false);
  ASSERT_TRUE(waitCandles(r, 1));
  // No connection had succeeded before, yet this one counts as a reconnection because losses came
  // first.
  EXPECT_EQ(r.order, (std::vector<std::string>{"reconnected", "candle"}));
  EXPECT_TRUE(tracker->isHealthy());
  EXPECT_EQ(exchange.server().upgrades().size(), 1u) << "the refused attempts never upgraded";
}

TEST_F(FeedFixture, AnyMessageResetsTheCountAndOnReconnectedRunsOncePerReconnection) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(waitSubscriptions(static_cast<std::size_t>(round)));
    exchange.dropStreams();
    ASSERT_TRUE(loop.runUntil([&] { return feed->hasPendingReconnect(); }));
    // In the second round an uncleared count of 1 would give 2 s.
    EXPECT_EQ(*loop.nextTimerDelay(), seconds(1)) << "the message of the last round reset the count";
    loop.fireNextTimer();
    ASSERT_TRUE(waitSubscriptions(static_cast<std::size_t>(round + 1)));
    exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 100 + round), false);
    // The second kline of the round shows that the hook runs per connection and not per message.
    exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 200 + round), false);
    ASSERT_TRUE(waitCandles(r, static_cast<std::size_t>(2 * round)));
  }
  EXPECT_EQ(r.order, (std::vector<std::string>{"reconnected", "candle", "candle", "reconnected", "candle", "candle"}));
}

TEST_F(FeedFixture, CloseDuringAPendingReconnectConnectsNothing) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  exchange.dropStreams();
  ASSERT_TRUE(loop.runUntil([&] { return feed->hasPendingReconnect(); }));
  bool closed = false;
  // The callback has run by the time close returns, with no pump of the loop.
  feed->close([&] { closed = true; });
  EXPECT_TRUE(closed);
  EXPECT_TRUE(r.done);
  EXPECT_FALSE(tracker->hasActiveSubscriptions());
  // Twice the longest delay of 60 s, so any reconnect timer left behind would have fired.
  loop.advance(seconds(120));
  // The condition is never true, so this just gives the network thread 50 ms in which an unwanted
  // connection would show up.
  loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(exchange.server().upgrades().size(), 1u);
  feed->close();  // twice is harmless
}

TEST_F(FeedFixture, ForceReconnectOnAHealthyFeedReplacesItsConnection) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  feed->forceReconnect();
  ASSERT_TRUE(waitSubscriptions(2));
  // Until the old connection is gone, both would carry the kline and the candle could arrive
  // twice.
  ASSERT_TRUE(loop.runUntil([&] { return exchange.openStreamCount() == 1; }));
  exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 100), false);
  ASSERT_TRUE(waitCandles(r, 1));
  loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(r.candles.size(), 1u);
  EXPECT_EQ(r.order, (std::vector<std::string>{"reconnected", "candle"}));
}

TEST_F(FeedFixture, ASilentExchangeLeavesTheFeedStaleUntilAFastReconnect) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 100), false);
  ASSERT_TRUE(waitCandles(r, 1));

  exchange.setStreamsSilent(true);
  // This kline is swallowed by the silent exchange: its close of 101 must not turn up later.
  exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 101), false);
  loop.advance(seconds(25));
  EXPECT_TRUE(tracker->isHealthy()) << "25 s of silence is still fresh";
  loop.advance(seconds(5));
  EXPECT_FALSE(tracker->isHealthy());
  // Staleness alone reads as one attempt in the tracker, though the feed has not planned a
  // reconnect.
  EXPECT_EQ(tracker->maxReconnectAttempts(), 1);
  EXPECT_TRUE(feed->isConnected()) << "silence alone never drops the connection";
  EXPECT_FALSE(feed->hasPendingReconnect());
  EXPECT_EQ(r.candles.size(), 1u);
  EXPECT_EQ(exchange.server().upgrades().size(), 1u);

  // The connectivity monitor's fast reconnect replaces the silent connection.
  exchange.setStreamsSilent(false);
  tracker->triggerFastReconnect();
  ASSERT_TRUE(waitSubscriptions(2));
  exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 102), false);
  ASSERT_TRUE(waitCandles(r, 2));
  EXPECT_DOUBLE_EQ(r.candles.back().close(), 102);
  EXPECT_EQ(r.order, (std::vector<std::string>{"candle", "reconnected", "candle"}));
  EXPECT_TRUE(tracker->isHealthy());
}

TEST_F(FeedFixture, ARateLimitedRefusalIsNotAskedAgainBeforeItsWait) {
  tracker->pauseWatchdog();
  const std::string path = "/ws/btcusdt@kline_1m";
  // Two refusals, each naming a wait of 30 s. With jitter at 0 the schedule's own delays would be
  // 1 s and 2 s, so the two cannot be confused.
  exchange.refuseStreamsWithRateLimit(path, 2, 30);
  jitter = 0.0;
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(loop.runUntil([&] { return feed->hasPendingReconnect(); })) << attempt;
    EXPECT_EQ(*loop.nextTimerDelay(), seconds(30)) << "the exchange's Retry-After, not the schedule's " << attempt << " s";
    EXPECT_FALSE(tracker->isHealthy());
    EXPECT_EQ(tracker->maxReconnectAttempts(), static_cast<int>(attempt));
    // 29 s and then 1 s bracket the end of the wait: no new request at 29, one more at 30.
    loop.advance(seconds(29));
    loop.runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(exchange.server().count("GET", path), attempt) << "nothing sent before the wait is over";
    loop.advance(seconds(1));
    ASSERT_TRUE(loop.runUntil([&] { return exchange.server().count("GET", path) == attempt + 1; }));
  }
  ASSERT_TRUE(waitSubscriptions(1));
  exchange.pushKline("BTCUSDT", minutes(1), kline(kFeedStart, 100), false);
  ASSERT_TRUE(waitCandles(r, 1));
  EXPECT_EQ(r.order, (std::vector<std::string>{"reconnected", "candle"}));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(tracker->isHealthy());
}

TEST_F(FeedFixture, HourThreeCombinesHourlyUpdatesIntoThreeHourBars) {
  exchange.generateSeries("BTCUSDT", hours(1), kFeedStart.subtract(hours(6)), 6, 60000);
  FeedRecord r;
  Subscription s;
  auto feed = open<BinanceDirectChartSubscription>("BTCUSDT", Resolution::HOUR_3, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  EXPECT_EQ(exchange.subscriptions()[0].topic, "btcusdt@kline_1h");
  const DateTime bar = DateTime::utc(2025, 3, 3, 9);  // 09:00 opens a 3-hour bar (0, 3, 6, 9 ...)
  // The last two share the open time 10:00: the third is a newer state of the second, not another
  // hour.
  const std::vector<FakeKline> hourly{{bar, 100, 110, 95, 105, 1}, {bar.add(hours(1)), 105, 120, 101, 118, 2},
                                      {bar.add(hours(1)), 105, 121, 90, 119, 3}};
  for (const auto& k : hourly) exchange.pushKline("BTCUSDT", hours(1), k, false);
  ASSERT_TRUE(waitCandles(r, 3));
  std::vector<Candle> reference;
  // hourly[1] is left out because its update replaced it. The bar is then open 100, high 121, low
  // 90, close 119 and volume 1 + 3 = 4; adding up each push would give 6.
  for (const auto& k : {hourly[0], hourly[2]}) {
    reference.emplace_back(k.openTime, k.openTime.add(hours(1)), k.open, k.high, k.low, k.close, k.volume);
  }
  const auto expected = CandleResampler::resample(reference, Resolution::HOUR_3);
  ASSERT_EQ(expected.size(), 1u);
  EXPECT_EQ(r.candles.back(), expected[0]);
  EXPECT_EQ(r.candles.back().openTime(), bar);
  // The close time is that of the whole bar, 12:00, although no update for the hour from 11:00 has
  // come.
  EXPECT_EQ(r.candles.back().closeTime(), bar.add(hours(3)));
  EXPECT_DOUBLE_EQ(r.candles.back().volume(), 4);
}

TEST_F(FeedFixture, BybitSubscribesFirstAndPingsEveryTwentySeconds) {
  exchange.generateSeries("BTCUSDT", minutes(1), kFeedStart.subtract(hours(1)), 60, 60000);
  FeedRecord r;
  Subscription s;
  // Two-minute bars are fed by the one-minute topic, and the slash in the symbol is dropped for
  // it.
  auto feed = open<BybitDirectChartSubscription>("BTC/USDT", Resolution::MINUTE_2, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  EXPECT_EQ(exchange.server().upgrades().back().path, "/v5/public/spot");
  EXPECT_EQ(exchange.subscriptions()[0].topic, "kline.1.BTCUSDT");
  const auto first = exchange.server().frames().front();
  EXPECT_EQ(nlohmann::json::parse(first.text), (nlohmann::json{{"op", "subscribe"}, {"args", {"kline.1.BTCUSDT"}}}));
  // At 19 s the subscription is still the sole frame; the ping goes at 20 s and again at 40.
  // Unlike Binance's, it is a JSON message sent by the feed.
  loop.advance(seconds(19));
  EXPECT_EQ(exchange.server().frames().size(), 1u);
  loop.advance(seconds(1));
  ASSERT_TRUE(loop.runUntil([&] { return exchange.server().frames().size() == 2; }));
  EXPECT_EQ(nlohmann::json::parse(exchange.server().frames()[1].text), (nlohmann::json{{"op", "ping"}}));
  loop.advance(seconds(20));
  ASSERT_TRUE(loop.runUntil([&] { return exchange.server().frames().size() == 3; }));
  loop.runUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(r.candles.empty()) << "acknowledgements and pongs are no candles";
}

TEST_F(FeedFixture, PongsAloneLetABybitFeedGoStale) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BybitDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  // Twice 20 s passes the 30 s at which a feed turns stale. The short wait lets each pong arrive
  // and be handled before the clock moves on.
  for (int i = 0; i < 2; ++i) {
    loop.advance(seconds(20));
    loop.runUntil([] { return false; }, std::chrono::milliseconds(30));
  }
  EXPECT_FALSE(tracker->isHealthy());
  // So a pong counts as a message for the reconnect count but does not refresh the feed's health.
  EXPECT_EQ(feed->reconnectAttempts(), 0) << "every pong still resets the count";
}

TEST_F(FeedFixture, BybitDataItemsEmitInOrderAndARejectedSubscriptionIsAnError) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BybitDirectChartSubscription>("BTCUSDT", Resolution::MINUTE, r, s);
  ASSERT_TRUE(waitSubscriptions(1));
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 3; ++i) {
    const std::int64_t start = kFeedStart.add(minutes(i)).millisecondsSinceEpoch();
    // Times are numbers and prices strings in this frame, and end is the bar's last millisecond:
    // start + 59 999.
    items.push_back({{"start", start}, {"end", start + 59'999}, {"open", "1"}, {"high", "3"}, {"low", "0.5"},
                     {"close", std::to_string(10 + i)}, {"volume", "2"}});
  }
  exchange.server().newestSocket()->send(nlohmann::json{{"topic", "kline.1.BTCUSDT"}, {"data", items}}.dump());
  ASSERT_TRUE(waitCandles(r, 3));
  EXPECT_DOUBLE_EQ(r.candles[0].close(), 10);
  EXPECT_DOUBLE_EQ(r.candles[2].close(), 12);
  EXPECT_EQ(r.candles[2].openTime(), kFeedStart.add(minutes(2)));

  FeedRecord refused;
  Subscription t;
  auto unknown = open<BybitDirectChartSubscription>("NOPEUSDT", Resolution::MINUTE, refused, t);
  ASSERT_TRUE(loop.runUntil([&] { return !refused.errors.empty(); }));
  EXPECT_EQ(refused.errors[0], "Bybit WebSocket subscription rejected: Invalid topic: kline.1.NOPEUSDT");
  // A refused topic is final: the feed gives up the connection and plans no retry, in contrast to
  // a lost connection, which is tried again on the schedule.
  EXPECT_FALSE(unknown->hasPendingReconnect());
  EXPECT_FALSE(unknown->isConnected());
  EXPECT_TRUE(refused.order.empty());
}

TEST_F(FeedFixture, BybitHasNoSecondStreamSoASecondFeedStaysSilent) {
  FeedRecord r;
  Subscription s;
  auto feed = open<BybitDirectChartSubscription>("BTCUSDT", Resolution::SECOND, r, s);
  // Without an interval there is no topic to ask for, so the feed neither connects nor registers
  // with the tracker; if it registered, it would be reported stale with no data ever to come.
  EXPECT_FALSE(feed->interval().has_value());
  EXPECT_FALSE(feed->isConnected());
  loop.runUntil([] { return false; }, std::chrono::milliseconds(30));
  EXPECT_TRUE(exchange.server().upgrades().empty());
  EXPECT_FALSE(tracker->hasActiveSubscriptions()) << "a feed that cannot connect is not watched";
}

}  // namespace
}  // namespace zedevid
