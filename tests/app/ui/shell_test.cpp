// The home shell at the three width classes and its branch selection over the program's route
// table; the gate screens; the program's start-up paths: a sub-window from "multi_window"
// arguments, and a missing environment file that ends the program before any window opens.

#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "app/application/preferences.h"
#include "app/routing/app_routes.h"
#include "app/ui/app_main.h"
#include "app/ui/home_shell.h"
#include "app/ui/qt_text.h"
#include "app/ui/router_host.h"
#include "app/ui/shell_screens.h"
#include "app/ui/window_application.h"

namespace zedevid {
namespace {

constexpr Tr kTitle{"Page", "Page", "Страница"};

// Wires a router host and a home shell together as a working pair. The shell's actions go to the
// host, and the host's location listener sets the selected branch back on the shell, so a click
// can be followed all the way round. Pages, shell builder and listener are registered before the
// first go(), which needs them.
struct ShellFixture {
  ShellFixture() : host(appRouteTable(), {}) {
    for (const char* route : {"dashboard", "strategyHub", "discovery", "backtester", "portfolio", "vps", "settings",
                              "riskSettings", "notificationCenter", "brokerIntegration"}) {
      // The route is captured by value because the factory can run after the loop has ended. It
      // points to a string literal, so it stays valid. The route name becomes the page's object
      // name, the only thing that tells these otherwise equal pages apart.
      host.addPage(route, [this, route](const RouteMatch&) -> QWidget* {
        auto* page = new TitledPage(kTitle, &host);
        page->setObjectName(QString::fromLatin1(route));
        return page;
      });
    }
    host.setShellBuilder([this](QStackedWidget* branches, QWidget* parent) -> QWidget* {
      HomeShell::Actions actions;
      actions.goBranch = [this](int b) { host.goBranch(b); };
      actions.push = [this](const std::string& l) { host.push(l); };
      shell = new HomeShell(branches, actions, parent);
      return shell;
    });
    host.setLocationListener([this] {
      // The check covers a location report that arrives before the builder has made the shell.
      if (shell) shell->setCurrentBranch(host.currentBranch());
    });
    host.go("/dashboard");
  }
  // Showing the host and processing events lets Qt deliver the pending resize and layout work, so
  // that widths and visibility read afterwards belong to the new size.
  void resize(int width) {
    host.resize(width, 700);
    host.show();
    QCoreApplication::processEvents();
  }
  QPushButton* button(const char* name) const { return shell->findChild<QPushButton*>(QString::fromLatin1(name)); }

