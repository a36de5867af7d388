#include "app/auth/auth_repository.h"

#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {

std::optional<AuthSession> AuthRepository::currentSession() const {
  if (!gateway_.isInitialized()) return std::nullopt;
  return gateway_.currentSession();
}

std::optional<AuthUser> AuthRepository::currentUser() const {
  const auto session = currentSession();
  if (!session) return std::nullopt;
  return session->user;
}

std::optional<std::string> AuthRepository::currentUserId() const {
  const auto user = currentUser();
  if (!user || user->id.empty()) return std::nullopt;
  return user->id;
}

void AuthRepository::signInWithPassword(const std::string& email, const std::string& password, Done done) {
  if (!gateway_.isInitialized()) {
    try {
      gateway_.client();
    } catch (...) {
      if (done) done(std::current_exception());
    }
    return;
  }
  gateway_.client().signInWithPassword(email, password, [this, done](Outcome<AuthSession> result) {
    if (!result) {
      if (done) done(result.error());
      return;
    }
    recovery_ = false;
    changes_.publish(AuthEvent{AuthChange::signedIn, result.value()});
    if (done) done(nullptr);
  });
}

void AuthRepository::signOut(Done done) {
  if (gateway_.isInitialized()) gateway_.client().clearSession();
  recovery_ = false;
  changes_.publish(AuthEvent{AuthChange::signedOut, std::nullopt});
  if (done) done(nullptr);
}

bool hasSeenWalkthrough(const AuthUser& user) {
  const auto says = [](const Json& metadata) -> std::optional<bool> {
    if (!metadata.is_object()) return std::nullopt;
    const auto found = metadata.find("has_seen_walkthrough");
    if (found == metadata.end()) return std::nullopt;
    if (found->is_boolean()) return found->get<bool>() ? std::optional<bool>(true) : std::nullopt;
    if (found->is_string() && found->get<std::string>() == "true") return true;
    return std::nullopt;
  };
  if (!user.raw.is_object()) return false;
  if (const auto meta = user.raw.find("user_metadata"); meta != user.raw.end()) {
    if (says(*meta)) return true;
  }
  if (const auto meta = user.raw.find("app_metadata"); meta != user.raw.end()) {
    if (says(*meta)) return true;
  }
  return false;
}

}  // namespace zedevid
