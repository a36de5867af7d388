// A trader's session from the first start to the sign-out, through the real program against the
// development backend: a sign-up that waits for the address to be confirmed, the mailed link handed
// to the program's link handler, the walkthrough met once, the session kept across runs and gone
// after the sign-out; the password recovered through the mailed link pasted on the recovery panel;
// and every page of the shell reached and left again, with the sign-out reachable after each.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/core/preferences/preferences.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/authentication/presentation/login_screen.h"
#include "app/features/navigation/domain/root_gates.h"
#include "app/window/router_host.h"
#include "app/window/window_application.h"
#include "app/window/window_services.h"
#include "backend/backend_env.h"
#include "program_run.h"
#include "support/backend/dev_server_process.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::PgConnection;
using testing::PgRow;
using testing::ProgramRun;
using testing::rowsBecome;
using testing::shownChild;

constexpr const char* kSessionJourneyPassword = "Session pass 7";

void sessionJourneySignIn(ProgramRun& run, const std::string& email, const std::string& password) {
  const QWidget& window = run.window().window();
  testing::typeInto(window, "email", email);
  testing::typeInto(window, "password", password);
  testing::clickNamed(window, "signIn");
}

// Logout from the settings tab, confirmed.
void sessionJourneySignOut(ProgramRun& run) {
  ASSERT_NE(run.settingsTab(), nullptr);
  testing::clickNamed(run.window().window(), "logout");
  ModalOverlay* question = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* layer : run.window().window().findChildren<ModalOverlay*>(QStringLiteral("logoutDialog"))) {
          if (!layer->dismissed()) question = layer;
        }
        return question != nullptr;
      },
      20000));
  QTest::mouseClick(testing::buttonIn(question, "logoutConfirm"), Qt::LeftButton);
  ASSERT_TRUE(testing::reaches(run, "/login")) << run.window().router().location();
}

// The backend's answer to a password sign-in: the status only.
int passwordSignInStatus(const DevBackend& backend, const std::string& email, const std::string& password) {
  auto http = backend.http();
  const Json body{{"email", email}, {"password", password}};
  const auto res = http.Post("/auth/v1/token?grant_type=password", backend.headers(), body.dump(), "application/json");
  return res ? res->status : 0;
}

QString loginMessage(ProgramRun& run) {
  auto* login = dynamic_cast<LoginScreen*>(run.window().router().currentPage());
  return login != nullptr ? login->messageText() : QString();
}

class SessionJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
    db = std::make_unique<PgConnection>(backend.db);
    ASSERT_TRUE(db->connected()) << db->error();
  }
  DevBackend backend;
  std::unique_ptr<PgConnection> db;
};

