/*
 * Runs the history downloader against scripted servers and a fake exchange, and checks what it
 * asks for, how it reads replies and when it gives up. A test queues replies on a mirror or host,
 * or lets a generated series answer, then starts a fetch with an Awaited callback and runs the
 * loop until the outcome is there. Fetches report through that callback, so an outcome is read
 * after the wait. Replies have to be queued before the request they answer goes out. Request
 * counts add up over the life of a harness, so many cases build a fresh one.
 */
#include "domain/history/historical_data_downloader_service.h"

#include <gtest/gtest.h>

#include "domain/history/history_test_support.h"

// Scripted replies are written as {status, body}, leaving headers and fault at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace zedevid {
namespace {

using testing::Awaited;
using testing::DownloadHarness;
using testing::failsWith;
using testing::FakeExchange;
using testing::FakeKline;
using testing::Fault;
using testing::FaultReply;
using testing::FirstMirror;
using testing::kKlines;
using testing::klinePage;
using testing::klineRow;

// Start of the fake clock. A harness built without arguments is expected to start here too, since
// the paging test compares its loop time with kNow plus the pauses.
const DateTime kNow = DateTime::utc(2024, 6, 1);

// Whether `candles` are `bars` of `bar` length, as the exchange sends them (a close time 1 ms before the next open).
::testing::AssertionResult sameBars(const std::vector<Candle>& candles, const std::vector<FakeKline>& bars, Duration bar) {
  // Comparing sizes first keeps the index below inside both vectors. Two empty lists count as
  // equal, which the case of a window after the series relies on.
  if (candles.size() != bars.size()) {
    return ::testing::AssertionFailure() << candles.size() << " candles for " << bars.size() << " bars";
  }
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Candle& c = candles[i];
    const FakeKline& k = bars[i];
    // An hourly bar that opens at 10:00 must close at 10:59:59.999. Prices and volume are compared
    // exactly, with no tolerance, so they have to come through the reply unchanged.
    if (c.openTime() != k.openTime || c.closeTime() != k.openTime.add(bar).subtract(milliseconds(1)) ||
        c.open() != k.open || c.high() != k.high || c.low() != k.low || c.close() != k.close || c.volume() != k.volume) {
      return ::testing::AssertionFailure() << "candle " << i << " differs: " << c.toString();
    }
  }
  return ::testing::AssertionSuccess();
}

// Takes the raw, still encoded value of the first "name=" in the target. In
// "?interval=1d&range=60d" the name interval is found at 1, its value starts at 10 and the next
// "&" is at 12, which gives "1d". The search is plain text, so a name must not be the tail of an
// earlier parameter's name.
std::string queryValue(const std::string& target, const std::string& name) {
  const auto at = target.find(name + "=");
  // A marker rather than an empty string, so that a parameter left out can be told from one sent
  // without a value.
  if (at == std::string::npos) return "<none>";
  const auto start = at + name.size() + 1;
  // For the last parameter find returns npos; the count is then larger than what remains and
  // substr stops at the end of the target.
  return target.substr(start, target.find('&', start) - start);
}

TEST(HistoricalDownload, IntervalTablesAndRefusalsThatSendNothing) {
  // A null entry means the source has no interval for that resolution, and a fetch with it must be
  // refused. Several resolutions may share one finance interval: one to four hours are all asked
  // for as 60m.
  const struct {
    Resolution resolution;
    const char* exchange;
    const char* finance;
  } cases[] = {
      {Resolution::SECOND, nullptr, nullptr}, {Resolution::MINUTE, "1m", "1m"},     {Resolution::MINUTE_2, nullptr, "2m"},
      {Resolution::MINUTE_3, "3m", nullptr},  {Resolution::MINUTE_5, "5m", "5m"},   {Resolution::MINUTE_10, nullptr, nullptr},
      {Resolution::MINUTE_15, "15m", "15m"},  {Resolution::MINUTE_30, "30m", "30m"}, {Resolution::HOUR, "1h", "60m"},
      {Resolution::HOUR_2, "2h", "60m"},      {Resolution::HOUR_3, nullptr, "60m"}, {Resolution::HOUR_4, "4h", "60m"},
      {Resolution::DAY, "1d", "1d"},          {Resolution::WEEK, "1w", "1wk"},      {Resolution::MONTH, "1M", "1mo"},
  };
  DownloadHarness h;
  for (const auto& c : cases) {
    // The null check comes before the string is built, because making a std::string from a null
    // pointer is undefined.
    EXPECT_EQ(binanceInterval(c.resolution), c.exchange ? std::optional<std::string>(c.exchange) : std::nullopt);
    EXPECT_EQ(yahooInterval(c.resolution), c.finance ? std::optional<std::string>(c.finance) : std::nullopt);
    if (!c.exchange) {
      Awaited page, deep;
      h.downloader->fetchBinanceCandles(nullptr, std::nullopt, c.resolution, "BTCUSDT", page.callback());
      h.downloader->fetchDeepBinanceCandles(nullptr, nullptr, c.resolution, "BTCUSDT", 5000, deep.callback());
      // A refusal also arrives through the callback, as a failed outcome, so the loop is run
      // before it is read.
      ASSERT_TRUE(h.drive([&] { return page.ready() && deep.ready(); }));
      EXPECT_TRUE(failsWith<InvalidArgumentException>(*page.outcome));
      EXPECT_TRUE(failsWith<InvalidArgumentException>(*deep.outcome));
    }
    if (!c.finance) {
      Awaited chart;
      h.downloader->fetchYahooFinanceCandles(nullptr, "60d", c.resolution, "EURUSD=X", chart.callback());
      ASSERT_TRUE(h.drive([&] { return chart.ready(); }));
      EXPECT_TRUE(failsWith<InvalidArgumentException>(*chart.outcome));
    }
  }
  // One harness serves the whole table, so these zeros cover each refused fetch above: the
  // arguments are checked before anything is sent.
  EXPECT_EQ(h.downloader->requestsSent(), 0);
  EXPECT_EQ(h.exchangeRequests(), 0u);
}

