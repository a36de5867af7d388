#pragma once

// The registry of the window's live market streams: it notices streams that went silent, publishes
// a health summary whenever it changes, and asks every stream to reconnect at once when the
// connectivity monitor says so. It measures and reports; it never reconnects a stream by itself.
//
// A stream is stale from a loss (or 25 s of silence, found by a 5 s watchdog on the loop's clock)
// until data or a reconnection arrives; it is flagged once per silence. One tracker serves the
// window, kept by its services for the window's life. Loop thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/connectivity/connectivity_controller.h"
#include "app/features/market_data/domain/stream_health_reports.h"
#include "domain/core/event_loop.h"

namespace zedevid {

struct StreamSubscriptionInfo {
  std::string trackerId;
  std::function<void()> onFastReconnect;
  bool isStale = false;
  int reconnectAttempts = 0;
  DateTime lastDataReceivedAt;
};

class MarketStreamHealthTracker final : public MarketStreamHealthSource, public StreamHealthReports {
 public:
  static constexpr Duration kWatchdogPeriod = seconds(5);
  static constexpr Duration kStaleAfter = seconds(25);

  // Starts the watchdog at once.
  explicit MarketStreamHealthTracker(EventLoop& loop);
  ~MarketStreamHealthTracker() override;
  MarketStreamHealthTracker(const MarketStreamHealthTracker&) = delete;
  MarketStreamHealthTracker& operator=(const MarketStreamHealthTracker&) = delete;

  void registerSubscription(const std::string& trackerId, std::function<void()> onFastReconnect) override;
  void unregisterSubscription(const std::string& trackerId) override;
  void notifyDataReceived(const std::string& trackerId) override;
  void notifyConnected(const std::string& trackerId) override;
  void notifyReconnecting(const std::string& trackerId, int attempt) override;

  Broadcast<MarketStreamHealthEvent>& onHealthChanged() override { return events_; }
  bool isHealthy() const override;
  bool hasActiveSubscriptions() const override { return !registry_.empty(); }
  int maxReconnectAttempts() const override;
  std::optional<DateTime> lastDataReceivedAt() const override;
  // Calls every callback in registry order; one that throws is logged and the rest still run.
  void triggerFastReconnect() override;
  void pauseWatchdog() override;
  // Starts the watchdog and checks at once; nothing when it already runs.
  void resumeWatchdog() override;
  // Stops the watchdog, forgets every stream and ends the health events.
  void dispose();

  // One freshness pass, as the watchdog runs it.
  void checkFreshness();
  const std::vector<StreamSubscriptionInfo>& registry() const { return registry_; }

 private:
  StreamSubscriptionInfo* find(const std::string& trackerId);
  void emitHealth();
  void startWatchdog();

  EventLoop& loop_;
  std::vector<StreamSubscriptionInfo> registry_;  // insertion order
  Broadcast<MarketStreamHealthEvent> events_;
  std::optional<TimerId> watchdog_;
  bool disposed_ = false;
};

}  // namespace zedevid