TEST_F(SessionJourney, ConfirmedSignUpMeetsTheWalkthroughOnceAndTheSessionIsKeptUntilTheSignOut) {
  // A server over the same database whose sign-up waits for the address to be confirmed.
  testing::DevServerProcess confirming(backend.server, backend.db, backend.dir + "/storage", backend.secret(),
                                       {"--confirm-email"});
  ASSERT_FALSE(confirming.url().empty());
  DevBackend viaConfirming = backend;
  viaConfirming.url = confirming.url();
  testing::TempFolder folder("zedevid-session-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  const std::string email = DevBackend::uniqueEmail("confirmed-trader");
  std::string id;
  std::string visitor;
  {
    ProgramRun run(viaConfirming, preferences);
    visitor = preferences->getString(kVisitorIdKey).value_or("");
    const QWidget& window = run.window().window();
    ASSERT_EQ(run.window().router().location(), "/login");
    testing::clickNamed(window, "registerLink");
    testing::typeInto(window, "firstNameField", "Iris");
    testing::typeInto(window, "lastNameField", "Moreau");
    testing::clickNamed(window, "nextButton");
    testing::typeInto(window, "emailField", email);
    auto* phone = shownChild<QLineEdit>(window, "phoneField");
    ASSERT_NE(phone, nullptr);
    QTest::keyClicks(phone, QStringLiteral("2025550143"));
    testing::typeInto(window, "sign_up_password_field", kSessionJourneyPassword);
    testing::typeInto(window, "sign_up_confirm_password_field", kSessionJourneyPassword);
    testing::clickNamed(window, "createAccountButton");
    id = db->value("select id::text from auth.users where email = $1", {email}).value_or("");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          id = db->value("select id::text from auth.users where email = $1", {email}).value_or("");
          return !id.empty();
        },
        20000));
    EXPECT_EQ(run.window().router().location(), "/login") << "nobody is signed in before the confirmation";

    // The mailed link, handed to the program as the desktop hands it over.
    const auto link = db->value("select link from auth.outbox where kind = 'signup' and email = $1", {email});
    ASSERT_TRUE(link.has_value());
    run.window().openLink(*link);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loginMessage(run).contains(QStringLiteral("confirmed")); }, 20000))
        << toStd(loginMessage(run));
    EXPECT_EQ(db->value("select email_confirmed_at is not null from auth.users where id = $1", {id}), "t");

    sessionJourneySignIn(run, email, kSessionJourneyPassword);
    ASSERT_TRUE(testing::reaches(run, "/walkthrough")) << run.window().router().location();
    testing::clickNamed(window, "walkthroughSkip");
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    EXPECT_TRUE(rowsBecome(*db, "select raw_user_meta_data ->> 'has_seen_walkthrough' from auth.users where id = $1",
                           {id}, {{"true"}}));
    EXPECT_TRUE(rowsBecome(*db, "select has_seen_walkthrough from public.app_users where id = $1", {id}, {{"t"}}));
    EXPECT_TRUE(rowsBecome(*db, "select count(*), min(platform) from public.user_devices where user_id = $1", {id},
                           {{"1", "Linux"}}));
    EXPECT_TRUE(rowsBecome(*db,
                           "select count(*) filter (where user_id is null), count(*) filter (where user_id = $2::uuid) > 0"
                           " from public.user_activity_logs where visitor_id = $1::uuid",
                           {visitor, id}, {{"0", "t"}}))
        << "what this visitor did before signing in now belongs to the account";

    // Pause and resume close and open the profile row's connection times.
    // An hour ago, so that the resume is past the half hour within which a session does not start again.
    db->rows("update public.app_users set last_open_connection_at = now() - interval '1 hour',"
             " last_session_start_at = now() - interval '1 hour',"
             " last_close_connection_at = now() - interval '2 hours' where id = $1",
             {id});
    run.window().onLifecycle(LifecycleEvent::pause);
    EXPECT_TRUE(rowsBecome(*db, "select last_close_connection_at > now() - interval '1 minute' from public.app_users where id = $1",
                           {id}, {{"t"}}));
    run.window().onLifecycle(LifecycleEvent::resume);
    EXPECT_TRUE(rowsBecome(*db, "select last_open_connection_at > now() - interval '1 minute' from public.app_users where id = $1",
                           {id}, {{"t"}}));
  }

  // Started again: the kept session opens the shell, and the walkthrough does not come back.
  {
    ProgramRun run(viaConfirming, preferences);
    ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
    EXPECT_EQ(run.window().services().auth().currentUserId(), id);
    EXPECT_EQ(db->value("select count(*) from public.user_devices where user_id = $1", {id}), "1");
    sessionJourneySignOut(run);
    EXPECT_TRUE(rowsBecome(*db, "select count(*) from auth.refresh_tokens where user_id = $1 and not revoked", {id}, {{"0"}}));
  }
  // After the sign-out nothing is kept: the next start is on the sign-in page.
  ProgramRun run(viaConfirming, preferences);
  QCoreApplication::processEvents();
  EXPECT_EQ(run.window().router().location(), "/login");
  EXPECT_FALSE(run.window().services().auth().currentSession().has_value());
}

