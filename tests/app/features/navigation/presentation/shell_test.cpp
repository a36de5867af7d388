// The home shell at the three width classes and its branch selection over the program's route
// table; the gate screens; the program's start-up paths: a sub-window from "multi_window"
// arguments, and a missing environment file that ends the program before any window opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <unistd.h>

#include "app/core/preferences/preferences.h"
#include "app/window/window_services.h"
#include "app/routing/app_routes.h"
#include "app/window/app_main.h"
#include "app/core/l10n/app_locale.h"
#include "app/features/navigation/presentation/home_shell.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/navigation/presentation/more_menu_sheet.h"
#include "app/core/widgets/qt_text.h"
#include "app/window/router_host.h"
#include "app/features/navigation/presentation/gate_screen.h"
#include "app/core/widgets/titled_page.h"
#include "app/features/notifications/presentation/notification_center_screen.h"
#include "app/features/settings/presentation/risk_settings_screen.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/features/walkthrough/presentation/walkthrough_screen.h"
#include "app/core/widgets/staging_banner.h"
#include "app/features/navigation/presentation/support_dialog.h"
#include "app/window/window_application.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Exercises the home shell, its sheet and dialogs, the gate screens and whole Program objects
// through real widgets, by sending them clicks, keys and hover events. ShellFixture joins a
// RouterHost over the program's route table to a HomeShell: a click runs a shell action, the
// action moves the router or is noted in `calls`, and the router's location listener tells the
// shell which branch is current. The tests then compare the location, the widgets' state and the
// recorded calls. The Program tests instead start from a preferences file in a temp folder and ask
// the main window for its router, gate and services, and the last one runs the application as a
// separate process.
constexpr Tr kTitle{"Page", "Page", "Страница"};

// Has to be declared before the Program that keeps its preferences there, so that the folder is
// removed after the program is gone.
struct TempFolderForBanner {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("zedevid-banner-" + std::to_string(::getpid()));
  TempFolderForBanner() { std::filesystem::create_directories(path); }
  ~TempFolderForBanner() { std::filesystem::remove_all(path); }
};

// `calls` is declared before `host`, so it outlives the shell whose actions write to it. Those
// actions and the host's listener capture `this`, so the fixture must not move.
struct ShellFixture {
  // What the shell asked for, in order.
  std::vector<std::string> calls;

