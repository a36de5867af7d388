/*
 * Mirrors the client's session into the secret store as JSON under one key. attach installs an
 * observer that passes each reported session to keep, which writes or removes the entry; stored
 * reads it back and checks it.
 */
#include "app/core/session/session_keeper.h"

#include <exception>

#include "app/core/preferences/secure_credential_store.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr const char* kSessionKeeperTag = "SessionKeeper";
}

void SessionKeeper::attach(SupabaseClient& client) {
  // The observer holds a plain pointer to this object, so detach must run before the keeper is
  // destroyed.
  client.setSessionObserver([this](const AuthSession* session) { keep(session); });
}

void SessionKeeper::detach(SupabaseClient& client) { client.setSessionObserver(nullptr); }

void SessionKeeper::keep(const AuthSession* session) {
  try {
    if (session == nullptr || session->accessToken.empty()) {
      store_.remove(kKey);
    } else {
      store_.write(kKey, encodeJson(session->toJson()));
    }
  } catch (const std::exception& e) {
    AppLog::w(std::string("Could not keep the session: ") + e.what(), kSessionKeeperTag);
  }
}

std::optional<AuthSession> SessionKeeper::stored(DateTime now) {
  std::optional<std::string> text;
  try {
    text = store_.read(kKey);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Could not read the kept session: ") + e.what(), kSessionKeeperTag);
    // The entry is not removed here: a store that fails to read says nothing about the session in
    // it.
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  AuthSession session;
  try {
    session = AuthSession::fromJson(decodeJson(*text), now);
  } catch (const std::exception& e) {
    AppLog::w(std::string("The kept session is unreadable: ") + e.what(), kSessionKeeperTag);
  }
  // A parse that throws leaves the session as constructed, so an unreadable entry ends here
  // together with one lacking a token or the user id.
  if (session.accessToken.empty() || session.refreshToken.empty() || session.user.id.empty()) {
    keep(nullptr);
    return std::nullopt;
  }
  return session;
}

}  // namespace zedevid
