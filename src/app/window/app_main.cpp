#include "app/window/app_main.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <cstdio>
#include <optional>
#include <QEvent>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

#include "app/core/preferences/preferences.h"
#include "app/window/error_handling.h"
#include "app/window/link_inbox.h"
#include "app/window/keychain_credential_store.h"
#include "app/window/qt_event_loop.h"
#include "app/core/widgets/qt_text.h"
#include "domain/config/shared_config.h"
#include "domain/services/supabase_client.h"
#include "app/window/window_application.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kProgramTag = "App";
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
        AppLog::i("Main window shown", kProgramTag);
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

// One window's view of the program as its host.
class Program::Host final : public WindowHost {
 public:
  Host(Program& program, std::string id) : program_(program), id_(std::move(id)), alive_(program.alive_) {}
  std::string currentWindowId() const override { return id_; }
  void createWindow(const std::string& argumentsText, std::function<void(Outcome<std::string>)> done) override {
    if (alive_.expired()) return;
    const std::string id = std::to_string(program_.nextId_++);
    try {
      program_.open(id, parseStartArguments({"multi_window", id, argumentsText}));
    } catch (...) {
      AppLog::w("A sub-window could not start", kProgramTag, errorText(std::current_exception()));
      done(Outcome<std::string>::failure(std::current_exception()));
      return;
    }
    program_.windowsChanged();
    done(Outcome<std::string>::success(id));
  }
  void showWindow(const std::string& windowId, std::function<void(Outcome<bool>)> done) override {
    WindowApplication* window = alive_.expired() ? nullptr : program_.window(windowId);
    if (window == nullptr) {
      done(Outcome<bool>::failure(std::make_exception_ptr(GeneralException("No window " + windowId))));
      return;
    }
    window->window().show();
    window->window().raise();
    done(Outcome<bool>::success(true));
  }
  std::vector<std::string> windowIds() const override {
    return alive_.expired() ? std::vector<std::string>{} : program_.windowIds();
  }
  std::uint64_t onWindowsChanged(std::function<void()> listener) override {
    if (alive_.expired()) return 0;
    program_.windowListeners_.emplace(++program_.lastListener_, std::move(listener));
    return program_.lastListener_;
  }
  void cancelWindowsChanged(std::uint64_t id) override {
    if (!alive_.expired()) program_.windowListeners_.erase(id);
  }
  void setMethodHandler(const std::string& windowId, MethodHandler handler) override {
    if (alive_.expired()) return;
    if (Slot* slot = program_.slot(windowId)) slot->handler = std::move(handler);
  }
  void invokeMethod(const std::string& windowId, const std::string& name, const Json& argument, Reply reply) override {
    Slot* target = alive_.expired() ? nullptr : program_.slot(windowId);
    if (target == nullptr || !target->handler) {
      reply(Outcome<Json>::failure(std::make_exception_ptr(GeneralException("No window " + windowId + " answers calls"))));
      return;
    }
    // Windows share no memory: the argument and the reply cross as JSON text, and the receiver is
    // told the sender's id by the host, never by the argument.
    std::string argumentText;
    try {
      argumentText = encodeJson(argument);
    } catch (...) {
      reply(Outcome<Json>::failure(std::current_exception()));
      return;
    }
    // The call runs on the receiving window's loop, its reply on the caller's.
    WindowApplication* caller = program_.window(id_);
    EventLoop* replyLoop = caller != nullptr ? &caller->loop() : nullptr;
    const std::weak_ptr<int> alive = alive_;
    Program* program = &program_;
    target->app->loop().post([program, alive, sender = id_, windowId, name, argumentText = std::move(argumentText),
                              replyLoop, reply = std::move(reply)]() mutable {
      Slot* receiver = alive.expired() ? nullptr : program->slot(windowId);
      if (receiver == nullptr || !receiver->handler) {
        reply(Outcome<Json>::failure(std::make_exception_ptr(GeneralException("No window " + windowId + " answers calls"))));
        return;
      }
      auto deliver = [alive, replyLoop, reply](Outcome<Json> answer) {
        std::optional<std::string> text;
        std::exception_ptr failure = answer.error();
        if (answer) {
          try {
            text = encodeJson(answer.value());
          } catch (...) {
            failure = std::current_exception();
          }
        }
        auto finish = [reply, text, failure] {
          if (!text) {
            reply(Outcome<Json>::failure(failure));
            return;
          }
          reply(Outcome<Json>::success(decodeJson(*text)));
        };
        if (replyLoop == nullptr || alive.expired()) {
          finish();
          return;
        }
        replyLoop->post(std::move(finish));
      };
      Json decoded;
      try {
        decoded = decodeJson(argumentText);
      } catch (...) {
        deliver(Outcome<Json>::failure(std::current_exception()));
        return;
      }
      receiver->handler(sender, name, decoded, std::move(deliver));
    });
  }

