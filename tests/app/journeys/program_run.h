#pragma once

// What the journeys share: the program started as it runs against the development backend, with
// the window's own Qt loop, over a preferences store the journey keeps (so that a second run sees
// what the first one stored) in a folder of its own; controls found by object name; and rows read
// until the program has written them, since it moves on before its writes are answered.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/l10n/app_locale.h"
#include "app/core/preferences/preferences.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/features/strategies/application/strategy_backup_service.h"
#include "app/window/app_main.h"
#include "app/window/startup.h"
#include "app/window/qt_event_loop.h"
#include "app/window/router_host.h"
#include "app/window/window_application.h"
#include "backend/backend_env.h"
#include "support/backend/pg_connection.h"
#include "domain/core/crypto.h"

namespace zedevid::testing {

struct ProgramRun {
  // The probe's fallback host is the backend itself: nothing leaves the machine.
  // `configure` adjusts the program's options (the market-data hosts of the loopback fakes).
  ProgramRun(const DevBackend& backend, const std::shared_ptr<Preferences>& preferences,
             const std::function<void(Program::Options&)>& configure = {})
      : ProgramRun(backend.url, backend.anonKey, preferences, loopbackProbe(backend.url), configure) {}
  // A backend at `url` (up or not), with the connectivity probe's settings of the configuration.
  ProgramRun(const std::string& url, const std::string& anonKey, const std::shared_ptr<Preferences>& preferences,
             ConnectivityProbeSettings probe = {}, const std::function<void(Program::Options&)>& configure = {}) {
    GatewayBackendConnector connector(loop);
    std::optional<BackendConnection> connection;
    connectBackend(loop, connector, url, anonKey, kBackendInitTimeout,
                   [&](BackendConnection c) { connection = std::move(c); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return connection.has_value(); }, 20000));
    Program::Options options;
    options.startup.backend = connection->status;
    options.startup.supabaseUrl = url;
    options.startup.probe = probe;
    options.startup.visitorId = loadOrCreateVisitorId(preferences.get());
    options.client = connection->client;
    options.openExternal = [this](const std::string& url) { opened.push_back(url); };
    if (configure) configure(options);
    program = std::make_unique<Program>(preferences, std::move(options));
    program->mainWindow().window().resize(1280, 800);
    program->mainWindow().window().show();
  }
  ~ProgramRun() {
    program.reset();
    QCoreApplication::processEvents();
  }
  static ConnectivityProbeSettings loopbackProbe(const std::string& fallback) {
    ConnectivityProbeSettings probe;
    probe.dnsOverHttpsRoot = fallback;
    return probe;
  }
  WindowApplication& window() { return program->mainWindow(); }
  void signIn(const std::string& email) {
    auto* page = window().router().currentPage();
    ASSERT_NE(page, nullptr);
    page->findChild<QLineEdit*>(QStringLiteral("email"))->setText(qs(email));
    page->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("correct horse 1"));
    auto* button = page->findChild<QPushButton*>(QStringLiteral("signIn"));
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // The settings tab once it shows the signed-in user's row.
  SettingsTab* settingsTab() {
    window().router().go("/settings");
    SettingsTab* tab = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
          tab = dynamic_cast<SettingsTab*>(window().router().currentPage());
          auto* list = tab != nullptr ? tab->findChild<QWidget*>(QStringLiteral("settingsList")) : nullptr;
          return list != nullptr && !list->isHidden();
        },
        20000);
    EXPECT_TRUE(shown);
    return shown ? tab : nullptr;
  }

  QtEventLoop loop;
  std::unique_ptr<Program> program;
  std::vector<std::string> opened;
};

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() / (prefix + "-" + uuidV4())) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The shown widget of a name below `root`: a replaced panel may linger hidden until it is deleted.
template <typename T = QWidget>
T* visibleChild(const QWidget& root, const char* name) {
  for (T* widget : root.findChildren<T*>(QString::fromLatin1(name))) {
    if (widget->isVisible()) return widget;
  }
  return nullptr;
}

// The widget once it is shown: a layout shows a widget added to a shown parent only on a later turn
// of the loop.
template <typename T = QWidget>
T* shownChild(const QWidget& root, const char* name) {
  T* found = nullptr;
  return QTest::qWaitFor([&] { return (found = visibleChild<T>(root, name)) != nullptr; }, 20000) ? found : nullptr;
}