TEST(HistoricalDownload, PageQueryAndRowParsing) {
  DownloadHarness h;
  const DateTime t = DateTime::utc(2024, 5, 1);
  // The rows are out of order on purpose. Three of the six survive, with open times t, t+2h and
  // t+4h, and the candles must come back sorted by open time.
  Json rows = Json::array({
      klineRow(t.add(hours(2)), hours(1), 300),
      Json::array({t.millisecondsSinceEpoch(), 100.5, 102, 99, 101, 0}),  // numbers, no close time, zero volume kept
      Json::array({t.add(hours(1)).millisecondsSinceEpoch(), "200", "202", "0", "201", "1", "x"}),  // zero low skipped
      Json::array({t.add(hours(3)).millisecondsSinceEpoch(), "1", "2", "1"}),  // too short
      Json::array({t.add(hours(4)).millisecondsSinceEpoch(), "400", "402", "399", "401", "2", "oops"}),
      "not a row",
  });
  h.mirrors[0]->enqueue("GET", kKlines, {200, encodeJson(rows)});
  Awaited r;
  // The symbol carries spaces, lower case and a slash and must be sent as BTCUSDT. The limit of
  // 5000 is above the page maximum and must be cut to 1000.
  h.downloader->fetchBinanceCandles(nullptr, t.add(hours(10)), Resolution::HOUR, " btc/usdt ", r.callback(), 5000,
                                    t);
  ASSERT_TRUE(h.drive([&] { return r.ready(); }));
  ASSERT_TRUE(r.outcome->ok()) << errorText(r.outcome->error());
  const auto& candles = r.outcome->value();
  ASSERT_EQ(candles.size(), 3u);
  EXPECT_EQ(candles[0].openTime(), t);
  // Without a close time in the row, the candle closes one full bar after its open, at t+1h. A
  // close time that was sent is kept as it is, so candle 1 ends 1 ms before t+3h.
  EXPECT_EQ(candles[0].closeTime(), t.add(hours(1)));
  EXPECT_EQ(candles[0].volume(), 0.0);
  EXPECT_EQ(candles[1].open(), 300.0);
  EXPECT_EQ(candles[1].closeTime(), t.add(hours(3)).subtract(milliseconds(1)));
  EXPECT_EQ(candles[2].closeTime(), t.add(hours(5)));  // unreadable close time: one bar

  const auto seen = h.mirrors[0]->requestsTo("GET", kKlines);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(queryValue(seen[0].target, "symbol"), "BTCUSDT");
  EXPECT_EQ(queryValue(seen[0].target, "interval"), "1h");
  EXPECT_EQ(queryValue(seen[0].target, "limit"), "1000");
  EXPECT_EQ(queryValue(seen[0].target, "startTime"), std::to_string(t.millisecondsSinceEpoch()));
  EXPECT_EQ(queryValue(seen[0].target, "endTime"), std::to_string(t.add(hours(10)).millisecondsSinceEpoch()));

  // The lower bound of the limit: 0 is raised to 1. The outcome is not looked at, since this part
  // is about the query, and a start that was not given must be absent from it.
  Awaited low;
  h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::DAY, "ETHUSDT", low.callback(), 0);
  ASSERT_TRUE(h.drive([&] { return low.ready(); }));
  // The mirror's list still holds the first request, so the new one is at index 1.
  const auto second = h.mirrors[0]->requestsTo("GET", kKlines);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(queryValue(second[1].target, "limit"), "1");
  EXPECT_EQ(queryValue(second[1].target, "startTime"), "<none>");
}

