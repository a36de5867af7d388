/*
 * Both requests are sent without blocking, and the outcome goes to the caller's callback:
 * std::nullopt for success, otherwise an error text. A successful Inhibit stores the cookie that
 * release() must hand back, and 0 stands for no request in force. Without a session bus the
 * callback runs at once, before the call returns.
 */
#include "app/core/widgets/screen_saver_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace zedevid {

namespace {

QDBusMessage screenSaverCall(const char* method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        QStringLiteral("org.freedesktop.ScreenSaver"), QString::fromLatin1(method));
}

}  // namespace

void ScreenSaverInhibitor::inhibit(Done done) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return done(std::string("no session bus"));
  QDBusMessage call = screenSaverCall("Inhibit");
  call << QStringLiteral("Zedevid") << QStringLiteral("A trading workspace is open");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  // The lambda holds the shared cookie and not this object, so an answer may arrive after the
  // inhibitor is gone. The watcher deletes itself once answered.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [cookie = cookie_, done = std::move(done)](QDBusPendingCallWatcher* w) {
                     QDBusPendingReply<std::uint32_t> reply = *w;
                     w->deleteLater();
                     if (reply.isError()) return done(reply.error().message().toStdString());
                     *cookie = reply.value();
                     done(std::nullopt);
                   });
}

void ScreenSaverInhibitor::release(Done done) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return done(std::string("no session bus"));
  if (*cookie_ == 0) return done(std::string("no request in force"));
  QDBusMessage call = screenSaverCall("UnInhibit");
  // The cookie is copied into the message before it is cleared. It is then spent even if the call
  // fails, and a second release reports that nothing is in force.
  call << *cookie_;
  *cookie_ = 0;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [done = std::move(done)](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<> reply = *w;
    w->deleteLater();
    if (reply.isError()) return done(reply.error().message().toStdString());
    done(std::nullopt);
  });
}

// Created on first use and shared by all callers.
DisplayWakelock& programDisplayWakelock() {
  static DisplayWakelock wakelock(std::make_shared<ScreenSaverInhibitor>());
  return wakelock;
}

}  // namespace zedevid
