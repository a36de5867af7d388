// A new trader's account from its first day, through the program against the development backend
// and driven by object names: the two-step sign-up writes the account, the profile and the default
// settings and opens the walkthrough; the program is closed, and the next day it opens signed in
// with the kept session; the shell's branches open from the sidebar; the settings tab's choices and the risk
// rules land in their rows; the sign-out asked for in the settings tab adds the session's time and
// ends the backend session, back on the sign-in page.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "app/core/preferences/preferences.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/window/router_host.h"
#include "app/window/startup.h"
#include "app/window/window_application.h"
#include "backend/backend_env.h"
#include "program_run.h"
#include "support/backend/pg_connection.h"
#include "support/scoped_time_zone.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::PgConnection;
using testing::PgRow;
using testing::ProgramRun;
using testing::rowsBecome;
using testing::shownChild;

constexpr const char* kAccountJourneyPassword = "Trader pass 7";

TEST(AccountJourney, ANewTraderSignsUpComesBackSetsUpTheAccountAndSignsOut) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  PgConnection db(loaded->db);
  ASSERT_TRUE(db.connected()) << db.error();
  // The trader's machine is in a zone without summer time, so its name is known.
  const testing::ScopedTimeZone tokyo("Asia/Tokyo");
  testing::TempFolder folder("zedevid-account-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  const std::string email = DevBackend::uniqueEmail("new-trader");
  std::string id;
  std::string visitor;
  const char* const kLiveSessions = "select count(*) from auth.refresh_tokens where user_id = $1 and not revoked";
  const char* const kProfile =
      "select first_name, last_name, email, phone_number, login_count, timezone,"
      " last_open_connection_at > now() - interval '1 hour', last_session_start_at > now() - interval '1 hour'"
      " from public.app_users where id = $1";
  const char* const kSettings =
      "select theme_mode, locale, push_enabled, notify_trade_opened, notify_trade_closed, notify_trade_duration,"
      " trade_duration_alert_minutes from public.user_settings where user_id = $1";

  {
    ProgramRun run(*loaded, preferences);
    visitor = preferences->getString(kVisitorIdKey).value_or("");
    const QWidget& window = run.window().window();
    ASSERT_EQ(run.window().router().location(), "/login");

    // Sign-up, first step: the names.
    testing::clickNamed(window, "registerLink");
    ASSERT_NE(shownChild(window, "signUpPanel"), nullptr);
    testing::typeInto(window, "firstNameField", "Nadia");
    testing::typeInto(window, "lastNameField", "Okafor");
    testing::clickNamed(window, "nextButton");
    // Second step: the address, a French mobile number, the password twice.
    testing::typeInto(window, "emailField", email);
    auto* country = shownChild<QComboBox>(window, "countryPicker");
    ASSERT_NE(country, nullptr);
    QTest::keyClicks(country, QStringLiteral("FR"));
    ASSERT_TRUE(country->currentText().startsWith(QStringLiteral("FR"))) << toStd(country->currentText());
    auto* phone = shownChild<QLineEdit>(window, "phoneField");
    ASSERT_NE(phone, nullptr);
    QTest::keyClicks(phone, QStringLiteral("612345678"));
    testing::typeInto(window, "sign_up_password_field", kAccountJourneyPassword);
    testing::typeInto(window, "sign_up_confirm_password_field", kAccountJourneyPassword);
    testing::clickNamed(window, "createAccountButton");

    // The backend confirms at once: the trader is signed in and meets the walkthrough.
    ASSERT_TRUE(testing::reaches(run, "/walkthrough")) << run.window().router().location();
    id = db.value("select id::text from auth.users where email = $1", {email}).value_or("");
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(db.rows("select raw_user_meta_data ->> 'first_name', raw_user_meta_data ->> 'last_name',"
                      " raw_user_meta_data ->> 'phone_number', email_confirmed_at is not null from auth.users where id = $1",
                      {id}),
              (std::vector<PgRow>{{"Nadia", "Okafor", "+33612345678", "t"}}));
    EXPECT_TRUE(rowsBecome(db, kProfile, {id}, {{"Nadia", "Okafor", email, "+33612345678", "1", "JST", "t", "t"}}))
        << "the profile holds what was typed, and the sign-up is the first login";
    EXPECT_TRUE(rowsBecome(db, kSettings, {id}, {{"system", "en", "t", "t", "t", "f", "60"}})) << "the default settings";
    EXPECT_EQ(db.value(kLiveSessions, {id}), "1");

    testing::clickNamed(window, "walkthroughSkip");
    EXPECT_TRUE(testing::reaches(run, "/dashboard"));
  }

  // A day passes: the sign-up's session moves back a day, past the half hour within which a second
  // session start does not count.
  db.rows("update public.app_users set last_session_start_at = now() - interval '1 day',"
          " last_open_connection_at = now() - interval '1 day' where id = $1",
          {id});
  ProgramRun run(*loaded, preferences);
  const QWidget& window = run.window().window();
  // The kept session opens the shell; the walkthrough, finished once, does not come back.
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  EXPECT_TRUE(rowsBecome(db, kProfile, {id}, {{"Nadia", "Okafor", email, "+33612345678", "2", "JST", "t", "t"}}))
      << "the launch a day later opens the second session on the profile row";
  EXPECT_EQ(db.value(kLiveSessions, {id}), "1") << "the same backend session as yesterday";
  EXPECT_TRUE(rowsBecome(db, "select count(*) from public.user_devices where user_id = $1", {id}, {{"1"}}))
      << "the sign-up recorded this machine once";

  // The shell: each branch of the sidebar.
  ASSERT_NE(shownChild(window, "navigationSidebar"), nullptr);
  struct Branch {
    const char* item;
    const char* location;
  };
  for (const Branch& branch : {Branch{"sidebarItem1", "/strategy-hub"}, Branch{"sidebarItem2", "/backtester"},
                               Branch{"sidebarItem3", "/portfolio"}, Branch{"sidebarItem4", "/vps"},
                               Branch{"sidebarItem0", "/dashboard"}, Branch{"sidebarItem6", "/settings"}}) {
    testing::clickNamed(window, branch.item);
    EXPECT_TRUE(testing::reaches(run, branch.location)) << branch.item << " leads to " << run.window().router().location();
    EXPECT_TRUE(shownChild<QPushButton>(window, branch.item)->isChecked()) << branch.item;
  }

  // Settings: a light theme, French, and no alert when a trade closes.
  ASSERT_NE(shownChild(window, "settingsList"), nullptr);
  QTest::keyClick(shownChild<QComboBox>(window, "themeMode"), Qt::Key_Down);
  QTest::keyClick(shownChild<QComboBox>(window, "language"), Qt::Key_Down);
  shownChild<QCheckBox>(window, "notifyClosed")->click();
  EXPECT_TRUE(rowsBecome(db, kSettings, {id}, {{"light", "fr", "t", "t", "f", "f", "60"}}));
  EXPECT_EQ(run.window().context().language, Language::fr) << "the program speaks French at once";

  // The risk rules: seven positions at most, 4.5 % of daily drawdown.
  testing::clickNamed(window, "riskRules");
  ASSERT_TRUE(testing::reaches(run, "/settings/risk"));
  ASSERT_NE(shownChild<QSlider>(window, "positionsSlider"), nullptr);
  for (int i = 0; i < 2; ++i) QTest::keyClick(shownChild<QSlider>(window, "positionsSlider"), Qt::Key_Right);
  for (int i = 0; i < 5; ++i) QTest::keyClick(shownChild<QSlider>(window, "drawdownSlider"), Qt::Key_Left);
  testing::clickNamed(window, "saveRisk");
  EXPECT_TRUE(rowsBecome(db,
                         "select max_daily_drawdown_percent, max_open_positions, max_leverage, is_circuit_breaker_tripped"
                         " from public.user_risk_policies where user_id = $1",
                         {id}, {{"4.5", "7", "10", "f"}}));
  EXPECT_TRUE(rowsBecome(db,
                         "select metadata ->> 'max_daily_drawdown_percent', metadata ->> 'max_open_positions'"
                         " from public.user_activity_logs where user_id = $1 and event_type = 'risk_settings_updated'",
                         {id}, {{"4.5", "7"}}));

  // Back to the settings tab by the page's back control; sign-out after ten minutes of work.
  QTest::mouseClick(shownChild<QToolButton>(window, "routerBackButton"), Qt::LeftButton);
  ASSERT_TRUE(testing::reaches(run, "/settings"));
  ASSERT_NE(run.settingsTab(), nullptr);
  db.rows("update public.app_users set last_open_connection_at = now() - interval '10 minutes',"
          " last_session_start_at = now() - interval '10 minutes' where id = $1",
          {id});
  const long long spentBefore =
      std::stoll(db.value("select total_time_spent_seconds from public.app_users where id = $1", {id}).value_or("-1"));
  testing::clickNamed(window, "logout");
  ModalOverlay* question = nullptr;
  for (auto* layer : run.window().window().findChildren<ModalOverlay*>(QStringLiteral("logoutDialog"))) {
    if (!layer->dismissed()) question = layer;
  }
  ASSERT_NE(question, nullptr);
  QTest::mouseClick(testing::buttonIn(question, "logoutConfirm"), Qt::LeftButton);
  ASSERT_TRUE(testing::reaches(run, "/login")) << run.window().router().location();
  EXPECT_TRUE(rowsBecome(db,
                         "select total_time_spent_seconds - $2::bigint >= 600,"
                         " last_close_connection_at > last_open_connection_at,"
                         " average_time_spending_seconds = total_time_spent_seconds::double precision / login_count"
                         " from public.app_users where id = $1",
                         {id, std::to_string(spentBefore)}, {{"t", "t", "t"}}))
      << "the session's ten minutes are added";
  EXPECT_TRUE(rowsBecome(db, kLiveSessions, {id}, {{"0"}})) << "the kept session ended with the sign-out";
  EXPECT_TRUE(rowsBecome(db,
                         "select distinct metadata ->> 'url_path' from public.user_activity_logs"
                         " where user_id = $1 and event_type = 'page_view' order by 1",
                         {id},
                         {{"/backtester"}, {"/dashboard"}, {"/portfolio"}, {"/settings"}, {"/settings/risk"},
                          {"/strategy-hub"}, {"/vps"}}))
      << "each page the trader opened";
  EXPECT_EQ(db.rows("select distinct visitor_id::text from public.user_activity_logs where user_id = $1", {id}),
            (std::vector<PgRow>{{visitor}}))
      << "both runs log as the one visitor of this installation";
}

}  // namespace
}  // namespace zedevid
