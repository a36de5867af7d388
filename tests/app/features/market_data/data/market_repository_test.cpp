// Market search against loopback stand-ins of the exchanges' and the finance service's public
// interfaces (bodies shaped as their public API documents show them): the first 25 symbols of an
// exchange, the fixed T-Bank list, the finance search with its popular-symbol fallback, linked
// account checks, quotes, the search across brokers, and the workspace's debounced search.

#include <gtest/gtest.h>

#include <optional>

#include "app/features/market_data/application/market_search_actions.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/market_data/data/market_repository.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/http_transport.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/network_thread.h"
#include "support/fakes/fake_server.h"

namespace zedevid {
namespace {

using testing::FakeServer;

// Builds an exchangeInfo body with count symbols named SYM0USDT, SYM1USDT and so on, followed by
// ETHBTC. The list therefore holds count + 1 entries, and ETHBTC is last, which lets a test tell
// filtering from cutting.
std::string fakeExchangeInfo(int count) {
  Json symbols = Json::array();
  for (int i = 0; i < count; ++i) symbols.push_back({{"symbol", "SYM" + std::to_string(i) + "USDT"}, {"status", "TRADING"}});
  symbols.push_back({{"symbol", "ETHBTC"}, {"status", "TRADING"}});
  return encodeJson(Json{{"timezone", "UTC"}, {"symbols", symbols}});
}

constexpr const char* kAgent = "Zedevid/9.9.9";

// Wires the real clients and repository to two loopback servers through a real transport and a
// manually driven loop. One server plays both Binance and Bybit, since their paths differ.
// Repository calls answer through callbacks, so the helpers below run the loop until the answer is
// there and hand it back as a plain value.
struct MarketSearchHarness {
  explicit MarketSearchHarness(std::vector<BrokerEnvKey> linked = {}) : linked_(std::move(linked)) {
    HistoricalDataHosts hosts;
    hosts.exchangeMirrors = {exchange.url()};
    hosts.financeHosts = {finance.url()};
    hosts.userAgent = kAgent;
    client = std::make_unique<HistoricalDataDownloaderService>(loop, transport, hosts);
    BybitMarketHosts bybitHosts;
    bybitHosts.rest = exchange.url();
    bybitHosts.userAgent = kAgent;
    bybit = std::make_unique<BybitMarketClient>(transport, bybitHosts);
    // The lambdas read isDemo, lookupFails and linked_ when the repository calls them, so a test
    // may change the flags after construction. They capture this, so the harness has to stay at
    // one address.
    repository = std::make_unique<MarketRepository>(
        *client, *bybit, [this] { return isDemo; },
        [this](std::function<void(Outcome<std::vector<BrokerEnvKey>>)> done) {
          if (lookupFails) {
            // The lookup answers inside the call, without a turn of the loop, for the failure as
            // well as for the success.
            done(Outcome<std::vector<BrokerEnvKey>>::failure(std::make_exception_ptr(UnavailableException())));
          } else {
            done(Outcome<std::vector<BrokerEnvKey>>::success(linked_));
          }
        });
  }

  // Searches one broker and blocks until the answer arrives. The callback writes to a local by
  // reference, which is why the loop runs before the method returns.
  Outcome<MarketList> search(SupportedBroker broker, const std::string& query) {
    std::optional<Outcome<MarketList>> out;
    repository->searchMarkets(broker, query, [&](Outcome<MarketList> r) { out.emplace(std::move(r)); });
    loop.runUntil([&] { return out.has_value(); });
    // A missing answer becomes a failure, so a test stops at its ASSERT_TRUE on the outcome
    // instead of reading an empty optional.
    return out.value_or(Outcome<MarketList>::failure(std::make_exception_ptr(GeneralException("no answer"))));
  }
  // The finance search hands over a plain list with no outcome around it. A missing answer reads
  // as an empty list here, so the tests compare sizes or epics that are not empty.
  MarketList financeSearch(const std::string& query) {
    std::optional<MarketList> out;
    repository->searchYahooFinanceMarkets(query, [&](MarketList r) { out = std::move(r); });
    loop.runUntil([&] { return out.has_value(); });
    return out.value_or(MarketList{});
  }
  // A quote also arrives as a plain record: a refused request shows in the record's fields, not as
  // an error.
  MarketData quote(SupportedBroker broker, const std::string& epic) {
    std::optional<MarketData> out;
    repository->getMarketByEpic(broker, epic, [&](MarketData r) { out = std::move(r); });
    loop.runUntil([&] { return out.has_value(); });
    return *out;
  }