// Sorts failures into two groups. An answer about the request itself or a rate limit (400 with an
// unknown symbol, 404, 429, 418) ends the fetch at the first mirror. A busy server, a body that is
// not a list of rows or a broken connection moves on to the next mirror, and the last error is
// reported once five have failed.
TEST(HistoricalDownload, ErrorMappingAndMirrorFailover) {
  // Three candles, the size that the successful cases check for.
  const std::string good = klinePage(DateTime::utc(2024, 5, 1), 3);
  const FaultReply ok{200, good};
  const FaultReply unavailable{503, R"({"msg":"busy"})"};
  const struct Case {
    const char* what;
    // Reply i goes to mirror i, so a case also fixes the order in which mirrors are asked.
    std::vector<FaultReply> replies;  // per mirror, in order
    // Counted over all mirrors. For "503 then a page" it is 3: two refusals and the mirror that
    // answers.
    std::size_t requests;
    std::string error;  // type name, or "" for success
    std::string message;
  } cases[] = {
      {"unknown symbol", {{400, R"({"code":-1121,"msg":"Invalid symbol."})"}}, 1, "NotFoundException", ""},
      {"404", {{404, "{}"}}, 1, "NotFoundException", ""},
      {"429 with retry-after",
       {{429, "{}", {{"Retry-After", "30"}}}},
       1,
       "MarketDataRateLimitException",
       "Limite de requêtes atteinte sur le serveur de marché. Réessayez dans 30 secondes."},
      {"418 without retry-after",
       {{418, "{}"}},
       1,
       "MarketDataRateLimitException",
       "Limite de requêtes atteinte sur le fournisseur de données (HTTP 418). Veuillez patienter."},
      {"503 everywhere", {unavailable, unavailable, unavailable, unavailable, unavailable}, 5, "HttpBadResponseException", ""},
      {"503 then a page", {unavailable, unavailable, ok}, 3, "", ""},
      {"an HTML page then a page", {{200, "<html><body>Blocked</body></html>"}, ok}, 2, "", ""},
      {"a JSON object then a page", {{200, R"({"code":0})"}, ok}, 2, "", ""},
      {"a reset then a page", {{200, "[]", {}, Fault::resetBeforeReply}, ok}, 2, "", ""},
      {"a closed connection everywhere",
       {{200, "[]", {}, Fault::closeBeforeReply}, {200, "[]", {}, Fault::closeBeforeReply},
        {200, "[]", {}, Fault::closeBeforeReply}, {200, "[]", {}, Fault::closeBeforeReply},
        {200, "[]", {}, Fault::closeBeforeReply}},
       5,
       "HttpConnectionErrorException",
       ""},
  };
  for (const Case& c : cases) {
    // A new harness per case, so that replies left unused and earlier request counts do not reach
    // the next one.
    DownloadHarness h;
    for (std::size_t i = 0; i < c.replies.size(); ++i) h.mirrors[i]->enqueue("GET", kKlines, c.replies[i]);
    Awaited r;
    h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", r.callback());
    ASSERT_TRUE(h.drive([&] { return r.ready(); })) << c.what;
    EXPECT_EQ(h.exchangeRequests(), c.requests) << c.what;
    if (c.error.empty()) {
      ASSERT_TRUE(r.outcome->ok()) << c.what << ": " << errorText(r.outcome->error());
      EXPECT_EQ(r.outcome->value().size(), 3u) << c.what;
      // A successful outcome has no error to inspect, so the checks below are skipped.
      continue;
    }
    ASSERT_FALSE(r.outcome->ok()) << c.what;
    EXPECT_EQ(errorTypeName(r.outcome->error()), c.error) << c.what;
    // An empty message leaves the text unchecked; the type name is compared in each failing case.
    if (!c.message.empty()) {
      EXPECT_EQ(errorText(r.outcome->error()), c.message) << c.what;
    }
  }
}

TEST(HistoricalDownload, ATimeOutMovesOnToTheNextMirror) {
  // The second argument is the request time-out, kept short because the first mirror accepts the
  // request and does not answer.
  DownloadHarness h(kNow, milliseconds(300));
  h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
  h.mirrors[1]->enqueue("GET", kKlines, {200, klinePage(DateTime::utc(2024, 5, 1), 2)});
  Awaited r;
  h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", r.callback());
  ASSERT_TRUE(h.drive([&] { return r.ready(); }));
  ASSERT_TRUE(r.outcome->ok()) << errorText(r.outcome->error());
  EXPECT_EQ(r.outcome->value().size(), 2u);

  DownloadHarness all(kNow, milliseconds(200));
  // With every mirror hanging, the fetch must still end: after five requests the time-out itself
  // is reported, not a general connection error.
  for (auto& m : all.mirrors) m->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
  Awaited t;
  all.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", t.callback());
  ASSERT_TRUE(all.drive([&] { return t.ready(); }));
  EXPECT_TRUE(failsWith<HttpConnectionTimeoutException>(*t.outcome));
  EXPECT_EQ(all.exchangeRequests(), 5u);
}

