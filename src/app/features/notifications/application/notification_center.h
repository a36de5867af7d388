#pragma once

// In-app notifications (table notifications): the record, its table access, and the list state
// with the unread count behind the notification centre. A row is due once its scheduled_send has
// passed; "now" is always sent as a UTC time with its zone, so the comparison does not depend on
// the device's time zone. Loop thread only.

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/broadcast.h"
#include "app/core/state/async_value.h"
#include "domain/core/date_time.h"
#include "domain/core/json.h"
#include "domain/services/outcome.h"
#include "domain/core/subscription.h"

namespace zedevid {

class AuthRepository;
class EventLoop;
class SupabaseService;

inline constexpr const char* kRiskAlertTitle = "Zaziro Vererovi Alert";

struct NotificationModel {
  std::string id;
  std::string userId;
  std::string title;
  std::string body;
  std::string type = "system";
  bool isRead = false;
  Json data;  // null when absent
  DateTime scheduledSend;
  DateTime createdAt;

  // Fails when a required value is absent, not a text, or a time does not parse.
  static NotificationModel fromJson(const Json& row);
  Json toJson() const;
  NotificationModel read() const {
    NotificationModel copy = *this;
    copy.isRead = true;
    return copy;
  }
  bool operator==(const NotificationModel&) const = default;
};

class NotificationRepository {
 public:
  using Done = std::function<void(std::exception_ptr)>;
  static constexpr int kPageSize = 20;

  NotificationRepository(SupabaseService& gateway, EventLoop& loop) : gateway_(gateway), loop_(loop) {}

  // The 20 newest due notifications of the user, newest first.
  void fetchNotifications(const std::string& userId, std::function<void(Outcome<std::vector<NotificationModel>>)> done);
  void getUnreadCount(const std::string& userId, std::function<void(Outcome<int>)> done);
  void markAsRead(const std::string& id, Done done);
  void markAllAsRead(const std::string& userId, Done done);
  // The risk guard's alert: type "danger", due now.
  void createNotification(const std::string& message, const std::string& userId, Done done);

 private:
  std::string nowText() const;

  SupabaseService& gateway_;
  EventLoop& loop_;
};

class NotificationService {
 public:
  using State = AsyncValue<std::vector<NotificationModel>>;
  using CountState = AsyncValue<int>;

  NotificationService(NotificationRepository& repository, AuthRepository& auth);
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  const State& state() const { return state_; }
  const CountState& unreadCount() const { return count_; }
  Broadcast<State>& onChanged() { return changes_; }
  Broadcast<CountState>& onUnreadCountChanged() { return countChanges_; }

  void reload();
  void refreshUnreadCount();
  // Optimistic: the list changes at once; the count is refreshed once the backend confirmed.
  void markAsRead(const std::string& id, std::function<void(std::exception_ptr)> done = nullptr);
  void markAllAsRead(std::function<void(std::exception_ptr)> done = nullptr);

 private:
  void set(State next);
  void setCount(CountState next);

  NotificationRepository& repository_;
  AuthRepository& auth_;
  State state_ = State::loading();
  CountState count_ = CountState::loading();
  Broadcast<State> changes_;
  Broadcast<CountState> countChanges_;
  Subscription authListener_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
