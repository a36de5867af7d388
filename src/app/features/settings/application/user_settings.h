#pragma once

// The signed-in user's preferences row (user_settings): the record, its table access and the state
// holder with per-field optimistic updates that the settings tab shows. A user without a row gets
// the default row written once; a read that fails is an error, never a reason to write defaults
// over a stored row. With nobody signed in the state is empty and no operation writes anything.
//
// A change shows at once; when its write fails (the backend is down, say) the row goes back to the
// one the backend holds and `writeError` says why, so a control never shows a value that was not
// saved and nothing is lost silently. A failed reload keeps the row that is shown; a reload that
// failed without one is tried again when the connection comes back. Loop thread only.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/broadcast.h"
#include "app/core/state/async_value.h"
#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/services/outcome.h"
#include "domain/core/subscription.h"

namespace zedevid {

class AuthRepository;
class EventLoop;
class SupabaseService;

enum class AppThemeMode { system, light, dark };
std::string_view appThemeModeName(AppThemeMode mode);
// Unknown or absent names read as system.
AppThemeMode appThemeModeFromName(const Json& value);

struct UserSettingsChange {
  std::optional<AppThemeMode> themeMode;
  std::optional<std::string> locale;
  std::optional<bool> pushEnabled;
  std::optional<bool> notifyTradeOpened;
  std::optional<bool> notifyTradeClosed;
  std::optional<bool> notifyTradeDuration;
  std::optional<int> tradeDurationAlertMinutes;
};

struct UserSettingsModel {
  std::string userId;
  AppThemeMode themeMode = AppThemeMode::system;
  std::string locale = "en";
  bool pushEnabled = true;
  bool emailEnabled = true;
  bool marketingEnabled = false;
  bool notifyTradeOpened = true;
  bool notifyTradeClosed = true;
  bool notifyTradeDuration = false;
  int tradeDurationAlertMinutes = 60;
  DateTime updatedAt;

  static UserSettingsModel defaults(const std::string& userId, DateTime now);
  // Fails without a text user_id or a readable updated_at.
  static UserSettingsModel fromJson(const Json& row);
  Json toJson() const;
  UserSettingsModel copyWith(DateTime updatedAt, const UserSettingsChange& change) const;
  bool operator==(const UserSettingsModel&) const = default;
};

class UserSettingsRepository {
 public:
  explicit UserSettingsRepository(SupabaseService& gateway) : gateway_(gateway) {}
  // The row, none when the user has no row, or the failure (transport, backend, unreadable row).
  void fetchSettings(const std::string& userId, std::function<void(Outcome<std::optional<UserSettingsModel>>)> done);
  void updateSettings(const UserSettingsModel& model, std::function<void(std::exception_ptr)> done);

 private:
  SupabaseService& gateway_;
};

class SettingsService {
 public:
  // none: nobody is signed in.
  using State = AsyncValue<std::optional<UserSettingsModel>>;

  SettingsService(UserSettingsRepository& repository, AuthRepository& auth, EventLoop& loop);
  SettingsService(const SettingsService&) = delete;
  SettingsService& operator=(const SettingsService&) = delete;

  const State& state() const { return state_; }
  Broadcast<State>& onChanged() { return changes_; }
  // Builds the state again for whoever is signed in now (every authentication event does this).
  void reload();
  // The failure of the latest write, which was undone; cleared by the next change. Announced on
  // `onChanged` like the state.
  const std::exception_ptr& writeError() const { return writeError_; }
  // The connection is back: a state that failed to load is loaded again.
  void connectionRestored();

  void togglePushNotifications(bool value) {
    UserSettingsChange change;
    change.pushEnabled = value;
    update(change);
  }
  void updateThemeMode(AppThemeMode mode) {
    UserSettingsChange change;
    change.themeMode = mode;
    update(change);
  }
  void updateLocale(const std::string& code) {
    UserSettingsChange change;
    change.locale = code;
    update(change);
  }
  void toggleNotifyTradeOpened(bool value) {
    UserSettingsChange change;
    change.notifyTradeOpened = value;
    update(change);
  }
  void toggleNotifyTradeClosed(bool value) {
    UserSettingsChange change;
    change.notifyTradeClosed = value;
    update(change);
  }
  void toggleNotifyTradeDuration(bool value) {
    UserSettingsChange change;
    change.notifyTradeDuration = value;
    update(change);
  }
  void updateTradeDurationAlertMinutes(int minutes) {
    UserSettingsChange change;
    change.tradeDurationAlertMinutes = minutes;
    update(change);
  }

 private:
  void update(const UserSettingsChange& change);
  // One row write at a time: two upserts in flight may land in either order, and the older row would win.
  void write(UserSettingsModel row);
  void set(State next);

  UserSettingsRepository& repository_;
  AuthRepository& auth_;
  EventLoop& loop_;
  State state_ = State::loading();
  Broadcast<State> changes_;
  Subscription authListener_;
  // Results of a build that another build replaced are dropped.
  std::uint64_t generation_ = 0;
  bool writing_ = false;
  // The newest row, changed while a write was in flight; sent when that write has been answered.
  std::optional<UserSettingsModel> queued_;
  // The row as the backend last confirmed it: what a failed write goes back to.
  std::optional<UserSettingsModel> stored_;
  std::exception_ptr writeError_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
