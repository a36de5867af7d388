#pragma once

// The notifications feature's entries: the in-app notification centre, built with the window's
// services and given to each container by the window.

#include "app/core/state/provider_container.h"

namespace zedevid {

class NotificationService;

extern const Provider<NotificationService*> notificationServiceProvider;

}  // namespace zedevid
