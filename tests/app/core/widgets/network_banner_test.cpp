// The network banner, its overlay and the diagnostics sheet on the offscreen platform, driven by
// a connectivity controller over fakes on a clock that only the test moves.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QNetworkInformation>
#include <QTest>

#include "app/support/fake_connectivity.h"
#include "app/support/fake_http.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/network_status_banner.h"
#include "app/window/qt_network_monitor.h"
#include "app/core/widgets/qt_text.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using K = NetworkInterfaceKind;
using namespace zedevid::testing;

// A controller and its service over fakes, wired so that a test changes the interfaces, answers
// the probe or emits stream health and then reads the widgets. Member order matters: the service
// and the controller come last, so they are destroyed before the fakes and the loop they were
// built on.
struct BannerFixture : ::testing::Test {
  ManualEventLoop loop;
  FakeInterfaceMonitor monitor;
  FakeSender sender;
  FakeStreamHealth health;
  FakePositions positions;
  SensoryFeedback feedback;
  // Incidents are stamped with the loop's time, which stands still until a test advances it.
  IncidentFlightRecorder recorder{[this] { return loop.now(); }};
  std::unique_ptr<NetworkConnectivityService> service;
  std::unique_ptr<ConnectivityController> controller;
  int statusPages = 0, diagnostics = 0;

  // Each test begins connected with the banner hidden. The probe is answered and the loop run
  // before the controller is built, so the controller starts from a settled service.
  BannerFixture() {
    health.streams = true;
    service = std::make_unique<NetworkConnectivityService>(monitor, sender, loop);
    sender.reply(200);
    loop.runPending();
    controller = std::make_unique<ConnectivityController>(*service, health, positions, recorder, feedback, loop);
  }
  // The callbacks capture the fixture and only count calls, so a test can tell which action a
  // click reached. A banner holding them must not outlive the fixture.
  NetworkBannerActions actions() {
    return {[this] { ++statusPages; }, [this] { ++diagnostics; }};
  }
  // Running the queued work lets the loss reach the controller before this returns. No probe reply
  // is needed for it. Calling it again while already offline is fine, as the language test does.
  void offline() {
    monitor.change({K::none});
    loop.runPending();
  }
  void reconnecting() { health.events.emit({false, 2, std::nullopt}); }
  // The whole text of a label; the message line may show it cut to its width.
  static QString text(QWidget& root, const char* name) {
    auto* label = root.findChild<QLabel*>(QString::fromLatin1(name));
    if (auto* elided = dynamic_cast<ElidedLabel*>(label)) return elided->fullText();
    return label ? label->text() : QStringLiteral("<none>");
  }
  // isHidden() is used because isVisible() is false for every child of a window that was not
  // shown, and several tests never show the banner. A child that was not explicitly hidden counts
  // as shown.
  static bool shown(QWidget& root, const char* name) {
    auto* w = root.findChild<QWidget*>(QString::fromLatin1(name));
    return w != nullptr && !w->isHidden();
  }
};

// The server is down while the internet answers: the banner says the server, in the window's
// language, and follows a change of language while it is shown.
TEST_F(BannerFixture, ABackendOutageSaysTheServerInTheWindowsLanguage) {
  // A copy of the controller's state is edited, so the texts are tested without bringing the
  // controller itself into a server outage.
  ConnectivityState down = controller->state();
  down.status = ConnectionStatus::offline;
  down.isServerUnreachable = true;
  struct Case {
    Language language;
    const char* message;
  };
  for (const Case c : {Case{Language::en, "Server unreachable — Internet connection OK, retrying..."},
                       Case{Language::fr, "Serveur injoignable — Connexion Internet OK, nouvelle tentative..."},
                       Case{Language::ru, "Сервер недоступен — Интернет работает, повторная попытка..."}}) {
    const BannerContent content = bannerContentFor(down, c.language);
    EXPECT_EQ(content.message, c.message);
    EXPECT_EQ(content.tone, BannerTone::error);
    EXPECT_TRUE(content.showActions);
  }
  // With the same offline status, this flag alone decides between the server text and the plain
  // offline text.
  down.isServerUnreachable = false;
  EXPECT_EQ(bannerContentFor(down, Language::en).message, "Offline mode — No Internet connection");

  offline();
  NetworkStatusBanner banner(*controller, Language::en, obsidianHybridStyle(), actions());
  // The state does not change here, so the message and the button must be rewritten by the
  // language change itself.
  banner.setLanguage(Language::ru);
  EXPECT_EQ(text(banner, "bannerMessage"), qs("Автономный режим — Нет подключения к интернету"));
  EXPECT_TRUE(banner.findChild<QPushButton*>(QStringLiteral("bannerRetry"))->text().endsWith(qs("Повторить")));
}