TEST(HistoricalDownload, DeepDownloadPagesBackwardsAndPausesOnTheFakeClock) {
  const DateTime newest = DateTime::utc(2024, 5, 31, 23);
  {
    // 1,700 candles of history, 2,500 wanted: a full page, then a short one ends the paging.
    DownloadHarness h(kNow, seconds(5), FirstMirror::exchange);
    // Hourly bars from newest minus 1699 hours up to newest, both included, which makes 1,700.
    const auto history = h.exchange.generateSeries("BTCUSDT", hours(1), newest.subtract(hours(1699)), 1700);
    std::vector<std::tuple<double, int, int>> progress;
    Awaited r;
    h.downloader->fetchDeepBinanceCandles(
        nullptr, [&](double p, int n, int target) { progress.emplace_back(p, n, target); }, Resolution::HOUR,
        "BTCUSDT", 2500, r.callback());
    ASSERT_TRUE(h.drive([&] { return r.ready(); }));
    ASSERT_TRUE(r.outcome->ok()) << errorText(r.outcome->error());
    EXPECT_TRUE(sameBars(r.outcome->value(), history, hours(1)));
    const auto seen = h.exchange.server().requestsTo("GET", kKlines);
    // The first page brings the newest 1,000 candles and the second the remaining 700. As 700 is
    // less than the 1,000 asked for, the history is exhausted and no third request follows.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].query("endTime"), std::nullopt);
    EXPECT_EQ(seen[1].query("limit"), "1000");
    // The first page's oldest candle opens at newest minus 999 hours. Ending the next page 1 ms
    // before that keeps this candle from being delivered twice.
    EXPECT_EQ(seen[1].query("endTime"), std::to_string(newest.subtract(hours(999)).millisecondsSinceEpoch() - 1));
    // One pause for two pages: it lies between requests, and none follows the last page.
    EXPECT_EQ(h.loop.scheduledDelays(), std::vector<Duration>{milliseconds(60)});
    // Progress is reported after each page as candles gathered over candles wanted: 1000/2500 is
    // 0.4 and 1700/2500 is 0.68.
    EXPECT_EQ(progress, (std::vector<std::tuple<double, int, int>>{{0.4, 1000, 2500}, {0.68, 1700, 2500}}));
  }
  {
    // The pause follows the weight the exchange reports; a rate limit on page four keeps three pages.
    DownloadHarness h;
    // Values at and just below the steps of the pause: 799 gives 60 ms, 800 gives 250 ms, 950
    // gives 500 ms and 1100 gives 1500 ms.
    const char* weights[] = {"799", "800", "950", "1100"};
    for (int i = 0; i < 4; ++i) {
      // Successive pages are shifted by 1,000 hours, their own length, so they adjoin without
      // sharing a candle and the total can be checked as a plain sum.
      h.mirrors[0]->enqueue("GET", kKlines,
                            {200, klinePage(newest.subtract(hours(1000 * i)), 1000), {{"x-mbx-used-weight-1m", weights[i]}}});
    }
    // This answers the fifth request. The four full pages gathered by then are returned as a
    // success with 4,000 candles, and the rate limit is not passed on as an error.
    h.mirrors[0]->enqueue("GET", kKlines, {429, "{}", {{"retry-after", "7"}}});
    Awaited r;
    h.downloader->fetchDeepBinanceCandles(nullptr, nullptr, Resolution::HOUR, "BTCUSDT", 25'000, r.callback());
    ASSERT_TRUE(h.drive([&] { return r.ready(); }));
    ASSERT_TRUE(r.outcome->ok()) << errorText(r.outcome->error());
    EXPECT_EQ(r.outcome->value().size(), 4000u);
    EXPECT_EQ(h.exchangeRequests(), 5u);
    EXPECT_EQ(h.loop.scheduledDelays(), (std::vector<Duration>{milliseconds(60), milliseconds(250), milliseconds(500),
                                                              milliseconds(1500)}));
    // 60 + 250 + 500 + 1500 = 2310 ms: the fake clock moved by the pauses and by nothing else.
    EXPECT_EQ(h.loop.now(), kNow.add(milliseconds(2310)));
  }
  {
    // A deep download of 25,000 candles on a longer history makes 25 page requests, and the pages
    // join without a gap or a candle twice.
    DownloadHarness h(kNow, seconds(5), FirstMirror::exchange);
    auto history = h.exchange.generateSeries("BTCUSDT", hours(1), newest.subtract(hours(25'999)), 26'000);
    Awaited r;
    h.downloader->fetchDeepBinanceCandles(nullptr, nullptr, Resolution::HOUR, "BTCUSDT", 25'000, r.callback());
    ASSERT_TRUE(h.drive([&] { return r.ready(); }));
    ASSERT_TRUE(r.outcome->ok());
    // The download keeps the newest candles, so the oldest 1,000 of the 26,000 generated are
    // dropped from the expected list.
    history.erase(history.begin(), history.begin() + 1000);
    EXPECT_TRUE(sameBars(r.outcome->value(), history, hours(1)));
    EXPECT_EQ(h.exchangeRequests(), 25u);
    // 25 pages have 24 gaps between them.
    EXPECT_EQ(h.loop.scheduledDelays().size(), 24u);
  }
  {
    // With nothing gathered, a failure propagates: the exchange does not know the symbol.
    DownloadHarness h(kNow, seconds(5), FirstMirror::exchange);
    // The exchange needs a series of its own to know one symbol and reject another; a single bar
    // is enough.
    h.exchange.generateSeries("BTCUSDT", hours(1), newest, 1);
    Awaited r;
    h.downloader->fetchDeepBinanceCandles(nullptr, nullptr, Resolution::HOUR, "NOPE", 5000, r.callback());
    ASSERT_TRUE(h.drive([&] { return r.ready(); }));
    EXPECT_TRUE(failsWith<NotFoundException>(*r.outcome));
    EXPECT_EQ(h.exchangeRequests(), 1u);
  }
}

TEST(HistoricalDownload, PagesOfTheExchangeSeriesByTimeAndLimit) {
  DownloadHarness h(kNow, seconds(5), FirstMirror::exchange);
  const DateTime first = DateTime::utc(2024, 5, 1);
  const auto bars = h.exchange.generateSeries("ETHUSDT", minutes(15), first, 300);
  // Open time of the bar with this index. Index 300 and above lies after the series, which the
  // last case uses.
  const auto at = [&](int index) { return first.add(minutes(15) * index); };
  const struct Case {
    const char* what;
    std::optional<int> start, end;  // bar indices
    // When more bars match than the limit allows, a start decides which end is kept. From 10 with
    // limit 25 the bars are 10 to 34; with only an end at 99 and limit 30 they are 70 to 99.
    int limit;
    // Half open, while start and end in the query include both bars: 10 to 49 in the query is [10,
    // 50) here, 40 bars.
    int from, to;  // the bars expected, [from, to)
  } cases[] = {
      {"a window", 10, 49, 1000, 10, 50},
      {"a window longer than the limit keeps its start", 10, 200, 25, 10, 35},
      {"a start only", 290, std::nullopt, 1000, 290, 300},
      {"an end only: the newest up to it", std::nullopt, 99, 30, 70, 100},
      {"neither: the newest", std::nullopt, std::nullopt, 20, 280, 300},
      {"a window after the series", 300, 400, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    Awaited r;
    h.downloader->fetchBinanceCandles(nullptr, c.end ? std::optional(at(*c.end)) : std::nullopt, Resolution::MINUTE_15,
                                      "ETHUSDT", r.callback(), c.limit,
                                      c.start ? std::optional(at(*c.start)) : std::nullopt);
    ASSERT_TRUE(h.drive([&] { return r.ready(); })) << c.what;
    // A window without bars is a success with an empty list, not an error.
    ASSERT_TRUE(r.outcome->ok()) << c.what << ": " << errorText(r.outcome->error());
    EXPECT_TRUE(sameBars(r.outcome->value(), {bars.begin() + c.from, bars.begin() + c.to}, minutes(15))) << c.what;
  }
  // The downloader has no count of its own to fall back on here: the weight it holds after the
  // last page must equal the one the exchange reports.
  EXPECT_EQ(h.downloader->interceptor().lastWeight(), h.exchange.usedWeight());
}

TEST(HistoricalDownload, TheExchangesWeightPacesADeepDownloadAndItsRateLimitEndsIt) {
  const DateTime newest = DateTime::utc(2024, 5, 31, 23);
  DownloadHarness h(kNow, seconds(5), FirstMirror::exchange);
  const auto history = h.exchange.generateSeries("BTCUSDT", hours(1), newest.subtract(hours(4999)), 5000);
  // 1098 lies in the step from 950 and gives a 500 ms pause; 1100 reaches the next step and gives
  // 1500 ms.
  h.exchange.setUsedWeight(1096);  // each page adds 2: 1098, then 1100
  Awaited r;
  h.downloader->fetchDeepBinanceCandles(nullptr, nullptr, Resolution::HOUR, "BTCUSDT", 5000, r.callback());
  // Stops once the second page has been requested, so the refusal set next cannot hit that page. A
  // download that ends early also stops the wait, and the checks below then show it.
  ASSERT_TRUE(h.drive([&] { return r.ready() || h.exchange.server().count("GET", kKlines) == 2; }));
  // The third page is asked for only once the pause after the second has passed on the fake clock.
  h.exchange.refuseWithRateLimit(1, 7);
  ASSERT_TRUE(h.drive([&] { return r.ready(); }));
  ASSERT_TRUE(r.outcome->ok()) << errorText(r.outcome->error());
  // Two full pages were gathered before the refusal, so the newest 2,000 bars come back.
  EXPECT_TRUE(sameBars(r.outcome->value(), {history.end() - 2000, history.end()}, hours(1)));
  EXPECT_EQ(h.loop.scheduledDelays(), (std::vector<Duration>{milliseconds(500), milliseconds(1500)}));
  EXPECT_EQ(h.exchangeRequests(), 3u);

  Awaited refused;
  // A plain page has nothing gathered to return, so here the same refusal reaches the caller as an
  // error with its waiting time.
  h.exchange.refuseWithRateLimit(1, 30);
  h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", refused.callback());
  ASSERT_TRUE(h.drive([&] { return refused.ready(); }));
  ASSERT_TRUE(failsWith<MarketDataRateLimitException>(*refused.outcome));
  EXPECT_EQ(errorText(refused.outcome->error()),
            "Limite de requêtes atteinte sur le serveur de marché. Réessayez dans 30 secondes.");
  EXPECT_EQ(h.exchangeRequests(), 4u);  // no other mirror is asked
}

TEST(HistoricalDownload, SingleFlightSharesOneRequestAndKeepsEachCallersToken) {
  DownloadHarness h;
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(DateTime::utc(2024, 5, 1), 4)});
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(DateTime::utc(2024, 5, 1), 4)});
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(DateTime::utc(2024, 5, 1), 4)});
  Awaited a, b, c, d;
  auto leaving = CancelToken::create();
  // The loop does not run between these four calls, so the first request is still open when the
  // others arrive. The symbol is normalised before requests are compared, which lets "btc/usdt"
  // and "Btc-Usdt" join "BTCUSDT". The limit counts too, so 999 is fetched separately.
  h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", a.callback());
  h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "btc/usdt", b.callback());
  h.downloader->fetchBinanceCandles(leaving, std::nullopt, Resolution::HOUR, "Btc-Usdt", c.callback());
  h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", d.callback(), 999);
  // One caller leaves a shared request. That caller gets the cancel error, while the others must
  // still get their page.
  leaving->cancel("gone");
  ASSERT_TRUE(h.drive([&] { return a.ready() && b.ready() && c.ready() && d.ready(); }));
  EXPECT_TRUE(failsWith<HttpCancelException>(*c.outcome));
  ASSERT_TRUE(a.outcome->ok() && b.outcome->ok() && d.outcome->ok());
  EXPECT_EQ(a.outcome->value().size(), 4u);
  EXPECT_EQ(b.outcome->value().size(), 4u);
  EXPECT_EQ(h.exchangeRequests(), 2u);  // the one shared page, and the other limit on its own

  Awaited later;
  // Sharing ends with the request. The same page asked for later is fetched again and not served
  // from the earlier reply.
  h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", later.callback());
  ASSERT_TRUE(h.drive([&] { return later.ready(); }));
  EXPECT_EQ(h.exchangeRequests(), 3u);
}

