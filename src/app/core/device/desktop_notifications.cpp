/*
 * Defines a provider yielding a null pointer by default, which readers must check.
 */
#include "app/core/device/desktop_notifications.h"

namespace zedevid {

const Provider<DesktopNotifications*> desktopNotificationsProvider(
    "desktopNotificationsProvider", [](Ref&) -> DesktopNotifications* { return nullptr; });

}  // namespace zedevid
