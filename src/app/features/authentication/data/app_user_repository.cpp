/*
 * Maps `app_users` and `legal_documents` rows to models and runs the account's reads, writes and
 * server procedures through the Supabase gateway. The small readers in the unnamed namespace throw
 * FormatException on a value of the wrong kind, and `fromJson` lets that through to whoever runs
 * the mapping. Profile reads start in `readUser`; `fetchUser` narrows them to a row or none, and
 * the session calls and favourite toggles decide from that row what to send. Profile edits go
 * through `updateRow`. Favourite toggles share one queue and one running flag, since they rewrite
 * a whole list column.
 */
#include "app/features/authentication/data/app_user_repository.h"

#include <algorithm>
#include <memory>

#include "app/core/session/user_session_service.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace {

constexpr const char* kAppUserRepositoryTag = "AppUserRepository";
constexpr int kSessionThrottleMinutes = 30;
constexpr std::int64_t kMaxSessionSeconds = 86400;

// Folds a missing key and a JSON null into one answer, nullptr, so the readers below need a single
// test for "no value". The pointer leads into `row` and is valid only as long as that row is.
const Json* field(const Json& row, const char* key) {
  const auto it = row.find(key);
  if (it == row.end() || it->is_null()) return nullptr;
  return &*it;
}

// An empty text is a value and comes back as "", not as none. A number under the key throws; it is
// not converted.
std::optional<std::string> optText(const Json& row, const char* key) {
  const Json* v = field(row, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw FormatException(std::string("\"") + key + "\" is not text");
  return v->get<std::string>();
}

// Text that is present but does not parse throws, so a damaged time cannot pass for a column that
// was left empty.
std::optional<DateTime> optTime(const Json& row, const char* key) {
  const auto text = optText(row, key);
  if (!text) return std::nullopt;
  const auto parsed = DateTime::tryParse(*text);
  if (!parsed) throw FormatException(std::string("\"") + key + "\" is not a time");
  return parsed;
}

// Missing and null count as 0. A number written as 12.0 is a floating-point value to the JSON
// library, so it is refused although it is whole.
std::int64_t integer(const Json& row, const char* key) {
  const Json* v = field(row, key);
  if (!v) return 0;
  if (!v->is_number_integer()) throw FormatException(std::string("\"") + key + "\" is not an integer");
  return v->get<std::int64_t>();
}

// Missing and null count as false; 0, 1 or "true" as text are refused.
bool flag(const Json& row, const char* key) {
  const Json* v = field(row, key);
  if (!v) return false;
  if (!v->is_boolean()) throw FormatException(std::string("\"") + key + "\" is not a boolean");
  return v->get<bool>();
}

// Keeps the order and any duplicates of the stored list. One element that is not text refuses the
// whole list, so no shortened list reaches a caller that might write it back.
std::vector<std::string> textList(const Json& row, const char* key) {
  std::vector<std::string> out;
  const Json* v = field(row, key);
  if (!v) return out;
  if (!v->is_array()) throw FormatException(std::string("\"") + key + "\" is not a list");
  for (const auto& e : *v) {
    if (!e.is_string()) throw FormatException(std::string("\"") + key + "\" holds a value that is not text");
    out.push_back(e.get<std::string>());
  }
  return out;
}

// A default-built Json is null, so a key without a value is still written, as null.
Json timeOrNull(const std::optional<DateTime>& t) { return t ? Json(t->toIso8601String()) : Json(); }
Json textOrNull(const std::optional<std::string>& t) { return t ? Json(*t) : Json(); }

// Row mapper for writes whose returned rows nobody reads: the callers look at the outcome's error
// alone.
Json identity(const Json& row) { return row; }

}  // namespace