TEST_F(SessionJourney, ThePasswordIsRecoveredThroughThePastedMailLink) {
  const Json account = backend.signUp("recovering-trader");
  const std::string email = account["user"]["email"].get<std::string>();
  const std::string id = account["user"]["id"].get<std::string>();
  // The sign-up above already saw the walkthrough, so the new password leads straight on.
  db->rows("update auth.users set raw_user_meta_data = raw_user_meta_data || '{\"has_seen_walkthrough\": true}'"
           " where id = $1",
           {id});
  testing::TempFolder folder("zedevid-recovery-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(backend, preferences);
  const QWidget& window = run.window().window();
  testing::clickNamed(window, "recoveryLink");
  ASSERT_NE(shownChild(window, "recoveryPanel"), nullptr);
  testing::typeInto(window, "emailField", email);
  testing::clickNamed(window, "sendLinkButton");
  std::optional<std::string> link;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (link = db->value("select link from auth.outbox where kind = 'recovery' and email = $1", {email})).has_value(); },
      20000));

  ASSERT_TRUE(QTest::qWaitFor([&] { return loginMessage(run).contains(QStringLiteral("sent")); }, 20000))
      << toStd(loginMessage(run));
  // Not a link of ours: refused on the spot, nothing sent.
  testing::typeInto(window, "recoveryLinkField", "https://example.test/somewhere");
  testing::clickNamed(window, "openLinkButton");
  EXPECT_TRUE(loginMessage(run).contains(QStringLiteral("not a link"))) << toStd(loginMessage(run));

  testing::typeInto(window, "recoveryLinkField", *link);
  testing::clickNamed(window, "openLinkButton");
  ASSERT_NE(shownChild(window, "updatePasswordPanel"), nullptr) << run.window().router().location();
  testing::typeInto(window, "newPasswordField", "Recovered pass 9");
  testing::typeInto(window, "confirmField", "Recovered pass 9");
  testing::clickNamed(window, "updatePasswordButton");
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  EXPECT_EQ(passwordSignInStatus(backend, email, "Recovered pass 9"), 200);
  EXPECT_EQ(passwordSignInStatus(backend, email, "correct horse 1"), 400);
}

TEST_F(SessionJourney, EveryPageIsReachedAndLeftAndTheSignOutStaysReachable) {
  const Json account = backend.signUp("wandering-trader", Json{{"has_seen_walkthrough", true}});
  const std::string email = account["user"]["email"].get<std::string>();
  testing::TempFolder folder("zedevid-pages-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(backend, preferences);
  sessionJourneySignIn(run, email, "correct horse 1");
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  const QWidget& window = run.window().window();

  const auto logoutReachable = [&](const std::string& after) {
    testing::clickNamed(window, "sidebarItem6");
    EXPECT_TRUE(testing::reaches(run, "/settings")) << "after " << after << ": " << run.window().router().location();
    EXPECT_NE(shownChild(window, "logout"), nullptr) << "after " << after;
  };
  for (const auto& [item, location] : std::vector<std::pair<const char*, const char*>>{
           {"sidebarItem0", "/dashboard"}, {"sidebarItem1", "/strategy-hub"}, {"sidebarItem2", "/backtester"},
           {"sidebarItem3", "/portfolio"}, {"sidebarItem4", "/vps"}}) {
    testing::clickNamed(window, item);
    EXPECT_TRUE(testing::reaches(run, location)) << item;
    logoutReachable(location);
  }

  // Each page with a back route, opened from where the trader finds it and left by its back control
  // or by Escape.
  struct Way {
    const char* tile;       // in the settings tab, or the sidebar's connect button
    const char* location;
    bool escape;
  };
  for (const Way& way : {Way{"riskRules", "/settings/risk", false}, Way{"importMarketData", "/settings/import-market-data", true},
                         Way{"runnerHealth", "/runner-health", false}, Way{"connectBroker", "/broker-integration", true}}) {
    if (std::string(way.tile) == "connectBroker") {
      // The button shows while the sidebar is expanded, which the pointer does.
      QEvent enter(QEvent::Enter);
      QCoreApplication::sendEvent(shownChild(window, "navigationSidebar"), &enter);
    }
    testing::clickNamed(window, way.tile);
    ASSERT_TRUE(testing::reaches(run, way.location)) << way.tile << ": " << run.window().router().location();
    if (way.escape) {
      QTest::keyClick(run.window().router().currentPage(), Qt::Key_Escape);
    } else {
      auto* back = shownChild<QToolButton>(window, "routerBackButton");
      ASSERT_NE(back, nullptr) << way.location;
      QTest::mouseClick(back, Qt::LeftButton);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.window().router().location() != way.location; }, 20000))
        << way.location << " is a dead end";
    logoutReachable(way.location);
  }

  // A sub-page left open is closed by choosing its branch again.
  testing::clickNamed(window, "riskRules");
  ASSERT_TRUE(testing::reaches(run, "/settings/risk"));
  logoutReachable("choosing Settings again");
  sessionJourneySignOut(run);
}

}  // namespace
}  // namespace zedevid