  // Without a loop the sidebar takes its new width at once. With a ManualEventLoop the change runs
  // over time and the test has to advance it.
  explicit ShellFixture(EventLoop* loop = nullptr) : host(appRouteTable(), {}) {
    for (const char* route : {"dashboard", "strategyHub", "discovery", "backtester", "portfolio", "vps", "settings",
                              "riskSettings", "notificationCenter", "brokerIntegration", "importMarketData",
                              "runnerHealthDashboard"}) {
      host.addPage(route, [this, route](const RouteMatch&) -> QWidget* {
        auto* page = new TitledPage(kTitle, &host);
        page->setObjectName(QString::fromLatin1(route));
        return page;
      });
    }
    // The host calls this with its own stack of branches; the shell is built around that stack and
    // given the parent the host chose.
    host.setShellBuilder([this, loop](QStackedWidget* branches, QWidget* parent) -> QWidget* {
      HomeShell::Actions actions;
      actions.goBranch = [this](int b) { host.goBranch(b); };
      actions.push = [this](const std::string& l) {
        calls.push_back("push " + l);
        // Recorded and also carried out, so a test can check both the request and the location it
        // leads to.
        host.push(l);
      };
      actions.openExternal = [this](const std::string& url) { calls.push_back("open " + url); };
      // Notes whether the "More" sheet still shows at the moment of the call. The suffix makes a
      // comparison with the plain name fail if an action runs before the sheet has closed.
      actions.openWhatsNew = [this] { calls.push_back(std::string("whatsNew") + (sheetOpen() ? " over the sheet" : "")); };
      actions.startMainTour = [this] { calls.push_back(std::string("mainTour") + (sheetOpen() ? " over the sheet" : "")); };
      actions.promptStrategyTour = [this] { calls.push_back("strategyTourPrompt"); };
      shell = new HomeShell(branches, actions, parent, loop);
      return shell;
    });
    host.setLocationListener([this] {
      // Keeps the shell's selected row in step with the router however the location changed. The
      // test for null covers a change reported before the shell has been built.
      if (shell) shell->setCurrentBranch(host.currentBranch());
    });
    // Comes last, so that the pages, the shell builder and the listener are all in place for the
    // first location.
    host.go("/dashboard");
  }
  void resize(int width) {
    host.resize(width, 700);
    host.show();
    // Lets the pending show and layout events run, so that widths and visibility read afterwards
    // are the settled ones.
    QCoreApplication::processEvents();
  }
  // Searches the whole tree under the shell by object name, hidden widgets included; the result is
  // null for an unknown name.
  QPushButton* button(const char* name) const { return shell->findChild<QPushButton*>(QString::fromLatin1(name)); }
  // Sheets that closed are deleted later, so more than one may still exist.
  int openSheets() const {
    int shown = 0;
    // isHidden() reads the sheet's own state, so the count does not depend on whether the window
    // around it is on screen.
    for (auto* sheet : shell->findChildren<QWidget*>(QStringLiteral("moreMenu"))) shown += sheet->isHidden() ? 0 : 1;
    return shown;
  }
  bool sheetOpen() const { return openSheets() > 0; }
  // Delivers the event straight to the sidebar without moving a pointer. sendEvent() returns after
  // it was handled, so the result can be checked on the next line.
  void hover(bool enter) {
    auto* sidebar = shell->findChild<QWidget*>(QStringLiteral("navigationSidebar"));
    QEvent event(enter ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(sidebar, &event);
  }
  int sidebarWidth() const { return shell->findChild<QWidget*>(QStringLiteral("navigationSidebar"))->width(); }

  RouterHost host;
  // Set by the shell builder and not owned here: the shell lives in the host's widget tree.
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
  // Each pair of widths straddles a limit: 768 is the first with a sidebar, and 1024 the first at
  // which hover expands it. One shell goes through all four, so the layout is also checked as it
  // switches and not just after a fresh start.
  for (const Case c : {Case{767, false, true, false}, Case{768, true, false, false}, Case{1023, true, false, false},
                       Case{1024, true, false, true}}) {
    f.resize(c.width);
    EXPECT_EQ(f.shell->sidebarShown(), c.sidebar) << c.width;
    EXPECT_EQ(f.shell->bottomBarShown(), c.bottomBar) << c.width;
    // Narrower than the first limit there is no sidebar to hover, so the rest of the checks do not
    // apply.
    if (!c.sidebar) continue;
    auto* sidebar = f.shell->findChild<QWidget*>(QStringLiteral("navigationSidebar"));
    EXPECT_EQ(sidebar->width(), HomeShell::kCollapsedWidth) << c.width;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(sidebar, &enter);
    EXPECT_EQ(f.shell->sidebarExpanded(), c.expandsOnHover) << c.width;
    EXPECT_EQ(sidebar->width(), c.expandsOnHover ? HomeShell::kExpandedWidth : HomeShell::kCollapsedWidth) << c.width;
    EXPECT_EQ(f.button("connectBroker")->isVisible(), c.expandsOnHover) << "only while expanded";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(sidebar, &leave);
    EXPECT_FALSE(f.shell->sidebarExpanded());
  }
}

// Every page with a back route leaves by each of its four ways; a branch's root has none.
TEST(HomeShell, EveryPageWithABackRouteLeavesByEachWay) {
  struct Case {
    const char* from;
    const char* open;
    // True puts the page on top of `from`; false goes to its location directly. Both need a way
    // back: "/runner-health" returns to "/settings" when pushed from there, and to "/dashboard"
    // when gone to from there.
    bool push;
    const char* way;
    const char* expected;
  };
  const Case cases[] = {
      {"/settings", "/settings/risk", true, "control", "/settings"},
      {"/settings", "/settings/risk", true, "escape", "/settings"},
      {"/settings", "/settings/notifications", true, "alt-left", "/settings"},
      {"/settings", "/settings/import-market-data", false, "mouse", "/settings"},
      {"/dashboard", "/broker-integration", true, "control", "/dashboard"},
      {"/settings", "/runner-health", true, "escape", "/settings"},
      {"/dashboard", "/runner-health", false, "control", "/dashboard"},
  };
  for (const Case& c : cases) {
    // A new shell for each row, so no history from the row before can supply the way back.
    ShellFixture f;
    f.resize(1200);
    f.host.go(c.from);
    if (c.push) {
      f.host.push(c.open);
    } else {
      f.host.go(c.open);
    }
    ASSERT_EQ(f.host.location(), c.open) << c.open;
    QWidget* page = f.host.currentPage();
    ASSERT_NE(page, nullptr);
    const std::string way = c.way;
    if (way == "control") {
      // The back control sits outside the page itself, so the search starts at the page's parent.
      auto* back = page->parentWidget()->findChild<QToolButton*>(QStringLiteral("routerBackButton"));
      ASSERT_NE(back, nullptr) << c.open;
      QTest::mouseClick(back, Qt::LeftButton);
    } else if (way == "escape") {
      QTest::keyClick(page, Qt::Key_Escape);
    } else if (way == "alt-left") {
      QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    } else {
      QTest::mouseClick(page, Qt::BackButton);
    }
    EXPECT_EQ(f.host.location(), c.expected) << c.open << " by " << way;
  }
  ShellFixture f;
  f.resize(1200);
  f.host.go("/settings");
  // The page tests above would also pass if going back always found somewhere to go; this pins the
  // end of the chain.
  EXPECT_FALSE(f.host.goBack()) << "a branch's root has no back route";
  // A layer over the page takes the back keys: Escape closes it (a layer holding a choice stays), the page stays.
  f.host.push("/settings/risk");
  for (const bool holdsChoice : {false, true}) {
    // A layer that closes may be deleted at any moment. The QPointer then turns null, which the
    // check below accepts as closed.
    QPointer<ModalOverlay> layer = new ModalOverlay(f.host.window(), ModalOverlay::Placement::centredDialog, 400);
    layer->setDismissOnBarrier(!holdsChoice);
    layer->open();
    // Sent before Escape with a purpose in the result: had Alt+Left closed the dismissible layer,
    // the Escape after it would have left the page and the location check would fail.
    QTest::keyClick(f.host.currentPage(), Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(f.host.currentPage(), Qt::Key_Escape);
    EXPECT_EQ(f.host.location(), "/settings/risk") << holdsChoice;
    EXPECT_EQ(layer.isNull() || layer->dismissed(), !holdsChoice);
    // The layer that holds a choice has ignored Escape, so it is closed by hand. Left open, it
    // would also take the Escape sent after the loop.
    if (holdsChoice && !layer.isNull()) layer->dismiss();
  }
  QTest::keyClick(f.host.currentPage(), Qt::Key_Escape);
  EXPECT_EQ(f.host.location(), "/settings") << "with the layers gone Escape goes back again";
  EXPECT_EQ(f.host.location(), "/settings");
}

TEST(HomeShell, EscapeClosesTheInnermostPopupOnlyAndThenGoesBack) {
  // A drop-down's list, an open menu and a dialog over a pushed page: Escape closes that one, the
  // page stays; with nothing open it goes back.
  struct Case {
    const char* open;
  };
  for (const Case& c : {Case{"combo"}, Case{"menu"}, Case{"dialog"}}) {
    SCOPED_TRACE(c.open);
    ShellFixture f;
    f.resize(1200);
    // The popups and their keyboard focus depend on a window that is shown and active, so both are
    // asked for before anything opens.
    f.host.window()->show();
    f.host.window()->activateWindow();
    f.host.go("/settings");
    f.host.push("/settings/risk");
    QWidget* page = f.host.currentPage();
    ASSERT_NE(page, nullptr);
    const std::string kind = c.open;
    QPointer<QWidget> popup;
    if (kind == "combo") {
      auto* combo = new QComboBox(page);
      // The entries are needed: a QComboBox without any opens no list, and there would be no popup
      // to close.
      combo->addItems({QStringLiteral("5 min"), QStringLiteral("15 min")});
      combo->show();
      combo->setFocus();
      combo->showPopup();
      QCoreApplication::processEvents();
      // The list opens in a popup widget of its own, separate from the combo box, so it is asked
      // for from QApplication.
      popup = QApplication::activePopupWidget();
    } else if (kind == "menu") {
      auto* menu = new QMenu(page);
      menu->addAction(QStringLiteral("Edit"));
      menu->popup(page->mapToGlobal(QPoint(10, 10)));
      QCoreApplication::processEvents();
      popup = QApplication::activePopupWidget();
    } else {
      auto* dialog = new QDialog(page);
      // open() returns at once, whereas exec() would block here until the dialog closed.
      dialog->open();
      QCoreApplication::processEvents();
      popup = dialog;
    }
    ASSERT_FALSE(popup.isNull());
    ASSERT_TRUE(popup->isVisible());
    // Sends the key where the keyboard would deliver it, to the focused widget inside the popup,
    // or to the popup itself when nothing in it has the focus.
    QWidget* target = popup->focusWidget() != nullptr ? popup->focusWidget() : popup.data();
    QTest::keyClick(target, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Depending on the kind, closing hides the popup or deletes it; either counts.
    EXPECT_TRUE(popup.isNull() || !popup->isVisible());
    EXPECT_EQ(f.host.location(), "/settings/risk") << "the page under the popup stays";
    QTest::keyClick(f.host.currentPage(), Qt::Key_Escape);
    EXPECT_EQ(f.host.location(), "/settings");
  }
}

TEST(HomeShell, ChoosingABranchKeepsItsInnerLocationAndTheShownOneGoesToItsRoot) {
  ShellFixture f;
  f.resize(1200);
  f.host.go("/settings");
  f.host.push("/settings/risk");
  EXPECT_EQ(f.host.location(), "/settings/risk");
  // Row 2 is branch 2. After the support row the numbers part: sidebarItem5 opens a dialog and has
  // no branch, so sidebarItem6 is branch 5.
  QTest::mouseClick(f.button("sidebarItem2"), Qt::LeftButton);
  EXPECT_EQ(f.host.location(), "/backtester");
  EXPECT_TRUE(f.button("sidebarItem2")->isChecked());
  QTest::mouseClick(f.button("sidebarItem6"), Qt::LeftButton);  // settings
  EXPECT_EQ(f.host.location(), "/settings/risk") << "the pushed child is still open";
  // Choosing another branch returns to where it was left, but choosing the one on screen goes to
  // its root. This second click is what leads out of the sub-page.
  QTest::mouseClick(f.button("sidebarItem6"), Qt::LeftButton);  // the selected branch again
  EXPECT_EQ(f.host.location(), "/settings") << "a sub-page is never a dead end";
  EXPECT_TRUE(f.button("sidebarItem6")->isChecked());

  // Narrow: branch 5 shows "More" as selected, and "More" offers the branches the bar lacks.
  f.resize(600);
  EXPECT_TRUE(f.button("barItem4")->isChecked());
  EXPECT_FALSE(f.button("barItem0")->isChecked());
  ModalOverlay* more = f.shell->openMoreMenu();
  // Three of the five tiles start something instead of showing a branch; VPS and Settings are the
  // two branches the bar has no item for.
  ASSERT_EQ(more->findChildren<QPushButton*>().size(), 5);
  EXPECT_FALSE(more->findChild<MoreMenuGridItem*>(QStringLiteral("moreVps"))->selected()) << "VPS";
  EXPECT_TRUE(more->findChild<MoreMenuGridItem*>(QStringLiteral("moreSettings"))->selected()) << "Settings";
  QTest::mouseClick(more->findChild<MoreMenuGridItem*>(QStringLiteral("moreVps")), Qt::LeftButton);
  EXPECT_EQ(f.host.location(), "/vps");
  // The sheet can still be read after the click because a closed sheet is deleted later, not
  // inside its own click handler.
  EXPECT_TRUE(more->isHidden()) << "the sheet closed";
  EXPECT_TRUE(f.button("barItem4")->isChecked());
  QTest::mouseClick(f.button("barItem3"), Qt::LeftButton);
  EXPECT_EQ(f.host.location(), "/portfolio");
  EXPECT_EQ(navBarIndexFor(3), 3);
  // Branches 4 and 5 share bar item 4, "More", while branch 3 still has an item of its own.
  EXPECT_EQ(navBarIndexFor(4), 4);
  EXPECT_EQ(navBarIndexFor(5), 4);
}

TEST(HomeShell, TheSidebarWidthMovesOnTheLoopClock) {
  ManualEventLoop loop;
  ShellFixture f(&loop);
  f.resize(1200);
  f.hover(true);
  EXPECT_TRUE(f.shell->sidebarExpanded());
  EXPECT_TRUE(f.button("connectBroker")->isVisible()) << "the expanded content shows at once, clipped";
  // Expanded in state but not yet in width: the first change of width comes when the clock moves.
  EXPECT_EQ(f.sidebarWidth(), HomeShell::kCollapsedWidth);
  // 96 ms falls inside the move, so the width must lie strictly between the two ends. Advancing by
  // the whole kAnimationMs afterwards takes it past the end.
  loop.advance(std::chrono::milliseconds(96));
  EXPECT_GT(f.sidebarWidth(), HomeShell::kCollapsedWidth);
  EXPECT_LT(f.sidebarWidth(), HomeShell::kExpandedWidth);
  loop.advance(std::chrono::milliseconds(HomeShell::kAnimationMs));
  EXPECT_EQ(f.sidebarWidth(), HomeShell::kExpandedWidth);
  // The move has to stop its own timer; one left running would keep waking the loop with nothing
  // to change.
  EXPECT_EQ(loop.timerCount(), 0u);

  // Leaving half-way back, then narrowing to tablet width mid-move: collapsed at once, no frames left.
  f.hover(false);
  loop.advance(std::chrono::milliseconds(96));
  EXPECT_LT(f.sidebarWidth(), HomeShell::kExpandedWidth);
  // Crosses from desktop to tablet width while the collapse is still running. The width must jump
  // to its end and the frames stop, or a late frame could set a width that no longer fits the
  // layout.
  f.resize(900);
  EXPECT_EQ(f.sidebarWidth(), HomeShell::kCollapsedWidth);
  EXPECT_FALSE(f.shell->sidebarExpanded());
  EXPECT_EQ(loop.timerCount(), 0u);
  f.hover(true);
  // The hover is ignored before any move starts, so not even a timer is created.
  EXPECT_EQ(loop.timerCount(), 0u) << "a tablet sidebar never expands";
}

TEST(HomeShell, LowerRowsAndTheStrategyTourPrompt) {
  ShellFixture f;
  f.resize(1200);
  // The release-notes dot shows while a note is unread, collapsed or expanded.
  auto* badge = f.shell->findChild<QWidget*>(QStringLiteral("whatsNewBadge"));
  ASSERT_NE(badge, nullptr);
  EXPECT_TRUE(badge->isHidden());
  f.shell->setWhatsNewUnread(true);
  EXPECT_FALSE(badge->isHidden());
  f.hover(true);
  EXPECT_FALSE(badge->isHidden());
  f.hover(false);
  f.shell->setWhatsNewUnread(false);
  EXPECT_TRUE(badge->isHidden());

  // Clicked after the unread flag was cleared, so the release notes open on request whether or not
  // there is something new.
  QTest::mouseClick(f.button("sidebarWhatsNew"), Qt::LeftButton);
  QTest::mouseClick(f.button("sidebarGuidedTour"), Qt::LeftButton);
  // Six clicks give four calls. Item 1, the strategy hub, asks for its tour both in the sidebar
  // and on the bar; sidebarItem3 and barItem2 lead to other branches and add nothing.
  QTest::mouseClick(f.button("sidebarItem1"), Qt::LeftButton);
  QTest::mouseClick(f.button("sidebarItem3"), Qt::LeftButton);
  f.resize(600);
  QTest::mouseClick(f.button("barItem1"), Qt::LeftButton);
  QTest::mouseClick(f.button("barItem2"), Qt::LeftButton);
  EXPECT_EQ(f.calls, (std::vector<std::string>{"whatsNew", "mainTour", "strategyTourPrompt", "strategyTourPrompt"}))
      << "opened even with nothing unread; only the strategy hub prompts its tour";
  EXPECT_FALSE(f.button("sidebarWhatsNew")->isChecked()) << "never selected";
}

TEST(HomeShell, TheMainTourHoldsAWideSidebarOpenButNeverATabletOne) {
  ShellFixture f;
  f.resize(1200);
  f.shell->setMainTourRunning(true);
  EXPECT_TRUE(f.shell->sidebarExpanded()) << "expanded without hover";
  // Entering and then leaving would normally collapse the sidebar, so this pair shows that the
  // running tour outweighs the hover state.
  f.hover(true);
  f.hover(false);
  EXPECT_TRUE(f.shell->sidebarExpanded()) << "leaving the sidebar does not collapse it during the tour";
  f.resize(900);
  EXPECT_FALSE(f.shell->sidebarExpanded()) << "a tablet sidebar stays collapsed";
  f.resize(1200);
  EXPECT_TRUE(f.shell->sidebarExpanded()) << "widened again during the tour";
  // Nothing hovers at this point, so the end of the tour alone has to collapse the sidebar.
  f.shell->setMainTourRunning(false);
  EXPECT_FALSE(f.shell->sidebarExpanded());
  // The tour's spotlight finds the rows by their target ids.
  for (const auto& [name, target] : {std::pair{"sidebarItem0", "nav_dashboard"}, std::pair{"sidebarItem4", "nav_vps"},
                                     std::pair{"sidebarItem6", "nav_settings"}, std::pair{"sidebarWhatsNew", "nav_whats_new"},
                                     std::pair{"connectBroker", "nav_connect_broker"}, std::pair{"barItem1", "nav_strategy_hub"}}) {
    // The bar's button is found although the window is 1200 wide: the bar still exists while
    // hidden, and findChild() does not look at visibility.
    EXPECT_EQ(f.button(name)->property("tourTarget").toString(), QString::fromLatin1(target)) << name;
  }
  // An invalid QVariant means the property was never set, which differs from an empty target id.
  EXPECT_FALSE(f.button("sidebarItem5")->property("tourTarget").isValid()) << "support is no tour step";
}

TEST(MoreMenuSheet, EachTileClosesTheSheetBeforeItActs) {
  struct Case {
    const char* tile;
    std::string call;  // what the shell was asked for, or "" for a branch
    std::string location;
  };
  for (const Case& c : {Case{"moreVps", "", "/vps"}, Case{"moreSettings", "", "/settings"},
                       Case{"moreConnectBroker", "push /broker-integration", "/broker-integration"},
                       Case{"moreGuidedTour", "mainTour", "/dashboard"}, Case{"moreWhatsNew", "whatsNew", "/dashboard"}}) {
    // A new shell for each tile, so `calls` holds just what this tile asked for and the location
    // starts at "/dashboard".
    ShellFixture f;
    f.resize(600);
    ModalOverlay* sheet = f.shell->openMoreMenu();
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("moreTitle"))->text(), QStringLiteral("More Options"));
    QTest::mouseClick(sheet->findChild<MoreMenuGridItem*>(QString::fromLatin1(c.tile)), Qt::LeftButton);
    EXPECT_FALSE(f.sheetOpen()) << c.tile;
    EXPECT_EQ(f.host.location(), c.location) << c.tile;
    // The " over the sheet" suffix added by the fixture would show up here, so an equal list also
    // proves that the sheet closed before the action ran.
    EXPECT_EQ(f.calls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
        << c.tile << ": never acts over the open sheet";
  }

  ShellFixture f;
  f.resize(600);
  struct Selection {
    std::string location;
    bool vps, settings;
  };
  for (const Selection& s : {Selection{"/dashboard", false, false}, Selection{"/portfolio", false, false},
                            Selection{"/vps", true, false}, Selection{"/settings", false, true}}) {
    // The sheet is opened after each move, so its tiles are checked against the branch current at
    // that moment.
    f.host.go(s.location);
    ModalOverlay* sheet = f.shell->openMoreMenu();
    EXPECT_EQ(sheet->findChild<MoreMenuGridItem*>(QStringLiteral("moreVps"))->selected(), s.vps) << s.location;
    EXPECT_EQ(sheet->findChild<MoreMenuGridItem*>(QStringLiteral("moreSettings"))->selected(), s.settings) << s.location;
    for (const char* never : {"moreConnectBroker", "moreGuidedTour", "moreWhatsNew"}) {
      EXPECT_FALSE(sheet->findChild<MoreMenuGridItem*>(QString::fromLatin1(never))->selected()) << never;
    }
    sheet->dismiss();
  }
  // The release-notes tile has its dot only while a note is unread.
  EXPECT_FALSE(f.shell->openMoreMenu()->findChild<MoreMenuGridItem*>(QStringLiteral("moreWhatsNew"))->badgeShown());
  f.shell->setWhatsNewUnread(true);
  ModalOverlay* sheet = f.shell->openMoreMenu();
  EXPECT_TRUE(sheet->findChild<MoreMenuGridItem*>(QStringLiteral("moreWhatsNew"))->badgeShown());
  EXPECT_EQ(f.openSheets(), 1) << "opening again replaces the sheet";
  // A press on the barrier above the sheet closes it; "More" on the bar opens it again.
  QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 5));
  EXPECT_FALSE(f.sheetOpen());
  QTest::mouseClick(f.button("barItem4"), Qt::LeftButton);
  EXPECT_TRUE(f.sheetOpen());
  // The location is still the one the last row of the selection table went to, since opening the
  // sheet moves nothing.
  EXPECT_EQ(f.host.location(), "/settings") << "More opens the sheet, not a branch";
}

