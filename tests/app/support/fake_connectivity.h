/*
 * Replaces the sources the connectivity code listens to with objects a test steers by hand. State
 * is set through public fields, changes are pushed through change(), set() or the broadcasts, and
 * calls made in the other direction are counted or flagged for later checks. Callbacks run at once
 * on the caller's stack, so there is no waiting between a change and its effect here.
 */
#pragma once

// Stand-ins for the connectivity tests: the platform's interface monitor, the market stream
// health tracker, the open positions and the alert output.

#include <optional>
#include <string>
#include <vector>

#include "app/core/connectivity/connectivity_controller.h"

namespace zedevid::testing {

class FakeInterfaceMonitor final : public NetworkInterfaceMonitor {
 public:
  // Answers before it returns, so callers see the result inside their own call. While failCheck is
  // set, every check reports no list and an error text.
  void checkConnectivity(std::function<void(std::optional<InterfaceList>, std::string)> done) override {
    if (failCheck) {
      done(std::nullopt, "PlatformException(unavailable)");
    } else {
      done(current, "");
    }
  }
  void listen(std::function<void(const InterfaceList&)> onChange, std::function<void(const std::string&)> onError) override {
    onChange_ = std::move(onChange);
    onError_ = std::move(onError);
  }
  void stopListening() override {
    // Only the change callback is dropped. A later change() still updates the current list, which
    // a new check would report, but tells no listener.
    onChange_ = nullptr;
    stopped = true;
  }
  void change(InterfaceList list) {
    // The list is stored before the listener is told, so a check made from inside the callback
    // already sees the new interfaces.
    current = list;
    if (onChange_) onChange_(list);
  }
  InterfaceList current{NetworkInterfaceKind::wifi};
  bool failCheck = false;
  bool stopped = false;

 private:
  std::function<void(const InterfaceList&)> onChange_;
  std::function<void(const std::string&)> onError_;
};

// Setting a field such as healthy raises no event by itself. A test that wants its listeners told
// must also emit on events.
class FakeStreamHealth final : public MarketStreamHealthSource {
 public:
  Broadcast<MarketStreamHealthEvent>& onHealthChanged() override { return events; }
  bool isHealthy() const override { return healthy; }
  bool hasActiveSubscriptions() const override { return streams; }
  int maxReconnectAttempts() const override { return attempts; }
  std::optional<DateTime> lastDataReceivedAt() const override { return lastData; }
  void triggerFastReconnect() override { ++fastReconnects; }
  void pauseWatchdog() override { watchdogPaused = true; }
  void resumeWatchdog() override { watchdogPaused = false; }

  Broadcast<MarketStreamHealthEvent> events;
  bool healthy = true;
  bool streams = false;
  int attempts = 0;
  std::optional<DateTime> lastData;
  int fastReconnects = 0;
  bool watchdogPaused = false;
};

class FakePositions final : public OpenPositionsSource {
 public:
  int count() const override { return n; }
  Broadcast<int>& onCountChanged() override { return changes; }
  void reconcile() override { ++reconciles; }
  // Updates the count first, so a listener calling count() gets the number it was just sent. An
  // unchanged number is emitted again too, whereas writing n directly stays silent.
  void set(int count) {
    n = count;
    changes.emit(count);
  }
  Broadcast<int> changes;
  int n = 0;
  int reconciles = 0;
};

class RecordingFeedback final : public SensoryFeedback {
 public:
  void heavyImpact() override { ++heavy; }
  void lightImpact() override { ++light; }
  void alertSound() override { ++sounds; }
  int heavy = 0, light = 0, sounds = 0;
};

}  // namespace zedevid::testing