// Required are "id" and "created_at", and a null in either counts as missing. Other columns may be
// absent and then leave none, zero, false or an empty list. One value of the wrong kind refuses
// the whole row, so a half-filled model does not come out.
AppUserModel AppUserModel::fromJson(const Json& row) {
  if (!row.is_object()) throw FormatException("a profile row is not an object");
  AppUserModel m;
  const auto id = optText(row, "id");
  if (!id) throw FormatException("\"id\" is missing");
  m.id = *id;
  m.firstName = optText(row, "first_name");
  m.lastName = optText(row, "last_name");
  m.email = optText(row, "email");
  m.phoneNumber = optText(row, "phone_number");
  const auto created = optTime(row, "created_at");
  if (!created) throw FormatException("\"created_at\" is missing");
  m.createdAt = *created;
  m.lastOpenConnectionAt = optTime(row, "last_open_connection_at");
  m.lastCloseConnectionAt = optTime(row, "last_close_connection_at");
  m.totalTimeSpentSeconds = integer(row, "total_time_spent_seconds");
  // Not read with `integer`, because an average may have a fraction: 12 and 12.5 both pass here.
  // Without a value the model keeps 0.0.
  if (const Json* v = field(row, "average_time_spending_seconds")) {
    if (!v->is_number()) throw FormatException("\"average_time_spending_seconds\" is not a number");
    m.averageTimeSpendingSeconds = v->get<double>();
  }
  m.loginCount = integer(row, "login_count");
  m.avatarUrl = optText(row, "avatar_url");
  m.favoriteIndicators = textList(row, "favorite_indicators");
  m.favoriteStrategies = textList(row, "favorite_strategies");
  m.disclaimerAccepted = flag(row, "disclaimer_accepted");
  m.disclaimerAcceptedAt = optTime(row, "disclaimer_accepted_at");
  m.hasSeenWalkthrough = flag(row, "has_seen_walkthrough");
  m.walkthroughCompletedAt = optTime(row, "walkthrough_completed_at");
  m.isSuspended = flag(row, "is_suspended");
  m.timezone = optText(row, "timezone");
  // Asks for the key itself, not through `field`, which would hide a null. A row with "timezone":
  // null gives no zone but true here; a row without the key gives false, and `updateSessionStart`
  // then sends no zone name.
  m.hasTimezoneColumn = row.contains("timezone");
  return m;
}

Json AppUserModel::toJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["first_name"] = textOrNull(firstName);
  j["last_name"] = textOrNull(lastName);
  j["email"] = textOrNull(email);
  j["phone_number"] = textOrNull(phoneNumber);
  j["created_at"] = createdAt.toIso8601String();
  j["last_open_connection_at"] = timeOrNull(lastOpenConnectionAt);
  j["last_close_connection_at"] = timeOrNull(lastCloseConnectionAt);
  j["total_time_spent_seconds"] = totalTimeSpentSeconds;
  j["average_time_spending_seconds"] = averageTimeSpendingSeconds;
  j["login_count"] = loginCount;
  j["avatar_url"] = textOrNull(avatarUrl);
  j["favorite_indicators"] = favoriteIndicators;
  j["favorite_strategies"] = favoriteStrategies;
  j["disclaimer_accepted"] = disclaimerAccepted;
  j["disclaimer_accepted_at"] = timeOrNull(disclaimerAcceptedAt);
  j["has_seen_walkthrough"] = hasSeenWalkthrough;
  j["walkthrough_completed_at"] = timeOrNull(walkthroughCompletedAt);
  j["is_suspended"] = isSuspended;
  // Unlike the other optional columns, a zone without a value is left out and not written as null.
  if (timezone && hasTimezoneColumn) j["timezone"] = *timezone;
  return j;
}

// "title" must be present as text, yet it is checked without being kept: the model carries the id
// and the sections.
LegalDocumentModel LegalDocumentModel::fromJson(const Json& row) {
  if (!row.is_object()) throw FormatException("a legal document row is not an object");
  LegalDocumentModel d;
  const auto id = optText(row, "id");
  if (!id) throw FormatException("\"id\" is missing");
  d.id = *id;
  const auto title = row.find("title");
  if (title == row.end() || !title->is_string()) throw FormatException("\"title\" is not text");
  // A missing or null version passes; any other value has to be an integer. The number itself is
  // not stored.
  if (const auto version = row.find("version"); version != row.end() && !version->is_null() && !version->is_number_integer()) {
    throw FormatException("\"version\" is not an integer");
  }
  if (const Json* content = field(row, "content")) {
    if (!content->is_array()) throw FormatException("\"content\" is not a list");
    for (const auto& section : *content) {
      if (!section.is_object()) throw FormatException("a section is not a map");
      // A section without title or body stays in the list with empty text, so the document's order
      // and section count are kept.
      LegalSection s;
      s.title = optText(section, "title").value_or("");
      s.body = optText(section, "body").value_or("");
      d.content.push_back(std::move(s));
    }
  }
  return d;
}

