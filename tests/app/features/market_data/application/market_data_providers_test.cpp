// The market-data entries: the account key, which repository the workspace on screen gets, the
// read-only flag while it loads, which feed each broker's symbol gets, and the host settings.

#include "app/features/market_data/application/market_data_providers.h"

#include <gtest/gtest.h>

#include <map>

#include "app/core/state/core_providers.h"
#include "app/features/market_data/data/market_streaming_repository.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Two keys built apart from the same broker and flag must compare equal and hash equal, or a
// hashed lookup by key would miss an entry stored under its twin. The demo flag is part of the
// identity, so a broker's demo and live accounts stay apart.
TEST(BrokerEnvKey, EqualityHashAndText) {
  const BrokerEnvKey a{SupportedBroker::binance, true};
  const BrokerEnvKey b{SupportedBroker::binance, true};
  const BrokerEnvKey live{SupportedBroker::binance, false};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, live);
  // The flag enters the hash as 1231 for demo and 1237 for live, XORed with the hash of the
  // broker's enum value. With the same broker on both sides, the two results can't coincide.
  EXPECT_EQ(a.hash(), std::hash<int>()(static_cast<int>(SupportedBroker::binance)) ^ 1231u);
  EXPECT_EQ(live.hash(), std::hash<int>()(static_cast<int>(SupportedBroker::binance)) ^ 1237u);
  EXPECT_EQ(a.toString(), "BrokerEnvKey(broker: binance, isDemo: true)");
}

struct ProvidersFixture : ::testing::Test {
  ManualEventLoop loop;
  SupabaseService gateway{loop};  // no backend: every account reads as it does while loading
  // Declared after the loop and the gateway because its overrides hold their addresses: members
  // are destroyed in reverse order, so the container goes first.
  ProviderContainer container{std::vector<Override>{
      eventLoopProvider.overrideWithValue(&loop), supabaseServiceProvider.overrideWithValue(&gateway),
      marketDataPlatformProvider.overrideWithValue(std::make_shared<MarketDataPlatform>(MarketDataPlatform{&loop, nullptr, nullptr, {}}))}};

  // Reads the provider anew on each call, so a test sees the repository for the account set just
  // before. The cast gives null if the provider serves another type.
  std::shared_ptr<MarketStreamingRepository> repository() {
    return std::dynamic_pointer_cast<MarketStreamingRepository>(container.read(marketStreamingRepositoryProvider));
  }
};

TEST_F(ProvidersFixture, WithoutAWorkspaceTheBinanceDemoRepositoryServes) {
  const auto r = repository();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->broker(), SupportedBroker::binance);
  EXPECT_TRUE(r->isDemo());
  container.notifier(activeWorkspaceAccountProvider).set(ActiveWorkspaceAccount{SupportedBroker::bybit, false});
  const auto bybit = repository();
  EXPECT_EQ(bybit->broker(), SupportedBroker::bybit);
  EXPECT_FALSE(bybit->isDemo());
  container.notifier(activeWorkspaceAccountProvider).set(ActiveWorkspaceAccount{SupportedBroker::igGroup, std::nullopt});
  EXPECT_TRUE(repository()->isDemo()) << "an unset flag reads as demo";
}

// The flag is a local captured by reference and returned straight away, so the answer has to
// arrive inside the call. A true result shows that the callback ran in time.
TEST_F(ProvidersFixture, ExchangeAccountsAreReadOnlyUntilTheirKeysAreKnownOtherBrokersNever) {
  const auto readOnly = [this](SupportedBroker broker) {
    bool disabled = false;
    container.read(marketStreamingRepositoryFamily(BrokerEnvKey{broker, true}))->getTradingExecutionDisabled([&](bool d) {
      disabled = d;
    });
    return disabled;
  };
  EXPECT_TRUE(readOnly(SupportedBroker::bybit));
  EXPECT_TRUE(readOnly(SupportedBroker::binance));
  EXPECT_FALSE(readOnly(SupportedBroker::igGroup));
}