TEST(HistoricalDownload, ARequestEveryCallerLeftIsNotSharedWithTheNextCaller) {
  DownloadHarness h;
  // Replies are used in order: the hanging one must be taken by the first request and the page by
  // the second.
  h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
  h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(DateTime::utc(2024, 5, 1), 4)});
  auto token = CancelToken::create();
  Awaited gone, next;
  h.downloader->fetchBinanceCandles(token, std::nullopt, Resolution::HOUR, "BTCUSDT", gone.callback());
  // Waits until the server has the request, so that the cancel meets a request in flight and the
  // hanging reply is already used up.
  ASSERT_TRUE(h.loop.runUntil([&] { return h.mirrors[0]->requests().size() == 1; }));
  token->cancel("gone");
  ASSERT_TRUE(h.loop.runUntil([&] { return gone.ready(); }));
  // The hung request never lands; the same page asked again goes out on its own and arrives.
  h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", next.callback());
  ASSERT_TRUE(h.drive([&] { return next.ready(); }));
  ASSERT_TRUE(next.outcome->ok());
  EXPECT_EQ(next.outcome->value().size(), 4u);
  // Had the second caller joined the abandoned request, the count would be 1 and its callback
  // would wait on a reply that does not come.
  EXPECT_EQ(h.mirrors[0]->requests().size(), 2u);
}