TEST(SupportDialog, StatusAndMailLeaveItOpenTheWalkthroughClosesItFirst) {
  ShellFixture f;
  f.resize(1200);
  std::vector<std::string> calls;
  // Opens a dialog whose actions, and whose closing, all go into one list, so the order between
  // "closed" and the other calls can be compared.
  const auto open = [&](Language language) {
    SupportActions actions;
    actions.openExternal = [&](const std::string& url) { calls.push_back("open " + url); };
    actions.push = [&](const std::string& location) {
      // Looked up at the moment of the push. If the dialog still showed, the recorded text would
      // get a suffix and the comparison below would fail.
      auto* still = f.shell->findChild<QWidget*>(QStringLiteral("supportDialog"));
      calls.push_back("push " + location + (still != nullptr && !still->isHidden() ? " over the dialog" : ""));
    };
    return showSupportDialog(f.shell, {language, nullptr}, actions, [&] { calls.push_back("closed"); });
  };
  ModalOverlay* dialog = open(Language::fr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("supportTitle"))->text(), qs("Aide & Support"));
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("statusHost"))->text(), QStringLiteral("status.zedevid.example"));
  EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("supportClose"))->toolTip(), QStringLiteral("Fermer"));
  EXPECT_LE(dialog->panel()->width(), 540);
  // The layout has to run before the tile's position and height mean anything.
  QCoreApplication::processEvents();
  // The panel is sized with its content: the last tile lies inside it.
  auto* mail = dialog->findChild<QPushButton*>(QStringLiteral("supportMailTile"));
  EXPECT_TRUE(mail->isVisible());
  EXPECT_LE(mail->geometry().bottom(), dialog->panel()->contentsRect().bottom());
  EXPECT_GT(mail->height(), 0);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("checkStatus")), Qt::LeftButton);
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("supportMailTile")), Qt::LeftButton);
  EXPECT_FALSE(dialog->isHidden());
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("walkthroughTile")), Qt::LeftButton);
  EXPECT_TRUE(dialog->isHidden());
  // "closed" stands before the push and after the two "open" entries: the status and mail tiles
  // left the dialog open, and the walkthrough closed it before moving on.
  EXPECT_EQ(calls, (std::vector<std::string>{"open https://status.zedevid.example",
                                             "open mailto:support@zedevid.example?subject=Zedevid%20Support%20Request",
                                             "closed", "push /walkthrough"}));

  // Closed by a press outside the panel, and by its close button.
  calls.clear();
  dialog = open(Language::en);
  // The point (2, 2) is measured from the corner of the whole overlay, outside the panel. The same
  // numbers sent to the panel below fall inside it and must not close the dialog.
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(dialog->isHidden());
  dialog = open(Language::en);
  QTest::mouseClick(dialog->panel(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(dialog->isHidden()) << "a press on the panel itself keeps it";
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("supportClose")), Qt::LeftButton);
  EXPECT_TRUE(dialog->isHidden());
  // Two dialogs were opened and each reported its closing once; the press on the panel added
  // nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"closed", "closed"}));

  // The sidebar's "Support" row opens it.
  QTest::mouseClick(f.button("sidebarItem5"), Qt::LeftButton);
  bool anyOpen = false;
  // Dialogs closed earlier may still be among the children, so it is enough that one of them is
  // not hidden.
  for (auto* d : f.shell->findChildren<QWidget*>(QStringLiteral("supportDialog"))) anyOpen |= !d->isHidden();
  EXPECT_TRUE(anyOpen);
}

