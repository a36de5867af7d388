/*
 * Defines the two entries with one shared macro; neither builds its object here, the window gives
 * it.
 */
#include "app/features/authentication/application/authentication_providers.h"

#include "app/core/state/core_providers.h"

namespace zedevid {

ZEDEVID_WINDOW_GIVEN_PROVIDER(authRepositoryProvider, AuthRepository);
ZEDEVID_WINDOW_GIVEN_PROVIDER(accountServicesProvider, AccountServices);

}  // namespace zedevid