// The strip never covers the page: the content starts below it and moves back up once it is gone.
TEST_F(BannerFixture, TheStripPushesTheContentDownAndNeverCoversIt) {
  auto* content = new QLabel(QStringLiteral("Sign in"));
  NetworkStatusOverlay overlay(content, *controller, Language::en, obsidianHybridStyle(), actions());
  overlay.resize(1200, 700);
  overlay.show();
  // The overlay is already shown while connected, so the loss has to move a content that filled
  // the whole window.
  offline();
  auto* animation = overlay.banner()->findChild<QPropertyAnimation*>();
  ASSERT_NE(animation, nullptr);
  // The animation does not run on the test's loop, so advancing the loop would not move it.
  // Jumping to its end applies the final height at once.
  animation->setCurrentTime(animation->duration());
  EXPECT_EQ(overlay.banner()->geometry(), QRect(0, 0, 1200, NetworkStatusBanner::kStripHeight));
  EXPECT_EQ(content->geometry(), QRect(0, NetworkStatusBanner::kStripHeight, 1200, 700 - NetworkStatusBanner::kStripHeight));
  EXPECT_FALSE(overlay.banner()->geometry().intersects(content->geometry()));

  // Recovery takes three steps: the interface returns, the probe answers, and the "restored" phase
  // runs out within 2500 ms. Only then is the status connected and the strip due to close.
  monitor.change({K::wifi});
  sender.reply(200);
  loop.runPending();
  loop.advance(milliseconds(2500));
  ASSERT_EQ(controller->state().status, ConnectionStatus::connected);
  // The same animation object serves both directions, so its end is now the closed strip.
  animation->setCurrentTime(animation->duration());
  EXPECT_EQ(content->geometry(), overlay.rect());
}

TEST_F(BannerFixture, ConnectedShowsTheContentOnly) {
  auto* content = new QLabel(QStringLiteral("dashboard"));
  NetworkStatusOverlay overlay(content, *controller, Language::en, obsidianHybridStyle(), actions());
  overlay.resize(1200, 700);
  overlay.show();
  EXPECT_FALSE(overlay.banner()->isShown());
  // A maximum height of 0 leaves the strip no room, so the content can fill the overlay.
  EXPECT_EQ(overlay.banner()->maximumHeight(), 0);
  EXPECT_EQ(content->geometry(), overlay.rect());
}

