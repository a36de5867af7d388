#pragma once

// The signed-in session of one window, over the backend gateway: sign-in with e-mail and password,
// sign-out, and the stream of authentication events that the router, the settings and the other
// per-user services follow. Without a backend client nobody is signed in and sign-in fails with
// the gateway's error. Loop thread only.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "app/common/broadcast.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

enum class AuthChange { signedIn, signedOut, passwordRecovery, tokenRefreshed };

struct AuthEvent {
  AuthChange change = AuthChange::signedOut;
  std::optional<AuthSession> session;
};

class AuthRepository {
 public:
  using Done = std::function<void(std::exception_ptr error)>;

  explicit AuthRepository(SupabaseService& gateway) : gateway_(gateway) {}

  SupabaseService& gateway() { return gateway_; }
  std::optional<AuthSession> currentSession() const;
  std::optional<AuthUser> currentUser() const;
  std::optional<std::string> currentUserId() const;
  // A password-recovery link opened this session.
  bool isPasswordRecovery() const { return recovery_; }

  void signInWithPassword(const std::string& email, const std::string& password, Done done);
  // Ends the session on this device; the local session goes also when the server cannot be told.
  void signOut(Done done = nullptr);

  Broadcast<AuthEvent>& authStateChanges() { return changes_; }

 private:
  SupabaseService& gateway_;
  bool recovery_ = false;
  Broadcast<AuthEvent> changes_;
};

// "has_seen_walkthrough" of the user metadata, else of the application metadata: the boolean true
// or the text "true".
bool hasSeenWalkthrough(const AuthUser& user);

}  // namespace zedevid
