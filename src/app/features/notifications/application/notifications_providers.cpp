/*
 * Defines the provider through which containers receive the window's NotificationService.
 */
#include "app/features/notifications/application/notifications_providers.h"

#include "app/core/state/core_providers.h"

namespace zedevid {

ZEDEVID_WINDOW_GIVEN_PROVIDER(notificationServiceProvider, NotificationService);

}  // namespace zedevid
