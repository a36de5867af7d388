// The main window against the development backend: a seeded user signs in on the sign-in page and
// lands on the dashboard branch; a second run of the program with the same preferences resumes at
// the last route kept; maintenance switched on in the backend replaces the routed application by
// the maintenance screen while the user works, and switching it off brings the application back.
// The settings tab of two users: each row leads where it says, and each user sees and changes only
// their own row. Signed in, the shell follows the main tour and shows the release notes' dot, and
// a workspace window opened from the main window starts as a sub-window from its arguments.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "app/core/preferences/preferences.h"
#include "app/core/state/core_providers.h"
#include "app/window/window_services.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/guided_tour/presentation/guided_tour_overlay.h"
#include "app/features/whats_new/application/whats_new_controller.h"
#include "app/features/whats_new/data/whats_new_local_repository.h"
#include "app/routing/app_routes.h"
#include "app/window/app_main.h"
#include "app/features/navigation/presentation/home_shell.h"
#include "app/window/qt_event_loop.h"
#include "app/core/widgets/qt_text.h"
#include "app/window/router_host.h"
#include "app/features/navigation/presentation/gate_screen.h"
#include "app/core/widgets/titled_page.h"
#include "app/features/notifications/presentation/notification_center_screen.h"
#include "app/features/settings/presentation/risk_settings_screen.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/features/walkthrough/presentation/walkthrough_screen.h"
#include "app/window/window_application.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "backend/backend_env.h"
#include "program_run.h"
#include "support/backend/pg_connection.h"
#include "domain/core/crypto.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::ProgramRun;
using testing::TempFolder;

TEST(MainWindowBackend, SignInLandsOnTheDashboardAndASecondRunResumesSignedInOnTheLastRoute) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("main-window", Json{{"has_seen_walkthrough", true}});
  const std::string email = seeded["user"]["email"].get<std::string>();
  TempFolder folder("zedevid-main-window");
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
    // The kept session signs the trader in again, where the last run ended.
    ProgramRun second(*loaded, preferences);
    EXPECT_EQ(*preferences->getString(kVisitorIdKey), visitor) << "the visitor id is kept";
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.window().router().location() != "/login"; }, 20000));
    EXPECT_EQ(second.window().router().location(), "/backtester?strategyId=s1&resolution=HOUR_4");
    EXPECT_EQ(second.window().router().currentBranch(), std::optional<int>(2));
  }
}

TEST(MainWindowBackend, MaintenanceReplacesTheRoutedApplicationWhileTheUserWorks) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  TempFolder folder("zedevid-main-window");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(*loaded, preferences);
  EXPECT_EQ(run.window().gate(), RootGate::routedApplication);
  testing::pgExec(loaded->db, "update public.system_configurations set value = 'true'::jsonb where key = 'maintenance_mode'");
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.window().gate() == RootGate::maintenance; }, 20000));
  testing::pgExec(loaded->db, "update public.system_configurations set value = 'false'::jsonb where key = 'maintenance_mode'");
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.window().gate() == RootGate::routedApplication; }, 20000));
  EXPECT_EQ(run.window().router().location(), "/login") << "the same router comes back";
}

TEST(MainWindowBackend, TheSettingsTabOfTwoUsersLeadsWhereItsRowsSayAndKeepsEachUsersRow) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json ann = loaded->signUp("settings-ann", Json{{"has_seen_walkthrough", true}});
  const Json bob = loaded->signUp("settings-bob", Json{{"has_seen_walkthrough", true}});
  const auto pushOf = [&](const Json& who) {
    return testing::pgValue(loaded->db, "select push_enabled from public.user_settings where user_id = $1",
                            {who["user"]["id"].get<std::string>()})
        .value_or("");
  };
  TempFolder folder("zedevid-main-window");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(*loaded, preferences);
  run.signIn(ann["user"]["email"].get<std::string>());
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().location() == "/dashboard"; }, 20000));
  SettingsTab* tab = run.settingsTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(pushOf(ann), "t") << "the first read created the default row";

  struct Row {
    const char* name;
    std::string location;  // where the row leads, or empty when it opens an outside page
    std::string title;
  };
  for (const Row& row : {Row{"runnerHealth", "/runner-health", "Runner VPS Health & Telemetry"},
                         Row{"walkthroughRow", "/walkthrough", "Platform Onboarding"},
                         Row{"mainTourRow", "/dashboard", "Interface Guided Tour"},
                         Row{"notificationCenterTile", "/settings/notifications", "Notification Centre"},
                         Row{"profileTile", "/settings/profile", "Profile"},
                         Row{"riskRules", "/settings/risk", "Risk Management Rules"},
                         Row{"importMarketData", "/settings/import-market-data", "Import Market Data"},
                         Row{"serviceStatus", "", "System & Service Status"}}) {
    tab = run.settingsTab();
    ASSERT_NE(tab, nullptr) << row.name;
    auto* button = tab->findChild<QPushButton*>(QString::fromLatin1(row.name));
    ASSERT_NE(button, nullptr) << row.name;
    // The account tile shows its title on a label of its own: the user's name, or "Profile" without one.
    auto* name = button->findChild<QLabel*>(QStringLiteral("profileTileName"));
    const QString shown = (name != nullptr ? name->text() : button->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
    EXPECT_TRUE(shown.startsWith(qs(row.title))) << row.name << ": " << toStd(shown);
    QTest::mouseClick(button, Qt::LeftButton);
    if (row.location.empty()) {
      EXPECT_EQ(run.opened, std::vector<std::string>{"https://status.zedevid.example"});
      EXPECT_EQ(run.window().router().location(), "/settings") << "the tab stays";
    } else {
      EXPECT_EQ(run.window().router().location(), row.location) << row.name;
    }
    if (row.location == "/settings/profile") {
      // The window's profile page reads Ann's row.
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            auto* email = run.window().router().currentPage()->findChild<QLabel*>(QStringLiteral("profileEmail"));
            return email != nullptr && email->text() == qs(ann["user"]["email"].get<std::string>());
          },
          20000));
    }
  }
  tab = run.settingsTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("versionFooter"))->toolTip(), QStringLiteral("What's New & Release Notes"));
  EXPECT_TRUE(tab->whatsNewBadgeShown()) << "this version's release notes wait to be acknowledged";

  // Ann turns push off: her row changes, and with push off the trade switches are greyed out.
  tab->findChild<QCheckBox*>(QStringLiteral("push"))->click();
  EXPECT_FALSE(tab->findChild<QCheckBox*>(QStringLiteral("notifyOpened"))->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return pushOf(ann) == "f"; }, 20000));

  // Bob, in the same window after Ann signs out, sees his own default row; Ann's stays as she left it.
  run.window().services().auth().signOut();
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().location() == "/login"; }, 20000));
  run.signIn(bob["user"]["email"].get<std::string>());
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().location() != "/login"; }, 20000));
  tab = run.settingsTab();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pushOf(bob) == "t"; }, 20000));
  EXPECT_TRUE(tab->findChild<QCheckBox*>(QStringLiteral("push"))->isChecked());
  EXPECT_TRUE(tab->findChild<QCheckBox*>(QStringLiteral("notifyOpened"))->isEnabled());
  EXPECT_EQ(pushOf(ann), "f");
}

