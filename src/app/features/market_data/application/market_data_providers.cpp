/*
 * Wires the market-data entries of a window's container and works out the hosts they call. The
 * window supplies its loop, network, transport and hosts through one entry that has to be
 * overridden; the candle and streaming entries draw on it, while the chart, read-only and markets
 * entries go through the backend gateway. The account on screen selects the current streaming
 * repository: its key picks one family entry, which first asks whether that account is read-only.
 * Pieces that are checked and found null end in std::logic_error while the entry is being built,
 * not later at the first request.
 */
#include "app/features/market_data/application/market_data_providers.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"
#include "app/features/market_data/data/market_streaming_repository.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

// Cuts the text at commas, trims each piece and drops the empty ones, so "a,,b" gives "a" and "b".
std::vector<std::string> hostList(const std::string& text) {
  std::vector<std::string> hosts;
  // Position size() is still a valid start for substr and gives an empty piece, so a trailing
  // comma or an empty text costs one harmless pass. The last piece sets `from` to size() + 1,
  // which ends the loop.
  for (std::size_t from = 0; from <= text.size();) {
    const auto comma = std::min(text.find(',', from), text.size());
    const std::string host(trim(text.substr(from, comma - from)));
    if (!host.empty()) hosts.push_back(host);
    from = comma + 1;
  }
  return hosts;
}

}  // namespace

// An empty answer from `get` counts as unset and leaves the default in place. A list replaces the
// default list as a whole rather than adding to it, and one made only of commas and blanks keeps
// the default.
MarketDataHosts marketDataHosts(const std::function<std::string(std::string_view key)>& get) {
  MarketDataHosts hosts;
  if (auto v = get("BINANCE_STREAM_URL"); !v.empty()) hosts.streams.binance = v;
  if (auto v = get("BYBIT_STREAM_URL"); !v.empty()) hosts.streams.bybit = v;
  if (auto v = hostList(get("BINANCE_REST_URLS")); !v.empty()) hosts.history.exchangeAndFinance.exchangeMirrors = v;
  if (auto v = hostList(get("FINANCE_CHART_URLS")); !v.empty()) hosts.history.exchangeAndFinance.financeHosts = v;
  if (auto v = get("BYBIT_REST_URL"); !v.empty()) hosts.history.bybit.rest = v;
  if (auto v = get("TBANK_REST_URL"); !v.empty()) hosts.history.tbank.rest = v;
  return hosts;
}

// Has no value of its own: the container needs an override before an entry that watches this one
// is built.
const Provider<std::shared_ptr<MarketDataPlatform>> marketDataPlatformProvider(
    "marketDataPlatformProvider",
    [](Ref&) -> std::shared_ptr<MarketDataPlatform> {
      throw std::logic_error("marketDataPlatformProvider has no platform: the window must provide it");
    },
    Lifetime::keepAlive);

