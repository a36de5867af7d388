#pragma once

// A notification on the desktop, outside the program's windows: what a price alert that fired
// shows when the trader is looking elsewhere. The window gives the platform's own (the session's
// notification service, else a tray message); without one nothing is shown beside the window's
// own message bar.

#include <string>

#include "app/core/state/provider_container.h"

namespace zedevid {

class DesktopNotifications {
 public:
  virtual ~DesktopNotifications() = default;
  // Never fails: a desktop that cannot show it drops it (logged).
  virtual void notify(const std::string& title, const std::string& body) = 0;
};

// None unless the window installs its own.
extern const Provider<DesktopNotifications*> desktopNotificationsProvider;

}  // namespace zedevid