TEST(MainWindowBackend, SignedInTheShellFollowsTheMainTourAndAWorkspaceWindowOpensFromItsArguments) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("tour", Json{{"has_seen_walkthrough", true}});
  TempFolder folder("zedevid-main-window");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(*loaded, preferences);
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().location() == "/dashboard"; }, 20000));
  HomeShell* shell = run.window().shell();
  ASSERT_NE(shell, nullptr);
  ASSERT_EQ(shell->layoutType(), ScreenType::desktop);
  EXPECT_FALSE(shell->sidebarExpanded());

  auto& tours = run.window().container().notifier(guidedTourControllerProvider);
  tours.startMainTour();
  EXPECT_TRUE(shell->sidebarExpanded()) << "held open for the tour";
  EXPECT_EQ(run.window().router().location(), "/dashboard") << "the first step is the branch shown";
  const auto stepTo = [&](int index) {
    GuidedTourState next = tours.state();
    next.currentStepIndex = index;
    tours.setState(next);
  };
  stepTo(2);
  EXPECT_EQ(run.window().router().location(), "/backtester");
  // The tour's overlay lights the sidebar's row and puts its card at the row's right.
  auto* overlay = run.window().window().findChild<GuidedTourOverlay*>(QStringLiteral("guidedTourOverlay"));
  ASSERT_NE(overlay, nullptr);
  QWidget* row = findTourTarget(overlay->parentWidget(), "nav_backtester");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QRectF bounds(QPointF(row->mapTo(overlay->parentWidget(), QPoint(0, 0))), QSizeF(row->size()));
        // Once the sidebar held open for the tour has slid out.
        return overlay->isVisible() && row->width() > 150 && overlay->spotlight() == bounds.adjusted(-10, -8, 10, 8);
      },
      20000));
  EXPECT_GT(overlay->card()->x(), row->mapTo(overlay->parentWidget(), QPoint(0, 0)).x() + row->width());
  EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->fade() == 1; }, 20000)) << "faded in";
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    run.window().window().grab().save(QString::fromUtf8(dir) + QStringLiteral("/main-tour-2.png"));
  }
  stepTo(5);
  EXPECT_EQ(run.window().router().location(), "/backtester") << "the broker button's step stays";
  stepTo(7);
  EXPECT_EQ(run.window().router().location(), "/settings");
  GuidedTourState ended = tours.state();
  ended.isActive = false;
  tours.setState(ended);
  EXPECT_FALSE(overlay->isVisible());
  // The pointer of the offscreen display may rest over the sidebar: move it away.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(shell->findChild<QWidget*>(QStringLiteral("navigationSidebar")), &leave);
  EXPECT_FALSE(shell->sidebarExpanded());

  // A pending release note marks the sidebar row and the settings tile.
  auto& notes = run.window().container().notifier(whatsNewControllerProvider);
  run.window().container().read(preferencesProvider)->setString(WhatsNewLocalRepository::kLastSeenKey, "0.9.0");
  notes.checkShouldPrompt([](bool) {});
  EXPECT_FALSE(shell->findChild<QWidget*>(QStringLiteral("whatsNewBadge"))->isHidden());
  SettingsTab* tab = run.settingsTab();
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->whatsNewBadgeShown());

  // A workspace window: created from its start arguments, shown, its own sub-window application.
  auto& manager = run.window().container().notifier(multiWindowManagerProvider);
  std::optional<Outcome<std::string>> opened;
  manager.openWorkspaceWindow("interactiveBrokers", true, std::nullopt, [&](Outcome<std::string> id) { opened = id; });
  ASSERT_TRUE(opened && *opened);
  WindowApplication* sub = run.program->window(opened->value());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isSubWindow());
  EXPECT_EQ(sub->windowArguments()["mainWindowId"], "0");
  EXPECT_EQ(sub->services().startup().backend, BackendStatus::connected);
  EXPECT_EQ(sub->router().location(), "/broker-workspace/interactiveBrokers") << "the account's workspace";
  EXPECT_EQ(run.window().router().location(), "/settings") << "the main window stays where it was";
}

}  // namespace
}  // namespace zedevid
