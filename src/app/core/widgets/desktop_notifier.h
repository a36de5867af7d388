#pragma once

// The desktop's notifications for this program: the session's notification service over D-Bus
// when one is registered, else a message from a tray icon when the desktop has a tray, else none
// (the line is logged). The route is chosen once, at the first notification, so a window that
// never notifies never asks the session bus.

#include <QIcon>
#include <memory>
#include <optional>

#include "app/core/device/desktop_notifications.h"

class QSystemTrayIcon;

namespace zedevid {

class QtDesktopNotifications final : public DesktopNotifications {
 public:
  enum class Route { sessionService, trayMessage, none };
  // `trySessionService` false skips the session bus (a desktop known to have none).
  explicit QtDesktopNotifications(QIcon icon = {}, bool trySessionService = true);
  ~QtDesktopNotifications() override;
  void notify(const std::string& title, const std::string& body) override;
  Route route();
  // Notifications handed on (to the service or the tray) and dropped.
  int sent() const { return sent_; }
  int dropped() const { return dropped_; }

 private:
  QIcon icon_;
  bool trySessionService_;
  std::optional<Route> route_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  int sent_ = 0;
  int dropped_ = 0;
};

}  // namespace zedevid
