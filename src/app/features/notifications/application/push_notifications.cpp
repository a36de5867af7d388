/*
 * Records that initialisation ran and logs that push messaging is off; nothing is registered.
 */
#include "app/features/notifications/application/push_notifications.h"

#include "domain/logging/app_log.h"

namespace zedevid {

void PushNotificationService::initialize() {
  initialized_ = true;
  AppLog::d("Push notifications disabled on desktop/web.", "PushNotificationService");
}

}  // namespace zedevid
