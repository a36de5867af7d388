/*
 * Wraps the repository's operations for callers that want a Result: failures arrive as exception
 * pointers and leave as application exceptions, many with text in English, French or Russian.
 * Around them it records session starts and ends, tracks the device, stores the sign-up avatar and
 * removes local secrets. Those extras are best effort, so their failures are logged and the main
 * operation still reports its own result. Order matters at the end of a session: the session end
 * is recorded and the user id read before the repository signs out, and secrets are removed
 * afterwards.
 */
#include "app/features/authentication/application/auth_service.h"

#include <memory>

#include "app/core/preferences/secure_credential_store.h"
#include "app/core/device/device_info_service.h"
#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/core/exceptions/caught_exception.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"
#include "domain/storage/preferences_store.h"

namespace zedevid {
namespace {

constexpr const char* kAuthServiceTag = "AuthService";

// Holds pointers to string literals, which live as long as the program, so copies kept inside a
// resolver stay valid.
struct Texts {
  const char* en;
  const char* fr;
  const char* ru;
};

Texts textsOf(AuthOperation operation) {
  switch (operation) {
    case AuthOperation::signIn:
      return {"Failed to sign in. Please verify your credentials and try again.",
              "Échec de la connexion. Veuillez vérifier vos identifiants et réessayer.",
              "Не удалось войти. Проверьте свои учетные данные и попробуйте снова."};
    case AuthOperation::signUp:
      return {"Failed to create account. Please try again.", "Échec de la création du compte. Veuillez réessayer.",
              "Не удалось создать аккаунт. Попробуйте снова."};
    case AuthOperation::recovery:
      return {"Failed to send password reset email. Please try again.",
              "Échec de l'envoi de l'e-mail de réinitialisation du mot de passe. Veuillez réessayer.",
              "Не удалось отправить письмо для сброса пароля. Попробуйте снова."};
    case AuthOperation::passwordUpdate:
      return {"Failed to update password. Please try again.",
              "Échec de la mise à jour du mot de passe. Veuillez réessayer.",
              "Не удалось обновить пароль. Попробуйте снова."};
    case AuthOperation::deletion:
      return {"Failed to delete account. Please try again.", "Échec de la suppression du compte. Veuillez réessayer.",
              "Не удалось удалить аккаунт. Пожалуйста, повторите попытку."};
    case AuthOperation::oauth:
      // The oauth text needs the provider's name and is built in authFailureText before this
      // function is reached; the empty texts below only complete the switch.
      break;
  }
  return {"", "", ""};
}

// Stores a resolver, not a finished text, so the language can be chosen when the message is shown.
// `cause` may be null; `message` then carries the technical text.
AppExceptionPtr localized(AuthOperation operation, const std::string& provider, AppExceptionPtr cause,
                          std::optional<std::string> message = std::nullopt) {
  return std::make_shared<const LocalizedAppException>(authFailureText(operation, provider), std::move(cause),
                                                       std::move(message));
}

bool isWrongCredentials(const BackendException& e) {
  // The error code decides when it is there; otherwise the message is compared in lower case, so
  // "Invalid login credentials" matches too.
  if (e.code() == std::optional<std::string>("invalid_credentials")) return true;
  return e.authError() && contains(toLowerAscii(e.authError()->message), "invalid login credentials");
}

}  // namespace

// Decides what purgeLocalUserData removes, so a new preference that holds a credential must be
// listed here or it stays on the device after the account is deleted.
bool isCredentialPreferenceKey(const std::string& key) {
  for (const char* prefix : {"ai_key_", "ov_broker_", "ov_cloud_token_"}) {
    // rfind with position 0 matches only at the start, which makes this a prefix test: "ai_key_x"
    // matches and "my_ai_key_x" does not. The second list needs the whole name to be equal.
    if (key.rfind(prefix, 0) == 0) return true;
  }
  for (const char* name : {"ov_active_ai_provider", "gemini_api_key_cache", "gemini_api_key", "fcm_token"}) {
    if (key == name) return true;
  }
  return false;
}

LocalizedAppException::Resolver authFailureText(AuthOperation operation, const std::string& provider) {
  if (operation == AuthOperation::oauth) {
    // The provider is captured by value, since the resolver can run long after this call has
    // returned. A language other than "ru" or "fr" gets English.
    return [provider](std::string_view language) {
      if (language == "ru") return "Не удалось войти через " + provider + ". Попробуйте снова.";
      if (language == "fr") return "Échec de la connexion avec " + provider + ". Veuillez réessayer.";
      return "Failed to sign in with " + provider + ". Please try again.";
    };
  }
  const Texts t = textsOf(operation);
  return [t](std::string_view language) {
    if (language == "ru") return std::string(t.ru);
    if (language == "fr") return std::string(t.fr);
    return std::string(t.en);
  };
}

// Rethrows the failure and picks the application exception by its type. `error` must not be null,
// since rethrowing a null pointer is undefined behaviour.
AppExceptionPtr mapAuthFailure(const std::exception_ptr& error, AuthOperation operation, bool wrapAll,
                               const std::string& provider) {
  try {
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    if (e.service() == BackendService::auth) {
      // Wrong credentials get a type of their own, which callers can tell from other refusals.
      AppExceptionPtr member = isWrongCredentials(e) ? std::make_shared<const InvalidCredentialsException>()
                                                     : e.toAppException();
      // Only the general AuthOperationException is replaced by the operation's text; a more
      // specific one goes through as it is. With wrapAll even InvalidCredentialsException is
      // wrapped and stays available as the cause.
      if (wrapAll || member->typeName() == "AuthOperationException") return localized(operation, provider, member);
      return member;
    }
    if (e.service() == BackendService::rest) return localized(operation, provider, e.toAppException());
    return e.toAppException();
  } catch (const AppException&) {
    // Already an application exception, so it keeps its own type and text.
    return caughtAppException(error);
  } catch (const std::exception& e) {
    return localized(operation, provider, nullptr, std::string(e.what()));
  } catch (...) {
    return localized(operation, provider, nullptr, std::string("unknown failure"));
  }
}

// `done` takes no error: a device that cannot be recorded must not turn a successful sign-in or
// sign-up into a failure.
void AuthService::trackDevice(const std::string& userId, std::function<void()> done) {
  if (!deviceInfo_) return done();
  try {
    const Json info = deviceInfo_->getDeviceInfo();
    users_.trackDevice(userId, info, [done](std::exception_ptr error) {
      if (error) AppLog::w("Failed to track device", kAuthServiceTag, errorText(error));
      done();
    });
  } catch (const std::exception& e) {
    AppLog::w("Failed to track device", kAuthServiceTag, std::string(e.what()));
    done();
  }
}

void AuthService::signIn(const std::string& email, const std::string& password, Then<Unit> done) {
  auth_.signInWithPassword(email, password, [this, done](std::exception_ptr error) {
    if (error) return done(Result<Unit>::failure(mapAuthFailure(error, AuthOperation::signIn)));
    const auto user = auth_.currentUserId();
    // Without a user id there is no row to update, but the sign-in itself succeeded and is
    // reported so.
    if (!user) return done(Result<Unit>::success({}));
    users_.updateSessionStart(*user, [this, user, done] {
      trackDevice(*user, [done] { done(Result<Unit>::success({})); });
    });
  });
}

void AuthService::signUp(const std::optional<std::string>& avatarBytes, const std::string& email,
                         const std::string& firstName, const std::string& lastName, const std::string& password,
                         const std::optional<std::string>& phoneNumber, Then<SignUpOutcome> done) {
  auth_.signUpWithEmailAndPassword(
      email, password, firstName, lastName, phoneNumber,
      [this, avatarBytes, firstName, lastName, phoneNumber, done](Outcome<SignUpResponse> result) {
        if (!result) return done(Result<SignUpOutcome>::failure(mapAuthFailure(result.error(), AuthOperation::signUp)));
        const SignUpResponse& response = result.value();
        // Without a session the backend refuses every write of the account: nothing is attempted,
        // and the names reach the profile through the sign-up metadata.
        if (!response.session || !response.user) {
          return done(Result<SignUpOutcome>::success(SignUpOutcome{true}));
        }
        const std::string userId = response.user->id;
        // The common end of the paths that have a session. The account exists by now, so a failed
        // avatar upload or profile write also leads here and the sign-up still succeeds.
        auto finish = [this, userId, done] {
          users_.updateSessionStart(userId, [this, userId, done] {
            trackDevice(userId, [done] { done(Result<SignUpOutcome>::success(SignUpOutcome{false})); });
          });
        };
        if (!avatarBytes) return finish();
        users_.uploadAvatar(userId, *avatarBytes,
                            [this, userId, firstName, lastName, phoneNumber, finish](Outcome<std::string> key) {
                              if (!key) {
                                AppLog::w("Failed to upload avatar during signup (non-fatal): " + errorText(key.error()),
                                          kAuthServiceTag);
                                return finish();
                              }
                              // Runs only after the upload, because the profile stores the key
                              // that the upload returned.
                              users_.createProfile(userId, firstName, lastName, phoneNumber, key.value(),
                                                   [finish](std::exception_ptr error) {
                                                     if (error) {
                                                       AppLog::w("Failed to update avatar profile during signup "
                                                                 "(non-fatal): " + errorText(error),
                                                                 kAuthServiceTag);
                                                     }
                                                     finish();
                                                   });
                            });
      });
}

void AuthService::resetPassword(const std::string& email, Then<Unit> done) {
  auth_.resetPasswordForEmail(email, [done](std::exception_ptr error) {
    if (error) return done(Result<Unit>::failure(mapAuthFailure(error, AuthOperation::recovery)));
    done(Result<Unit>::success({}));
  });
}

void AuthService::openLink(const std::string& link, Then<AuthLinkOutcome> done) {
  auth_.openAuthLink(link, [done](Outcome<AuthLinkOutcome> result) {
    // Passing true for wrapAll gives auth failures of every kind the recovery text, so a refused
    // link is not shown as wrong credentials.
    if (!result) return done(Result<AuthLinkOutcome>::failure(mapAuthFailure(result.error(), AuthOperation::recovery, true)));
    done(Result<AuthLinkOutcome>::success(result.value()));
  });
}

void AuthService::updatePassword(const std::string& newPassword, const std::optional<std::string>& currentPassword,
                                 Then<Unit> done) {
  // Shared by the recovery path and the ordinary one, which differ only in whether a current
  // password is passed on.
  auto update = [this, newPassword, done](const std::optional<std::string>& current) {
    auth_.updatePassword(newPassword, current, [done](Outcome<AuthUser> result) {
      if (!result) return done(Result<Unit>::failure(mapAuthFailure(result.error(), AuthOperation::passwordUpdate)));
      done(Result<Unit>::success({}));
    });
  };
  if (!auth_.currentUserId()) return done(Result<Unit>::failure(UnauthenticatedException()));
  // Has to come before the check for a missing password: a user who arrived by a recovery link has
  // no current password to give.
  if (auth_.isPasswordRecovery()) return update(std::nullopt);
  if (!currentPassword || currentPassword->empty()) return done(Result<Unit>::failure(WrongPasswordException()));
  // A wrong password is caught here and gets its own exception. Once accepted it is still sent
  // with the update, where the repository adds it as current_password.
  auth_.verifyPassword(*currentPassword, [update, done, currentPassword](bool ok) {
    if (!ok) return done(Result<Unit>::failure(WrongPasswordException()));
    update(currentPassword);
  });
}

void AuthService::purgeUserSecrets(const std::string& userId) {
  if (!secrets_) return;
  // Runs inside the sign-out callback, so an exception from the store is held back here; otherwise
  // the caller's `done` would not be reached.
  try {
    removeUserSecrets(*secrets_, userId);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed to clear secure storage on sign-out: ") + e.what(), kAuthServiceTag);
  }
}

void AuthService::signOut(std::function<void(std::exception_ptr)> done) {
  // Read first and captured, because after the sign-out the repository no longer knows whose
  // secrets to remove.
  const auto user = auth_.currentUserId();
  auto finish = [this, user, done] {
    auth_.signOut([this, user, done](std::exception_ptr error) {
      // Secrets go even when the backend reports an error, since the session on this device has
      // ended anyway.
      if (user) purgeUserSecrets(*user);
      if (done) done(error);
    });
  };
  if (!user) return finish();
  // The end of the session is recorded before the sign-out, while there is still a session to send
  // the request with.
  users_.updateSessionEnd(*user, finish);
}

// Clears the whole secret store, not one user's part as sign-out does, and only the credential
// keys among the preferences; other settings stay. Each store has its own try block, so a failure
// in one does not keep the other from being purged.
void AuthService::purgeLocalUserData() {
  if (secrets_) {
    try {
      secrets_->clear();
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to clear secure storage on account deletion: ") + e.what(), kAuthServiceTag);
    }
  }
  if (preferences_) {
    try {
      for (const auto& key : preferences_->keys()) {
        if (isCredentialPreferenceKey(key)) preferences_->remove(key);
      }
    } catch (const std::exception& e) {
      AppLog::w(std::string("Failed to purge preferences on account deletion: ") + e.what(), kAuthServiceTag);
    }
  }
}

void AuthService::deleteAccount(const std::optional<std::string>& password, Then<Unit> done) {
  const auto user = auth_.currentUser();
  if (!user) return done(Result<Unit>::failure(UserNotFoundException()));
  const std::string provider = signInProvider(*user);
  // Differs from mapAuthFailure in that a backend failure keeps its own exception; the general
  // deletion text is used only for errors of other types. `error` must not be null here either.
  auto mapDeletion = [](const std::exception_ptr& error) -> AppExceptionPtr {
    try {
      std::rethrow_exception(error);
    } catch (const BackendException& e) {
      return e.toAppException();
    } catch (const AppException&) {
      return caughtAppException(error);
    } catch (const std::exception& e) {
      AppLog::e(std::string("Delete account failed: ") + e.what(), kAuthServiceTag);
      return localized(AuthOperation::deletion, "", nullptr, std::string(e.what()));
    } catch (...) {
      return localized(AuthOperation::deletion, "", nullptr, std::string("unknown failure"));
    }
  };
  auto remove = [this, provider, mapDeletion, done] {
    if (provider == "apple") AppLog::i("User requested account deletion for Apple ID authentication", kAuthServiceTag);
    auth_.deleteAccount([this, mapDeletion, done](std::exception_ptr error) {
      if (error) return done(Result<Unit>::failure(mapDeletion(error)));
      // Reached only after the backend has deleted the account, so a refused deletion leaves the
      // local keys in place.
      purgeLocalUserData();
      done(Result<Unit>::success({}));
    });
  };
  // Accounts of another provider go on without a password check; email accounts must prove the
  // password first.
  if (provider != "email") return remove();
  // Trimming serves only this test: "   " is refused as blank, but a password with spaces around
  // it is verified exactly as typed.
  if (!password || trim(*password).empty()) return done(Result<Unit>::failure(WrongPasswordException()));
  auth_.verifyPassword(*password, [remove, done](bool ok) {
    if (!ok) return done(Result<Unit>::failure(WrongPasswordException()));
    remove();
  });
}

void AuthService::onAppResumed(std::function<void()> done) {
  const auto user = auth_.currentUserId();
  if (!user) {
    if (done) done();
    return;
  }
  // The wrapper is needed because `done` may be empty, and calling an empty std::function throws.
  users_.updateSessionStart(*user, [done] {
    if (done) done();
  });
}

// Counterpart of onAppResumed: leaving the foreground records a session end and returning records
// a new start, while the user stays signed in throughout.
void AuthService::onAppPaused(std::function<void()> done) {
  const auto user = auth_.currentUserId();
  if (!user) {
    if (done) done();
    return;
  }
  users_.updateSessionEnd(*user, [done] {
    if (done) done();
  });
}

}  // namespace zedevid
