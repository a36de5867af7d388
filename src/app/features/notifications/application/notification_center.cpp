/*
 * Reads and writes notification rows through the gateway and keeps the signed-in user's list and
 * unread count as two separate states. The service loads both when it is built and again on each
 * authentication event, and it announces every change to its listeners. Replies arrive later
 * through callbacks, so each one first checks that the service still exists; list replies must
 * also belong to the latest reload. Marking as read changes the local list first, then writes to
 * the table, and refreshes the count only after success.
 */
#include "app/features/notifications/application/notification_center.h"

#include <stdexcept>

#include "app/features/authentication/application/auth_repository.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

namespace {

// An absent key, a null and a number all throw here; an empty text is accepted.
std::string requiredText(const Json& row, const char* key) {
  const auto found = row.find(key);
  if (found == row.end() || !found->is_string()) throw std::invalid_argument(std::string("a notification needs a text ") + key);
  return found->get<std::string>();
}

// For calls whose rows are only counted or dropped: no model is built, so a partial row with just
// an id cannot fail.
Json notificationCenterIdentity(const Json& row) { return row; }

}  // namespace

NotificationModel NotificationModel::fromJson(const Json& row) {
  if (!row.is_object()) throw std::invalid_argument("a notification row must be a map");
  NotificationModel m;
  m.id = requiredText(row, "id");
  m.userId = requiredText(row, "user_id");
  m.title = requiredText(row, "title");
  m.body = requiredText(row, "body");
  // The optional values are taken only if they have the right type. Otherwise the member defaults
  // stay: type "system", isRead false and data null.
  if (const auto type = row.find("type"); type != row.end() && type->is_string()) m.type = type->get<std::string>();
  if (const auto read = row.find("is_read"); read != row.end() && read->is_boolean()) m.isRead = read->get<bool>();
  if (const auto data = row.find("data"); data != row.end() && data->is_object()) m.data = *data;
  m.scheduledSend = DateTime::parse(requiredText(row, "scheduled_send"));
  m.createdAt = DateTime::parse(requiredText(row, "created_at"));
  return m;
}

Json NotificationModel::toJson() const {
  Json row = Json::object();
  row["id"] = id;
  row["user_id"] = userId;
  row["title"] = title;
  row["body"] = body;
  row["type"] = type;
  row["is_read"] = isRead;
  // Absent data is written as null, and fromJson turns that back into null because it is not an
  // object.
  row["data"] = data;
  row["scheduled_send"] = scheduledSend.toIso8601String();
  row["created_at"] = createdAt.toIso8601String();
  return row;
}

// Takes the time from the event loop's clock, so the due filters and new rows follow the same
// clock as the loop.
std::string NotificationRepository::nowText() const { return loop_.now().toUtc().toIso8601String(); }

void NotificationRepository::fetchNotifications(const std::string& userId,
                                                std::function<void(Outcome<std::vector<NotificationModel>>)> done) {
  // Newest first, due rows only. With a page size of 20 the range runs from 0 to 19, both ends
  // included, which is the same 20 rows as the limit.
  const auto query = SupabaseQuery()
                         .withFilter(QueryFilter("user_id", FilterType::equals, userId))
                         .withFilter(QueryFilter("scheduled_send", FilterType::lte, nowText()))
                         .withOrder(QueryOrder("created_at", false))
                         .withLimit(kPageSize)
                         .withRange(0, kPageSize - 1);
  gateway_.select<NotificationModel>([](const Json& row) { return NotificationModel::fromJson(row); }, "notifications",
                                     query, std::move(done));
}

void NotificationRepository::getUnreadCount(const std::string& userId, std::function<void(Outcome<int>)> done) {
  // Fetches only the ids and counts the rows. It uses the same due filter as the list but no page
  // limit, so the count can be higher than the number of unread rows listed.
  const auto query = SupabaseQuery()
                         .withFilter(QueryFilter("user_id", FilterType::equals, userId))
                         .withFilter(QueryFilter("is_read", FilterType::equals, false))
                         .withFilter(QueryFilter("scheduled_send", FilterType::lte, nowText()));
  gateway_.select<Json>(notificationCenterIdentity, "notifications", "id", query, [done](Outcome<std::vector<Json>> rows) {
    if (!rows) return done(Outcome<int>::failure(rows.error()));
    done(Outcome<int>::success(static_cast<int>(rows.value().size())));
  });
}

void NotificationRepository::markAsRead(const std::string& id, Done done) {
  gateway_.update<Json>(notificationCenterIdentity, "notifications", Json{{"is_read", true}},
                        SupabaseQuery().withFilter(QueryFilter("id", FilterType::equals, id)),
                        [done](Outcome<std::vector<Json>> r) { done(r.error()); });
}

