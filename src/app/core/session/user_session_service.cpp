/*
 * Counts active seconds in memory, mirrors them to the preferences and sends them to the backend.
 * A session start or a return to the foreground arms the heartbeat; each tick adds 60 seconds and
 * may lead to flush, the one place that sends. Pausing, stopping and disposing cancel the timer
 * first and then flush what is left. Backend replies arrive later, so their callbacks check a weak
 * pointer before touching the service.
 */
#include "app/core/session/user_session_service.h"

#include <ctime>
#include <utility>

#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"
#include "domain/services/supabase_service.h"
#include "domain/storage/preferences_store.h"

namespace zedevid {

namespace {
constexpr std::string_view kUserSessionServiceTag = "UserSessionService";
}

std::optional<std::string> GatewaySessionTimeBackend::signedInUserId() const {
  if (!gateway_.isInitialized()) return std::nullopt;
  const auto user = gateway_.repository().currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

void GatewaySessionTimeBackend::recordSessionStart(int throttleMinutes, const std::string& timeZone, Done done) {
  // The value the procedure returns is not used; only the error is handed on.
  gateway_.rpcScalar<Json>("record_session_start", Json{{"p_throttle_minutes", throttleMinutes}, {"p_timezone", timeZone}},
                           [done = std::move(done)](Outcome<Json> r) { done(r.error()); });
}

void GatewaySessionTimeBackend::incrementTimeSpent(int seconds, Done done) {
  gateway_.rpcScalar<Json>("increment_user_time_spent", Json{{"p_seconds", seconds}},
                           [done = std::move(done)](Outcome<Json> r) { done(r.error()); });
}

std::string localTimeZoneName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16] = {};
  std::strftime(buffer, sizeof buffer, "%Z", &local);
  return buffer;
}

UserSessionService::UserSessionService(SessionTimeBackend& backend, PreferencesStore* preferences, EventLoop& loop,
                                       std::function<std::string()> timeZoneName)
    : backend_(backend), preferences_(preferences), loop_(loop), timeZoneName_(std::move(timeZoneName)) {
  restorePendingSeconds();
}

UserSessionService::~UserSessionService() {
  stopHeartbeat();
  // Expires the weak pointers held by sends still under way, whose callbacks then return without
  // touching the destroyed service.
  alive_.reset();
}

void UserSessionService::restorePendingSeconds() {
  if (!preferences_) return;
  std::optional<std::int64_t> stored;
  try {
    stored = preferences_->getInt(kPendingKey);
  } catch (const std::exception& e) {
    AppLog::d(std::string("Failed to read pending seconds: ") + e.what(), kUserSessionServiceTag);
  }
  // With no store, a failed read or nothing positive stored, counting starts from zero.
  if (stored && *stored > 0) {
    pending_ += static_cast<int>(*stored);
    AppLog::d("Restored " + std::to_string(*stored) + " uncommitted session seconds from cache", kUserSessionServiceTag);
  }
}

void UserSessionService::startSession(const std::string& userId) {
  userId_ = userId;
  if (!started_) {
    started_ = true;  // before the call, so that a second start does not call again
    std::weak_ptr<int> alive = alive_;
    backend_.recordSessionStart(kThrottleMinutes, timeZoneName_ ? timeZoneName_() : std::string(),
                                [alive, userId](std::exception_ptr error) {
                                  if (alive.expired()) return;
                                  if (error) {
                                    AppLog::w("Failed to record session start via RPC: " + errorText(error), kUserSessionServiceTag);
                                  } else {
                                    AppLog::d("Session start recorded for user: " + userId, kUserSessionServiceTag);
                                  }
                                });
  }
  // While the program is paused no timer starts; onAppResumed arms it later.
  if (active_) startHeartbeat();
  // The bar is lower here than on a tick: 120 restored seconds go out at once, where the heartbeat
  // would wait for 180.
  if (pending_ >= kStartFlushThreshold) flush();
}

void UserSessionService::startHeartbeat() {
  // Cancelling the earlier timer first keeps at most one heartbeat running, however often this is
  // called; two would count each minute twice.
  stopHeartbeat();
  std::weak_ptr<int> alive = alive_;
  heartbeat_ = loop_.schedule(kHeartbeat, [this, alive] {
    if (alive.expired()) return;
    // This timer has already fired, so its id is forgotten before startHeartbeat would try to
    // cancel it.
    heartbeat_.reset();
    startHeartbeat();  // periodic: the next tick is due 60 seconds after this one
    onHeartbeatTick();
  });
}

