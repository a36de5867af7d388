/*
 * Watches whether registered streams still deliver data and broadcasts a combined health state.
 * Feeds register under an id and then report data, connections and reconnection attempts, while a
 * repeating timer flags those that have gone silent. Reports and timer write to the same registry,
 * from which each event is computed afresh. Nothing is locked, so calls belong on the loop's
 * thread. Once disposed, it takes no registrations and sends no events.
 */
#include "app/features/market_data/application/market_stream_health_tracker.h"

#include <algorithm>
#include <exception>

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kTrackerTag = "MarketStreamHealthTracker";

// Rethrows to recover the type of the error, so the pointer must not be null; the caller takes it
// inside a catch block.
std::string describeCallbackError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}
}  // namespace

MarketStreamHealthTracker::MarketStreamHealthTracker(EventLoop& loop) : loop_(loop) { startWatchdog(); }

MarketStreamHealthTracker::~MarketStreamHealthTracker() { dispose(); }

// The pointer refers into the registry, so use it before an entry is added or removed.
StreamSubscriptionInfo* MarketStreamHealthTracker::find(const std::string& trackerId) {
  const auto it = std::find_if(registry_.begin(), registry_.end(),
                               [&](const StreamSubscriptionInfo& s) { return s.trackerId == trackerId; });
  return it == registry_.end() ? nullptr : &*it;
}

// An id that is already known has its entry replaced, callback included, so the count does not
// grow. The clock starts now, which gives a new stream the full allowed silence before it can be
// flagged.
void MarketStreamHealthTracker::registerSubscription(const std::string& trackerId,
                                                     std::function<void()> onFastReconnect) {
  if (disposed_) return;
  StreamSubscriptionInfo info{trackerId, std::move(onFastReconnect), false, 0, loop_.now()};
  if (auto* existing = find(trackerId)) {
    *existing = std::move(info);
  } else {
    registry_.push_back(std::move(info));
  }
  AppLog::i("Registered stream subscription: " + trackerId + " (active: " + std::to_string(registry_.size()) + ")",
            kTrackerTag);
  emitHealth();
}

void MarketStreamHealthTracker::unregisterSubscription(const std::string& trackerId) {
  const auto it = std::find_if(registry_.begin(), registry_.end(),
                               [&](const StreamSubscriptionInfo& s) { return s.trackerId == trackerId; });
  if (it == registry_.end()) return;
  registry_.erase(it);
  AppLog::i("Unregistered stream subscription: " + trackerId + " (remaining: " + std::to_string(registry_.size()) +
                ")",
            kTrackerTag);
  // Removing the only stale stream makes the rest healthy, so listeners have to hear of it.
  emitHealth();
}

void MarketStreamHealthTracker::notifyDataReceived(const std::string& trackerId) {
  auto* info = find(trackerId);
  if (info == nullptr) return;
  const bool wasStale = info->isStale;
  info->isStale = false;
  info->reconnectAttempts = 0;
  info->lastDataReceivedAt = loop_.now();
  // Data may arrive very often, so an event goes out only when a stale stream recovers.
  if (wasStale) {
    AppLog::i("Stream " + trackerId + " resumed receiving data", kTrackerTag);
    emitHealth();
  }
}

void MarketStreamHealthTracker::notifyConnected(const std::string& trackerId) {
  auto* info = find(trackerId);
  if (info == nullptr) return;
  info->isStale = false;
  info->reconnectAttempts = 0;
  // A new connection counts as data, otherwise the next check could flag it for the silence before
  // it.
  info->lastDataReceivedAt = loop_.now();
  AppLog::i("Stream " + trackerId + " connected and healthy", kTrackerTag);
  emitHealth();
}

void MarketStreamHealthTracker::notifyReconnecting(const std::string& trackerId, int attempt) {
  auto* info = find(trackerId);
  if (info == nullptr) return;
  info->isStale = true;
  // The feed's own attempt number replaces whatever the watchdog had counted.
  info->reconnectAttempts = attempt;
  AppLog::w("Stream " + trackerId + " is reconnecting (attempt " + std::to_string(attempt) + ")", kTrackerTag);
  emitHealth();
}