TEST_F(BannerFixture, MessageBadgeAndActionsByStatus) {
  NetworkStatusBanner banner(*controller, Language::en, obsidianHybridStyle(), actions());
  // The banner was built while connected and without positions, so both the badge and the message
  // must arrive as updates from the controller.
  positions.set(2);
  offline();
  EXPECT_TRUE(banner.isShown());
  EXPECT_EQ(text(banner, "bannerMessage"), qs("Offline mode — No Internet connection"));
  EXPECT_TRUE(shown(banner, "bannerBadge"));
  EXPECT_EQ(text(banner, "bannerBadge"), qs("\u26A0 2 positions at risk"));
  EXPECT_TRUE(shown(banner, "bannerRetry"));
  auto* animation = banner.findChild<QPropertyAnimation*>();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->duration(), 280);
  // The target height is enough here; the animation is not played.
  EXPECT_EQ(animation->endValue().toInt(), NetworkStatusBanner::kStripHeight);

  // Back on line while the streams still fail: reconnecting; flapping has its own text.
  health.healthy = false;
  // The streams were marked unhealthy before the interface returns. With healthy streams the same
  // reply leads to reconnected, as in DiagnosticsSheetRows.
  monitor.change({K::wifi});
  sender.reply(200);
  loop.runPending();
  ASSERT_EQ(controller->state().status, ConnectionStatus::reconnecting);
  EXPECT_EQ(text(banner, "bannerMessage"), qs("Network connection interrupted — Reconnecting..."));
  // Adds the VPN, then removes it. Together with the loss and the return that makes four interface
  // changes while the clock stands still, which the controller reports as flapping.
  for (int i = 0; i < 2; ++i) {
    monitor.change(i == 0 ? InterfaceList{K::wifi, K::vpn} : InterfaceList{K::wifi});
    sender.reply(200);
    loop.runPending();
  }
  ASSERT_TRUE(controller->state().isFlapping);
  EXPECT_EQ(text(banner, "bannerMessage"), qs("Unstable network — Rapid fluctuations detected..."));

  // Recovered: "Connection restored", no badge and no actions, then nothing.
  health.events.emit({true, 0, std::nullopt});
  // The healthy stream event alone ends the outage; it needs neither another probe nor a turn of
  // the loop.
  EXPECT_EQ(text(banner, "bannerMessage"), qs("Connection restored"));
  EXPECT_FALSE(shown(banner, "bannerBadge"));
  EXPECT_FALSE(shown(banner, "bannerRetry"));
  // The restored message is temporary: once 2500 ms have passed on the loop's clock the banner
  // hides itself.
  loop.advance(milliseconds(2500));
  EXPECT_FALSE(banner.isShown());
  // The strip counts as not shown without the test playing the animation; the end value of 0 is
  // where its height is heading.
  EXPECT_EQ(animation->endValue().toInt(), 0);
}

TEST_F(BannerFixture, TextsFollowTheLanguage) {
  struct Case {
    Language language;
    const char* message;
    const char* badge;
    const char* retry;
  };
  for (const Case c : {Case{Language::fr, "Mode hors ligne — Aucune connexion Internet", "1 position à risque", "Réessayer"},
                       Case{Language::ru, "Автономный режим — Нет подключения к интернету", "1 позиция в зоне риска",
                            "Повторить"}}) {
    // One position checks the singular form of the badge, where MessageBadgeAndActionsByStatus
    // checks the plural. The positions and the loss precede the banner, so it must read the
    // current state when it is built.
    positions.set(1);
    offline();
    NetworkStatusBanner banner(*controller, c.language, obsidianHybridStyle(), actions());
    EXPECT_EQ(text(banner, "bannerMessage"), qs(c.message));
    EXPECT_EQ(text(banner, "bannerBadge"), qs(std::string("\u26A0 ") + c.badge));
    EXPECT_TRUE(banner.findChild<QPushButton*>(QStringLiteral("bannerRetry"))->text().endsWith(qs(c.retry)));
  }
}

TEST_F(BannerFixture, ActionsRetryOpenTheStatusPageAndTheSheet) {
  offline();
  NetworkStatusBanner banner(*controller, Language::en, obsidianHybridStyle(), actions());
  banner.resize(1000, NetworkStatusBanner::kStripHeight);
  QTest::mouseClick(banner.findChild<QPushButton*>(QStringLiteral("bannerRetry")), Qt::LeftButton);
  // The retry is recorded during the click itself, before any probe reply, so it is the latest
  // incident.
  EXPECT_EQ(recorder.incidentHistory().back().event, "user_force_retry");
  QTest::mouseClick(banner.findChild<QPushButton*>(QStringLiteral("bannerCheckStatus")), Qt::LeftButton);
  EXPECT_EQ(statusPages, 1);
  QTest::mouseClick(banner.findChild<QWidget*>(QStringLiteral("bannerMessageArea")), Qt::LeftButton);
  EXPECT_EQ(diagnostics, 1);
}