// The first widget of class T at or below `root`, by its C++ type: `findChild` goes by Qt's own class
// data, which a screen without it shares with its base (and so matches any widget).
template <typename T>
T* screenIn(QWidget* root) {
  if (root == nullptr) return nullptr;
  if (auto* t = dynamic_cast<T*>(root)) return t;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (auto* t = dynamic_cast<T*>(w)) return t;
  }
  return nullptr;
}

// A button of a dialog by its object name or its "action" property.
inline QPushButton* buttonIn(QWidget* root, const char* nameOrAction) {
  for (auto* b : root->findChildren<QPushButton*>()) {
    if (b->objectName() == QLatin1String(nameOrAction) || b->property("action").toString() == QLatin1String(nameOrAction)) return b;
  }
  return nullptr;
}

// Whether the rows of a query become `expected` within the journey's patience; if not, the rows it
// answered last.
inline ::testing::AssertionResult rowsBecome(PgConnection& db, const std::string& sql,
                                             const std::vector<std::string>& params, const std::vector<PgRow>& expected) {
  std::vector<PgRow> last;
  if (QTest::qWaitFor(
          [&] {
            last = db.rows(sql, params);
            return last == expected;
          },
          20000)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the rows are " << ::testing::PrintToString(last) << ", not "
                                       << ::testing::PrintToString(expected) << "\n" << sql;
}

// Types into the input of a glowing field (or into a plain line edit) as the trader does, replacing
// what it held.
inline void typeInto(const QWidget& root, const char* field, const std::string& text) {
  auto* frame = shownChild(root, field);
  ASSERT_NE(frame, nullptr) << field;
  auto* input = frame->findChild<QLineEdit*>();
  if (input == nullptr) input = qobject_cast<QLineEdit*>(frame);
  ASSERT_NE(input, nullptr) << field;
  input->clear();
  QTest::keyClicks(input, qs(text));
}

inline void clickNamed(const QWidget& root, const char* name) {
  auto* button = shownChild<QAbstractButton>(root, name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

inline bool reaches(ProgramRun& run, const std::string& location) {
  return QTest::qWaitFor([&] { return run.window().router().location() == location; }, 20000);
}


// With ZEDEVID_SCREENSHOT_DIR set, pictures of `target` (the window when none) in English, French
// and Russian with the window at 1280×720 and 1440×900, saved as <stage>-<language>-<size>.png for
// people to look at; `shown` runs after each change, before the picture. The window is English
// again afterwards.
inline void languagePictures(ProgramRun& run, const std::string& stage, QWidget* target = nullptr,
                             const std::function<void()>& shown = {}) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  QWidget& window = run.window().window();
  const QSize before = window.size();
  auto& locale = run.window().container().notifier(appLocaleProvider);
  const auto settle = [] {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Charts are made on later turns of short timers (a turn each for layout, view and first
    // paint), which posted events alone do not run: the picture waits for them.
    QTest::qWait(300);
  };
  for (const char* code : {"en", "fr", "ru"}) {
    locale.setLocale(code);
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      window.resize(size);
      settle();
      if (shown) shown();
      settle();
      QWidget* shot = target != nullptr ? target : &window;
      shot->grab().save(QString::fromUtf8(dir) + QStringLiteral("/%1-%2-%3x%4.png")
                                                    .arg(qs(stage), QString::fromLatin1(code))
                                                    .arg(size.width())
                                                    .arg(size.height()));
    }
  }
  locale.setLocale("en");
  window.resize(before);
  settle();
}

// The same for a dialog that takes the language when it opens: `open` opens it in the window's
// language and answers it, the picture is of the dialog, and it is closed again after each one.
inline void dialogPictures(ProgramRun& run, const std::string& stage, const std::function<QWidget*()>& open) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  QWidget& window = run.window().window();
  const QSize before = window.size();
  auto& locale = run.window().container().notifier(appLocaleProvider);
  const auto settle = [] {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  };
  for (const char* code : {"en", "fr", "ru"}) {
    locale.setLocale(code);
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      window.resize(size);
      settle();
      QWidget* dialog = open();
      settle();
      if (dialog == nullptr) continue;
      dialog->grab().save(QString::fromUtf8(dir) + QStringLiteral("/%1-%2-%3x%4.png")
                                                      .arg(qs(stage), QString::fromLatin1(code))
                                                      .arg(size.width())
                                                      .arg(size.height()));
      dialog->close();
      settle();
    }
  }
  locale.setLocale("en");
  window.resize(before);
  settle();
}

}  // namespace zedevid::testing
