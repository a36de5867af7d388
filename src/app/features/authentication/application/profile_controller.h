#pragma once

// The signed-in user's profile row (`app_users`) and avatar picture for the profile page and the
// settings tab's account tile: read when first asked for, again on every authentication event and
// on a retry. A read keeps the row shown before while it runs; a failure shows until the next
// read. The picture is fetched after the row, only when the row names one; without it the screens
// show the initials. Loop thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/async_value.h"
#include "app/core/state/provider_container.h"
#include "app/features/authentication/data/app_user_repository.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"

namespace zedevid {

class AuthRepository;

struct ProfileState {
  // Data none: nobody is signed in.
  AsyncValue<std::optional<AppUserModel>> user = AsyncValue<std::optional<AppUserModel>>::loading();
  // The avatar's bytes once downloaded.
  std::optional<std::string> avatar;
  // The row names a picture whose download has not ended yet.
  bool avatarLoading = false;
};

class ProfileController {
 public:
  ProfileController(AuthRepository& auth, AppUserRepository& users);
  ProfileController(const ProfileController&) = delete;
  ProfileController& operator=(const ProfileController&) = delete;

  const ProfileState& state() const { return state_; }
  Broadcast<ProfileState>& onChanged() { return changes_; }

  // Reads the row again (the page's retry, and its opening, so the counters are current).
  void reload();

 private:
  void set(ProfileState next);
  void fetchAvatar(const AppUserModel& user, std::uint64_t generation);

  AuthRepository& auth_;
  AppUserRepository& users_;
  ProfileState state_;
  Broadcast<ProfileState> changes_;
  Subscription authListener_;
  // Answers of an older read (a user signed out meanwhile) are dropped.
  std::uint64_t generation_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// "First Last", either alone (blank names count as none), or empty.
std::string profileFullName(const AppUserModel& user);

// The window's profile controller; none without the window's account objects.
extern const Provider<std::shared_ptr<ProfileController>> profileControllerProvider;

}  // namespace zedevid
