#pragma once

// The account use cases behind the login screens and the settings: each answers a `Result` with a
// user-facing error instead of throwing, and keeps the profile row's bookkeeping around the gateway
// calls. Sign-out and account deletion remove the account's local secrets even when the backend
// refuses the final logout; deletion also removes the credential preferences, keeping the visitor
// id, language, theme and the other preferences. Loop thread only; no state between calls.

#include <functional>
#include <optional>
#include <string>

#include "app/features/authentication/data/app_user_repository.h"
#include "app/features/authentication/application/auth_repository.h"
#include "domain/core/exceptions/result.h"

namespace zedevid {

class DeviceInfoService;
class PreferencesStore;
class SecureCredentialStore;

// A sign-in refused for its address and password together: the backend does not say which is wrong,
// so neither does the program.
class InvalidCredentialsException : public AppException {
 public:
  InvalidCredentialsException() : AppException("InvalidCredentialsException") {}
  [[noreturn]] void raise() const override { throw *this; }
};

// What a sign-up ended with: signed in, or waiting for the address to be confirmed (no session, so
// nothing of the profile was written).
struct SignUpOutcome {
  bool needsEmailConfirmation = false;
  bool operator==(const SignUpOutcome&) const = default;
};

// The preference keys that the deletion purge removes: those with these prefixes and these names.
bool isCredentialPreferenceKey(const std::string& key);

class AuthService {
 public:
  template <typename T>
  using Then = std::function<void(Result<T>)>;

  AuthService(AuthRepository& auth, AppUserRepository& users, DeviceInfoService* deviceInfo,
              SecureCredentialStore* secrets, PreferencesStore* preferences)
      : auth_(auth), users_(users), deviceInfo_(deviceInfo), secrets_(secrets), preferences_(preferences) {}

  void signIn(const std::string& email, const std::string& password, Then<Unit> done);
  void signUp(const std::optional<std::string>& avatarBytes, const std::string& email, const std::string& firstName,
              const std::string& lastName, const std::string& password, const std::optional<std::string>& phoneNumber,
              Then<SignUpOutcome> done);
  void resetPassword(const std::string& email, Then<Unit> done);
  // A link the user brings from the backend's mail (`AuthRepository::openAuthLink`).
  void openLink(const std::string& link, Then<AuthLinkOutcome> done);
  // Needs the session of a recovery link, or the current password of the signed-in account.
  void updatePassword(const std::string& newPassword, const std::optional<std::string>& currentPassword, Then<Unit> done);
  // Ends the session; the account's local secrets go whatever the backend answers. `done` gets the
  // backend's refusal, if any.
  void signOut(std::function<void(std::exception_ptr)> done);
  void deleteAccount(const std::optional<std::string>& password, Then<Unit> done);
  void onAppResumed(std::function<void()> done = nullptr);
  void onAppPaused(std::function<void()> done = nullptr);

  AuthRepository& repository() { return auth_; }

 private:
  void trackDevice(const std::string& userId, std::function<void()> done);
  void purgeUserSecrets(const std::string& userId);
  void purgeLocalUserData();

  AuthRepository& auth_;
  AppUserRepository& users_;
  DeviceInfoService* deviceInfo_;
  SecureCredentialStore* secrets_;
  PreferencesStore* preferences_;
};

// The user texts of the service's own failures, by operation.
enum class AuthOperation { signIn, signUp, recovery, passwordUpdate, oauth, deletion };
LocalizedAppException::Resolver authFailureText(AuthOperation operation, const std::string& provider = {});
// The failure mapping of the account operations: recognised auth failures as their member (a wrong
// password as `InvalidCredentialsException`), unrecognised ones and row failures wrapped in the
// operation's text. `wrapAll` wraps every auth failure (OAuth).
AppExceptionPtr mapAuthFailure(const std::exception_ptr& error, AuthOperation operation, bool wrapAll = false,
                               const std::string& provider = {});

}  // namespace zedevid
