// Outages as a signed-in trader and a trader starting up meet them, through the real program
// against a backend server of the journey's own (over the development backend's database) that it
// stops and starts again on the same port, and a loopback stand-in for the internet host the
// connectivity probe falls back on. Nothing sleeps: every step waits until what the user would see
// is there, within a bound that says how soon it must come.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/core/widgets/frosted_strip.h"
#include "app/core/widgets/network_status_banner.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/authentication/presentation/login_screen.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/window/router_host.h"
#include "app/window/window_application.h"
#include "backend/backend_env.h"
#include "program_run.h"
#include "support/backend/dev_server_process.h"
#include "support/backend/pg_connection.h"
#include "support/fakes/fake_server.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::DevServerProcess;
using testing::FakeServer;
using testing::PgConnection;
using testing::ProgramRun;
using testing::rowsBecome;
using testing::shownChild;

// The probe runs every second here; a verdict takes at most two probe time-outs.
constexpr Duration kOutageProbeInterval = seconds(1);
constexpr int kBannerBoundMs = 1000 + 2 * 2500 + 4000;

// A loopback port nothing listens on (yet).
int outageFreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

std::unique_ptr<DevServerProcess> outageServer(const DevBackend& backend, int port) {
  return std::make_unique<DevServerProcess>(backend.server, backend.db, backend.dir + "/storage", backend.secret(),
                                            std::vector<std::string>{"--port", std::to_string(port)});
}

// Any answer of the stand-in proves "the internet".
struct InternetStandIn {
  InternetStandIn() {
    server.route("*", "/*", [](const FakeServer::Request&) { return FakeServer::Reply{200, "{}", {}}; });
  }
  FakeServer server;
};

ConnectivityProbeSettings outageProbe(const InternetStandIn& internet) {
  ConnectivityProbeSettings probe;
  probe.dnsOverHttpsRoot = internet.server.url();
  probe.probeInterval = kOutageProbeInterval;
  return probe;
}

QString outageBannerText(ProgramRun& run) {
  NetworkStatusBanner* banner = run.window().overlay()->banner();
  if (!banner->isShown()) return {};
  auto* message = banner->findChild<ElidedLabel*>(QStringLiteral("bannerMessage"));
  return message != nullptr ? message->fullText() : QString();
}

// On its box: a switch row is wider than the box, and a click beside the box does nothing.
void outageClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

bool outageBannerGone(ProgramRun& run, int boundMs) {
  return QTest::qWaitFor([&] { return !run.window().overlay()->banner()->isShown(); }, boundMs);
}

TEST(OutageJourney, ABackendStoppedWhileSignedInIsShownLosesNoChangeAndRecoversWithoutRestart) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  PgConnection db(loaded->db);
  ASSERT_TRUE(db.connected()) << db.error();
  const Json seeded = loaded->signUp("outage-signed-in", Json{{"has_seen_walkthrough", true}});
  const std::string id = seeded["user"]["id"].get<std::string>();
  const std::string email = seeded["user"]["email"].get<std::string>();
  InternetStandIn internet;
  const int port = outageFreePort();
  auto server = outageServer(*loaded, port);
  ASSERT_FALSE(server->url().empty());
  testing::TempFolder folder("zedevid-outage-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");

  ProgramRun run(server->url(), loaded->anonKey, preferences, outageProbe(internet));
  ASSERT_EQ(run.window().router().location(), "/login");
  run.signIn(email);
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().location() == "/dashboard"; }, 20000))
      << run.window().router().location();
  SettingsTab* tab = run.settingsTab();
  ASSERT_NE(tab, nullptr);
  auto* push = shownChild<QCheckBox>(*tab, "push");
  ASSERT_NE(push, nullptr);
  ASSERT_TRUE(push->isChecked());
  const char* const kPush = "select push_enabled from public.user_settings where user_id = $1";
  ASSERT_TRUE(rowsBecome(db, kPush, {id}, {{"t"}}));
  EXPECT_FALSE(run.window().overlay()->banner()->isShown()) << "nothing to say while the backend answers";

  // The server stops; the internet is still there. The banner says so within the probe interval.
  server.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return outageBannerText(run).startsWith(QStringLiteral("Server unreachable")); },
                              kBannerBoundMs))
      << "banner: " << toStd(outageBannerText(run));

  // A change now is not lost silently: it says it was not saved, and the switch shows the stored value.
  outageClickBox(push);
  EXPECT_FALSE(push->isChecked()) << "shown at once";
  QLabel* failure = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (failure = testing::visibleChild<QLabel>(*tab, "settingsWriteError")) != nullptr; },
                              30000))
      << "the failed write is shown";
  EXPECT_EQ(toStd(failure->text()), "Not saved, the previous value is kept: The server cannot be reached.");
  EXPECT_TRUE(push->isChecked()) << "back to the stored value";
  EXPECT_NE(testing::visibleChild(*tab, "settingsList"), nullptr) << "the page is not replaced by an error";

  // The server comes back on its port: the program recovers by itself.
  server = outageServer(*loaded, port);
  ASSERT_FALSE(server->url().empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return outageBannerText(run) == QStringLiteral("Connection restored"); },
                              kBannerBoundMs))
      << "banner: " << toStd(outageBannerText(run));
  EXPECT_TRUE(outageBannerGone(run, 10000));
  outageClickBox(push);
  EXPECT_TRUE(rowsBecome(db, kPush, {id}, {{"f"}})) << "a change after the recovery is written";
  EXPECT_FALSE(push->isChecked());
  EXPECT_EQ(testing::visibleChild(*tab, "settingsWriteError"), nullptr);
}

TEST(OutageJourney, StartedWithTheBackendDownSignInWorksOnceItAnswers) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("outage-start", Json{{"has_seen_walkthrough", true}});
  const std::string email = seeded["user"]["email"].get<std::string>();
  InternetStandIn internet;
  const int port = outageFreePort();
  ASSERT_NE(port, 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  testing::TempFolder folder("zedevid-outage-start");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");

  ProgramRun run(url, loaded->anonKey, preferences, outageProbe(internet));
  ASSERT_EQ(run.window().router().location(), "/login");
  ASSERT_TRUE(QTest::qWaitFor([&] { return outageBannerText(run).startsWith(QStringLiteral("Server unreachable")); },
                              kBannerBoundMs))
      << "banner: " << toStd(outageBannerText(run));
  auto* page = run.window().router().currentPage();
  ASSERT_NE(page, nullptr);
  auto* signIn = page->findChild<QPushButton*>(QStringLiteral("signIn"));
  ASSERT_NE(signIn, nullptr);
  EXPECT_TRUE(signIn->isEnabled()) << "the sign-in waits for no restart";

  // Tried while the server is down: the trader hears why.
  run.signIn(email);
  auto* login = dynamic_cast<LoginScreen*>(page);
  ASSERT_NE(login, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return login->messageIsError() && !login->messageText().isEmpty(); }, 30000));
  EXPECT_EQ(run.window().router().location(), "/login");

  // The server comes up: the banner goes and the same program signs in.
  auto server = outageServer(*loaded, port);
  ASSERT_EQ(server->url(), url);
  EXPECT_TRUE(outageBannerGone(run, kBannerBoundMs + 3000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return signIn->isEnabled(); }, 20000));
  run.signIn(email);
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.window().router().location() == "/dashboard"; }, 20000))
      << run.window().router().location();
}

}  // namespace
}  // namespace zedevid