TEST(StagingEnvironmentBanner, MarksRoutedPagesOfAStagingBuildOnly) {
  auto* plain = new QWidget;
  StagingEnvironmentBanner production(plain, false);
  EXPECT_FALSE(production.stripShown());
  // Without staging the strip is not created at all, rather than created and hidden.
  EXPECT_EQ(production.findChild<QWidget*>(QStringLiteral("stagingBanner")), nullptr);

  TempFolderForBanner folder;
  Program::Options options;
  options.startup.staging = true;
  Program program(folder.path / "preferences.json", options);
  auto& window = program.mainWindow();
  window.window().resize(1200, 700);
  window.window().show();
  // Lets the resize and layout run first, so that the strip's position and width can be compared
  // with the banner's.
  QCoreApplication::processEvents();
  StagingEnvironmentBanner* banner = window.stagingBanner();
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->stripShown());
  auto* strip = banner->findChild<QWidget*>(QStringLiteral("stagingBanner"));
  EXPECT_EQ(strip->y(), 0);
  EXPECT_EQ(strip->width(), banner->width()) << "across the full width";
  // The strip lies over the page, and this attribute lets mouse events pass it by, so controls
  // beneath it stay usable.
  EXPECT_TRUE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("stagingText"))->text(),
            qs("STAGING ENVIRONMENT (PRE-PRODUCTION) — DO NOT USE REAL MONEY"));
  // Changes the language while the window is open: the strip has to follow without being built
  // again.
  window.container().notifier(appLocaleProvider).setLocale("ru");
  EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("stagingText"))->text(),
            qs("ТЕСТОВАЯ СРЕДА (ПРЕДПРОДАКШН) — НЕ ИСПОЛЬЗУЙТЕ РЕАЛЬНЫЕ ДЕНЬГИ"));
  window.container().notifier(appLocaleProvider).setLocale("en");
}

