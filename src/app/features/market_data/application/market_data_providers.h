#pragma once

// The market-data entries of a window's state container: the window's stream health tracker, candle
// history, the streaming repositories (one per broker account, kept for the container's life) and
// the one of the workspace on screen, the account of that workspace, and whether an account is
// read-only. The window's transport and loop outlive the container, so entries refer to them.
// A workspace sub-window overrides both streaming entries with its relay to the main window.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <optional>

#include "app/core/state/provider_container.h"
#include "app/features/market_data/application/candle_service.h"
#include "app/features/market_data/application/market_stream_health_tracker.h"
#include "app/features/market_data/application/markets_service.h"
#include "app/features/market_data/data/chart_persistence_repositories.h"
#include "app/features/market_data/data/direct_chart_subscription.h"
#include "app/features/market_data/data/markets_repository.h"
#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/market_data/domain/market_streaming_repository.h"

namespace zedevid {

class HttpTransport;
class NetworkThread;

// The hosts of the market-data services (settings with the real defaults; tests give loopback ones).
struct MarketDataHosts {
  DirectStreamHosts streams;
  CandleHistoryHosts history;
};

// The hosts from the program's configuration; each key overrides its default when set:
// BINANCE_STREAM_URL, BYBIT_STREAM_URL (wss), BINANCE_REST_URLS (the mirrors, comma-separated),
// BYBIT_REST_URL, FINANCE_CHART_URLS (the two query hosts, comma-separated), TBANK_REST_URL.
MarketDataHosts marketDataHosts(const std::function<std::string(std::string_view key)>& get);

// The window's pieces the market data needs; given by the window.
struct MarketDataPlatform {
  EventLoop* loop = nullptr;
  NetworkThread* network = nullptr;
  HttpTransport* transport = nullptr;
  MarketDataHosts hosts;
};

extern const Provider<std::shared_ptr<MarketDataPlatform>> marketDataPlatformProvider;

// The window's tracker; the window's services own it (their connectivity controller watches it).
extern const Provider<std::shared_ptr<MarketStreamHealthTracker>> marketStreamHealthTrackerProvider;

// The broker account of the workspace on screen; unset parts read as Binance and demo.
struct ActiveWorkspaceAccount {
  std::optional<SupportedBroker> broker;
  std::optional<bool> isDemo;
  bool operator==(const ActiveWorkspaceAccount&) const = default;
  BrokerEnvKey key() const { return BrokerEnvKey{broker.value_or(SupportedBroker::binance), isDemo.value_or(true)}; }
};

class ActiveWorkspaceAccountNotifier : public Notifier<std::optional<ActiveWorkspaceAccount>> {
 public:
  std::optional<ActiveWorkspaceAccount> build(Ref&) override { return std::nullopt; }
  // A workspace opened (or switched account); none when it closed.
  void set(std::optional<ActiveWorkspaceAccount> account) { setState(std::move(account)); }
};

extern const NotifierProvider<ActiveWorkspaceAccountNotifier> activeWorkspaceAccountProvider;

// True for an account without trading keys: a Binance or Bybit account of that environment whose
// ids all end in "_readonly", "_sandbox" or "_public", or none at all; false at once for other
// brokers; true when the accounts cannot be read.
extern const Family<AsyncProvider<bool>, BrokerEnvKey> isBrokerReadOnlyProvider;

extern const Provider<std::shared_ptr<CandleRepository>> candleRepositoryProvider;
extern const Provider<std::shared_ptr<CandleService>> candleServiceProvider;

extern const Provider<std::shared_ptr<ChartProfileRepository>> chartProfileRepositoryProvider;
extern const Provider<std::shared_ptr<ChartDrawingsRepository>> chartDrawingsRepositoryProvider;
// The newest profile of an account; dropped when nobody watches it.
extern const Family<AsyncProvider<std::optional<ChartProfile>>, BrokerEnvKey> latestChartProfileProvider;

extern const Family<Provider<MarketStreamingRepositoryPtr>, BrokerEnvKey> marketStreamingRepositoryFamily;
extern const Provider<MarketStreamingRepositoryPtr> marketStreamingRepositoryProvider;

// The active broker workspace's broker, read when asked; none while no workspace is active.
extern const Provider<ActiveBrokerSource> activeBrokerSourceProvider;
extern const Provider<std::shared_ptr<MarketsRepository>> marketsRepositoryProvider;
extern const Provider<std::shared_ptr<MarketsService>> marketsServiceProvider;

}  // namespace zedevid