// The tracker arms its watchdog timer in its constructor, so the loop has to exist already at this
// point.
const Provider<std::shared_ptr<MarketStreamHealthTracker>> marketStreamHealthTrackerProvider(
    "marketStreamHealthTrackerProvider",
    [](Ref& ref) {
      EventLoop* loop = ref.watch(eventLoopProvider);
      if (loop == nullptr) throw std::logic_error("The stream health tracker needs the window's loop");
      return std::make_shared<MarketStreamHealthTracker>(*loop);
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<CandleRepository>> candleRepositoryProvider(
    "candleRepositoryProvider",
    [](Ref& ref) {
      const auto platform = ref.watch(marketDataPlatformProvider);
      // Only the loop and the transport matter here; a platform without a network thread can still
      // serve candle history.
      if (platform->loop == nullptr || platform->transport == nullptr) {
        throw std::logic_error("Candle history needs the window's network transport, and this window has none");
      }
      return std::make_shared<CandleRepository>(*platform->loop, *platform->transport, platform->hosts.history);
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<CandleService>> candleServiceProvider(
    "candleServiceProvider",
    [](Ref& ref) { return std::make_shared<CandleService>(ref.watch(candleRepositoryProvider)); }, Lifetime::keepAlive);

namespace {
// The repositories take the gateway by reference and cannot express a missing one, so null is
// turned into an exception before they are made.
SupabaseService& chartGateway(Ref& ref) {
  SupabaseService* gateway = ref.watch(supabaseServiceProvider);
  if (gateway == nullptr) throw std::logic_error("The chart repositories need the backend gateway");
  return *gateway;
}
}  // namespace

const Provider<std::shared_ptr<ChartProfileRepository>> chartProfileRepositoryProvider(
    "chartProfileRepositoryProvider", [](Ref& ref) { return std::make_shared<ChartProfileRepository>(chartGateway(ref)); },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<ChartDrawingsRepository>> chartDrawingsRepositoryProvider(
    "chartDrawingsRepositoryProvider", [](Ref& ref) { return std::make_shared<ChartDrawingsRepository>(chartGateway(ref)); },
    Lifetime::keepAlive);

// The key is copied into the inner function because that runs after this one has returned. The
// sink is copied into the callback for the same reason. An empty optional is delivered as data,
// not as an error.
const Family<AsyncProvider<std::optional<ChartProfile>>, BrokerEnvKey> latestChartProfileProvider([](const BrokerEnvKey& key) {
  return AsyncProvider<std::optional<ChartProfile>>(
      "latestChartProfileProvider", [key](Ref& ref, AsyncSink<std::optional<ChartProfile>> sink) {
        ref.watch(chartProfileRepositoryProvider)->getLatestProfile(key.broker, key.isDemo, [sink](std::optional<ChartProfile> profile) {
          sink.data(std::move(profile));
        });
      });
});

const NotifierProvider<ActiveWorkspaceAccountNotifier> activeWorkspaceAccountProvider("activeWorkspaceAccountProvider",
                                                                                      Lifetime::keepAlive);

namespace {

// Tests the end of the id only: "main_sandbox" has 12 characters, so its last 8 are compared from
// position 4. The size check comes first because the unsigned subtraction would wrap for an id
// shorter than the suffix.
bool keyless(const std::string& id) {
  for (const char* suffix : {"_readonly", "_sandbox", "_public"}) {
    const std::string s = suffix;
    if (id.size() >= s.size() && id.compare(id.size() - s.size(), s.size(), s) == 0) return true;
  }
  return false;
}

}  // namespace

const Family<AsyncProvider<bool>, BrokerEnvKey> isBrokerReadOnlyProvider([](const BrokerEnvKey& key) {
  return AsyncProvider<bool>("isBrokerReadOnlyProvider", [key](Ref& ref, AsyncSink<bool> sink) {
    // Other brokers are answered before the gateway is touched, so they need neither a backend nor
    // a signed-in user.
    if (key.broker != SupportedBroker::binance && key.broker != SupportedBroker::bybit) return sink.data(false);
    SupabaseService* gateway = ref.watch(supabaseServiceProvider);
    // No gateway, one not yet initialized and no signed-in user all end as an empty user, which
    // reads as read-only below.
    const auto user = gateway != nullptr && gateway->isInitialized() ? gateway->repository().currentUser() : std::nullopt;
    if (!user) return sink.data(true);
    const auto query = SupabaseQuery()
                           .withFilter({"user_id", FilterType::equals, user->id})
                           .withFilter({"broker", FilterType::equals, std::string(enumName(key.broker))})
                           .withFilter({"is_demo", FilterType::equals, key.isDemo});
    // A chart-only row (or one whose access this program does not know) holds no key either.
    gateway->select<std::string>(
        [](const Json& row) {
          // A row without an access mode counts as a trading one. A mode that is null, not text or
          // not "trade" replaces the id with a bare "_readonly", which `keyless` then matches like
          // a real suffix.
          const auto access = row.find("access_mode");
          const bool trades = access == row.end() || (access->is_string() && access->get<std::string>() == "trade");
          return trades ? row.value("id", std::string()) : std::string("_readonly");
        },
        "broker_accounts", "id,access_mode", query,
        [sink](Outcome<std::vector<std::string>> ids) {
          if (!ids) return sink.data(true);
          // Starting from true makes an empty list read-only. One id without a suffix is enough to
          // turn it: "a_readonly" and "b7" together give false.
          bool readOnly = true;
          for (const auto& id : ids.value()) readOnly = readOnly && keyless(id);
          sink.data(readOnly);
        });
  });
});

const Family<Provider<MarketStreamingRepositoryPtr>, BrokerEnvKey> marketStreamingRepositoryFamily(
    [](const BrokerEnvKey& key) {
      return Provider<MarketStreamingRepositoryPtr>(
          "marketStreamingRepositoryFamily",
          [key](Ref& ref) -> MarketStreamingRepositoryPtr {
            const auto readOnlyValue = ref.watch(isBrokerReadOnlyProvider(key));
            // Until there is a value, the broker decides: Binance and Bybit are taken as
            // read-only, the others as not, which matches what the read-only entry answers without
            // account data.
            const bool readOnly = readOnlyValue.hasValue()
                                      ? *readOnlyValue.valueOrNull()
                                      : (key.broker == SupportedBroker::binance || key.broker == SupportedBroker::bybit);
            const auto platform = ref.watch(marketDataPlatformProvider);
            SupabaseService* gateway = ref.watch(supabaseServiceProvider);
            if (gateway == nullptr) throw std::logic_error("The streaming repository needs the backend gateway");
            DirectFeedContext feeds;
            feeds.network = platform->network;
            feeds.loop = platform->loop;
            feeds.tracker = ref.watch(marketStreamHealthTrackerProvider);
            feeds.hosts = platform->hosts.streams;
            return std::make_shared<MarketStreamingRepository>(key.broker, key.isDemo, readOnly, *gateway,
                                                               std::move(feeds));
          },
          Lifetime::keepAlive);
    });

// Hands out the family's entry instead of building a repository, so readers of the same account
// share one. That entry is kept alive, so switching workspaces does not discard it. With no
// account, the default key is used.
const Provider<MarketStreamingRepositoryPtr> marketStreamingRepositoryProvider(
    "marketStreamingRepositoryProvider", [](Ref& ref) {
      const auto account = ref.watch(activeWorkspaceAccountProvider);
      const BrokerEnvKey key = account ? account->key() : BrokerEnvKey{};
      return ref.watch(marketStreamingRepositoryFamily(key));
    });

// Gives out a function, not a broker: the account is looked up at each call, so a markets
// repository built earlier still follows a workspace switch. The function holds the container's
// address and must not be called after the container is gone.
const Provider<ActiveBrokerSource> activeBrokerSourceProvider(
    "activeBrokerSourceProvider",
    [](Ref& ref) -> ActiveBrokerSource {
      ProviderContainer* container = &ref.container();
      return [container]() -> std::optional<SupportedBroker> {
        const auto account = container->read(activeWorkspaceAccountProvider);
        if (!account) return std::nullopt;
        return account->key().broker;
      };
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<MarketsRepository>> marketsRepositoryProvider(
    "marketsRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<MarketsRepository>(*ref.watch(supabaseServiceProvider), ref.watch(activeBrokerSourceProvider));
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<MarketsService>> marketsServiceProvider("marketsServiceProvider", [](Ref& ref) {
  auto repository = ref.watch(marketsRepositoryProvider);
  // The service is built on a plain reference, so its deleter carries the repository's shared
  // pointer and keeps it alive until the service is deleted.
  return std::shared_ptr<MarketsService>(new MarketsService(*repository),
                                         [repository](MarketsService* s) { delete s; });
});

}  // namespace zedevid
