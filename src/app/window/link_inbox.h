#pragma once

// The program's links arrive from the desktop as a new process started with the link; a program
// already running takes them over a local socket that only this user may reach, so the link lands in
// the window the user is signed in with, and the new process ends.

#include <QLocalServer>
#include <QObject>
#include <functional>
#include <string>

namespace zedevid {

// The socket's name for this user.
QString linkInboxName();

// Hands `link` to a running program; false when none listens.
bool sendLinkToRunningProgram(const std::string& link);

class LinkInbox : public QObject {
 public:
  explicit LinkInbox(std::function<void(const std::string&)> deliver, QObject* parent = nullptr);
  // Starts listening unless another program of this user already does; false then.
  bool listen();

 private:
  std::function<void(const std::string&)> deliver_;
  QLocalServer server_;
};

}  // namespace zedevid
