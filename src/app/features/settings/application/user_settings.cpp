/*
 * Converts a user's settings between stored rows and a model, and keeps the signed-in user's row
 * as an observable state. An auth event or reload() fetches the row and creates a default one when
 * there is none. update() shows a change at once and then writes it, with one write out at a time
 * and later changes waiting in queued_. stored_ holds the last row known to be in the backend, and
 * a failed write returns the screen to it. Generation numbers and the alive_ pointer keep late
 * answers from touching a newer state or a destroyed service.
 */
#include "app/features/settings/application/user_settings.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "app/features/authentication/application/auth_repository.h"
#include "domain/core/json.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

namespace {

bool boolOr(const Json& row, const char* key, bool fallback) {
  const auto found = row.find(key);
  return found != row.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

}  // namespace

std::string_view appThemeModeName(AppThemeMode mode) {
  // system has no return of its own, so it shares the last line with a value outside the enum.
  switch (mode) {
    case AppThemeMode::light:
      return "light";
    case AppThemeMode::dark:
      return "dark";
    case AppThemeMode::system:
      break;
  }
  return "system";
}

// Names match exactly: "dark" gives dark, while "Dark", a null or a number falls back to system.
AppThemeMode appThemeModeFromName(const Json& value) {
  if (value.is_string()) {
    const auto name = value.get<std::string>();
    if (name == "light") return AppThemeMode::light;
    if (name == "dark") return AppThemeMode::dark;
  }
  return AppThemeMode::system;
}

UserSettingsModel UserSettingsModel::defaults(const std::string& userId, DateTime now) {
  UserSettingsModel m;
  m.userId = userId;
  m.updatedAt = now;
  return m;
}

// Strict about user_id and updated_at, without which the row is refused by an exception. The other
// fields are optional, and one that is missing or of the wrong type takes a default.
UserSettingsModel UserSettingsModel::fromJson(const Json& row) {
  if (!row.is_object()) throw std::invalid_argument("a settings row must be a map");
  const auto user = row.find("user_id");
  if (user == row.end() || !user->is_string()) throw std::invalid_argument("a settings row needs a text user_id");
  const auto updated = row.find("updated_at");
  if (updated == row.end() || !updated->is_string()) throw std::invalid_argument("a settings row needs updated_at");
  UserSettingsModel m;
  m.userId = user->get<std::string>();
  m.updatedAt = DateTime::parse(updated->get<std::string>());
  // A missing key is passed on as a null value, which reads as system.
  m.themeMode = appThemeModeFromName(row.contains("theme_mode") ? row.at("theme_mode") : Json());
  if (const auto locale = row.find("locale"); locale != row.end() && locale->is_string()) m.locale = locale->get<std::string>();
  m.pushEnabled = boolOr(row, "push_enabled", true);
  m.emailEnabled = boolOr(row, "email_enabled", true);
  m.marketingEnabled = boolOr(row, "marketing_enabled", false);
  m.notifyTradeOpened = boolOr(row, "notify_trade_opened", true);
  m.notifyTradeClosed = boolOr(row, "notify_trade_closed", true);
  m.notifyTradeDuration = boolOr(row, "notify_trade_duration", false);
  if (const auto minutes = row.find("trade_duration_alert_minutes"); minutes != row.end() && minutes->is_number()) {
    // The fraction is dropped, not rounded: 15.9 minutes becomes 15.
    m.tradeDurationAlertMinutes = static_cast<int>(std::trunc(minutes->get<double>()));
  }
  return m;
}

Json UserSettingsModel::toJson() const {
  Json row = Json::object();
  row["user_id"] = userId;
  row["theme_mode"] = std::string(appThemeModeName(themeMode));
  row["locale"] = locale;
  row["push_enabled"] = pushEnabled;
  row["email_enabled"] = emailEnabled;
  row["marketing_enabled"] = marketingEnabled;
  row["notify_trade_opened"] = notifyTradeOpened;
  row["notify_trade_closed"] = notifyTradeClosed;
  row["notify_trade_duration"] = notifyTradeDuration;
  row["trade_duration_alert_minutes"] = tradeDurationAlertMinutes;
  row["updated_at"] = updatedAt.toLocal().toIso8601String();
  return row;
}

// Fields left empty in the change keep this row's value. The email and marketing flags are not
// looked at here, so they always carry over.
UserSettingsModel UserSettingsModel::copyWith(DateTime updated, const UserSettingsChange& change) const {
  UserSettingsModel m = *this;
  m.updatedAt = updated;
  if (change.themeMode) m.themeMode = *change.themeMode;
  if (change.locale) m.locale = *change.locale;
  if (change.pushEnabled) m.pushEnabled = *change.pushEnabled;
  if (change.notifyTradeOpened) m.notifyTradeOpened = *change.notifyTradeOpened;
  if (change.notifyTradeClosed) m.notifyTradeClosed = *change.notifyTradeClosed;
  if (change.notifyTradeDuration) m.notifyTradeDuration = *change.notifyTradeDuration;
  if (change.tradeDurationAlertMinutes) m.tradeDurationAlertMinutes = *change.tradeDurationAlertMinutes;
  return m;
}

void UserSettingsRepository::fetchSettings(const std::string& userId,
                                           std::function<void(Outcome<std::optional<UserSettingsModel>>)> done) {
  // A list, not a single-row read: a missing row is then an empty answer, not a failure.
  const auto query = SupabaseQuery().withFilter(QueryFilter("user_id", FilterType::equals, userId)).withLimit(1);
  gateway_.select<UserSettingsModel>(
      [](const Json& row) { return UserSettingsModel::fromJson(row); }, "user_settings", query,
      [done](Outcome<std::vector<UserSettingsModel>> rows) {
        if (!rows) return done(Outcome<std::optional<UserSettingsModel>>::failure(rows.error()));
        std::optional<UserSettingsModel> found;
        if (!rows.value().empty()) found = rows.value().front();
        done(Outcome<std::optional<UserSettingsModel>>::success(std::move(found)));
      });
}

void UserSettingsRepository::updateSettings(const UserSettingsModel& model, std::function<void(std::exception_ptr)> done) {
  // The rows sent back are ignored; the caller gets only the error, which is null on success.
  gateway_.upsert<Json>([](const Json& row) { return row; }, "user_settings", model.toJson(), std::nullopt,
                        [done](Outcome<std::vector<Json>> result) { done(result.error()); });
}

SettingsService::SettingsService(UserSettingsRepository& repository, AuthRepository& auth, EventLoop& loop)
    : repository_(repository), auth_(auth), loop_(loop) {
  authListener_ = auth_.authStateChanges().listen([this](const AuthEvent&) { reload(); });
  reload();
}

void SettingsService::set(State next) {
  state_ = std::move(next);
  changes_.emit(state_);
}

void SettingsService::reload() {
  // Raised before the user is checked, so that signing out also voids a fetch or a first write
  // still on its way.
  const auto generation = ++generation_;
  const auto userId = auth_.currentUserId();
  if (!userId) {
    stored_.reset();
    writeError_ = nullptr;
    return set(State::data(std::nullopt));
  }
  // Dropped when the user changes, so that a failed write can't bring back another user's row.
  if (stored_ && stored_->userId != *userId) stored_.reset();
  set(State::loading().copyWithPrevious(state_));
  // The previous value was carried into the loading state above, so the screen keeps its row
  // during a refresh and the failure branch below can still find it.
  const std::weak_ptr<int> alive = alive_;
  repository_.fetchSettings(*userId, [this, alive, generation, userId](Outcome<std::optional<UserSettingsModel>> fetched) {
    if (!alive.lock() || generation != generation_) return;
    if (!fetched) {
      // The row on screen stays: a refresh that failed says nothing new about it.
      if (const auto* shown = state_.valueOrNull(); shown && shown->has_value() && (*shown)->userId == *userId) {
        return set(State::data(*shown));
      }
      return set(State::error(fetched.error()));
    }
    if (fetched.value()) {
      stored_ = fetched.value();
      return set(State::data(fetched.value()));
    }
    // A user without a row gets the defaults, shown only once they are stored. If that write fails
    // the state is an error, which connectionRestored() can retry.
    const UserSettingsModel created = UserSettingsModel::defaults(*userId, loop_.now());
    repository_.updateSettings(created, [this, alive, generation, created](std::exception_ptr error) {
      if (!alive.lock() || generation != generation_) return;
      if (error) return set(State::error(error));
      stored_ = created;
      set(State::data(created));
    });
  });
}

void SettingsService::connectionRestored() {
  // A refresh that failed but kept its row is not in error, so it is not repeated here.
  if (state_.hasError()) reload();
}

void SettingsService::update(const UserSettingsChange& change) {
  const auto* current = state_.valueOrNull();
  // Without a loaded row there is nothing to build on, so a change made during the first load or
  // after a failed one is dropped.
  if (current == nullptr || !current->has_value()) return;
  // A row that belongs to nobody signed in any more is not written.
  if (auth_.currentUserId() != std::optional<std::string>((*current)->userId)) return;
  const UserSettingsModel next = (*current)->copyWith(loop_.now(), change);
  // Cleared before the publish, so listeners don't see the new row together with the error of an
  // earlier change.
  writeError_ = nullptr;
  set(State::data(next));
  if (writing_) {
    // One slot is enough, because each row is built on the one shown and holds the changes before
    // it. With A being written, B and then C leave only C queued, and C includes B.
    queued_ = next;
    return;
  }
  write(next);
}

void SettingsService::write(UserSettingsModel row) {
  writing_ = true;
  // Remembered so that a failure arriving after a reload does not undo what that reload has shown.
  const auto generation = generation_;
  const std::weak_ptr<int> alive = alive_;
  repository_.updateSettings(row, [this, alive, generation, row](std::exception_ptr error) {
    if (!alive.lock()) return;
    writing_ = false;
    // Emptied on both outcomes: after a failure the queued row must not be sent, as it contains
    // the change that was just refused.
    std::optional<UserSettingsModel> queued = std::exchange(queued_, std::nullopt);
    if (error) {
      // The change, and any made on top of it meanwhile, is undone: the controls show the stored row.
      const auto* shown = state_.valueOrNull();
      if (generation == generation_ && stored_ && shown && shown->has_value() && (*shown)->userId == stored_->userId) {
        writeError_ = error;
        set(State::data(*stored_));
      }
      return;
    }
    // A late answer for an earlier user does not replace the row already stored for the present
    // one.
    if (!stored_ || stored_->userId == row.userId) stored_ = row;
    // A reload in between (a token refresh is one) keeps the user; a row of anyone else is not written.
    if (queued && auth_.currentUserId() == std::optional<std::string>(queued->userId)) write(std::move(*queued));
  });
}

}  // namespace zedevid
