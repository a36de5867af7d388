/*
 * Hands a notification to the route that route() picked, and counts it as sent or dropped. Routes
 * are tried in order, session service before tray, and the result is kept for the object's life,
 * so a service that starts later is not noticed.
 */
#include "app/core/widgets/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>

#include "app/core/widgets/qt_text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr const char* kNotificationsTag = "DesktopNotifications";
const QString kService = QStringLiteral("org.freedesktop.Notifications");
// How long the service keeps a notification up, in milliseconds.
constexpr int kShownFor = 8000;

}  // namespace

QtDesktopNotifications::QtDesktopNotifications(QIcon icon, bool trySessionService)
    : icon_(std::move(icon)), trySessionService_(trySessionService) {}

QtDesktopNotifications::Route QtDesktopNotifications::route() {
  if (route_) return *route_;
  // Set before probing, so that each way out leaves an answer stored, even when nothing is found.
  route_ = Route::none;
  if (trySessionService_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The interface is checked for null before it is asked about the service.
    if (bus.isConnected() && bus.interface() != nullptr && bus.interface()->isServiceRegistered(kService).value()) {
      route_ = Route::sessionService;
      return *route_;
    }
  }
  if (QSystemTrayIcon::isSystemTrayAvailable()) route_ = Route::trayMessage;
  return *route_;
}

// Defined here, where QSystemTrayIcon is a complete type, as the unique_ptr needs to delete it.
QtDesktopNotifications::~QtDesktopNotifications() = default;

void QtDesktopNotifications::notify(const std::string& title, const std::string& body) {
  switch (route()) {
    case Route::sessionService: {
      QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                                         kService, QStringLiteral("Notify"));
      // app name, replaces id, icon, summary, body, actions, hints, timeout
      call << QStringLiteral("Zedevid") << 0u << QStringLiteral("dialog-information") << qs(title) << qs(body)
           << QStringList() << QVariantMap() << kShownFor;
      // Not waited for: a slow service must not hold the window.
      QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
      // Counts the hand-over, not the display: no reply is read.
      ++sent_;
      return;
    }
    case Route::trayMessage:
      // The icon is made at the first message and reused; it must be visible before showMessage
      // can work.
      if (!tray_) {
        tray_ = std::make_unique<QSystemTrayIcon>(icon_);
        tray_->show();
      }
      tray_->showMessage(qs(title), qs(body), QSystemTrayIcon::Information, kShownFor);
      ++sent_;
      return;
    case Route::none:
      ++dropped_;
      AppLog::i("No desktop notifications here; not shown: " + title + " - " + body, kNotificationsTag);
      return;
  }
}

}  // namespace zedevid