// With no streams registered the answer is true.
bool MarketStreamHealthTracker::isHealthy() const {
  return std::none_of(registry_.begin(), registry_.end(), [](const StreamSubscriptionInfo& s) { return s.isStale; });
}

int MarketStreamHealthTracker::maxReconnectAttempts() const {
  int most = 0;
  for (const auto& s : registry_) most = std::max(most, s.reconnectAttempts);
  return most;
}

// One lively stream sets this time for all, so it does not reveal a silent one; `isHealthy` does.
std::optional<DateTime> MarketStreamHealthTracker::lastDataReceivedAt() const {
  std::optional<DateTime> newest;
  for (const auto& s : registry_) {
    if (!newest || newest->isBefore(s.lastDataReceivedAt)) newest = s.lastDataReceivedAt;
  }
  return newest;
}

void MarketStreamHealthTracker::triggerFastReconnect() {
  AppLog::i("Triggering fast reconnect on " + std::to_string(registry_.size()) + " subscriptions...", kTrackerTag);
  // A callback may register or unregister streams: walk a copy of the callbacks.
  std::vector<std::pair<std::string, std::function<void()>>> callbacks;
  for (const auto& s : registry_) callbacks.emplace_back(s.trackerId, s.onFastReconnect);
  for (const auto& [id, callback] : callbacks) {
    // Each callback is guarded on its own, so one that throws does not stop the others from
    // reconnecting.
    try {
      if (callback) callback();
    } catch (...) {
      AppLog::w("Failed fast reconnect for " + id + ": " + describeCallbackError(std::current_exception()), kTrackerTag);
    }
  }
}

void MarketStreamHealthTracker::pauseWatchdog() {
  if (watchdog_) loop_.cancel(*watchdog_);
  watchdog_.reset();
  AppLog::d("MarketStreamHealthTracker watchdog paused.", kTrackerTag);
}

void MarketStreamHealthTracker::resumeWatchdog() {
  // A running watchdog is left alone, so there is one timer at a time.
  if (watchdog_ || disposed_) return;
  startWatchdog();
  // Silence during the pause counts, so a stream that went quiet is flagged now and not a full
  // period later.
  checkFreshness();
  AppLog::d("MarketStreamHealthTracker watchdog resumed.", kTrackerTag);
}

void MarketStreamHealthTracker::startWatchdog() {
  watchdog_ = loop_.schedule(kWatchdogPeriod, [this] {
    watchdog_.reset();
    // Rearmed before the check: if a health listener pauses the watchdog during the check, it
    // cancels this new timer and the pause holds.
    startWatchdog();
    checkFreshness();
  });
}

void MarketStreamHealthTracker::checkFreshness() {
  if (registry_.empty()) return;
  const DateTime now = loop_.now();
  bool flagged = false;
  for (auto& s : registry_) {
    // A stale stream is skipped, so the watchdog adds one attempt per silence, not one per period.
    if (s.isStale) continue;
    const Duration silence = now.difference(s.lastDataReceivedAt);
    // Silence of exactly `kStaleAfter` still passes.
    if (silence <= kStaleAfter) continue;
    AppLog::w("Stream " + s.trackerId + " stale (no data for " + std::to_string(silence.count() / 1'000'000) +
                  "s). Flagging reconnecting...",
              kTrackerTag);
    s.isStale = true;
    s.reconnectAttempts += 1;
    flagged = true;
  }
  // One event after the loop covers all newly flagged streams, and a listener may then change the
  // registry without disturbing the walk.
  if (flagged) emitHealth();
}

void MarketStreamHealthTracker::emitHealth() {
  if (disposed_) return;
  events_.emit(MarketStreamHealthEvent{isHealthy(), maxReconnectAttempts(), lastDataReceivedAt()});
}

// May be called more than once; the destructor does so too. The timer has to be cancelled because
// its callback holds `this`.
void MarketStreamHealthTracker::dispose() {
  if (disposed_) return;
  if (watchdog_) loop_.cancel(*watchdog_);
  watchdog_.reset();
  registry_.clear();
  disposed_ = true;
  events_.close();
}

}  // namespace zedevid