  // The order of these members matters. The transport is built from the network thread and the
  // loop, and the clients from the transport, so each comes after what it needs. Destruction runs
  // in reverse, which takes the repository down before the clients and the servers last.
  FakeServer exchange;
  FakeServer finance;
  NetworkThread network;
  // The clock stands still at 13:05:09 UTC until a test advances it; the quote test reads hour 13
  // back from a record's update time.
  ManualEventLoop loop{DateTime::utc(2024, 6, 1, 13, 5, 9)};
  HttpTransport transport{network, loop};
  // Held by pointer so that a test can build another client with other hosts and put it in place.
  std::unique_ptr<HistoricalDataDownloaderService> client;
  std::unique_ptr<BybitMarketClient> bybit;
  std::unique_ptr<MarketRepository> repository;
  // Handed to the repository as the workspace's demo flag; it comes back in
  // BrokerNotLinkedException.
  bool isDemo = false;
  bool lookupFails = false;

 private:
  std::vector<BrokerEnvKey> linked_;
};

// Reduces a list to its epics in the same order, so one comparison checks the content, the order
// and the absence of extra rows.
std::vector<std::string> marketEpics(const MarketList& list) {
  std::vector<std::string> out;
  for (const auto& m : list) out.push_back(m.epic());
  return out;
}

// Covers the cut at 25 rows, the fields of a searched row, the request headers and the clean-up of
// the query.
TEST(MarketRepository, AnEmptyQueryGivesTheFirst25SymbolsOfEitherExchange) {
  MarketSearchHarness h;
  // 41 symbols are served, well above the limit of 25, so the cut is visible in the result.
  h.exchange.route("GET", "/api/v3/exchangeInfo", [](const FakeServer::Request&) { return FakeServer::Reply{200, fakeExchangeInfo(40)}; });
  Json list = Json::array();
  for (int i = 0; i < 30; ++i) list.push_back({{"symbol", "BY" + std::to_string(i) + "USDT"}, {"status", "Trading"}});
  // The list is captured by value because the handler runs later, when a request comes in.
  h.exchange.route("GET", "/v5/market/instruments-info", [list](const FakeServer::Request& r) {
    EXPECT_EQ(r.query("category"), "spot");
    return FakeServer::Reply{200, encodeJson(Json{{"retCode", 0}, {"result", {{"category", "spot"}, {"list", list}}}})};
  });
  // Two spaces trim down to nothing, so this counts as an empty query.
  const auto binance = h.search(SupportedBroker::binance, "  ");
  ASSERT_TRUE(binance);
  ASSERT_EQ(binance.value().size(), 25u);
  EXPECT_EQ(binance.value().front().epic(), "SYM0USDT");
  // Rows 0 to 24 are kept, so the last one is SYM24USDT although the reply goes on to SYM39USDT
  // and ETHBTC.
  EXPECT_EQ(binance.value().back().epic(), "SYM24USDT");
  const MarketData& row = binance.value().front();
  EXPECT_EQ(row.instrumentName(), "SYM0USDT");
  EXPECT_EQ(row.instrumentType(), InstrumentType::CRYPTOCURRENCIES);
  EXPECT_EQ(row.broker(), SupportedBroker::binance);
  // A row found by search does not claim streaming prices, unlike the Bybit ticker quote tested
  // further down.
  EXPECT_FALSE(row.streamingPricesAvailable());
  EXPECT_EQ(row.expiry(), "-");
  EXPECT_EQ(row.marketStatus(), MarketStatus::TRADEABLE);

  const auto bybit = h.search(SupportedBroker::bybit, "");
  ASSERT_TRUE(bybit);
  ASSERT_EQ(bybit.value().size(), 25u);
  EXPECT_EQ(bybit.value()[3].epic(), "BY3USDT");
  EXPECT_EQ(bybit.value()[3].broker(), SupportedBroker::bybit);

  // Both exchanges' lists name the program as their agent, whichever client asks.
  for (const auto& path : {"/api/v3/exchangeInfo", "/v5/market/instruments-info"}) {
    const auto sent = h.exchange.requestsTo("GET", path);
    ASSERT_EQ(sent.size(), 1u) << path;
    EXPECT_EQ(sent[0].header("User-Agent"), kAgent) << path;
    EXPECT_EQ(sent[0].header("Accept"), "application/json") << path;
  }

  // The query is trimmed and upper-cased before it filters, in the exchange's order.
  const auto eth = h.search(SupportedBroker::binance, " ethb ");
  ASSERT_TRUE(eth);
  // ETHBTC is the 41st entry of the reply, past the 25 an empty query returns, so the filter has
  // to run over the whole list before the cut.
  EXPECT_EQ(marketEpics(eth.value()), std::vector<std::string>{"ETHBTC"});
}

// A broken exchange reply gives a successful outcome with an empty list, so callers cannot tell it
// from a search without matches. Only the outcome's value is empty; the outcome itself must still
// be a success.
TEST(MarketRepository, FailedExchangeRequestsGiveEmptyLists) {
  struct Case {
    int status;
    std::string body;
  };
  // In turn: an error status with valid JSON, a good status with a body that is not JSON, a number
  // where the list belongs, and a rate limit with an array as the body. Each case gets its own
  // harness, so no route or state carries over.
  for (const Case& c : {Case{500, "{}"}, Case{200, "<html>busy</html>"}, Case{200, R"({"symbols": 3})"}, Case{429, "[]"}}) {
    MarketSearchHarness h;
    h.exchange.route("GET", "/api/v3/exchangeInfo", [c](const FakeServer::Request&) { return FakeServer::Reply{c.status, c.body}; });
    const auto result = h.search(SupportedBroker::binance, "");
    ASSERT_TRUE(result) << c.body;
    EXPECT_TRUE(result.value().empty()) << c.body;
  }
  // A Bybit reply without "result" is an empty list too.
  MarketSearchHarness h;
  // Here the HTTP status is 200 and the error is told only in the body, so checking the status
  // alone would not catch it.
  h.exchange.route("GET", "/v5/market/instruments-info", [](const FakeServer::Request&) {
    return FakeServer::Reply{200, R"({"retCode":10001,"retMsg":"params error"})"};
  });
  const auto result = h.search(SupportedBroker::bybit, "BTC");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result.value().empty());
}

TEST(MarketRepository, TBankSearchesItsFixedListWithoutARequest) {
  MarketSearchHarness h;
  // No account is linked in this harness, so the fixed list is open without one. An empty query
  // returns it whole and in its own order.
  const auto all = h.search(SupportedBroker::tinkoff, "");
  ASSERT_TRUE(all);
  EXPECT_EQ(marketEpics(all.value()), (std::vector<std::string>{"SBER", "GAZP", "LKOH", "YDEX", "MOEX", "VTBR", "ROSN", "NVTK"}));
  for (const auto& m : all.value()) {
    EXPECT_EQ(m.instrumentType(), InstrumentType::SHARES) << m.epic();
    EXPECT_EQ(m.broker(), SupportedBroker::tinkoff);
  }
  // The epic MOEX does not contain the query, so the match has to come from the instrument's name.
  const auto moscow = h.search(SupportedBroker::tinkoff, "moscow");
  ASSERT_TRUE(moscow);
  EXPECT_EQ(marketEpics(moscow.value()), std::vector<std::string>{"MOEX"}) << "found through its upper-cased name";
  // Checked after both searches, so it covers the empty query and the filtered one.
  EXPECT_TRUE(h.exchange.requests().empty());
}

// Three cases of the account check: not linked, linked in the other mode, and a lookup that fails.
TEST(MarketRepository, BrokersThatNeedAnAccountAreSearchedOnlyWhenLinked) {
  {
    MarketSearchHarness h;
    h.isDemo = true;
    const auto result = h.search(SupportedBroker::igGroup, "EUR");
    ASSERT_FALSE(result);
    // The typed fields can be read only from the rethrown exception. One of another type passes
    // the catch and GoogleTest reports it as a failure.
    try {
      std::rethrow_exception(result.error());
    } catch (const BrokerNotLinkedException& e) {
      EXPECT_EQ(e.broker(), SupportedBroker::igGroup);
      EXPECT_TRUE(e.isDemo());
    }
  }
  {
    // Linked in live mode counts whatever the demo flag of the workspace.
    MarketSearchHarness h({BrokerEnvKey{SupportedBroker::igGroup, false}});
    h.isDemo = true;
    const auto result = h.search(SupportedBroker::igGroup, "EUR");
    // Once linked, the search succeeds with no rows. Success against failure is thus what
    // separates a linked broker from an unlinked one, not the number of rows.
    ASSERT_TRUE(result);
    EXPECT_TRUE(result.value().empty());
  }
  {
    MarketSearchHarness h;
    h.lookupFails = true;
    // Binance needs no linked account, yet its search fails too, because the lookup comes before
    // the search whatever the broker.
    const auto result = h.search(SupportedBroker::binance, "BTC");
    ASSERT_FALSE(result) << "a failed lookup of the linked accounts reaches the caller";
    EXPECT_THROW(std::rethrow_exception(result.error()), UnavailableException);
  }
}

// Follows the finance search from the empty query, answered locally, to a served reply with good
// and unusable entries.
TEST(MarketRepository, FinanceSearchNamesQuotesAndFallsBackToPopularSymbols) {
  MarketSearchHarness h;
  EXPECT_EQ(h.financeSearch("").size(), 18u) << "the popular symbols, without a request";
  EXPECT_TRUE(h.finance.requests().empty());

  h.finance.route("GET", "/v1/finance/search", [](const FakeServer::Request& r) {
    // The test asks for "apple", so the query is upper-cased before it is sent.
    EXPECT_EQ(r.query("q"), "APPLE");
    EXPECT_EQ(r.query("quotesCount"), "25");
    return FakeServer::Reply{200, R"({"quotes":[
      {"symbol":"AAPL","shortname":"Apple Inc.","quoteType":"EQUITY"},
      {"symbol":"APLE","longname":"Apple Hospitality REIT","quoteType":"equity"},
      {"symbol":"GC=F","quoteType":"FUTURE"},
      {"symbol":"","shortname":"nothing"},
      "not a map",
      {"symbol":"BTC-USD","shortname":"Bitcoin USD","quoteType":"CRYPTOCURRENCY"},
      {"symbol":"^GSPC","shortname":"S&P 500","quoteType":"INDEX"},
      {"symbol":"EURUSD=X","shortname":"EUR/USD","quoteType":"CURRENCY"}]})"};
  });
  const auto found = h.financeSearch("apple");
  // Eight entries are served and six remain: the one with an empty symbol and the one that is a
  // bare string are dropped, and the others keep their order.
  ASSERT_EQ(found.size(), 6u);
  EXPECT_EQ(found[0].instrumentName(), "Apple Inc. (AAPL)");
  EXPECT_EQ(found[1].instrumentName(), "Apple Hospitality REIT (APLE)");
  EXPECT_EQ(found[2].instrumentName(), "GC=F (GC=F)") << "no name: the symbol twice";
  // Listed in the order of the rows found. Both "EQUITY" and "equity" give SHARES.
  const std::vector<InstrumentType> types{InstrumentType::SHARES, InstrumentType::SHARES, InstrumentType::COMMODITIES,
                                          InstrumentType::CRYPTOCURRENCIES, InstrumentType::INDICES,
                                          InstrumentType::CURRENCIES};
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(found[i].instrumentType(), types[i]) << found[i].epic();
  // Finance rows belong to no broker, so the field stays empty instead of naming a default one.
  EXPECT_FALSE(found[0].broker().has_value());
}