TEST(HistoricalDownload, ACancelledDownloadEndsAtOnceAndReturnsNothing) {
  const DateTime newest = DateTime::utc(2024, 5, 31, 23);
  enum class When { beforeStart, duringFirstPage, duringPause, duringSecondPage };
  for (const When when : {When::beforeStart, When::duringFirstPage, When::duringPause, When::duringSecondPage}) {
    DownloadHarness h;
    h.mirrors[0]->enqueue("GET", kKlines, {200, klinePage(newest, 1000)});
    // The second page hangs, so a download can be cancelled while it waits for it.
    h.mirrors[0]->enqueue("GET", kKlines, {200, "[]", {}, Fault::hang});
    auto token = CancelToken::create();
    if (when == When::beforeStart) token->cancel();
    Awaited r;
    h.downloader->fetchDeepBinanceCandles(token, nullptr, Resolution::HOUR, "BTCUSDT", 5000, r.callback());
    if (when == When::duringFirstPage) {
      ASSERT_TRUE(h.loop.runUntil([&] { return h.mirrors[0]->requests().size() == 1; }));
      token->cancel();
    } else if (when == When::duringPause) {
      // One pending timer is the pause after the first page. runUntil is used here because the
      // timer must still be pending at the cancel; the case below uses drive, which gets past the
      // pause.
      ASSERT_TRUE(h.loop.runUntil([&] { return h.loop.timerCount() == 1; }));
      token->cancel();
    } else if (when == When::duringSecondPage) {
      ASSERT_TRUE(h.drive([&] { return h.mirrors[0]->requests().size() == 2; }));
      token->cancel();
    }
    ASSERT_TRUE(h.loop.runUntil([&] { return r.ready(); }));
    // The first page may already be gathered, yet it is not returned: unlike a rate limit, a
    // cancel discards what was downloaded.
    EXPECT_TRUE(failsWith<HttpCancelException>(*r.outcome)) << static_cast<int>(when);
    // The pause timer must go with the download, or it would later wake it and ask for another
    // page.
    EXPECT_EQ(h.loop.timerCount(), 0u);
    // Gives work left in the loop a chance to run before the requests are counted.
    h.loop.runPending();
    EXPECT_LE(h.exchangeRequests(), 2u);
    if (when == When::beforeStart) {
      EXPECT_EQ(h.exchangeRequests(), 0u);
    }
    if (when == When::duringPause) {
      EXPECT_EQ(h.exchangeRequests(), 1u);
    }
  }
}