// Judges by size and leading bytes, never by a file name. Exactly 5 * 1024 * 1024 = 5242880 bytes
// still pass; one more is refused, as is an empty string.
std::optional<std::string> avatarContentType(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > kMaxAvatarBytes) return std::nullopt;
  // The length test has to come first: `substr` throws when `at` lies beyond the end, as offset 8
  // does in a 5-byte input.
  const auto starts = [&](std::string_view magic, std::size_t at = 0) {
    return bytes.size() >= at + magic.size() && std::string_view(bytes).substr(at, magic.size()) == magic;
  };
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("\x89PNG\r\n\x1A\n")) return "image/png";
  // A WebP picture is a RIFF container: "RIFF", four bytes of length, then "WEBP" at offset 8.
  // Testing both keeps out other RIFF files, such as WAV sound.
  if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
  return std::nullopt;
}

// A failed read and an account without a row both arrive as none; use `readUser` where the
// difference matters.
void AppUserRepository::fetchUser(const std::string& userId, std::function<void(std::optional<AppUserModel>)> done) {
  readUser(userId, [done](Outcome<std::optional<AppUserModel>> row) { done(row ? row.value() : std::nullopt); });
}

void AppUserRepository::readUser(const std::string& userId,
                                 std::function<void(Outcome<std::optional<AppUserModel>>)> done) {
  using Read = Outcome<std::optional<AppUserModel>>;
  // An exception thrown while the request is being started is turned into a failed outcome, so
  // callers handle errors in one place, their callback.
  try {
    gateway_.select<AppUserModel>(
        [](const Json& row) { return AppUserModel::fromJson(row); }, "app_users",
        SupabaseQuery().withFilter(QueryFilter("id", FilterType::equals, userId)).withLimit(1),
        [done](Outcome<std::vector<AppUserModel>> rows) {
          if (!rows) return done(Read::failure(rows.error()));
          // No row is a successful answer holding none, not a failure.
          if (rows.value().empty()) return done(Read::success(std::nullopt));
          done(Read::success(rows.value().front()));
        });
  } catch (...) {
    done(Read::failure(std::current_exception()));
  }
}

// Reads the row first because it alone tells whether the time zone column exists. Without a row no
// procedure is called. `done` carries no error, so a caller cannot learn from it whether the start
// was recorded. The repository has to outlive the pending read, whose callback uses it.
void AppUserRepository::updateSessionStart(const std::string& userId, std::function<void()> done) {
  fetchUser(userId, [this, done](std::optional<AppUserModel> row) {
    if (!row) return done();
    // The zone parameter is sent in either case; it stays null unless the row showed the column.
    Json params{{"p_throttle_minutes", kSessionThrottleMinutes}, {"p_timezone", nullptr}};
    if (row->hasTimezoneColumn) params["p_timezone"] = localTimeZoneName();
    try {
      gateway_.rpcScalar<Json>("record_session_start", params, [done](Outcome<Json> result) {
        if (!result) AppLog::w("Failed to update session start: " + errorText(result.error()), kAppUserRepositoryTag);
        done();
      });
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to update session start: ") + e.what(), kAppUserRepositoryTag);
      done();
    }
  });
}