TEST(MarketRepository, AnUnreachableFinanceServiceStillFindsApple) {
  MarketSearchHarness h;
  HistoricalDataHosts hosts;
  // No server is expected on port 1 of the loopback address, so the connection itself fails and no
  // reply is ever read.
  hosts.financeHosts = {"http://127.0.0.1:1"};
  // The harness's repository was built on the client replaced here, so the repository must be
  // replaced as well before the next search.
  h.client = std::make_unique<HistoricalDataDownloaderService>(h.loop, h.transport, hosts);
  // The getter for linked accounts is left empty: the finance search works without asking for
  // them.
  h.repository = std::make_unique<MarketRepository>(*h.client, *h.bybit, [] { return true; }, LinkedBrokersGetter{});
  EXPECT_EQ(marketEpics(h.financeSearch("apple")), std::vector<std::string>{"AAPL"});
  // An answer without quotes falls back the same way.
  MarketSearchHarness served;
  served.finance.route("GET", "/v1/finance/search", [](const FakeServer::Request&) { return FakeServer::Reply{200, R"({"quotes":[]})"}; });
  EXPECT_EQ(marketEpics(served.financeSearch("nasdaq")), std::vector<std::string>{"^NDX"});
}

// Goes through the sources of a quote: the symbol's form, the exchange tickers, the local T-Bank
// prices and the local record used after a refusal.
TEST(MarketRepository, QuotesComeFromTickersOrTheReferenceTable) {
  MarketSearchHarness h;
  // Finance symbols need no request.
  EXPECT_EQ(h.quote(SupportedBroker::binance, "^GSPC").instrumentType(), InstrumentType::INDICES);
  // The form of the symbol decides the type even though Binance is the broker asked: "=F" gives a
  // commodity and "=X" a currency pair.
  EXPECT_EQ(h.quote(SupportedBroker::binance, "GC=F").instrumentType(), InstrumentType::COMMODITIES);
  EXPECT_EQ(h.quote(SupportedBroker::binance, "EURUSD=X").instrumentType(), InstrumentType::CURRENCIES);
  EXPECT_TRUE(h.exchange.requests().empty());

  h.exchange.route("GET", "/v5/market/tickers", [](const FakeServer::Request& r) {
    // The quote is asked for as "BTC/USDT", so the slash has to be gone before the request is
    // made.
    EXPECT_EQ(r.query("symbol"), "BTCUSDT");
    return FakeServer::Reply{200, R"({"retCode":0,"result":{"category":"spot","list":[{"symbol":"BTCUSDT",
      "lastPrice":"64000.5","highPrice24h":"65000","lowPrice24h":"63000","price24hPcnt":"0.0123"}]}})"};
  });
  const MarketData bybit = h.quote(SupportedBroker::bybit, "BTC/USDT");
  EXPECT_EQ(bybit.epic(), mapEpic(SupportedBroker::bybit, "BTC/USDT"));
  // The ticker served has no separate bid, so the last price fills it; the Binance quote below
  // fills its offer the same way.
  EXPECT_DOUBLE_EQ(bybit.bid()->toDouble(), 64000.5);
  EXPECT_DOUBLE_EQ(bybit.high()->toDouble(), 65000);
  // Bybit sends the change as a fraction, so 0.0123 is multiplied by 100 to give 1.23 percent.
  EXPECT_DOUBLE_EQ(bybit.percentageChange().toDouble(), 1.23);
  EXPECT_TRUE(bybit.streamingPricesAvailable());
  EXPECT_EQ(bybit.updateTimeUTC().hour(), 13);

  h.exchange.route("GET", "/api/v3/ticker/24hr", [](const FakeServer::Request&) {
    return FakeServer::Reply{200, R"({"symbol":"ETHUSDT","lastPrice":"3000.1","highPrice":"oops","lowPrice":"2900","priceChange":"-12.5","priceChangePercent":"-0.41"})"};
  });
  const MarketData binance = h.quote(SupportedBroker::binance, "ETHUSDT");
  EXPECT_DOUBLE_EQ(binance.offer()->toDouble(), 3000.1);
  EXPECT_DOUBLE_EQ(binance.high()->toDouble(), 0.0) << "an unparsable value counts as 0";
  EXPECT_DOUBLE_EQ(binance.netChange().toDouble(), -12.5);

  struct TBank {
    std::string epic;
    double bid, offer, high, low;
  };
  // The offer is the bid plus 0.05, and the day's range is one percent either side of the bid:
  // 295.5 gives 298.455 and 292.545. The lower-case "sber" still finds its own price, while an
  // unknown epic starts from 100.
  for (const TBank& c : {TBank{"sber", 295.5, 295.55, 298.455, 292.545}, TBank{"XYZ", 100, 100.05, 101, 99}}) {
    const MarketData m = h.quote(SupportedBroker::tinkoff, c.epic);
    EXPECT_NEAR(m.bid()->toDouble(), c.bid, 1e-9) << c.epic;
    EXPECT_NEAR(m.offer()->toDouble(), c.offer, 1e-9) << c.epic;
    EXPECT_NEAR(m.high()->toDouble(), c.high, 1e-9) << c.epic;
    EXPECT_NEAR(m.low()->toDouble(), c.low, 1e-9) << c.epic;
  }
  // A refused ticker falls back to the local record.
  h.exchange.script("GET", "/api/v3/ticker/24hr", testing::FaultReply{500, "{}"});
  const MarketData fallback = h.quote(SupportedBroker::binance, "PAXGUSDT");
  EXPECT_EQ(fallback.instrumentName(), "Gold (Pax Gold)");
  EXPECT_FALSE(fallback.streamingPricesAvailable());
  // The local record knows the name but no price, so the bid is present and zero.
  EXPECT_DOUBLE_EQ(fallback.bid()->toDouble(), 0.0);
}

