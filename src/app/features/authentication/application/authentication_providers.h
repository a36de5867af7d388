#pragma once

// The authentication feature's entries. The signed-in session (`AuthRepository`) is built with the
// window's services and given to each container by the window; every per-user entry watches it.

#include "app/core/state/provider_container.h"

namespace zedevid {

class AuthRepository;

extern const Provider<AuthRepository*> authRepositoryProvider;

}  // namespace zedevid