void AppUserRepository::updateSessionEnd(const std::string& userId, std::function<void()> done) {
  // Taken before the read, so the time the network needs for the row is not counted as time spent.
  const DateTime now = clock_();
  fetchUser(userId, [this, now, done](std::optional<AppUserModel> row) {
    if (!row || !row->lastOpenConnectionAt) return done();
    // Whole seconds, cut toward zero: opened at 10:00:00 and ended at 10:25:30 gives 1530, while a
    // gap of 0.9 seconds gives 0. Zero, or a negative gap when the stored opening lies after this
    // clock, sends nothing.
    const std::int64_t secondsSpent =
        std::chrono::duration_cast<std::chrono::seconds>(now.difference(*row->lastOpenConnectionAt)).count();
    if (secondsSpent <= 0) return done();
    try {
      // One session adds at most a day: a gap of 25 hours, 90000 seconds, is sent as 86400, while
      // 1530 goes out unchanged.
      gateway_.rpcScalar<Json>("increment_user_time_spent",
                               Json{{"p_seconds", std::min(secondsSpent, kMaxSessionSeconds)}},
                               [done](Outcome<Json> result) {
                                 if (!result) AppLog::w("Failed to update session end: " + errorText(result.error()), kAppUserRepositoryTag);
                                 done();
                               });
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to update session end: ") + e.what(), kAppUserRepositoryTag);
      done();
    }
  });
}

// Writes just the columns in `values` on the row with this id. The outcome's error is passed on as
// it is; the returned rows are not looked at.
void AppUserRepository::updateRow(const std::string& userId, const Json& values, Done done) {
  try {
    gateway_.update<Json>(identity, "app_users", values,
                          SupabaseQuery().withFilter(QueryFilter("id", FilterType::equals, userId)),
                          [done](Outcome<std::vector<Json>> result) { done(result.error()); });
  } catch (...) {
    done(std::current_exception());
  }
}

// An update despite its name, as the row exists already. A missing phone number is written as null
// and so clears one stored earlier.
void AppUserRepository::createProfile(const std::string& userId, const std::string& firstName,
                                      const std::string& lastName, const std::optional<std::string>& phoneNumber,
                                      const std::string& avatarKey, Done done) {
  updateRow(userId,
            Json{{"first_name", firstName},
                 {"last_name", lastName},
                 {"phone_number", textOrNull(phoneNumber)},
                 {"avatar_url", avatarKey}},
            std::move(done));
}

void AppUserRepository::uploadAvatar(const std::string& userId, const std::string& bytes,
                                     std::function<void(Outcome<std::string>)> done) {
  // Checked before any request: for a refused picture nothing is sent, and `done` runs before this
  // method returns.
  const auto type = avatarContentType(bytes);
  if (!type) return done(Outcome<std::string>::failure(std::make_exception_ptr(InvalidArgumentException())));
  try {
    // The stored name stays "avatar.jpg" for every type; the type travels with the object.
    gateway_.client().uploadBinary(std::string(kSupabaseUploadBucket), userId + "/avatar.jpg", bytes, std::move(done), *type);
  } catch (...) {
    done(Outcome<std::string>::failure(std::current_exception()));
  }
}

// The path must stay the same as the one `uploadAvatar` writes to; change both together.
void AppUserRepository::downloadAvatar(const std::string& userId, std::function<void(Outcome<std::string>)> done) {
  gateway_.downloadBinary(userId + "/avatar.jpg", std::move(done));
}

void AppUserRepository::trackDevice(const std::string& userId, const Json& info, Done done) {
  // The test for the key must precede the access, because reading a missing key from a const Json
  // is undefined. Details that are missing, or an `info` that is not an object, become null
  // columns.
  const auto take = [&](const char* key) -> Json {
    if (info.is_object() && info.contains(key)) return info[key];
    return Json();
  };
  Json row = Json::object();
  row["user_id"] = userId;
  row["device_id"] = take("device_id");
  row["device_name"] = take("device_name");
  row["platform"] = take("platform");
  row["os_version"] = take("os_version");
  row["last_active"] = clock_().toLocal().toIso8601String();
  try {
    // The conflict columns pair user and device: the same device under the same account rewrites
    // its row, while another account on it gets a row of its own.
    gateway_.upsert<Json>(identity, "user_devices", row, "user_id,device_id",
                          [done](Outcome<std::vector<Json>> result) { done(result.error()); });
  } catch (...) {
    done(std::current_exception());
  }
}

// Flag and time go out in one update, so one is not stored without the other.
void AppUserRepository::acceptDisclaimer(const std::string& userId, Done done) {
  updateRow(userId, Json{{"disclaimer_accepted", true}, {"disclaimer_accepted_at", clock_().toUtc().toIso8601String()}},
            std::move(done));
}