TEST_F(BannerFixture, DiagnosticsSheetRows) {
  offline();  // restored after a loss
  // The streams are left healthy, so the answered probe leads to reconnected and not to
  // reconnecting.
  monitor.change({K::wifi, K::vpn});
  sender.reply(200);
  loop.runPending();
  positions.set(3);
  ASSERT_EQ(controller->state().status, ConnectionStatus::reconnected);
  NetworkDiagnosticsSheet sheet(*controller, Language::en, obsidianHybridStyle());
  EXPECT_EQ(text(sheet, "diagnosticsValue0"), qs("Wi-Fi, VPN"));
  EXPECT_EQ(text(sheet, "diagnosticsValue1"), qs("Reachable"));
  EXPECT_EQ(text(sheet, "diagnosticsValue2"), qs("Healthy (Attempts: 0)"));
  EXPECT_EQ(text(sheet, "diagnosticsValue3"), qs("None"));
  // The dot of a reconnected state still has the reconnecting colour. It is read from a property,
  // so nothing has to be painted.
  EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("diagnosticsDot"))->property("dotColor").value<QColor>(),
            toQColor(kReconnectingOrange));
  loop.advance(milliseconds(2500));  // connected, positions still open: the exposure panel stays
  // Lets Qt deliver what it has queued for the sheet before its children are looked up again.
  QApplication::processEvents();
  EXPECT_NE(sheet.findChild<QWidget*>(QStringLiteral("diagnosticsExposure")), nullptr);

  // An empty list must read the same as an explicit none: no interface and an unreachable
  // internet. The sheet stays open and has to follow the change.
  monitor.change({});
  loop.runPending();
  QApplication::processEvents();
  EXPECT_EQ(text(sheet, "diagnosticsValue0"), qs("None"));
  EXPECT_EQ(text(sheet, "diagnosticsValue1"), qs("Unreachable (Check Portal/Wi-Fi)"));
}

TEST_F(BannerFixture, ForceReconnectClosesTheSheetOnlyAfterTheRetryAndExportCopiesTheLog) {
  NetworkDiagnosticsSheet sheet(*controller, Language::en, obsidianHybridStyle());
  sheet.show();
  QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("diagnosticsExport")), Qt::LeftButton);
  // Parsing the clipboard text checks that the export is well-formed JSON, not only that something
  // was copied.
  const Json exported = Json::parse(toStd(QGuiApplication::clipboard()->text()));
  EXPECT_EQ(exported["platform"], "Zedevid Institutional Terminal");
  EXPECT_EQ(text(sheet, "diagnosticsNotice"), qs("Incident audit log copied to clipboard for broker dispute / IT audit."));

  QTest::mouseClick(sheet.findChild<QPushButton*>(QStringLiteral("diagnosticsForceReconnect")), Qt::LeftButton);
  EXPECT_TRUE(sheet.isVisible());  // the probe has not answered yet
  // The sheet closes within the reply itself; the loop is not run in between.
  sender.reply(200);
  EXPECT_FALSE(sheet.isVisible());
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

TEST(QtNetworkMonitor, ReachabilityAndMediumGiveTheInterfaceList) {
  using R = QNetworkInformation::Reachability;
  using T = QNetworkInformation::TransportMedium;
  struct Case {
    R reachability;
    T medium;
    InterfaceList expected;
  };
  // Disconnected outweighs the medium, so Wi-Fi without a connection gives none. Unknown for both
  // gives other, so a system that reports nothing is not taken for offline. A reachable local site
  // is enough to list its interface.
  for (const Case& c : {Case{R::Disconnected, T::WiFi, {NetworkInterfaceKind::none}},
                       Case{R::Online, T::WiFi, {NetworkInterfaceKind::wifi}},
                       Case{R::Site, T::Ethernet, {NetworkInterfaceKind::ethernet}},
                       Case{R::Online, T::Cellular, {NetworkInterfaceKind::mobile}},
                       Case{R::Unknown, T::Unknown, {NetworkInterfaceKind::other}}}) {
    EXPECT_EQ(QtNetworkInterfaceMonitor::interfacesFor(static_cast<int>(c.reachability), static_cast<int>(c.medium)),
              c.expected);
  }
  // Whatever this machine offers, a check answers once.
  QtNetworkInterfaceMonitor monitor;
  int answers = 0;
  // The count is read straight after the call, so the answer must come before checkConnectivity
  // returns. Its content is ignored because it depends on the machine.
  monitor.checkConnectivity([&](std::optional<InterfaceList>, std::string) { ++answers; });
  EXPECT_EQ(answers, 1);
}

}  // namespace
}  // namespace zedevid
