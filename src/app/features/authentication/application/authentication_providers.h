#pragma once

// The authentication feature's entries. The signed-in session (`AuthRepository`) is built with the
// window's services and given to each container by the window; every per-user entry watches it.

#include "app/core/state/provider_container.h"

namespace zedevid {

class AccountServices;
class AuthRepository;

extern const Provider<AuthRepository*> authRepositoryProvider;
// The window's account objects (profile repository, secret store, sign-in and sign-out use cases).
extern const Provider<AccountServices*> accountServicesProvider;

}  // namespace zedevid
