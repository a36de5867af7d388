#pragma once

// The state that the login screens share and the one controller through which every screen starts
// an account action. The controller's state tells whether an action runs, has succeeded or failed
// with which error; listeners get the previous and the new state, so a panel reacts to "data after
// loading" exactly once per action. The view, recovery flag, OAuth busy marker and the sign-up
// draft live here too, outside the panels, so they survive a change of panel. Loop thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/features/authentication/application/auth_service.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"

namespace zedevid {

enum class AuthView { login, signUp, recovery, updatePassword };

// The panel for a route's view word and the recovery flag.
AuthView authViewFromRoute(const std::optional<std::string>& word, bool recovery);

struct AuthActionState {
  enum class Kind { data, loading, error };
  Kind kind = Kind::data;
  AppExceptionPtr error;
  // The last successful sign-up is waiting for its address to be confirmed.
  bool awaitingConfirmation = false;
  bool isLoading() const { return kind == Kind::loading; }
  bool hasError() const { return kind == Kind::error; }
};

// A value and the listeners of its changes (previous, next).
template <typename T>
class Observable {
 public:
  explicit Observable(T initial = T()) : value_(std::move(initial)) {}
  const T& value() const { return value_; }
  void set(T next) {
    T previous = std::exchange(value_, std::move(next));
    changes_.emit({previous, value_});
  }
  [[nodiscard]] Subscription listen(std::function<void(const std::pair<T, T>&)> listener) {
    return changes_.listen(std::move(listener));
  }

 private:
  T value_;
  Broadcast<std::pair<T, T>> changes_;
};

// Starts an OAuth sign-in: true once the provider's page opened; the session arrives later.
class OAuthSignIn {
 public:
  virtual ~OAuthSignIn() = default;
  virtual void start(OAuthProvider provider, std::function<void(Result<bool>)> done) = 0;
};

// Chooses a picture file: its bytes, or none when the choice was cancelled.
using AvatarPicker = std::function<std::optional<std::string>()>;

class AuthController {
 public:
  AuthController(AuthService& service, OAuthSignIn* oauth = nullptr) : service_(service), oauth_(oauth) {}

  Observable<AuthActionState>& state() { return state_; }

  void signIn(const std::string& email, const std::string& password);
  void signUp(const std::optional<std::string>& avatarBytes, const std::string& email, const std::string& firstName,
              const std::string& lastName, const std::string& password, const std::optional<std::string>& phoneNumber);
  void sendRecoveryLink(const std::string& email);
  // A link from the backend's mail, pasted or handed over by the desktop; `opened` is told what it
  // did once it succeeded (a recovery link leads on to the new-password panel through the router).
  void openLink(const std::string& link, std::function<void(AuthLinkOutcome)> opened = nullptr);
  void updatePassword(const std::string& newPassword, const std::optional<std::string>& currentPassword = std::nullopt);
  void signInWithOAuth(OAuthProvider provider, std::function<void()> finished = nullptr);
  void signOut();
  // A sign-out that comes while a sign-in still does its bookkeeping (session start, device row)
  // ends that sign-in: the form is free at once and the late answer changes nothing.
  void abandonSignIn();
  // `done` gets the service's result once the attempt has ended.
  void deleteAccount(const std::optional<std::string>& password, std::function<void(const Result<Unit>&)> done = nullptr);

  // Where failed sign-outs and deletions are reported (crash telemetry): the action's name and the
  // failure's text, which never holds the password.
  using OperationalReporter = std::function<void(const std::string& action, const std::string& error)>;
  void setOperationalReporter(OperationalReporter reporter) { reporter_ = std::move(reporter); }

 private:
  void begin();
  void finish(const AppExceptionPtr& error, const char* warning, bool awaitingConfirmation = false);

  AuthService& service_;
  OAuthSignIn* oauth_;
  OperationalReporter reporter_;
  Observable<AuthActionState> state_;
  std::uint64_t signInAttempt_ = 0;
  bool signingIn_ = false;
};

// Everything the login screens share, owned by the window.
class AuthScreensState {
 public:
  // `picker` chooses the sign-up picture (the window's file dialog); without one none can be chosen.
  AuthScreensState(AuthService& service, OAuthSignIn* oauth = nullptr, AvatarPicker picker = nullptr);

  AuthController& controller() { return controller_; }
  AuthService& service() { return service_; }
  Observable<AuthView>& view() { return view_; }
  Observable<bool>& isPasswordRecovery() { return recovery_; }
  Observable<std::optional<OAuthProvider>>& oauthLoading() { return oauthLoading_; }
  Observable<int>& signUpStep() { return signUpStep_; }
  Observable<std::optional<std::string>>& signUpAvatar() { return signUpAvatar_; }

  void initializeFromRoute(const std::optional<std::string>& word) { view_.set(authViewFromRoute(word, recovery_.value())); }
  // Clears the recovery flag until the next authentication event.
  void clearRecovery() { recovery_.set(false); }
  // Leaves the recovery: the flag goes and the recovery session is signed out.
  void cancelRecovery();
  // Marks the provider busy while its sign-in starts.
  void signInWithOAuth(OAuthProvider provider);
  // A cancelled choice keeps the earlier picture.
  void pickAndSetAvatar();

 private:
  AuthService& service_;
  AuthController controller_;
  Observable<AuthView> view_{AuthView::login};
  Observable<bool> recovery_{false};
  Observable<std::optional<OAuthProvider>> oauthLoading_;
  Observable<int> signUpStep_{0};
  Observable<std::optional<std::string>> signUpAvatar_;
  AvatarPicker picker_;
  Subscription authListener_;
};

}  // namespace zedevid
