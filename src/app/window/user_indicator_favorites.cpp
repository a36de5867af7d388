/*
 * Holds one account's starred indicators together with that account's id; a toggle writes the
 * change and then reads the record again.
 */
#include "app/window/user_indicator_favorites.h"

namespace zedevid {

std::vector<std::string> UserIndicatorFavorites::favorites() const {
  // Another account's stars are never shown.
  return loadedFor_ && loadedFor_ == auth_.currentUserId() ? list_ : std::vector<std::string>{};
}

void UserIndicatorFavorites::toggle(const std::string& name, bool add, const std::string& userId) {
  std::weak_ptr<UserIndicatorFavorites> weak = shared_from_this();
  // The record is read after a failed write too, so the list shows what is stored.
  users_.toggleFavoriteIndicator(userId, name, add, [weak](std::exception_ptr) {
    if (auto self = weak.lock()) self->reload();
  });
}

void UserIndicatorFavorites::reload() {
  const auto user = auth_.currentUserId();
  if (!user) {
    loadedFor_.reset();
    list_.clear();
    onChanged().emit(true);
    return;
  }
  std::weak_ptr<UserIndicatorFavorites> weak = shared_from_this();
  users_.fetchUser(*user, [weak, id = *user](std::optional<AppUserModel> row) {
    auto self = weak.lock();
    // A read without a record leaves the earlier list.
    if (!self || !row) return;
    self->loadedFor_ = id;
    self->list_ = row->favoriteIndicators;
    self->onChanged().emit(true);
  });
}

}  // namespace zedevid