void NotificationRepository::markAllAsRead(const std::string& userId, Done done) {
  gateway_.update<Json>(notificationCenterIdentity, "notifications", Json{{"is_read", true}},
                        SupabaseQuery()
                            .withFilter(QueryFilter("user_id", FilterType::equals, userId))
                            .withFilter(QueryFilter("is_read", FilterType::equals, false)),
                        [done](Outcome<std::vector<Json>> r) { done(r.error()); });
}

void NotificationRepository::createNotification(const std::string& message, const std::string& userId, Done done) {
  Json row = Json::object();
  row["user_id"] = userId;
  // NotificationCenterScreen compares titles with this same constant to show a translated one, so
  // the two must stay in step.
  row["title"] = kRiskAlertTitle;
  row["message"] = message;
  row["type"] = "danger";
  row["is_read"] = false;
  // Due from this moment, so the row meets the scheduled_send filter straight away.
  row["scheduled_send"] = nowText();
  gateway_.insert<Json>(notificationCenterIdentity, "notifications", row, [done](Outcome<std::vector<Json>> r) { done(r.error()); });
}

NotificationService::NotificationService(NotificationRepository& repository, AuthRepository& auth)
    : repository_(repository), auth_(auth) {
  authListener_ = auth_.authStateChanges().listen([this](const AuthEvent&) {
    reload();
    refreshUnreadCount();
  });
  reload();
  refreshUnreadCount();
}

void NotificationService::set(State next) {
  // Stored before it is announced, because listeners read state() again instead of using the value
  // they are handed.
  state_ = std::move(next);
  changes_.emit(state_);
}

void NotificationService::setCount(CountState next) {
  count_ = std::move(next);
  countChanges_.emit(count_);
}

void NotificationService::reload() {
  // Raised before the sign-in check, so a sign-out also outdates a running fetch. If fetch 1 is
  // under way and the user signs out, the number becomes 2 and the late reply is dropped instead
  // of refilling the emptied list.
  const auto generation = ++generation_;
  const auto userId = auth_.currentUserId();
  if (!userId) return set(State::data({}));
  set(State::loading().copyWithPrevious(state_));
  const std::weak_ptr<int> alive = alive_;
  repository_.fetchNotifications(*userId, [this, alive, generation](Outcome<std::vector<NotificationModel>> rows) {
    // alive_ goes away with the service, so a failed lock means that this is gone. That test must
    // come first, since generation_ is itself a member.
    if (!alive.lock() || generation != generation_) return;
    if (!rows) return set(State::error(rows.error()));
    set(State::data(rows.value()));
  });
}

void NotificationService::refreshUnreadCount() {
  const auto userId = auth_.currentUserId();
  // Signed out counts as zero unread, not as an error or as loading.
  if (!userId) return setCount(CountState::data(0));
  setCount(CountState::loading().copyWithPrevious(count_));
  const std::weak_ptr<int> alive = alive_;
  repository_.getUnreadCount(*userId, [this, alive](Outcome<int> count) {
    if (!alive.lock()) return;
    setCount(count ? CountState::data(count.value()) : CountState::error(count.error()));
  });
}

void NotificationService::markAsRead(const std::string& id, std::function<void(std::exception_ptr)> done) {
  if (!auth_.currentUserId()) return;
  // Works on a copy and publishes it as a whole, so listeners get one change. An id that is not in
  // the list alters no entry, but the write is still sent.
  std::vector<NotificationModel> list = state_.valueOrNull() ? *state_.valueOrNull() : std::vector<NotificationModel>{};
  for (auto& n : list) {
    if (n.id == id) n = n.read();
  }
  set(State::data(std::move(list)));
  const std::weak_ptr<int> alive = alive_;
  repository_.markAsRead(id, [this, alive, done](std::exception_ptr error) {
    if (alive.lock() && !error) refreshUnreadCount();
    // Outside the alive check, so the caller hears the result even if the service has been
    // destroyed meanwhile.
    if (done) done(error);
  });
}

void NotificationService::markAllAsRead(std::function<void(std::exception_ptr)> done) {
  const auto userId = auth_.currentUserId();
  // Without a user nothing is changed or sent, and done is not called.
  if (!userId) return;
  std::vector<NotificationModel> list = state_.valueOrNull() ? *state_.valueOrNull() : std::vector<NotificationModel>{};
  for (auto& n : list) n = n.read();
  set(State::data(std::move(list)));
  const std::weak_ptr<int> alive = alive_;
  repository_.markAllAsRead(*userId, [this, alive, done](std::exception_ptr error) {
    if (alive.lock() && !error) refreshUnreadCount();
    if (done) done(error);
  });
}

}  // namespace zedevid