TEST(MarketService, SearchesEachBrokerOnceInOrderAndSkipsFailures) {
  MarketSearchHarness h;
  // Two symbols and ETHBTC make three rows, under the limit of 25, so the whole list shows in the
  // merged result.
  h.exchange.route("GET", "/api/v3/exchangeInfo", [](const FakeServer::Request&) { return FakeServer::Reply{200, fakeExchangeInfo(2)}; });
  h.exchange.route("GET", "/v5/market/instruments-info", [](const FakeServer::Request&) {
    // This reply has neither a "retCode" nor a "status" for its symbol, and the row is accepted
    // all the same.
    return FakeServer::Reply{200, R"({"result":{"list":[{"symbol":"BTCUSDT"}]}})"};
  });
  MarketService service(*h.repository);
  std::optional<MarketList> out;
  // Binance is named twice to show that a repeat costs no second request and adds no second set of
  // rows.
  service.searchMarketsAcrossBrokers(
      {SupportedBroker::binance, SupportedBroker::binance, SupportedBroker::igGroup, SupportedBroker::bybit}, "",
      [&](MarketList r) { out = std::move(r); });
  h.loop.runUntil([&] { return out.has_value(); });
  ASSERT_TRUE(out);
  EXPECT_EQ(marketEpics(*out), (std::vector<std::string>{"SYM0USDT", "SYM1USDT", "ETHBTC", "BTCUSDT"}))
      << "Binance first; IG, not linked, adds nothing";
  EXPECT_EQ(h.exchange.count("GET", "/api/v3/exchangeInfo"), 1u);
  EXPECT_EQ(h.exchange.count("GET", "/v5/market/instruments-info"), 1u);
}

