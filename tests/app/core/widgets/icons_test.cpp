// The program's drawn icons: each one is a distinct shape inside its square, drawn in the colour
// it is given; the shell's rows carry them, collapsed rows show the icon alone and a selected row's
// icon turns to the primary colour.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPushButton>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/routing/app_routes.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/features/navigation/presentation/home_shell.h"
#include "app/core/widgets/icons.h"
#include "app/window/router_host.h"
#include "app/features/navigation/presentation/gate_screen.h"
#include "app/core/widgets/titled_page.h"
#include "app/features/notifications/presentation/notification_center_screen.h"
#include "app/features/settings/presentation/risk_settings_screen.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/features/walkthrough/presentation/walkthrough_screen.h"

namespace zedevid {
namespace {

// Draws each icon of one name-to-function table at double pixel ratio, then checks the same kind
// of drawing through a two-state QIcon and through the buttons of a real HomeShell. The tests
// share inkOf, which reduces an image to a pixel count and a colour verdict, so shape and tint are
// judged without reference pictures. The shell test goes through a RouterHost, because the host's
// builder creates the shell; only after that can its rows be found by object name.
const std::map<std::string, IconShape (*)()>& allIcons() {
  // The names label failures and key the images already drawn, so a new icon is covered only once
  // it has a row here. A std::map silently drops a second entry with the same key, so each name
  // must be unique.
  static const std::map<std::string, IconShape (*)()> icons{
      {"dashboard", dashboardIcon},     {"strategyHub", strategyHubIcon},
      {"backtester", backtesterIcon},   {"portfolio", portfolioIcon},
      {"vps", vpsIcon},                 {"settings", settingsIcon},
      {"whatsNew", whatsNewIcon},       {"guidedTour", guidedTourIcon},
      {"support", supportIcon},         {"more", moreIcon},
      {"connectBroker", connectBrokerIcon}, {"help", helpIcon},
      {"close", closeIcon},             {"status", statusIcon},
      {"forwardArrow", forwardArrowIcon}, {"mail", mailIcon},
      {"externalLink", externalLinkIcon}, {"lock", lockIcon},
      {"wrench", wrenchIcon},           {"flask", flaskIcon},
      {"warning", warningIcon},         {"palette", paletteIcon},
      {"key", keyIcon},                 {"language", languageIcon},
      {"bell", bellIcon},               {"shield", shieldIcon},
      {"import", importIcon},           {"book", bookIcon},
      {"logout", logoutIcon},           {"trash", trashIcon},
      {"promotion", promotionIcon},     {"inbox", inboxIcon},
      {"checkAll", checkAllIcon},
  };
  return icons;
}

// Pixels drawn (alpha over half) and whether all of them have `color`'s hue.
struct Ink {
  int pixels = 0;
  // Starts true and is only ever cleared, so an image without any ink also reports true. The pixel
  // count is needed as well to know that something was drawn.
  bool onlyColor = true;
};

Ink inkOf(const QImage& image, const QColor& color) {
  Ink ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Faint antialiased edge pixels count neither as ink nor as a wrong colour: alpha 127 is
      // skipped, 128 is counted.
      if (c.alpha() < 128) continue;
      ++ink.pixels;
      // The match is a distance per channel, not a comparison of hue. For a green of 150, values
      // from 142 to 158 pass and 141 clears the flag.
      if (std::abs(c.red() - color.red()) > 8 || std::abs(c.green() - color.green()) > 8 ||
          std::abs(c.blue() - color.blue()) > 8) {
        ink.onlyColor = false;
      }
    }
  }
  return ink;
}

TEST(Icons, EachIsADistinctShapeInsideItsSquareInTheColourGiven) {
  const QColor teal(0, 150, 136);
  std::map<std::string, QImage> drawn;
  for (const auto& [name, make] : allIcons()) {
    const IconShape shape = make();
    // A shape may use only a stroke or only a fill; it fails when both are empty. The assertion
    // ends the whole test, so the icons after a failing one are not drawn.
    ASSERT_FALSE(shape.stroke.isEmpty() && shape.fill.isEmpty()) << name;
    // Strokes are 2 units wide: their centre lines stay a unit inside the square.
    const QRectF bounds = shape.stroke.boundingRect().united(shape.fill.boundingRect());
    // united() ignores the null rectangle of an empty path, so an icon with only one of the two
    // paths is measured by that path alone.
    EXPECT_GE(bounds.left(), 0.0) << name;
    EXPECT_GE(bounds.top(), 0.0) << name;
    EXPECT_LE(bounds.right(), kIconGrid) << name;
    EXPECT_LE(bounds.bottom(), kIconGrid) << name;

    // 24 logical pixels at a ratio of 2.0 give 48 device pixels a side, the size the ink limits
    // below are based on.
    const QPixmap pixmap = renderIcon(shape, teal, 24, 2.0);
    EXPECT_EQ(pixmap.width(), 48) << name << ": drawn for the screen's pixel ratio";
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0) << name;
    // One fixed format lets the images be compared with each other below, and its alpha is not
    // premultiplied into the colours.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const Ink ink = inkOf(image, teal);
    // Integer division makes the limits 2304 / 40 = 57 and 2304 / 2 = 1152, so between 58 and 1151
    // pixels must be inked.
    EXPECT_GT(ink.pixels, 48 * 48 / 40) << name << ": something visible";
    EXPECT_LT(ink.pixels, 48 * 48 / 2) << name << ": an outline, not a filled square";
    EXPECT_TRUE(ink.onlyColor) << name;
    // Each image is compared with those drawn before it, then stored, so every pair is compared
    // once. Equality is exact: a single differing pixel makes two icons distinct.
    for (const auto& [other, otherImage] : drawn) EXPECT_NE(image, otherImage) << name << " looks like " << other;
    drawn.emplace(name, image);
  }
}