// Builds a chart reply, which holds parallel arrays instead of rows: index i of each array belongs
// to times[i]. closes and volumes therefore need as many entries as times. Open, high and low are
// fixed, as the tests vary only the time, close and volume.
std::string chartBody(const std::vector<std::int64_t>& times, const std::vector<Json>& closes,
                      const std::vector<Json>& volumes) {
  Json open = Json::array(), high = Json::array(), low = Json::array();
  for (std::size_t i = 0; i < times.size(); ++i) {
    open.push_back(1.08);
    high.push_back(1.09);
    low.push_back(1.07);
  }
  Json quote = {{"open", open}, {"high", high}, {"low", low}, {"close", closes}, {"volume", volumes}};
  Json result = {{"meta", {{"symbol", "EURUSD=X"}}}, {"timestamp", times}, {"indicators", {{"quote", Json::array({quote})}}}};
  return encodeJson(Json{{"chart", {{"result", Json::array({result})}, {"error", nullptr}}}});
}

TEST(HistoricalDownload, FinanceChartRequestParsingAndItsTwoHosts) {
  // Chart times are in seconds, so the milliseconds are divided by 1000 and a day is 86400.
  const std::int64_t day = DateTime::utc(2024, 5, 6).millisecondsSinceEpoch() / 1000;  // a Monday
  const std::string path = "/v8/finance/chart/EURUSD%3DX";
  {
    DownloadHarness h;
    h.financeHosts[0]->enqueue(
        "GET", path,
        {200, chartBody({day, day + 86400, day + 2 * 86400}, {1.085, nullptr, 1.086}, {nullptr, 0, 12})});
    Awaited r;
    h.downloader->fetchYahooFinanceCandles(nullptr, "60d", Resolution::DAY, "  eurusd=x ", r.callback());
    ASSERT_TRUE(h.drive([&] { return r.ready(); }));
    ASSERT_TRUE(r.outcome->ok()) << errorText(r.outcome->error());
    const auto& candles = r.outcome->value();
    // The second entry has a null close and is skipped, so candles[1] is the third entry, with
    // close 1.086.
    ASSERT_EQ(candles.size(), 2u);
    // A missing volume is replaced by 100 instead of dropping the candle.
    EXPECT_EQ(candles[0].volume(), 100.0);  // a null volume
    EXPECT_EQ(candles[1].close(), 1.086);
    // The chart sends no close times; a candle closes exactly one bar after its open, without the
    // 1 ms the exchange takes off.
    EXPECT_EQ(candles[1].closeTime(), candles[1].openTime().add(days(1)));
    const auto seen = h.financeHosts[0]->requestsTo("GET", path);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, path + "?interval=1d&range=60d");
  }
  {
    // Symbols with reserved characters stay one path segment.
    DownloadHarness h;
    // The path is checked, not the outcome. An unescaped "/" would split the symbol into two
    // segments, "?" would start the query and ".." would name the parent path. Symbols are also
    // put in upper case, so "x" arrives as "X".
    for (const char* symbol : {"^GSPC", "A/B?x", ".."}) {
      Awaited r;
      h.downloader->fetchYahooFinanceCandles(nullptr, "1y", Resolution::DAY, symbol, r.callback());
      ASSERT_TRUE(h.drive([&] { return r.ready(); }));
    }
    const auto seen = h.financeHosts[0]->requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/v8/finance/chart/%5EGSPC");
    EXPECT_EQ(seen[1].path, "/v8/finance/chart/A%2FB%3FX");
    EXPECT_EQ(seen[2].path, "/v8/finance/chart/%2E%2E");
  }
  {
    // No data: not asked again on the second host. An HTML page or a time-out: the second host answers.
    DownloadHarness h(kNow, milliseconds(300));
    // An empty result is a valid answer that the symbol has no data, so it ends the fetch as not
    // found.
    h.financeHosts[0]->enqueue("GET", path, {200, R"({"chart":{"result":[],"error":null}})"});
    Awaited empty;
    h.downloader->fetchYahooFinanceCandles(nullptr, "60d", Resolution::DAY, "EURUSD=X", empty.callback());
    ASSERT_TRUE(h.drive([&] { return empty.ready(); }));
    EXPECT_TRUE(failsWith<NotFoundException>(*empty.outcome));
    EXPECT_EQ(h.financeHosts[1]->requests().size(), 0u);

    for (const FaultReply& first : {FaultReply{200, "<html>Service unavailable</html>"},
                                    FaultReply{200, "[]", {}, Fault::hang}}) {
      h.financeHosts[0]->enqueue("GET", path, first);
      h.financeHosts[1]->enqueue("GET", path, {200, chartBody({day}, {1.08}, {5})});
      Awaited r;
      h.downloader->fetchYahooFinanceCandles(nullptr, "60d", Resolution::HOUR_4, "EURUSD=X", r.callback());
      ASSERT_TRUE(h.drive([&] { return r.ready(); }));
      ASSERT_TRUE(r.outcome->ok()) << errorText(r.outcome->error());
      ASSERT_EQ(r.outcome->value().size(), 1u);
      // Four hours are fetched as 60m, but the close time follows the resolution that was asked
      // for, not the interval sent.
      EXPECT_EQ(r.outcome->value()[0].closeTime(), r.outcome->value()[0].openTime().add(hours(4)));
    }
    const auto seen = h.financeHosts[1]->requests();
    // One request from each round of the loop; the empty result above added none.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(queryValue(seen[0].target, "interval"), "60m");
  }
}