// Kraken's market data is taken from Binance, and the rows name Binance, not Kraken, as their
// broker.
TEST(MarketRepository, TheKrakenDistributorSearchesBinance) {
  MarketSearchHarness h;
  h.exchange.route("GET", "/api/v3/exchangeInfo", [](const FakeServer::Request&) { return FakeServer::Reply{200, fakeExchangeInfo(1)}; });
  std::optional<Outcome<MarketList>> out;
  h.repository->searchMarketsForDistributor(MarketDataDistributor::fromConnectedBroker(SupportedBroker::kraken), "",
                                            [&](Outcome<MarketList> r) { out.emplace(std::move(r)); });
  h.loop.runUntil([&] { return out.has_value(); });
  // The first part checks that an answer came, the second that it is a success; value() may be
  // read only after both.
  ASSERT_TRUE(out && *out);
  ASSERT_FALSE(out->value().empty());
  EXPECT_EQ(out->value().front().broker(), SupportedBroker::binance);
}

// Traces the search delay on the manual clock: "BTC" at 0 ms, "BTCU" at 300 ms, which restarts the
// wait of 500 ms, so the one search goes out at 800 ms.
TEST(WorkspaceSearch, ShortQueriesAnswerAtOnceAndOnlyTheLastOfQuickQueriesSearches) {
  MarketSearchHarness h;
  h.exchange.route("GET", "/api/v3/exchangeInfo", [](const FakeServer::Request&) {
    return FakeServer::Reply{200, R"({"symbols":[{"symbol":"BTCUSDT","status":"TRADING"},{"symbol":"ETHUSDT","status":"TRADING"}]})"};
  });
  h.exchange.route("GET", "/v5/market/instruments-info", [](const FakeServer::Request&) {
    return FakeServer::Reply{200, R"({"result":{"list":[{"symbol":"BTCUSDC"},{"symbol":"ETHUSDC"}]}})"};
  });
  ProviderContainer container(
      {marketServiceProvider.overrideWithValue(std::make_shared<MarketService>(*h.repository)),
       linkedBrokersProvider.overrideWithValue(std::vector<BrokerEnvKey>{BrokerEnvKey{SupportedBroker::bybit, false}})},
      nullptr, &h.loop);
  WorkspaceSearchCoordinator coordinator(h.loop);
  // One slot for each question, empty until answered, so an empty list can be told from no answer
  // yet.
  std::vector<std::optional<MarketList>> answers(4);
  auto ask = [&](WorkspaceSearchCoordinator& c, std::size_t i, const std::string& query) {
    performMarketSearchAction(SupportedBroker::binance, c, query, container,
                              [&answers, i](MarketList markets) { answers[i] = std::move(markets); });
  };
  ask(coordinator, 0, "BT");
  // Checked without running the loop, so the answer must come within the call itself. Two
  // characters are too few; the three of "BTC" are enough to wait.
  ASSERT_TRUE(answers[0]);
  EXPECT_TRUE(answers[0]->empty()) << "too short: answered at once";
  ask(coordinator, 1, "BTC");
  h.loop.advance(milliseconds(300));
  ask(coordinator, 2, "BTCU");
  ASSERT_TRUE(answers[1]);
  EXPECT_TRUE(answers[1]->empty()) << "a newer query replaces the waiting one";
  // This stops at 799 ms, one millisecond before the wait ends. It is also past 500 ms, when the
  // replaced "BTC" would have been sent.
  h.loop.advance(milliseconds(499));
  EXPECT_FALSE(answers[2]);
  EXPECT_EQ(h.exchange.count("GET", "/api/v3/exchangeInfo"), 0u) << "still settling";
  h.loop.advance(milliseconds(1));
  // Advancing the clock ends the wait, but the replies come over real sockets, so the loop has to
  // run until they are in.
  h.loop.runUntil([&] { return answers[2].has_value(); });
  ASSERT_TRUE(answers[2]);
  EXPECT_EQ(marketEpics(*answers[2]), (std::vector<std::string>{"BTCUSDT", "BTCUSDC"}))
      << "the workspace's broker first, then the linked one";
  // One request for two waiting queries: the replaced "BTC" was dropped, not merely ignored when
  // its reply came.
  EXPECT_EQ(h.exchange.count("GET", "/api/v3/exchangeInfo"), 1u);

  {
    // The inner scope destroys this coordinator while "ETH" is still waiting. Its destructor
    // answers the callback, so the answers have to outlive it.
    WorkspaceSearchCoordinator leaving(h.loop);
    ask(leaving, 3, "ETH");
  }
  ASSERT_TRUE(answers[3]);
  EXPECT_TRUE(answers[3]->empty()) << "a closed workspace answers its waiting search";
  // 600 ms is past the wait of 500, so a timer left behind would fire here and raise the request
  // count.
  h.loop.advance(milliseconds(600));
  h.loop.runPending();
  EXPECT_EQ(h.exchange.count("GET", "/api/v3/exchangeInfo"), 1u) << "and never sends it";
}

}  // namespace
}  // namespace zedevid