TEST_F(ProvidersFixture, EachBrokersSymbolGetsItsFeedOrTheEmptyOne) {
  struct Row {
    SupportedBroker broker;
    const char* epic;
    const char* binanceSymbol;  // nullptr: the empty feed
    bool bybit = false;
  };
  // Kraken's slash and OKX's dash are dropped to form the Binance symbol, so ETH-USDT becomes
  // ETHUSDT, while Bybit's feed keeps BTC/USDT as given. ETHUSDC on Coinbase gets the empty feed
  // although it is a crypto pair.
  const Row rows[] = {{SupportedBroker::binance, "BTCUSDT", "BTCUSDT"},
                      {SupportedBroker::bybit, "BTC/USDT", "BTC/USDT", true},
                      {SupportedBroker::kraken, "BTC/USDT", "BTCUSDT"},
                      {SupportedBroker::okx, "ETH-USDT", "ETHUSDT"},
                      {SupportedBroker::tinkoff, "SBER", nullptr},
                      {SupportedBroker::igGroup, "EUR/USD", nullptr},
                      {SupportedBroker::igGroup, "CS.D.EURUSD.CFD.IP", nullptr},
                      {SupportedBroker::oanda, "GBPJPY", nullptr},
                      {SupportedBroker::alpaca, "AAPL", nullptr},
                      {SupportedBroker::coinbasePro, "ETHUSDC", nullptr}};
  for (const Row& row : rows) {
    const auto repository = container.read(marketStreamingRepositoryFamily(BrokerEnvKey{row.broker, true}));
    const auto feed = repository->subscribeChartConsolidatedCandleData(CandleType::mid, row.epic, {}, Resolution::MINUTE);
    ASSERT_TRUE(feed) << row.epic;
    if (row.binanceSymbol == nullptr) {
      EXPECT_TRUE(std::dynamic_pointer_cast<EmptyChartSubscription>(feed)) << row.epic;
      bool done = false;
      // The third handler is the one for the stream's end. The loop is not advanced before the
      // check, so the end must come during listen itself.
      const auto listening = feed->stream().listen({nullptr, nullptr, [&done] { done = true; }});
      EXPECT_TRUE(done) << "the empty feed's listener is done at once: " << row.epic;
      continue;
    }
    const auto direct = std::dynamic_pointer_cast<DirectChartSubscription>(feed);
    ASSERT_TRUE(direct) << row.epic;
    EXPECT_EQ(direct->symbol(), row.binanceSymbol) << row.epic;
    // Checked in both directions: the Bybit row must give the Bybit type, and a direct feed of
    // another broker must not.
    EXPECT_EQ(std::dynamic_pointer_cast<BybitDirectChartSubscription>(feed) != nullptr, row.bybit) << row.epic;
    feed->close();
  }
  bool tradesDone = false;
  // No workspace is set here, so this is the Binance demo repository, and its trade subscription
  // ends before the call returns.
  const auto trades = repository()->subscribeTrade({nullptr, [&tradesDone] { tradesDone = true; }});
  EXPECT_TRUE(tradesDone);
}

TEST(MarketDataHosts, ConfigurationKeysReplaceTheDefaults) {
  const std::map<std::string, std::string> config{{"BINANCE_STREAM_URL", "wss://127.0.0.1:1"},
                                                  {"BINANCE_REST_URLS", "http://a, http://b"},
                                                  {"TBANK_REST_URL", "http://t"}};
  // An absent key reads as an empty string, which leaves the default in place: Bybit's stream host
  // has no entry in the map and keeps its usual address.
  const auto hosts = marketDataHosts([&config](std::string_view key) {
    const auto it = config.find(std::string(key));
    return it == config.end() ? std::string() : it->second;
  });
  EXPECT_EQ(hosts.streams.binance, "wss://127.0.0.1:1");
  EXPECT_EQ(hosts.streams.bybit, "wss://stream.bybit.com");
  // The mirrors come from one comma-separated value, and the space after the comma is not kept in
  // the second address.
  EXPECT_EQ(hosts.history.exchangeAndFinance.exchangeMirrors, (std::vector<std::string>{"http://a", "http://b"}));
  EXPECT_EQ(hosts.history.exchangeAndFinance.financeHosts.size(), 2u);
  EXPECT_EQ(hosts.history.tbank.rest, "http://t");
  EXPECT_EQ(hosts.history.exchangeAndFinance.requestTimeout, seconds(5));
}

}  // namespace
}  // namespace zedevid
