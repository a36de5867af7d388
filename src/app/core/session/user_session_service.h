#pragma once

// How long a signed-in user actively uses the program: a session start is recorded once per
// sign-in, active time is counted in whole minutes by a 60-second heartbeat, the seconds not yet
// sent are kept in the preferences ("ov_pending_time_spent_seconds") so that a crash loses none,
// and they are sent once 180 have gathered, when the program goes to the background and at
// sign-out. A failed send keeps its seconds pending; only a confirmed one removes them.
//
// One send at a time: a send that would start while another waits for the backend is skipped, so
// no seconds are credited twice. Seconds still pending at sign-out that cannot be sent for their
// user (the backend has no signed-in user any more) are dropped rather than credited to whoever
// signs in next. Everything runs on the main window's loop; the heartbeat is a loop timer.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "domain/core/event_loop.h"

namespace zedevid {

class PreferencesStore;
class SupabaseService;

// The two remote procedures and the signed-in user, as the service needs them.
class SessionTimeBackend {
 public:
  using Done = std::function<void(std::exception_ptr error)>;
  virtual ~SessionTimeBackend() = default;
  virtual std::optional<std::string> signedInUserId() const = 0;
  virtual void recordSessionStart(int throttleMinutes, const std::string& timeZone, Done done) = 0;
  virtual void incrementTimeSpent(int seconds, Done done) = 0;
};

// record_session_start and increment_user_time_spent through the gateway.
class GatewaySessionTimeBackend final : public SessionTimeBackend {
 public:
  explicit GatewaySessionTimeBackend(SupabaseService& gateway) : gateway_(gateway) {}
  std::optional<std::string> signedInUserId() const override;
  void recordSessionStart(int throttleMinutes, const std::string& timeZone, Done done) override;
  void incrementTimeSpent(int seconds, Done done) override;

 private:
  SupabaseService& gateway_;
};

// The abbreviation of the local time zone now ("CET").
std::string localTimeZoneName();

class UserSessionService {
 public:
  static constexpr const char* kPendingKey = "ov_pending_time_spent_seconds";
  static constexpr Duration kHeartbeat = seconds(60);
  static constexpr int kFlushThreshold = 180;
  static constexpr int kStartFlushThreshold = 60;
  static constexpr int kThrottleMinutes = 30;

  // `preferences` may be absent while the store is still opening.
  UserSessionService(SessionTimeBackend& backend, PreferencesStore* preferences, EventLoop& loop,
                     std::function<std::string()> timeZoneName = localTimeZoneName);
  ~UserSessionService();
  UserSessionService(const UserSessionService&) = delete;
  UserSessionService& operator=(const UserSessionService&) = delete;

  void startSession(const std::string& userId);
  void stopSession();
  void onAppResumed();
  void onAppPaused();
  void dispose();

  int pendingSeconds() const { return pending_; }
  bool sessionStarted() const { return started_; }
  bool heartbeatRunning() const { return heartbeat_.has_value(); }
  bool sending() const { return sending_; }

 private:
  void restorePendingSeconds();
  void startHeartbeat();
  void stopHeartbeat();
  void onHeartbeatTick();
  // `forUser`: the seconds belong to this user; absent means whoever is signed in.
  void flush(const std::optional<std::string>& forUser = std::nullopt);
  void dropPending(const char* why);

  SessionTimeBackend& backend_;
  PreferencesStore* preferences_;
  EventLoop& loop_;
  std::function<std::string()> timeZoneName_;
  int pending_ = 0;
  bool active_ = true;
  std::optional<std::string> userId_;
  bool started_ = false;
  bool sending_ = false;
  bool disposed_ = false;
  std::optional<TimerId> heartbeat_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
