// The main window against the development backend: a seeded user signs in on the sign-in page and
// lands on the dashboard branch; a second run of the program with the same preferences resumes at
// the last route kept; maintenance switched on in the backend replaces the routed application by
// the maintenance screen while the user works, and switching it off brings the application back.

#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "app/application/preferences.h"
#include "app/application/window_services.h"
#include "app/routing/app_routes.h"
#include "app/ui/app_main.h"
#include "app/ui/home_shell.h"
#include "app/ui/qt_event_loop.h"
#include "app/ui/qt_text.h"
#include "app/ui/router_host.h"
#include "app/ui/window_application.h"
#include "backend/backend_env.h"
#include "domain/core/crypto.h"

namespace zedevid {
namespace {

using testing::DevBackend;

void exec(const DevBackend& backend, const std::string& sql) {
  PGconn* conn = PQconnectdb(backend.db.c_str());
  PGresult* r = PQexec(conn, sql.c_str());
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(conn);
}

// Start-up as the program runs it, with the window's own Qt loop.
struct ProgramRun {
  ProgramRun(const DevBackend& backend, const std::shared_ptr<Preferences>& preferences) {
    GatewayBackendConnector connector(loop);
    std::optional<BackendConnection> connection;
    connectBackend(loop, connector, backend.url, backend.anonKey, kBackendInitTimeout,
                   [&](BackendConnection c) { connection = std::move(c); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return connection.has_value(); }, 20000));
    Program::Options options;
    options.startup.backend = connection->status;
    options.startup.supabaseUrl = backend.url;
    options.startup.visitorId = loadOrCreateVisitorId(preferences.get());
    options.client = connection->client;
    program = std::make_unique<Program>(preferences, std::move(options));
    program->mainWindow().window().resize(1280, 800);
    program->mainWindow().window().show();
  }
  ~ProgramRun() {
    program.reset();
    QCoreApplication::processEvents();
  }
  WindowApplication& window() { return program->mainWindow(); }
  void signIn(const std::string& email) {
    auto* page = window().router().currentPage();
    ASSERT_NE(page, nullptr);
    page->findChild<QLineEdit*>(QStringLiteral("email"))->setText(qs(email));
    page->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("correct horse 1"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("signIn")), Qt::LeftButton);
  }

  QtEventLoop loop;
  std::unique_ptr<Program> program;
};

class TempFolder {
 public:
  TempFolder() : path_(std::filesystem::temp_directory_path() / ("zedevid-main-window-" + uuidV4())) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(MainWindowBackend, SignInLandsOnTheDashboardAndASecondRunResumesTheLastRoute) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("main-window", Json{{"has_seen_walkthrough", true}});
  const std::string email = seeded["user"]["email"].get<std::string>();
  TempFolder folder;
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  std::string visitor;
  {
    ProgramRun first(*loaded, preferences);
    visitor = *preferences->getString(kVisitorIdKey);
    EXPECT_EQ(first.window().services().startup().backend, BackendStatus::connected);
    EXPECT_EQ(first.window().router().location(), "/login");
    first.signIn(email);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.window().router().location() == "/dashboard"; }, 20000))
        << first.window().router().location();
    EXPECT_EQ(first.window().router().currentBranch(), std::optional<int>(0));
    ASSERT_NE(first.window().shell(), nullptr);
    EXPECT_TRUE(first.window().shell()->findChild<QPushButton*>(QStringLiteral("sidebarItem0"))->isChecked());
    first.window().router().go("/backtester?strategyId=s1&resolution=HOUR_4");
  }
  EXPECT_EQ(preferences->getString(kLastRouteKey), "/backtester?strategyId=s1&resolution=HOUR_4");
  {
    ProgramRun second(*loaded, preferences);
    EXPECT_EQ(*preferences->getString(kVisitorIdKey), visitor) << "the visitor id is kept";
    second.signIn(email);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.window().router().location() != "/login"; }, 20000));
    EXPECT_EQ(second.window().router().location(), "/backtester?strategyId=s1&resolution=HOUR_4");
    EXPECT_EQ(second.window().router().currentBranch(), std::optional<int>(2));
  }
}

TEST(MainWindowBackend, MaintenanceReplacesTheRoutedApplicationWhileTheUserWorks) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  TempFolder folder;
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(*loaded, preferences);
  EXPECT_EQ(run.window().gate(), RootGate::routedApplication);
  exec(*loaded, "update public.system_configurations set value = 'true'::jsonb where key = 'maintenance_mode'");
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.window().gate() == RootGate::maintenance; }, 20000));
  exec(*loaded, "update public.system_configurations set value = 'false'::jsonb where key = 'maintenance_mode'");
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.window().gate() == RootGate::routedApplication; }, 20000));
  EXPECT_EQ(run.window().router().location(), "/login") << "the same router comes back";
}

}  // namespace
}  // namespace zedevid
