/*
 * Passes links between processes of one user over a local socket, one link per line. A new process
 * calls sendLinkToRunningProgram; the LinkInbox of the running one reads whole lines and hands
 * them to its callback. Links arrive only after listen() has succeeded.
 */
#include "app/window/link_inbox.h"

#include <QLocalSocket>
#include <unistd.h>

#include "app/core/widgets/qt_text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
// A link is one line; anything longer is not one of ours.
constexpr qint64 kMaxLinkBytes = 16 * 1024;
constexpr int kHandOverMs = 1000;
}  // namespace

QString linkInboxName() { return QStringLiteral("zedevid-links-%1").arg(::getuid()); }

// Needs no event loop; each of the two waits may take a full second. True means the line was
// written to the socket, not that the receiver has handled it.
bool sendLinkToRunningProgram(const std::string& link) {
  QLocalSocket socket;
  socket.connectToServer(linkInboxName());
  if (!socket.waitForConnected(kHandOverMs)) return false;
  socket.write(QByteArray::fromStdString(link + "\n"));
  const bool sent = socket.waitForBytesWritten(kHandOverMs);
  socket.disconnectFromServer();
  return sent;
}

LinkInbox::LinkInbox(std::function<void(const std::string&)> deliver, QObject* parent)
    : QObject(parent), deliver_(std::move(deliver)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // Data may arrive in pieces: after a, newline, b only a is delivered, and b waits for its
        // newline.
        while (socket->canReadLine()) {
          const QByteArray line = socket->readLine(kMaxLinkBytes).trimmed();
          if (!line.isEmpty() && deliver_) deliver_(line.toStdString());
        }
        if (socket->bytesAvailable() > kMaxLinkBytes) socket->abort();
      });
    }
  });
}

// The probe comes first because removeServer would also take the socket file from a program still
// listening.
bool LinkInbox::listen() {
  QLocalSocket probe;
  probe.connectToServer(linkInboxName());
  if (probe.waitForConnected(100)) return false;
  // Nobody answers: a socket file left by a program that ended is removed first.
  QLocalServer::removeServer(linkInboxName());
  if (!server_.listen(linkInboxName())) {
    AppLog::w("Cannot take links from the desktop: " + toStd(server_.errorString()), "LinkInbox");
    return false;
  }
  return true;
}

}  // namespace zedevid
