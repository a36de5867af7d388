#pragma once

// The market-data entries of a window's state container: the window's stream health tracker, the
// streaming repositories (one per broker account, kept for the container's life) and the one of the
// workspace on screen, the account of that workspace, and whether an account is read-only.
// A workspace sub-window overrides both streaming entries with its relay to the main window.

#include <memory>
#include <optional>

#include "app/core/state/provider_container.h"
#include "app/features/market_data/application/market_stream_health_tracker.h"
#include "app/features/market_data/data/direct_chart_subscription.h"
#include "app/features/market_data/domain/broker_env_key.h"
#include "app/features/market_data/domain/market_streaming_repository.h"

namespace zedevid {

class HttpTransport;
class NetworkThread;

// The hosts of the market-data services (settings with the real defaults; tests give loopback ones).
struct MarketDataHosts {
  DirectStreamHosts streams;
};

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

extern const Family<Provider<MarketStreamingRepositoryPtr>, BrokerEnvKey> marketStreamingRepositoryFamily;
extern const Provider<MarketStreamingRepositoryPtr> marketStreamingRepositoryProvider;

}  // namespace zedevid
