#pragma once

// The signed-in session of one window, over the backend gateway: sign-in, sign-up, recovery mail,
// password change, sign-out and account deletion, with the side effects every caller relies on
// (this device's `user_devices` row, the visitor link, analytics events without personal data, the
// push token cleared at sign-out), and the stream of authentication events that the router, the
// settings and the other per-user services follow. Failures are raised as the gateway raises them
// (the `exception_ptr` of `Done`); `AuthService` turns them into results. Without a backend client
// nobody is signed in and every operation fails with the gateway's state error. Loop thread only.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/broadcast.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

class AnalyticsService;
enum class AnalyticsEventType;
class DeviceInfoService;

// `initialSession`: a session kept from an earlier run, installed at start.
enum class AuthChange { signedIn, signedOut, passwordRecovery, tokenRefreshed, userUpdated, initialSession };

struct AuthEvent {
  AuthChange change = AuthChange::signedOut;
  std::optional<AuthSession> session;
};

// What a link from the backend's mail did: signed the user in, opened a password-recovery session
// (the new-password panel follows), or confirmed the address (the user signs in next).
enum class AuthLinkOutcome { signedIn, passwordRecovery, emailConfirmed };

// The program's own link scheme, which the desktop hands to the program ("zedevid://...").
inline constexpr const char* kAppLinkScheme = "zedevid";

enum class OAuthProvider { google, apple };
std::string oauthProviderName(OAuthProvider provider);

class AuthRepository {
 public:
  using Done = std::function<void(std::exception_ptr error)>;
  template <typename T>
  using Then = std::function<void(Outcome<T>)>;

  // Without device information no device row is written; without analytics (no backend) no event
  // is logged.
  AuthRepository(SupabaseService& gateway, DeviceInfoService* deviceInfo, AnalyticsService* analytics)
      : gateway_(gateway), deviceInfo_(deviceInfo), analytics_(analytics) {}
  explicit AuthRepository(SupabaseService& gateway) : AuthRepository(gateway, nullptr, nullptr) {}

  SupabaseService& gateway() { return gateway_; }
  std::optional<AuthSession> currentSession() const;
  std::optional<AuthUser> currentUser() const;
  std::optional<std::string> currentUserId() const;
  // The session came from a password-recovery link and has not set a new password yet.
  bool isPasswordRecovery() const { return recovery_; }

  void signInWithPassword(const std::string& email, const std::string& password, Done done);
  void signUpWithEmailAndPassword(const std::string& email, const std::string& password, const std::string& firstName,
                                  const std::string& lastName, const std::optional<std::string>& phoneNumber,
                                  Then<SignUpResponse> done);
  void resetPasswordForEmail(const std::string& email, Done done);
  // Sets a new password for the signed-in user; ends the recovery state on success.
  // `currentPassword`: absent in a recovery session, which needs none.
  void updatePassword(const std::string& password, const std::optional<std::string>& currentPassword,
                      Then<AuthUser> done);
  // Signs in again with the current user's address; false without a user, an address or on any failure.
  void verifyPassword(const std::string& password, std::function<void(bool)> done);
  // Ends the session on this device. The local session always goes; a refusal of the backend is
  // still reported to `done`.
  void signOut(Done done = nullptr);
  // `delete_user_account`, then sign-out. A refused procedure leaves the user signed in.
  void deleteAccount(Done done);
  // A link the backend sent (the recovery mail's redirect): installs its session; a recovery link
  // raises the password-recovery event. False when the address carries no session.
  bool handleAuthRedirect(const std::string& url, Done done);
  // Any link the user brings from the backend's mail: the confirmation or recovery link itself (it is
  // followed here, not in a browser), or the address it redirected to (the program's scheme or a
  // web page), carrying the session. Anything else fails with `std::invalid_argument`.
  void openAuthLink(const std::string& link, Then<AuthLinkOutcome> done);
  // Installs a session that came by another way (the OAuth loopback) and announces the sign-in.
  void adoptSession(const AuthSession& session);
  // Installs the session kept from an earlier run and announces it as the initial session; one that
  // has expired (or is about to) is refreshed first thing. A refresh the backend refuses signs the
  // user out; one that cannot reach the backend keeps the session for the next request to refresh.
  void restoreSession(const AuthSession& session, Done done = nullptr);
  // Writes "has_seen_walkthrough" (true) and "walkthrough_completed_at" (now, UTC) into the user's
  // metadata and announces the updated user, so the router stops sending them to the walkthrough.
  void markWalkthroughCompleted(Then<AuthUser> done);

  Broadcast<AuthEvent>& authStateChanges() { return changes_; }

 private:
  void trackDevice(const std::optional<AuthSession>& session, std::function<void()> then);
  void linkVisitor(std::function<void()> then);
  void clearPushToken(const std::string& warning, std::function<void()> then);
  void logEvent(AnalyticsEventType type, Json metadata, std::function<void()> then = nullptr);
  void failWithoutClient(const Done& done);

  SupabaseService& gateway_;
  DeviceInfoService* deviceInfo_;
  AnalyticsService* analytics_;
  bool recovery_ = false;
  Broadcast<AuthEvent> changes_;
};

// "has_seen_walkthrough" of the user metadata, else of the application metadata: the boolean true
// or the text "true".
bool hasSeenWalkthrough(const AuthUser& user);

// The sign-in provider of the user's application metadata ("email" when absent).
std::string signInProvider(const AuthUser& user);

}  // namespace zedevid