  RouterHost host;
  // Filled in by the shell builder. The null initializer runs before the constructor's body, so it
  // cannot wipe the pointer that the body's go() brings about.
  HomeShell* shell = nullptr;
};

TEST(HomeShell, LayoutsAtTheWidthClasses) {
  ShellFixture f;
  ASSERT_NE(f.shell, nullptr);
  struct Case {
    int width;
    bool sidebar;
    bool bottomBar;
    bool expandsOnHover;
  };
  // The widths sit on both sides of each border: 767 still has the bottom bar, 768 swaps it for
  // the sidebar, 1023 ignores hovering and 1024 expands on it.
  for (const Case c : {Case{767, false, true, false}, Case{768, true, false, false}, Case{1023, true, false, false},
                       Case{1024, true, false, true}}) {
    f.resize(c.width);
    EXPECT_EQ(f.shell->sidebarShown(), c.sidebar) << c.width;
    EXPECT_EQ(f.shell->bottomBarShown(), c.bottomBar) << c.width;
    if (!c.sidebar) continue;
    auto* sidebar = f.shell->findChild<QWidget*>(QStringLiteral("navigationSidebar"));
    EXPECT_EQ(sidebar->width(), HomeShell::kCollapsedWidth) << c.width;
    // The hover is a hand-made event, so the test does not depend on where the pointer is.
    // sendEvent delivers it before returning, which is why the width can be checked straight away.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(sidebar, &enter);
    EXPECT_EQ(f.shell->sidebarExpanded(), c.expandsOnHover) << c.width;
    EXPECT_EQ(sidebar->width(), c.expandsOnHover ? HomeShell::kExpandedWidth : HomeShell::kCollapsedWidth) << c.width;
    EXPECT_EQ(f.button("connectBroker")->isVisible(), c.expandsOnHover) << "only while expanded";
    // Leaving folds the sidebar again, which the next width relies on when it expects the
    // collapsed size.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(sidebar, &leave);
    EXPECT_FALSE(f.shell->sidebarExpanded());
  }
}

TEST(HomeShell, ChoosingABranchKeepsItsInnerLocation) {
  ShellFixture f;
  f.resize(1200);
  f.host.go("/settings");
  f.host.push("/settings/risk");
  EXPECT_EQ(f.host.location(), "/settings/risk");
  // From the pushed child under settings, this leaves for another branch. The later click back
  // must find the child still open, not the branch root.
  QTest::mouseClick(f.button("sidebarItem2"), Qt::LeftButton);
  EXPECT_EQ(f.host.location(), "/backtester");
  EXPECT_TRUE(f.button("sidebarItem2")->isChecked());
  // Item numbers are not branch numbers: item 6 opens settings, which is branch 5.
  QTest::mouseClick(f.button("sidebarItem6"), Qt::LeftButton);  // settings
  EXPECT_EQ(f.host.location(), "/settings/risk") << "the pushed child is still open";
  QTest::mouseClick(f.button("sidebarItem6"), Qt::LeftButton);  // the selected branch again
  EXPECT_EQ(f.host.location(), "/settings/risk");
  EXPECT_TRUE(f.button("sidebarItem6")->isChecked());

  // Narrow: branch 5 shows "More" as selected, and "More" offers the branches the bar lacks.
  f.resize(600);
  // The bottom bar has no button of its own for settings, so its last slot is the one checked.
  EXPECT_TRUE(f.button("barItem4")->isChecked());
  EXPECT_FALSE(f.button("barItem0")->isChecked());
  QMenu* more = f.shell->openMoreMenu();
  // Fatal, because the entries are read by index below.
  ASSERT_EQ(more->actions().size(), 3);
  EXPECT_FALSE(more->actions()[0]->isChecked()) << "VPS";
  EXPECT_TRUE(more->actions()[1]->isChecked()) << "Settings";
  more->actions()[0]->trigger();
  EXPECT_EQ(f.host.location(), "/vps");
  // The VPS page is reached through the same menu, so the last slot stays checked after the branch
  // has changed.
  EXPECT_TRUE(f.button("barItem4")->isChecked());
  QTest::mouseClick(f.button("barItem3"), Qt::LeftButton);
  EXPECT_EQ(f.host.location(), "/portfolio");
  // Branch 3 has its own slot, while branches 4 and 5 share slot 4.
  EXPECT_EQ(navBarIndexFor(3), 3);
  EXPECT_EQ(navBarIndexFor(4), 4);
  EXPECT_EQ(navBarIndexFor(5), 4);
}

TEST(GateScreens, EachShowsItsOwnTexts) {
  AppVersionGuardState version;
  version.isUpdateRequired = true;
  version.currentVersion = "1.0.0+1";
  version.minimumVersion = "2.0.0";
  GateScreen update(GateScreenKind::forceUpdate, version, {});
  // The language comes in through applyContext(), so the texts are read only after it. The three
  // screens use three languages, which checks the translations along the way.
  update.applyContext({Language::fr, nullptr});
  EXPECT_EQ(update.findChild<QLabel*>(QStringLiteral("gateTitle"))->text(), qs("Mise à jour critique requise"));
  EXPECT_TRUE(update.findChild<QLabel*>(QStringLiteral("gateVersions"))->text().contains(QStringLiteral("v2.0.0")));
  GateScreen suspended(GateScreenKind::accountSuspended, {}, {});
  suspended.applyContext({Language::en, nullptr});
  EXPECT_EQ(suspended.findChild<QLabel*>(QStringLiteral("gateTitle"))->text(), qs("Account Suspended"));
  // Searching without a name finds a push button at any depth, so null means the screen has none
  // at all.
  EXPECT_EQ(suspended.findChild<QPushButton*>(), nullptr) << "no controls";
  GateScreen maintenance(GateScreenKind::maintenance, {}, {});
  maintenance.applyContext({Language::ru, nullptr});
  EXPECT_EQ(maintenance.findChild<QLabel*>(QStringLiteral("gateTitle"))->text(), qs("Техническое обслуживание системы"));
}

// A private folder for one test, emptied at the start and deleted at the end. Declare it before
// the objects that use its files: locals are destroyed in reverse order, so the folder then goes
// last.
class TempFolder {
 public:
  // The process id and test name keep parallel runs and different tests apart. The name comes from
  // the running test, so this must be constructed inside a test body, as GoogleTest returns null
  // elsewhere.
  TempFolder()
      : path_(std::filesystem::temp_directory_path() / ("zedevid-shell-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // Clears what an earlier run with the same process id may have left behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(Program, WithoutABackendTheLoginSaysSoAndTheGatesStayOpen) {
  TempFolder folder;
  Program program(folder.path() / "preferences.json");
  auto& main = program.mainWindow();
  EXPECT_EQ(main.router().location(), "/login");
  EXPECT_EQ(main.gate(), RootGate::routedApplication);
  auto* notice = main.router().currentPage()->findChild<QLabel*>(QStringLiteral("backendNotice"));
  ASSERT_NE(notice, nullptr);
  // isHidden() tells whether the label itself was hidden, and does not require the window to be on
  // screen as isVisible() would.
  EXPECT_FALSE(notice->isHidden());
  EXPECT_TRUE(notice->text().startsWith(QStringLiteral("The server could not be reached")));
  EXPECT_FALSE(main.router().currentPage()->findChild<QPushButton*>(QStringLiteral("signIn"))->isEnabled());
  // Signed out, every route leads to the sign-in page.
  main.router().go("/settings/risk");
  EXPECT_EQ(main.router().location(), "/login");
}

TEST(Program, MultiWindowArgumentsOpenTheSubWindowInsteadOfTheRoot) {
  TempFolder folder;
  Program::Options options;
  // The arguments are the marker word, the window's id and a JSON object with its settings. The id
  // returns at the end of the window title.
  options.arguments = parseStartArguments({"multi_window", "42", R"({"windowType":"workspace"})"});
  Program program(folder.path() / "preferences.json", options);
  auto& window = program.mainWindow();
  EXPECT_TRUE(window.isSubWindow());
  EXPECT_TRUE(window.window().windowTitle().endsWith(QStringLiteral("42")));
  EXPECT_EQ(window.router().location(), "/dashboard") << "no sign-in gate in a sub-window";
  // A second program without those arguments serves as the contrast: it opens the root window and
  // stops at the sign-in page. It gets its own preferences file, so the two share no stored state.
  Program root(folder.path() / "other.json", {});
  EXPECT_FALSE(root.mainWindow().isSubWindow());
  EXPECT_EQ(root.mainWindow().router().location(), "/login");
}

TEST(Program, AMissingEnvironmentFileEndsTheProgramWithAClearError) {
  TempFolder folder;
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  // The assets root is an empty folder, so the environment file cannot be found there. HOME points
  // to the same place, which keeps the user's own files out of the run.
  environment.insert(QStringLiteral("ZEDEVID_ASSETS_ROOT"), qs(folder.path().string()));
  environment.insert(QStringLiteral("HOME"), qs(folder.path().string()));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(ZEDEVID_APP_PROGRAM), {});
  // Waits up to a minute. The assertion is fatal because the exit code means nothing while the
  // process is still running.
  ASSERT_TRUE(process.waitForFinished(60000));
  // A crash is reported as another status, so this makes sure the code 2 below was returned by the
  // program itself.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 2);
  const QString error = QString::fromUtf8(process.readAllStandardError());
  EXPECT_TRUE(error.contains(QStringLiteral("assets/env/.env.prod"))) << toStd(error);
  EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << toStd(error);
}

}  // namespace
}  // namespace zedevid