TEST(GateScreens, EachShowsItsOwnTexts) {
  AppVersionGuardState version;
  version.isUpdateRequired = true;
  version.currentVersion = "1.0.0+1";
  version.minimumVersion = "2.0.0";
  GateScreen update(GateScreenKind::forceUpdate, version, {});
  // The texts are set through the context, so the language is given before any label is read.
  update.applyContext({Language::fr, nullptr});
  EXPECT_EQ(update.findChild<QLabel*>(QStringLiteral("gateTitle"))->text(), qs("Mise à jour critique requise"));
  // The screen puts a "v" before the number: a minimum version of "2.0.0" has to appear as
  // "v2.0.0".
  EXPECT_TRUE(update.findChild<QLabel*>(QStringLiteral("gateVersions"))->text().contains(QStringLiteral("v2.0.0")));
  GateScreen suspended(GateScreenKind::accountSuspended, {}, {});
  suspended.applyContext({Language::en, nullptr});
  EXPECT_EQ(suspended.findChild<QLabel*>(QStringLiteral("gateTitle"))->text(), qs("Account Suspended"));
  // Searched without a name, so any push button at all would be found and fail the check.
  EXPECT_EQ(suspended.findChild<QPushButton*>(), nullptr) << "no controls";
  GateScreen maintenance(GateScreenKind::maintenance, {}, {});
  maintenance.applyContext({Language::ru, nullptr});
  EXPECT_EQ(maintenance.findChild<QLabel*>(QStringLiteral("gateTitle"))->text(), qs("Техническое обслуживание системы"));
}

