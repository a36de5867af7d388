#pragma once

// A session of a signed-in user whose tokens name the user, for the services that act as them.

#include <string>

#include "app/features/authentication/application/auth_repository.h"

namespace zedevid::testing {

inline AuthSession sessionOf(const std::string& userId) {
  AuthSession session;
  session.accessToken = "token-" + userId;
  session.refreshToken = "refresh-" + userId;
  session.user.id = userId;
  return session;
}

}  // namespace zedevid::testing