void UserSessionService::stopHeartbeat() {
  if (heartbeat_) loop_.cancel(*heartbeat_);
  heartbeat_.reset();
}

void UserSessionService::onHeartbeatTick() {
  if (!active_ || !userId_) return;
  pending_ += 60;
  // Stores the whole total, not the increment, and does so before any send, so the seconds outlast
  // a crash during it.
  if (preferences_) {
    try {
      preferences_->setInt(kPendingKey, pending_);
    } catch (const std::exception& e) {
      AppLog::d(std::string("Failed to cache pending seconds: ") + e.what(), kUserSessionServiceTag);
    }
  }
  // From zero the third tick reaches 180 and sends. If that send fails, the next tick makes it 240
  // and tries again with the full amount.
  if (pending_ >= kFlushThreshold) flush();
}

void UserSessionService::dropPending(const char* why) {
  AppLog::d("Dropped " + std::to_string(pending_) + " session seconds: " + why, kUserSessionServiceTag);
  pending_ = 0;
  // The stored copy must go too, or restorePendingSeconds would bring the dropped seconds back at
  // the next start.
  if (preferences_) {
    try {
      preferences_->remove(kPendingKey);
    } catch (const std::exception& e) {
      AppLog::d(std::string("Failed to remove pending seconds key: ") + e.what(), kUserSessionServiceTag);
    }
  }
}

void UserSessionService::flush(const std::optional<std::string>& forUser) {
  // Fixed now, because ticks may raise pending_ before the reply arrives.
  const int amount = pending_;
  if (amount <= 0) return;
  const auto signedIn = backend_.signedInUserId();
  if (!signedIn) {
    // The user these seconds were counted for has gone; nobody else is credited with them.
    if (forUser) dropPending("their user signed out");
    // Without a named user the seconds stay pending for a later flush.
    return;
  }
  if (forUser && *forUser != *signedIn) {
    dropPending("they belong to another user");
    return;
  }
  if (sending_) return;  // the running send takes what it took; the next one takes the rest
  sending_ = true;
  std::weak_ptr<int> alive = alive_;
  const std::string user = *signedIn;
  backend_.incrementTimeSpent(amount, [this, alive, amount, user](std::exception_ptr error) {
    if (alive.expired()) return;
    // Cleared on failure as well; otherwise no later flush could send.
    sending_ = false;
    if (error) {
      AppLog::w("Failed to flush session time spent to Supabase: " + errorText(error), kUserSessionServiceTag);
      return;
    }
    // Subtracts only what was sent: with 180 sent and a tick during the send, 240 - 180 leaves 60
    // pending. If the seconds were dropped meanwhile, 0 - 180 is held at 0.
    pending_ = std::max(0, pending_ - amount);
    if (preferences_) {
      try {
        // Heartbeats during the send keep their seconds in the store.
        if (pending_ > 0) {
          preferences_->setInt(kPendingKey, pending_);
        } else {
          preferences_->remove(kPendingKey);
        }
      } catch (const std::exception& e) {
        AppLog::d(std::string("Failed to remove pending seconds key: ") + e.what(), kUserSessionServiceTag);
      }
    }
    AppLog::d("Successfully flushed " + std::to_string(amount) + " seconds to user " + user, kUserSessionServiceTag);
  });
}

void UserSessionService::onAppResumed() {
  // Set even when nobody is signed in, so that a later startSession arms the heartbeat.
  active_ = true;
  const auto signedIn = backend_.signedInUserId();
  if (!signedIn) return;
  if (started_) {
    startHeartbeat();
  } else {
    startSession(*signedIn);
  }
}

void UserSessionService::onAppPaused() {
  active_ = false;
  stopHeartbeat();
  flush();
}

void UserSessionService::stopSession() {
  stopHeartbeat();
  // Lets the next startSession record a new session start.
  started_ = false;
  const auto user = std::move(userId_);
  // A moved-from optional still holds a value, so it is emptied explicitly; ticks count nothing
  // without a user.
  userId_.reset();
  // Names the user who is leaving, so flush drops the seconds if the backend now reports somebody
  // else or nobody.
  flush(user);
}

void UserSessionService::dispose() {
  // A second call does nothing. The destructor does not flush, so the last seconds are sent only
  // if this runs before it.
  if (disposed_) return;
  disposed_ = true;
  stopHeartbeat();
  flush();
}

}  // namespace zedevid