// Rows of outside text that the parsers must skip (and count) or mend, with the smallest input of each.
TEST(HistoricalDownload, KlineAndChartRowsWithTimesTheCalendarCannotHold) {
  const std::int64_t t = DateTime::utc(2024, 5, 1).millisecondsSinceEpoch();
  const std::int64_t hour = 3'600'000;
  // Makes a row with valid prices, so that the times alone decide its fate. A null close leaves
  // the seventh element out altogether.
  const auto row = [](Json open, Json close) {
    Json r = Json::array({std::move(open), "1.5", "2", "1", "1.8", "3"});
    if (!close.is_null()) r.push_back(std::move(close));
    return r;
  };
  const struct {
    const char* what;
    Json rows;
    std::size_t candles;
    // Rows dropped for their time are counted here. The first case has blank prices as well and is
    // still counted.
    std::size_t withoutTime;
    // A close at or before the open is replaced by the end of the bar, open + 1 h - 1 ms. A later
    // one is kept even if it is shorter than the bar, as with t + 10. A close beyond the calendar
    // is not mended: the whole row is dropped.
    std::int64_t closeMs;  // of the first candle, when there is one
  } klines[] = {
      {"an open time beyond the calendar", Json::parse(R"([[17172000036799999,"","","","",""]])"), 0, 1, 0},
      {"an open time before it", Json::array({row(-17172000036799999LL, nullptr)}), 0, 1, 0},
      {"a close time beyond it", Json::array({row(t, 17172000036799999LL)}), 0, 1, 0},
      {"an open time that is no number", Json::array({row("soon", t + hour - 1)}), 0, 1, 0},
      {"a close at the open", Json::array({row(t, t)}), 1, 0, t + hour - 1},
      {"a close before the open", Json::array({row(t, t - 5 * hour)}), 1, 0, t + hour - 1},
      {"a close after the open", Json::array({row(t, t + 10)}), 1, 0, t + 10},
      {"not a list", Json::object(), 0, 0, 0},
  };
  for (const auto& c : klines) {
    const ParsedCandleReply reply = parseKlineReply(c.rows, Resolution::HOUR);
    EXPECT_EQ(reply.candles.size(), c.candles) << c.what;
    EXPECT_EQ(reply.rowsWithoutTime, c.withoutTime) << c.what;
    if (!reply.candles.empty()) {
      EXPECT_EQ(reply.candles[0].closeTime().millisecondsSinceEpoch(), c.closeMs) << c.what;
      // Holds for mended and kept close times alike: a candle ends after it starts.
      EXPECT_TRUE(reply.candles[0].closeTime().isAfter(reply.candles[0].openTime())) << c.what;
    }
  }

  // Seconds whose milliseconds would overflow 64 bits, and the last second the calendar holds.
  const std::int64_t last = DateTime::kMaxMillisecondsFromEpoch / 1000;
  const struct {
    const char* what;
    // 9223372036854776 s is 9223372036854776000 ms, just above the 64-bit maximum of
    // 9223372036854775807, so the range has to be checked before multiplying. The calendar's last
    // second is kept even though a day after it lies beyond the limit.
    std::vector<std::int64_t> seconds;
    std::size_t candles;
    std::size_t withoutTime;
  } charts[] = {
      {"overflowing seconds", {9223372036854776LL}, 0, 1},
      {"overflowing negative seconds", {-9223372036854776LL}, 0, 1},
      {"just beyond the calendar", {last + 1}, 0, 1},
      {"the calendar's last second and a usual one", {last, t / 1000}, 2, 0},
  };
  for (const auto& c : charts) {
    // Sized like the times, since the chart's arrays are read by index.
    std::vector<Json> closes(c.seconds.size(), Json(1.08)), volumes(c.seconds.size(), Json(1));
    const ParsedCandleReply reply = parseFinanceChartReply(decodeJson(chartBody(c.seconds, closes, volumes)), Resolution::DAY);
    EXPECT_EQ(reply.candles.size(), c.candles) << c.what;
    EXPECT_EQ(reply.rowsWithoutTime, c.withoutTime) << c.what;
  }
}

TEST(HistoricalDownload, ARowTheCalendarCannotHoldEndsItsFlightAndLaterRequestsAreSent) {
  DownloadHarness h;
  // Two replies for two equal requests. If the first one's flight stayed registered after its bad
  // row, the second would join it and wait without end; a count of 2 shows that it was sent on its
  // own.
  for (int i = 0; i < 2; ++i) h.mirrors[0]->enqueue("GET", kKlines, {200, R"([[17172000036799999,"","","","",""]])"});
  for (int i = 0; i < 2; ++i) {
    Awaited r;
    h.downloader->fetchBinanceCandles(nullptr, std::nullopt, Resolution::HOUR, "BTCUSDT", r.callback());
    ASSERT_TRUE(h.drive([&] { return r.ready(); })) << "request " << i;
    ASSERT_TRUE(r.outcome->ok()) << errorText(r.outcome->error());
    // The row is skipped, so the page is a success without candles.
    EXPECT_TRUE(r.outcome->value().empty());
  }
  EXPECT_EQ(h.exchangeRequests(), 2u);
}

}  // namespace
}  // namespace zedevid