// Queues a read, change and write of the whole list. With [A] stored and B then C starred, the
// first step reads [A] and writes [A, B]; the second reads [A, B] and writes [A, B, C].
// Overlapping steps would both read [A] and lose one star. The step keeps `column` as a bare
// pointer, so it must be a string literal, as both callers pass.
void AppUserRepository::toggleFavorite(const std::string& userId, const char* column, const std::string& item,
                                       bool favourite, Done done) {
  toggles_.push_back([this, userId, column, item, favourite, done](std::function<void()> next) {
    // Each way out of the step has to end here, or the queue stops for good. `done` runs before
    // `next`: a toggle requested from inside `done` finds the running flag still set and is just
    // queued.
    auto finish = [done, next](std::exception_ptr error) {
      if (done) done(error);
      next();
    };
    fetchUser(userId, [this, userId, column, item, favourite, finish](std::optional<AppUserModel> row) {
      if (!row) return finish(nullptr);
      // Compared as std::string, since `==` on two char pointers would compare addresses.
      auto list = std::string(column) == "favorite_indicators" ? row->favoriteIndicators : row->favoriteStrategies;
      const auto at = std::find(list.begin(), list.end(), item);
      // Writes only when the list changes. With [A, B], starring A again ends without a write, and
      // removing A writes [B].
      if (favourite && at == list.end()) {
        list.push_back(item);
      } else if (!favourite && at != list.end()) {
        list.erase(at);
      } else {
        return finish(nullptr);
      }
      updateRow(userId, Json{{column, list}}, finish);
    });
  });
  // While a step runs, its `next` picks up the new entry; starting here as well would let two
  // steps overlap.
  if (!toggleRunning_) runNextToggle();
}

void AppUserRepository::runNextToggle() {
  if (toggles_.empty()) {
    toggleRunning_ = false;
    return;
  }
  toggleRunning_ = true;
  // Taken off the queue before it runs, because a step may finish at once and re-enter this method
  // through `next`; it would otherwise meet the same entry again.
  auto step = std::move(toggles_.front());
  toggles_.pop_front();
  step([this] { runNextToggle(); });
}

void AppUserRepository::toggleFavoriteIndicator(const std::string& userId, const std::string& name, bool favourite,
                                                Done done) {
  toggleFavorite(userId, "favorite_indicators", name, favourite, std::move(done));
}

void AppUserRepository::toggleFavoriteStrategy(const std::string& userId, const std::string& strategyId, bool favourite,
                                               Done done) {
  toggleFavorite(userId, "favorite_strategies", strategyId, favourite, std::move(done));
}

void AppUserRepository::fetchLegalDocument(const std::string& id, std::function<void(Outcome<LegalDocumentModel>)> done) {
  try {
    gateway_.select<LegalDocumentModel>(
        [](const Json& row) { return LegalDocumentModel::fromJson(row); }, "legal_documents",
        SupabaseQuery().withFilter(QueryFilter("id", FilterType::equals, id)).withLimit(1),
        [done](Outcome<std::vector<LegalDocumentModel>> rows) {
          if (!rows) return done(Outcome<LegalDocumentModel>::failure(rows.error()));
          // Unlike a missing profile, a missing document is a failure, so a caller that gets a
          // success has a document to show.
          if (rows.value().empty()) {
            return done(Outcome<LegalDocumentModel>::failure(std::make_exception_ptr(NotFoundException())));
          }
          done(Outcome<LegalDocumentModel>::success(rows.value().front()));
        });
  } catch (...) {
    done(Outcome<LegalDocumentModel>::failure(std::current_exception()));
  }
}

// The error is dropped: `done` runs whether or not the write worked.
void AppUserRepository::markWalkthroughCompleted(const std::string& userId, std::function<void()> done) {
  updateRow(userId,
            Json{{"has_seen_walkthrough", true}, {"walkthrough_completed_at", clock_().toUtc().toIso8601String()}},
            [done](std::exception_ptr) { done(); });
}

}  // namespace zedevid
