#pragma once

// Keeps the signed-in session between runs in the secret store: every change the backend client
// reports is written through (a refreshed token, an updated user), a sign-out removes it, and the
// start of the program reads it back. A store that fails is logged and never stops a sign-in: the
// session then lasts for this run only.

#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/services/supabase_client.h"

namespace zedevid {

class SecureCredentialStore;

class SessionKeeper {
 public:
  // The key of the kept session; not an account's own secret, so a sign-out of one account does not
  // depend on which account is signed in.
  static constexpr const char* kKey = "auth/session";

  explicit SessionKeeper(SecureCredentialStore& store) : store_(store) {}
  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // From now on every session change of `client` is kept; `detach` before the client goes.
  void attach(SupabaseClient& client);
  void detach(SupabaseClient& client);

  // The kept session, or none (nothing kept, an unreadable entry, a store that fails). An entry
  // that does not read as a session is removed.
  std::optional<AuthSession> stored(DateTime now);

  void keep(const AuthSession* session);

 private:
  SecureCredentialStore& store_;
};

}  // namespace zedevid
