#pragma once

// The account objects of one window over its session: the profile repository, the secret store,
// the account use cases and the state the login screens share. The secret store is the program's
// (shared with its other windows). Loop thread only.

#include <filesystem>
#include <memory>

#include "app/features/authentication/data/app_user_repository.h"
#include "app/features/authentication/application/auth_controller.h"
#include "app/features/authentication/application/auth_service.h"
#include "app/core/preferences/secure_credential_store.h"

namespace zedevid {

class AccountServices {
 public:
  AccountServices(AuthRepository& auth, std::shared_ptr<SecureCredentialStore> secrets, PreferencesStore* preferences,
                  DeviceInfoService* deviceInfo = nullptr, std::unique_ptr<OAuthSignIn> oauth = nullptr,
                  AvatarPicker avatarPicker = nullptr)
      : users_(auth.gateway()),
        secrets_(std::move(secrets)),
        oauth_(std::move(oauth)),
        service_(auth, users_, deviceInfo, secrets_.get(), preferences),
        screens_(service_, oauth_.get(), std::move(avatarPicker)) {}

  AppUserRepository& users() { return users_; }
  SecureCredentialStore& secrets() { return *secrets_; }
  AuthService& service() { return service_; }
  AuthScreensState& screens() { return screens_; }

 private:
  AppUserRepository users_;
  std::shared_ptr<SecureCredentialStore> secrets_;
  std::unique_ptr<OAuthSignIn> oauth_;
  AuthService service_;
  AuthScreensState screens_;
};

}  // namespace zedevid
