#include "app/ui/app_main.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

#include "app/application/preferences.h"
#include "app/ui/qt_text.h"
#include "app/ui/window_application.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kTag = "App";

// Written by the signal handler, read on the event loop.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Reports once that the main window is on screen (after its first paint), for scripts that wait
// for it: a log line, and the file named by ZEDEVID_WINDOW_SHOWN_FILE when that is set.
class FirstPaintReporter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!reported_ && event->type() == QEvent::Paint) {
      reported_ = true;
      QTimer::singleShot(0, this, [] {
        AppLog::i("Main window shown", kTag);
        if (const char* marker = std::getenv("ZEDEVID_WINDOW_SHOWN_FILE"); marker != nullptr && *marker != '\0') {
          std::ofstream(marker) << "shown\n";
        }
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool reported_ = false;
};

std::filesystem::path preferencesFile() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config/Zedevid");
  QDir().mkpath(folder);
  return std::filesystem::path(toStd(folder)) / "preferences.json";
}

}  // namespace

Program::Program(std::filesystem::path preferencesFile)
    : preferences_(std::make_shared<Preferences>(std::move(preferencesFile))) {
  windows_.push_back(std::make_unique<WindowApplication>(WindowApplication::Options{preferences_, {}, "/"}));
}

Program::~Program() {
  // Newest first: sub-windows go before the main window.
  while (!windows_.empty()) windows_.pop_back();
}

WindowApplication& Program::openWindow() {
  windows_.push_back(std::make_unique<WindowApplication>(WindowApplication::Options{preferences_, {}, "/"}));
  return *windows_.back();
}

int runApp(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zedevid"));
  QApplication::setQuitOnLastWindowClosed(true);

  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
    AppLog::e("Cannot set up the signal channel", kTag);
    return 1;
  }
  QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &application, [] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
    AppLog::i("Termination requested: closing every window", kTag);
    QApplication::closeAllWindows();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);

  int status = 0;
  {
    Program program(preferencesFile());
    auto& window = program.mainWindow().window();
    FirstPaintReporter reporter;
    window.installEventFilter(&reporter);
    window.show();
    status = QApplication::exec();
    window.removeEventFilter(&reporter);
  }
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  return status;
}

}  // namespace zedevid
