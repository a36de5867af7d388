/*
 * Keeps one profile state in step with the signed-in account: every auth event starts a reload,
 * which reads the user's row and then, if the row names a picture, downloads it. Each reload takes
 * a new generation number, and both callbacks drop answers from an older one, so a slow reply
 * cannot overwrite newer state. State changes go through `set`, which stores the value before
 * telling the listeners.
 */
#include "app/features/authentication/application/profile_controller.h"

#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

constexpr const char* kProfileControllerTag = "ProfileController";

}  // namespace

ProfileController::ProfileController(AuthRepository& auth, AppUserRepository& users) : auth_(auth), users_(users) {
  authListener_ = auth_.authStateChanges().listen([this](const AuthEvent&) { reload(); });
  reload();
}

void ProfileController::set(ProfileState next) {
  state_ = std::move(next);
  changes_.emit(state_);
}

void ProfileController::reload() {
  using UserValue = AsyncValue<std::optional<AppUserModel>>;
  // Raised even when nobody is signed in, so a read still pending at sign-out is dropped. If
  // reload 5 starts while read 4 is under way, the answer to 4 finds 5 and returns.
  const auto generation = ++generation_;
  const auto userId = auth_.currentUserId();
  if (!userId) return set(ProfileState{UserValue::data(std::nullopt), std::nullopt, false});
  // The picture stays while the same user's row reloads; another user's never shows.
  const auto* shown = state_.user.valueOrNull();
  const bool sameUser = shown != nullptr && shown->has_value() && (*shown)->id == *userId;
  ProfileState loading{UserValue::loading().copyWithPrevious(state_.user), sameUser ? state_.avatar : std::nullopt, false};
  // Another user's row must not show through as the previous value, so the loading state starts
  // empty.
  if (!sameUser) loading.user = UserValue::loading();
  set(std::move(loading));
  const std::weak_ptr<int> alive = alive_;
  users_.readUser(*userId, [this, alive, generation](Outcome<std::optional<AppUserModel>> row) {
    if (!alive.lock() || generation != generation_) return;
    // A failed read keeps the row and picture on show beside the error.
    if (!row) return set(ProfileState{UserValue::error(row.error()).copyWithPrevious(state_.user), state_.avatar, false});
    // The backend keeps a row for every account: a signed-in user without one is not found.
    if (!row.value()) {
      return set(ProfileState{UserValue::error(std::make_exception_ptr(UserNotFoundException())), std::nullopt, false});
    }
    const AppUserModel user = *row.value();
    // A missing or blank address counts as no picture: the old one is cleared and no download
    // starts.
    const bool hasPicture = user.avatarUrl && !trim(*user.avatarUrl).empty();
    set(ProfileState{UserValue::data(user), hasPicture ? state_.avatar : std::nullopt, hasPicture});
    if (hasPicture) fetchAvatar(user, generation);
  });
}

void ProfileController::fetchAvatar(const AppUserModel& user, std::uint64_t generation) {
  const std::weak_ptr<int> alive = alive_;
  // Always the user's own object, whatever the row's key says.
  users_.downloadAvatar(user.id, [this, alive, generation](Outcome<std::string> bytes) {
    if (!alive.lock() || generation != generation_) return;
    // Copies the current state so that only the picture fields change and the loaded row stays.
    ProfileState next = state_;
    next.avatarLoading = false;
    if (bytes) {
      next.avatar = bytes.value();
    } else {
      // The initials stand in; the page stays usable.
      AppLog::w("Failed to download the avatar: " + errorText(bytes.error()), kProfileControllerTag);
      next.avatar.reset();
    }
    set(std::move(next));
  });
}

std::string profileFullName(const AppUserModel& user) {
  const auto part = [](const std::optional<std::string>& name) {
    return name ? std::string(trim(*name)) : std::string();
  };
  const std::string first = part(user.firstName);
  const std::string last = part(user.lastName);
  // With one part missing no space is added: "Ann" and a blank surname give "Ann", and two blanks
  // give an empty string.
  if (first.empty() || last.empty()) return first + last;
  return first + " " + last;
}

const Provider<std::shared_ptr<ProfileController>> profileControllerProvider(
    "profileControllerProvider",
    [](Ref& ref) -> std::shared_ptr<ProfileController> {
      AccountServices* accounts = ref.watch(accountServicesProvider);
      // Without account services the entry holds null, so its readers must check before use.
      if (accounts == nullptr) return nullptr;
      return std::make_shared<ProfileController>(*ref.watch(authRepositoryProvider), accounts->users());
    },
    Lifetime::keepAlive);

}  // namespace zedevid
