/*
 * Runs each account action through the same states: begin() sets loading, and the service's answer
 * reaches finish(), which sets data or error. Sign-in also carries an attempt number, so the
 * answer to an abandoned one can be told apart and dropped. AuthScreensState feeds the
 * repository's authentication events into the recovery flag and into abandonSignIn(), and puts a
 * busy marker around an OAuth start. The callbacks hold a plain this, so the controller has to
 * outlive the answers it waits for.
 */
#include "app/features/authentication/application/auth_controller.h"

#include <algorithm>
#include <cctype>

#include "domain/logging/app_log.h"
#include "domain/core/text.h"

namespace zedevid {
namespace {
constexpr const char* kAuthControllerTag = "AuthController";
}

// The recovery flag wins over the word. Without it, "Reset-Password" is lower-cased and gives
// updatePassword, while the word "recovery" gives the recovery panel; a missing or unknown word
// ends at login.
AuthView authViewFromRoute(const std::optional<std::string>& word, bool recovery) {
  if (recovery) return AuthView::updatePassword;
  const std::string w = toLowerAscii(word.value_or(""));
  if (w == "update-password" || w == "updatepassword" || w == "reset-password") return AuthView::updatePassword;
  if (w == "signup") return AuthView::signUp;
  if (w == "recovery") return AuthView::recovery;
  return AuthView::login;
}

void AuthController::begin() { state_.set(AuthActionState{AuthActionState::Kind::loading, nullptr, false}); }

// A null warning means the failure isn't logged here.
void AuthController::finish(const AppExceptionPtr& error, const char* warning, bool awaitingConfirmation) {
  if (!error) return state_.set(AuthActionState{AuthActionState::Kind::data, nullptr, awaitingConfirmation});
  if (warning) AppLog::w(std::string(warning) + error->toString(), kAuthControllerTag);
  state_.set(AuthActionState{AuthActionState::Kind::error, error, false});
}

void AuthController::signIn(const std::string& email, const std::string& password) {
  begin();
  // The first sign-in is number 1; abandoning it raises the counter to 2, so its late answer no
  // longer matches and is ignored. The next sign-in gets 3.
  const std::uint64_t attempt = ++signInAttempt_;
  signingIn_ = true;
  service_.signIn(email, password, [this, attempt](Result<Unit> r) {
    if (attempt != signInAttempt_) return;
    signingIn_ = false;
    finish(r ? nullptr : r.error(), "Sign in failed: ");
  });
}

void AuthController::abandonSignIn() {
  // Without a waiting sign-in nothing happens, so a sign-out event leaves the loading state of
  // another action alone.
  if (!signingIn_) return;
  signingIn_ = false;
  ++signInAttempt_;
  state_.set(AuthActionState{});
}

void AuthController::signUp(const std::optional<std::string>& avatarBytes, const std::string& email,
                            const std::string& firstName, const std::string& lastName, const std::string& password,
                            const std::optional<std::string>& phoneNumber) {
  begin();
  service_.signUp(avatarBytes, email, firstName, lastName, password, phoneNumber, [this](Result<SignUpOutcome> r) {
    if (!r) return finish(r.error(), "Sign up failed: ");
    finish(nullptr, nullptr, r.value().needsEmailConfirmation);
  });
}

void AuthController::sendRecoveryLink(const std::string& email) {
  begin();
  service_.resetPassword(email, [this](Result<Unit> r) { finish(r ? nullptr : r.error(), nullptr); });
}

void AuthController::openLink(const std::string& link, std::function<void(AuthLinkOutcome)> opened) {
  begin();
  service_.openLink(link, [this, opened](Result<AuthLinkOutcome> r) {
    // The state leaves loading before `opened` runs, and a failure never reaches `opened`.
    finish(r ? nullptr : r.error(), "Opening the link failed: ");
    if (r && opened) opened(r.value());
  });
}

void AuthController::updatePassword(const std::string& newPassword, const std::optional<std::string>& currentPassword) {
  begin();
  service_.updatePassword(newPassword, currentPassword,
                          [this](Result<Unit> r) { finish(r ? nullptr : r.error(), nullptr); });
}

void AuthController::signInWithOAuth(OAuthProvider provider, std::function<void()> finished) {
  begin();
  if (!oauth_) {
    finish(mapAuthFailure(std::make_exception_ptr(UnavailableException()), AuthOperation::oauth, true,
                          oauthProviderName(provider)),
           nullptr);
    // Called on this path too, because the caller clears its busy marker there.
    if (finished) finished();
    return;
  }
  oauth_->start(provider, [this, finished](Result<bool> r) {
    finish(r ? nullptr : r.error(), nullptr);
    if (finished) finished();
  });
}

void AuthController::signOut() {
  begin();
  service_.signOut([this](std::exception_ptr error) {
    if (!error) return finish(nullptr, nullptr);
    // Logged here with the original error's text, so finish() gets no warning and doesn't log it
    // twice.
    AppLog::e("Sign out failed: " + errorText(error), kAuthControllerTag);
    if (reporter_) reporter_("sign_out", errorText(error));
    finish(mapAuthFailure(error, AuthOperation::signIn), nullptr);
  });
}

void AuthController::deleteAccount(const std::optional<std::string>& password,
                                   std::function<void(const Result<Unit>&)> done) {
  begin();
  service_.deleteAccount(password, [this, done](Result<Unit> r) {
    // A wrong password is the user's slip, not a fault of the program.
    if (!r && reporter_ && dynamic_cast<const WrongPasswordException*>(r.error().get()) == nullptr) {
      reporter_("delete_account", r.error()->toString());
    }
    // Unlike openLink(), `done` is also called after a failure, once the state is set.
    finish(r ? nullptr : r.error(), "Delete account failed: ");
    if (done) done(r);
  });
}

AuthScreensState::AuthScreensState(AuthService& service, OAuthSignIn* oauth, AvatarPicker picker)
    : service_(service), controller_(service, oauth), picker_(std::move(picker)) {
  authListener_ = service_.repository().authStateChanges().listen(
      [this](const AuthEvent& event) {
        // Each event rewrites the flag, so any change other than passwordRecovery clears it.
        recovery_.set(event.change == AuthChange::passwordRecovery);
        if (event.change == AuthChange::signedOut) controller_.abandonSignIn();
      });
  // Picks up a recovery that began before the listener was attached.
  recovery_.set(service_.repository().isPasswordRecovery());
}

void AuthScreensState::cancelRecovery() {
  // Read before the flag is cleared. The repository is asked as well, since clearRecovery() may
  // already have dropped the flag; with neither set, an ordinary session stays signed in.
  const bool wasRecovery = recovery_.value() || service_.repository().isPasswordRecovery();
  recovery_.set(false);
  // The link's session exists only to set a new password; without one it ends here.
  if (wasRecovery) service_.signOut([](std::exception_ptr) {});
}

void AuthScreensState::signInWithOAuth(OAuthProvider provider) {
  // Set before the start, because without an OAuth service the finishing callback runs inside the
  // call below; the other order would leave the marker set.
  oauthLoading_.set(provider);
  controller_.signInWithOAuth(provider, [this] { oauthLoading_.set(std::nullopt); });
}

void AuthScreensState::pickAndSetAvatar() {
  if (!picker_) return;
  if (auto bytes = picker_()) signUpAvatar_.set(std::move(bytes));
}

}  // namespace zedevid