TEST(Icons, ACheckedButtonShowsTheIconInItsOwnColour) {
  const QColor muted(120, 120, 120), primary(255, 140, 0);
  const QIcon icon = makeIcon(settingsIcon(), muted, primary, 20);
  const auto colourOf = [&](QIcon::State state) {
    return icon.pixmap(QSize(20, 20), 1.0, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  EXPECT_TRUE(inkOf(colourOf(QIcon::Off), muted).onlyColor);
  EXPECT_TRUE(inkOf(colourOf(QIcon::On), primary).onlyColor);
  // The colour check alone would also pass on an empty pixmap.
  EXPECT_GT(inkOf(colourOf(QIcon::On), primary).pixels, 0);
}

TEST(Icons, ShellRowsCarryThemAndCollapsedRowsShowTheIconAlone) {
  RouterHost host(appRouteTable(), {});
  for (const char* route : {"dashboard", "strategyHub", "backtester", "portfolio", "vps", "settings"}) {
    host.addPage(route, [&host](const RouteMatch&) -> QWidget* { return new TitledPage(Tr{"P", "P", "P"}, &host); });
  }
  // Null until the host calls the builder, which is why the location listener tests it before use.
  HomeShell* shell = nullptr;
  host.setShellBuilder([&](QStackedWidget* branches, QWidget* parent) -> QWidget* {
    HomeShell::Actions actions;
    // A row asks the host to change branch, and the listener below reports the host's branch back
    // to the shell. The selected row thus follows the host's location.
    actions.goBranch = [&host](int b) { host.goBranch(b); };
    actions.push = [](const std::string&) {};
    shell = new HomeShell(branches, actions, parent);
    ScreenContext context;
    context.style = &obsidianHybridStyle();
    shell->applyContext(context);
    return shell;
  });
  host.setLocationListener([&] {
    if (shell) shell->setCurrentBranch(host.currentBranch());
  });
  host.go("/backtester");
  host.resize(1200, 700);
  host.show();
  QCoreApplication::processEvents();
  ASSERT_NE(shell, nullptr);
  const auto row = [&](const char* name) { return shell->findChild<QPushButton*>(QString::fromLatin1(name)); };
  for (const char* name : {"sidebarItem0", "sidebarItem1", "sidebarItem2", "sidebarItem3", "sidebarItem4",
                           "sidebarItem5", "sidebarItem6", "sidebarWhatsNew", "sidebarGuidedTour", "barItem0",
                           "barItem4"}) {
    ASSERT_NE(row(name), nullptr) << name;
    EXPECT_FALSE(row(name)->icon().isNull()) << name;
  }
  // The pointer may rest over the sidebar when the window appears: move it away first.
  QEvent leave(QEvent::Leave);
  // sendEvent delivers the event before it returns, so the sidebar's state can be read on the next
  // line.
  QCoreApplication::sendEvent(shell->findChild<QWidget*>(QStringLiteral("navigationSidebar")), &leave);
  ASSERT_FALSE(shell->sidebarExpanded());
  EXPECT_TRUE(row("sidebarItem2")->text().isEmpty()) << "collapsed: the icon alone";
  EXPECT_EQ(row("sidebarItem2")->toolTip(), QStringLiteral("Backtester"));
  const QColor primary = toQColor(obsidianHybridStyle().primary), muted = toQColor(obsidianHybridStyle().onSurfaceVariant);
  // The state is passed in rather than read from the button, so whether the row is really checked
  // needs its own expectation.
  const auto ink = [&](const char* name, QIcon::State state, const QColor& color) {
    return inkOf(row(name)->icon().pixmap(QSize(20, 20), 1.0, QIcon::Normal, state).toImage().convertToFormat(
                     QImage::Format_ARGB32),
                 color);
  };
  EXPECT_TRUE(row("sidebarItem2")->isChecked());
  EXPECT_TRUE(ink("sidebarItem2", QIcon::On, primary).onlyColor) << "the selected row's icon is in the primary colour";
  EXPECT_TRUE(ink("sidebarItem0", QIcon::Off, muted).onlyColor);

  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(shell->findChild<QWidget*>(QStringLiteral("navigationSidebar")), &enter);
  EXPECT_TRUE(row("sidebarItem2")->text().contains(QStringLiteral("Backtester"))) << "expanded: icon and label";
}

}  // namespace
}  // namespace zedevid
