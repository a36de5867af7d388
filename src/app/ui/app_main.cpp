#include "app/ui/app_main.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <cstdio>
#include <optional>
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
#include "app/ui/error_handling.h"
#include "app/ui/qt_event_loop.h"
#include "app/ui/qt_text.h"
#include "domain/config/shared_config.h"
#include "domain/services/supabase_client.h"
#include "app/ui/window_application.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kTag = "App";
// The package's version and build number.
constexpr const char* kPackageVersion = "1.0.0";
constexpr const char* kPackageBuild = "1";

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

Program::Program(std::filesystem::path preferencesFile, Options options)
    : Program(std::make_shared<Preferences>(std::move(preferencesFile)), std::move(options)) {}

Program::Program(std::shared_ptr<Preferences> preferences, Options options)
    : preferences_(std::move(preferences)), options_(std::move(options)) {
  WindowApplication::Options window;
  window.preferences = preferences_;
  window.startup = options_.startup;
  window.client = options_.client;
  window.subWindow = options_.arguments.multiWindow;
  window.windowId = options_.arguments.windowId;
  windows_.push_back(std::make_unique<WindowApplication>(std::move(window)));
}

Program::~Program() {
  // Newest first: sub-windows go before the main window.
  while (!windows_.empty()) windows_.pop_back();
}

WindowApplication& Program::openWindow() {
  WindowApplication::Options window;
  window.preferences = preferences_;
  window.startup = options_.startup;
  window.client = options_.client;
  windows_.push_back(std::make_unique<WindowApplication>(std::move(window)));
  return *windows_.back();
}

std::filesystem::path environmentFilePath() {
  std::filesystem::path root;
  if (const char* configured = std::getenv("ZEDEVID_ASSETS_ROOT"); configured != nullptr && *configured != '\0') {
    root = configured;
  } else {
    std::error_code error;
    root = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  }
  return root / kEnvironmentAsset;
}

int runApp(int argc, char** argv) {
  setupGlobalErrorHandlers();
  // Before the toolkit: without its environment the program opens nothing, display or not.
  const auto envFile = environmentFilePath();
  auto environment = loadEnvironmentFile(envFile);
  if (!environment) {
    const std::string why = errorText(environment.error());
    AppLog::w("Failed to load assets/env/.env.prod: " + why, "Main");
    std::fprintf(stderr, "zedevid_app cannot start: %s. Set ZEDEVID_ASSETS_ROOT to the folder holding assets/env/.env.prod.\n",
                 why.c_str());
    return 2;
  }
  ZedevidApplication application(argc, argv);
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

  // Start-up: the version, the environment file, the visitor id, then the backend.
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) arguments.push_back(toStd(argument));
  Program::Options options;
  options.arguments = parseStartArguments(arguments);
  options.startup.appVersion = appVersionText(kPackageVersion, kPackageBuild);
  auto preferences = std::make_shared<Preferences>(preferencesFile());
  options.startup.visitorId = loadOrCreateVisitorId(preferences.get());
  SharedConfig config;
  config.addAll(environment.value());
  config.init(Environment::prod);
  const auto& env = environment.value();
  const std::string url = env.count("SUPABASE_URL") != 0 ? env.at("SUPABASE_URL") : config.supabaseUrl();
  const std::string key = env.count("SUPABASE_ANON_KEY") != 0 ? env.at("SUPABASE_ANON_KEY") : config.supabaseAnonKey();
  options.startup.supabaseUrl = url;
  int status = 0;
  {
    // The client answers on this loop (the main thread's), which outlives every window.
    QtEventLoop startupLoop;
    GatewayBackendConnector connector(startupLoop);
    std::optional<BackendConnection> connection;
    connectBackend(startupLoop, connector, url, key, kBackendInitTimeout, [&](BackendConnection c) { connection = std::move(c); });
    QEventLoop wait;
    while (!connection) wait.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 100);
    options.startup.backend = connection->status;
    options.client = connection->client;
    AppLog::i(std::string("Backend: ") + (connection->client ? "connected" : "not available"), "Main");
    Program program(preferences, std::move(options));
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
