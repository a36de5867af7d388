#pragma once

// The signed-in user's favourite indicator kinds for the add-indicator dialog: read from the user
// record, written through the profile repository (whose toggles run one after another), and read
// again after every write so the stars show what was stored.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/data/app_user_repository.h"
#include "app/features/chart/application/indicators_dialog_controller.h"

namespace zedevid {

class UserIndicatorFavorites final : public IndicatorFavorites,
                                     public std::enable_shared_from_this<UserIndicatorFavorites> {
 public:
  UserIndicatorFavorites(AuthRepository& auth, AppUserRepository& users) : auth_(auth), users_(users) {}
  std::optional<std::string> userId() const override { return auth_.currentUserId(); }
  std::vector<std::string> favorites() const override;
  void toggle(const std::string& name, bool add, const std::string& userId) override;
  // Reads the user record again (on opening the dialog and after each write).
  void reload();
  void refresh() override { reload(); }

 private:
  AuthRepository& auth_;
  AppUserRepository& users_;
  std::optional<std::string> loadedFor_;
  std::vector<std::string> list_;
};

}  // namespace zedevid
