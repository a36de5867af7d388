#pragma once

// The signed-in account's profile row (`app_users`), this device's row (`user_devices`), the
// legal texts (`legal_documents`) and the avatar picture. The program never inserts a profile row:
// the backend creates one per account and keeps the counters, the address and the suspension flag
// to itself, so the session counters move only through its procedures, never by read-then-write.
// Reads give none on failure (`readUser` reports it, for a screen that shows it); writes raise the
// gateway's failure; session bookkeeping logs and swallows. Loop thread only.

#include <cstdint>
#include <exception>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include <nlohmann/json.hpp>
#include "domain/services/outcome.h"

namespace zedevid {

class SupabaseService;

struct AppUserModel {
  std::string id;
  std::optional<std::string> firstName, lastName, email, phoneNumber;
  DateTime createdAt;
  std::optional<DateTime> lastOpenConnectionAt, lastCloseConnectionAt;
  std::int64_t totalTimeSpentSeconds = 0;
  double averageTimeSpendingSeconds = 0.0;
  std::int64_t loginCount = 0;
  std::optional<std::string> avatarUrl;
  std::vector<std::string> favoriteIndicators, favoriteStrategies;
  bool disclaimerAccepted = false;
  std::optional<DateTime> disclaimerAcceptedAt;
  bool hasSeenWalkthrough = false;
  std::optional<DateTime> walkthroughCompletedAt;
  bool isSuspended = false;
  std::optional<std::string> timezone;
  // The row read had a "timezone" key (even null): only then is a time zone ever written.
  bool hasTimezoneColumn = true;

  // Throws FormatException for a row without id or creation time, or with a value of the wrong kind.
  static AppUserModel fromJson(const Json& row);
  Json toJson() const;
};

struct LegalSection {
  std::string title, body;
  bool operator==(const LegalSection&) const = default;
};

struct LegalDocumentModel {
  std::string id;
  std::vector<LegalSection> content;
  static LegalDocumentModel fromJson(const Json& row);
};

// Pictures accepted as avatars: JPEG, PNG or WebP by their first bytes, at most this many bytes.
inline constexpr std::size_t kMaxAvatarBytes = 5 * 1024 * 1024;
// The picture's MIME type, or none when it is not an accepted picture.
std::optional<std::string> avatarContentType(const std::string& bytes);

class AppUserRepository {
 public:
  using Done = std::function<void(std::exception_ptr error)>;

  explicit AppUserRepository(SupabaseService& gateway) : gateway_(gateway) {}

  // The row, or none on any failure.
  void fetchUser(const std::string& userId, std::function<void(std::optional<AppUserModel>)> done);
  // The same read for a screen that tells its failures apart: none when the account has no row,
  // else the row or the failure (a row that does not read is a FormatException).
  void readUser(const std::string& userId, std::function<void(Outcome<std::optional<AppUserModel>>)> done);
  // record_session_start (the server counts); the zone only when the row has the column.
  void updateSessionStart(const std::string& userId, std::function<void()> done);
  // increment_user_time_spent with the seconds since the stored opening time.
  void updateSessionEnd(const std::string& userId, std::function<void()> done);
  void createProfile(const std::string& userId, const std::string& firstName, const std::string& lastName,
                     const std::optional<std::string>& phoneNumber, const std::string& avatarKey, Done done);
  // Refuses (InvalidArgumentException) a picture that is too big or of another type.
  void uploadAvatar(const std::string& userId, const std::string& bytes, std::function<void(Outcome<std::string>)> done);
  // The picture stored by `uploadAvatar`; fails when there is none.
  void downloadAvatar(const std::string& userId, std::function<void(Outcome<std::string>)> done);
  void trackDevice(const std::string& userId, const Json& deviceInfo, Done done);
  void acceptDisclaimer(const std::string& userId, Done done);
  void toggleFavoriteIndicator(const std::string& userId, const std::string& name, bool favourite, Done done);
  void toggleFavoriteStrategy(const std::string& userId, const std::string& strategyId, bool favourite, Done done);
  void fetchLegalDocument(const std::string& id, std::function<void(Outcome<LegalDocumentModel>)> done);
  void markWalkthroughCompleted(const std::string& userId, std::function<void()> done);

  // For tests: the local time of the session bookkeeping.
  void setClock(std::function<DateTime()> clock) { clock_ = std::move(clock); }

 private:
  void toggleFavorite(const std::string& userId, const char* column, const std::string& item, bool favourite, Done done);
  void runNextToggle();
  void updateRow(const std::string& userId, const Json& values, Done done);

  // Toggles run one after another: each reads the row the previous one wrote, so two stars pressed
  // in a row both stay.
  std::deque<std::function<void(std::function<void()>)>> toggles_;
  bool toggleRunning_ = false;

  SupabaseService& gateway_;
  std::function<DateTime()> clock_ = [] { return DateTime::now(); };
};

}  // namespace zedevid
