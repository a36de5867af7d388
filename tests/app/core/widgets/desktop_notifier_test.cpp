// The desktop notifications without a notification service and without a tray (the offscreen
// test desktop): nothing is shown and each notification is counted as dropped, never lost in a
// call that waits.

#include <gtest/gtest.h>

#include <QSystemTrayIcon>

#include "app/core/widgets/desktop_notifier.h"

namespace zedevid {
namespace {

TEST(DesktopNotifications, WithoutServiceOrTrayEachNotificationIsDropped) {
  if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a tray";
  QtDesktopNotifications notifications({}, false);
  EXPECT_EQ(notifications.route(), QtDesktopNotifications::Route::none);
  notifications.notify("Price alert reached", "BTCUSDT ≥ 65000");
  notifications.notify("Price alert reached", "ETHUSDT ≤ 3000");
  EXPECT_EQ(notifications.dropped(), 2);
  EXPECT_EQ(notifications.sent(), 0);
}

}  // namespace
}  // namespace zedevid