 private:
  Program& program_;
  std::string id_;
  std::weak_ptr<int> alive_;
};

namespace {

// Tells the program when the user closes a sub-window.
class CloseWatcher : public QObject {
 public:
  CloseWatcher(std::function<void()> closed, QObject* parent) : QObject(parent), closed_(std::move(closed)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Later, and not on this watcher: forgetting the window deletes the watcher with it.
    if (event->type() == QEvent::Close) QTimer::singleShot(0, QCoreApplication::instance(), closed_);
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> closed_;
};

}  // namespace

Program::Program(std::filesystem::path preferencesFile, Options options)
    : Program(std::make_shared<Preferences>(std::move(preferencesFile)), std::move(options)) {}

Program::Program(std::shared_ptr<Preferences> preferences, Options options)
    : preferences_(std::move(preferences)), options_(std::move(options)) {
  // A sub-window started from the command line keeps the id it was given.
  const std::string id = options_.arguments.multiWindow ? options_.arguments.windowId : std::string(kMainWindowId);
  open(id, options_.arguments);
}

Program::~Program() {
  alive_.reset();
  // Newest first: sub-windows go before the main window.
  while (!windows_.empty()) windows_.pop_back();
}

WindowApplication& Program::open(const std::string& id, const StartArguments& arguments) {
  WindowApplication::Options window;
  window.preferences = preferences_;
  window.startup = options_.startup;
  window.client = options_.client;
  window.openExternal = options_.openExternal;
  window.strategyFiles = options_.strategyFiles;
  window.chartSnapshotFiles = options_.chartSnapshotFiles;
  window.marketData = options_.marketData;
  window.historyHosts = options_.historyHosts;
  window.videoSources = options_.videoSources;
  window.pickCandleFile = options_.pickCandleFile;
  window.backtesterPlatform = options_.backtesterPlatform;
  window.failoverHosts = options_.failoverHosts;
  window.cloudHosts = options_.cloudHosts;
  window.runnerImage = options_.runnerImage;
  window.runnerSshPublicKey = options_.runnerSshPublicKey;
  window.runnerSshKeyFile = options_.runnerSshKeyFile;
  window.subWindow = arguments.multiWindow;
  window.windowId = arguments.multiWindow ? arguments.windowId : id;
  window.windowArguments = arguments.windowArguments;
  window.windowHost = std::make_shared<Host>(*this, id);
  window.overrides = windows_.empty() ? options_.mainOverrides : options_.subWindowOverrides;
  // One secret store for all windows, chosen when the first opens.
  if (!secrets_ && preferences_) secrets_ = openCredentialStore(credentialFileBeside(preferences_->store().file()));
  window.secrets = secrets_;
  windows_.push_back(Slot{id, std::make_unique<WindowApplication>(std::move(window)), {}});
  WindowApplication& app = *windows_.back().app;
  if (windows_.size() > 1) {
    const std::weak_ptr<int> alive = alive_;
    app.window().installEventFilter(new CloseWatcher(
        [this, alive, id] {
          if (!alive.expired()) closeWindow(id);
        },
        &app.window()));
  }
  return app;
}

WindowApplication& Program::openWindow() {
  return open(std::to_string(nextId_++), StartArguments{});
}

Program::Slot* Program::slot(const std::string& id) {
  for (Slot& s : windows_) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

WindowApplication* Program::window(const std::string& id) {
  Slot* s = slot(id);
  return s != nullptr ? s->app.get() : nullptr;
}

std::vector<std::string> Program::windowIds() const {
  std::vector<std::string> ids;
  for (const Slot& s : windows_) ids.push_back(s.id);
  return ids;
}

void Program::closeWindow(const std::string& id) {
  if (windows_.empty() || windows_.front().id == id) return;
  const auto it = std::find_if(windows_.begin(), windows_.end(), [&](const Slot& s) { return s.id == id; });
  if (it == windows_.end()) return;
  windows_.erase(it);
  windowsChanged();
}

void Program::windowsChanged() {
  auto listeners = windowListeners_;
  for (auto& [listenerId, listener] : listeners) {
    if (windowListeners_.count(listenerId) != 0) listener();
  }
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
    AppLog::e("Cannot set up the signal channel", kProgramTag);
    return 1;
  }
  QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &application, [] {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
    AppLog::i("Termination requested: closing every window", kProgramTag);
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
  // A link for a program that already runs goes there; this process has nothing else to do.
  if (options.arguments.authLink && sendLinkToRunningProgram(*options.arguments.authLink)) {
    AppLog::i("Handed the link to the running program", kProgramTag);
    return 0;
  }
  const std::optional<std::string> startLink = options.arguments.authLink;
  options.startup.appVersion = appVersionText(kPackageVersion, kPackageBuild);
  auto preferences = std::make_shared<Preferences>(preferencesFile());
  options.startup.visitorId = loadOrCreateVisitorId(preferences.get());
  SharedConfig config;
  config.addAll(environment.value());
  config.init(Environment::prod);
  options.startup.staging = config.isStaging();
  options.startup.probe = connectivityProbeSettings([&config](std::string_view key) { return config.get(key); });
  options.marketData = marketDataHosts([&config](std::string_view key) { return config.get(key); });
  // The downloader asks the same configured hosts as the charts, with its own longer time-outs.
  options.historyHosts.exchangeMirrors = options.marketData.history.exchangeAndFinance.exchangeMirrors;
  options.historyHosts.financeHosts = options.marketData.history.exchangeAndFinance.financeHosts;
  // The video importer reads captions only from a configured caption service (docs/video-captions.md).
  options.videoSources.captionService = config.get("CAPTION_SERVICE_URL");
  if (auto oembed = config.get("VIDEO_OEMBED_URL"); !oembed.empty()) options.videoSources.oembed = oembed;
  // Runner servers: the cloud interfaces' hosts, the image (a digest; without one no server is
  // ordered) and the user's public key for the live link.
  if (auto host = config.get("DIGITALOCEAN_API_URL"); !host.empty()) options.cloudHosts.digitalOcean = host;
  if (auto host = config.get("HETZNER_API_URL"); !host.empty()) options.cloudHosts.hetzner = host;
  options.runnerImage = config.get("RUNNER_IMAGE");
  if (auto key = config.get("RUNNER_SSH_PUBLIC_KEY"); !key.empty()) options.runnerSshPublicKey = key;
  if (auto file = config.get("RUNNER_SSH_KEY_FILE"); !file.empty()) options.runnerSshKeyFile = file;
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
    AppLog::i(std::string("Backend: ") + (connection->status == BackendStatus::connected ? "connected"
                                          : connection->client ? "not answering yet (its client waits for it)"
                                                               : "not available"),
              "Main");
    std::unique_ptr<Program> started;
    try {
      started = std::make_unique<Program>(preferences, std::move(options));
    } catch (const std::exception& e) {
      // A sub-window whose start arguments cannot be read, or name no known broker.
      AppLog::e("The window could not start", kProgramTag, std::string(e.what()));
      std::fprintf(stderr, "zedevid_app cannot start: %s\n", e.what());
      ::close(signalPipe[0]);
      ::close(signalPipe[1]);
      return 1;
    }
    Program& program = *started;
    LinkInbox inbox([&program](const std::string& link) { program.mainWindow().openLink(link); });
    inbox.listen();
    if (startLink) QTimer::singleShot(0, &application, [&program, link = *startLink] { program.mainWindow().openLink(link); });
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