// A folder of its own for each test, named after the process and the running test. It must be
// created inside a test body, because outside one current_test_info() returns null.
class ShellTempFolder {
 public:
  ShellTempFolder()
      : path_(std::filesystem::temp_directory_path() / ("zedevid-shell-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    // Process ids are reused, so a folder left by an earlier run that was cut short could carry
    // the same name and bring old preferences into this test.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ShellTempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(Program, WithoutABackendTheLoginSaysSoAndTheGatesStayOpen) {
  ShellTempFolder folder;
  Program program(folder.path() / "preferences.json");
  auto& main = program.mainWindow();
  EXPECT_EQ(main.router().location(), "/login");
  EXPECT_EQ(main.gate(), RootGate::routedApplication);
  auto* notice = main.router().currentPage()->findChild<QLabel*>(QStringLiteral("backendNotice"));
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->isHidden());
  EXPECT_TRUE(notice->text().startsWith(QStringLiteral("The server could not be reached")));
  EXPECT_FALSE(main.router().currentPage()->findChild<QPushButton*>(QStringLiteral("signIn"))->isEnabled());
  // Signed out, every route leads to the sign-in page.
  main.router().go("/settings/risk");
  EXPECT_EQ(main.router().location(), "/login");
}

TEST(Program, AfterTheFirstFramePushStartsBeforeTheAccountAndTheAppStatesReachTheAccount) {
  ShellTempFolder folder;
  // Declared outside the inner block so that it can still be read after the Program, which writes
  // to it while closing, has been destroyed.
  std::vector<std::string> calls;
  {
    Program program(folder.path() / "preferences.json");
    auto& main = program.mainWindow();
    auto& services = main.services();
    AccountSessionHooks hooks;
    // Records whether push was ready at the moment the account resumed, which turns the order of
    // the two into a plain string comparison.
    hooks.onAppResumed = [&] { calls.push_back(services.push().initialized() ? "resumed" : "resumed before push"); };
    hooks.onAppPaused = [&] { calls.push_back("paused"); };
    // Has to come before processEvents(): the launch's one resume is delivered there, and hooks
    // set later would miss it.
    services.setAccountSession(hooks);
    EXPECT_FALSE(services.push().initialized()) << "nothing before the first frame";
    QCoreApplication::processEvents();
    ASSERT_TRUE(services.push().initialized());
    EXPECT_EQ(calls, std::vector<std::string>{"resumed"}) << "the launch counts as the one resume";

    // The toolkit's states: the first activation is the launch; focus loss and hiding leave the
    // account alone; coming back resumes it and suspension pauses it.
    calls.clear();
    // Traced with the platform not yet active: the first Active is the launch and records nothing,
    // the two Inactive states and Hidden record nothing, the second Active gives "resumed" and
    // Suspended gives "paused".
    for (const auto state : {Qt::ApplicationInactive, Qt::ApplicationActive, Qt::ApplicationInactive,
                             Qt::ApplicationHidden, Qt::ApplicationActive, Qt::ApplicationSuspended}) {
      main.onApplicationState(state);
    }
    // When the platform already reported the program active at launch, the first activation here is a return.
    std::vector<std::string> expected{"resumed", "paused"};
    if (QGuiApplication::applicationState() == Qt::ApplicationActive) expected.insert(expected.begin(), "resumed");
    EXPECT_EQ(calls, expected);
    // Emptied while the program is still alive, so the one entry compared after the block can come
    // only from its closing.
    calls.clear();
  }
  EXPECT_EQ(calls, std::vector<std::string>{"paused"}) << "closing the main window detaches";
}

TEST(Program, MultiWindowArgumentsOpenTheSubWindowInsteadOfTheRoot) {
  ShellTempFolder folder;
  Program::Options options;
  // The start arguments arrive as plain strings, the last of them JSON text naming the kind of
  // window; parsing them is what turns this start into a sub-window.
  options.arguments = parseStartArguments({"multi_window", "42", R"({"windowType":"workspace"})"});
  Program program(folder.path() / "preferences.json", options);
  auto& window = program.mainWindow();
  EXPECT_TRUE(window.isSubWindow());
  EXPECT_EQ(window.window().windowTitle(), QStringLiteral("Zedevid - Workspace")) << "a workspace window says what it shows";
  EXPECT_EQ(window.router().location(), "/broker-workspace/interactiveBrokers")
      << "no sign-in gate in a sub-window: it opens on its account's workspace";
  // A second program beside the first, with default options and a preferences file of its own, so
  // the difference between the two comes from the arguments.
  Program root(folder.path() / "other.json", {});
  EXPECT_FALSE(root.mainWindow().isSubWindow());
  EXPECT_EQ(root.mainWindow().router().location(), "/login");
}

TEST(Program, AMissingEnvironmentFileEndsTheProgramWithAClearError) {
  ShellTempFolder folder;
  // Run as a process of its own, because the outcome under test is the end of the program with an
  // exit code, which would take the test runner down with it.
  QProcess process;
  // Starts from the current environment, so the child keeps what it needs to run, and replaces
  // just the two entries below.
  auto environment = QProcessEnvironment::systemEnvironment();
  // Points the assets at the new, empty folder, where the environment file cannot be found.
  environment.insert(QStringLiteral("ZEDEVID_ASSETS_ROOT"), qs(folder.path().string()));
  environment.insert(QStringLiteral("HOME"), qs(folder.path().string()));
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(ZEDEVID_APP_PROGRAM), {});
  // False after 60 seconds, and also when the program could not be started, so the checks below
  // look at a process that really ended.
  ASSERT_TRUE(process.waitForFinished(60000));
  // The exit code means something only after a normal exit, so a crash is ruled out before the
  // code is compared.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 2);
  const QString error = QString::fromUtf8(process.readAllStandardError());
  // The message has to name the file and say that it is missing; the whole error text is printed
  // on failure, since the child's output is not seen otherwise.
  EXPECT_TRUE(error.contains(QStringLiteral("assets/env/.env.prod"))) << toStd(error);
  EXPECT_TRUE(error.contains(QStringLiteral("missing"))) << toStd(error);
}

}  // namespace
}  // namespace zedevid
