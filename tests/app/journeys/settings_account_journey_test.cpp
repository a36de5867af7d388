// The settings' account rows in the main window against the development backend: a seeded user
// deletes the account from its row, first with a wrong password (the message shows, nothing is
// deleted, nothing is reported), then with the right one typed with spaces around it. The rows go
// by cascade, the window returns to the sign-in page, and the account's secrets and credential
// preferences are gone while the visitor id stays.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/core/preferences/preferences.h"
#include "app/window/window_services.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/presentation/account_tiles.h"
#include "app/window/app_main.h"
#include "app/core/widgets/modal_overlay.h"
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
#include "backend/backend_env.h"
#include "program_run.h"
#include "support/backend/pg_connection.h"
#include "domain/core/crypto.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::buttonIn;

// Pictures for people to look at, saved only when ZEDEVID_SCREENSHOT_DIR names a folder.
void picture(QWidget* window, const char* name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // An unset variable and an empty one both mean no pictures. The null test has to come first,
  // because the second test reads through the pointer.
  if (folder == nullptr || *folder == '\0') return;
  // Pending layout and paint events run first, so that the grab shows the window as the last step
  // left it.
  QCoreApplication::processEvents();
  window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromLatin1(name));
}

TEST(SettingsAccountBackend, ASeededUserDeletesTheAccountFromItsRow) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("settings-delete", Json{{"has_seen_walkthrough", true}});
  const std::string id = seeded["user"]["id"].get<std::string>();
  const std::string email = seeded["user"]["email"].get<std::string>();
  // Counts the user's rows in one table: rows("user_devices") asks for user_id = $1, while
  // app_users is keyed by id. The table name is joined into the text because SQL can't bind an
  // identifier; the id is bound. A missing value becomes "", which equals neither "0" nor "1", so
  // it can't pass for a deleted row.
  const auto rows = [&](const char* table) {
    return testing::pgValue(loaded->db, std::string("select count(*) from public.") + table + " where " +
                                            (std::string(table) == "app_users" ? "id" : "user_id") + " = $1",
                            {id})
        .value_or("");
  };
  // The random part of the name gives each run its own folder, so preferences left by another run
  // can't affect the checks.
  const auto folder = std::filesystem::temp_directory_path() / ("zedevid-settings-delete-" + uuidV4());
  std::filesystem::create_directories(folder);
  auto preferences = std::make_shared<Preferences>(folder / "preferences.json");
  // Planted before the program starts, so that the check on this key after the block has something
  // to find removed.
  preferences->setString("ai_key_openai", "sk-stored");
  {
    // Declared first in the block and therefore destroyed last, after the connector and the
    // program built later.
    QtEventLoop loop;
    GatewayBackendConnector connector(loop);
    std::optional<BackendConnection> connection;
    connectBackend(loop, connector, loaded->url, loaded->anonKey, kBackendInitTimeout,
                   [&](BackendConnection c) { connection = std::move(c); });
    // The connection arrives through the callback while qWaitFor turns the event loop. The
    // optional stays empty until then, and the lines below dereference it, hence an ASSERT.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.has_value(); }, 20000));
    Program::Options options;
    options.startup.backend = connection->status;
    options.startup.supabaseUrl = loaded->url;
    // Creates the id in the same preferences that are read after the deletion, where it must still
    // be present.
    options.startup.visitorId = loadOrCreateVisitorId(preferences.get());
    options.client = connection->client;
    options.openExternal = [](const std::string&) {};
    Program program(preferences, std::move(options));
    WindowApplication& window = program.mainWindow();
    window.window().resize(1280, 800);
    window.window().show();
    std::vector<std::string> reports;
    // Set before the sign-in, so the list also covers that step. Only the action's name is kept.
    window.accounts().screens().controller().setOperationalReporter(
        [&](const std::string& action, const std::string&) { reports.push_back(action); });

    auto* page = window.router().currentPage();
    ASSERT_NE(page, nullptr);
    page->findChild<QLineEdit*>(QStringLiteral("email"))->setText(qs(email));
    page->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QStringLiteral("correct horse 1"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("signIn")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.router().location() == "/dashboard"; }, 20000));
    // Without a stored secret, the check at the end that no keys are left would prove nothing.
    window.accounts().secrets().write(userSecretKey(id, "ai_key_openai"), "sk-secret");
    // The count before the deletion: it gives the later "0" its meaning.
    EXPECT_EQ(rows("app_users"), "1");

    window.router().go("/settings");
    SettingsTab* tab = nullptr;
    // The cast gives null while another page is current, so the null test must precede the search
    // for the list. The lambda also leaves the page found in tab for the steps below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          tab = dynamic_cast<SettingsTab*>(window.router().currentPage());
          return tab != nullptr && !tab->findChild<QWidget*>(QStringLiteral("settingsList"))->isHidden();
        },
        20000));
    picture(&window.window(), "settings-tab.png");
    if (auto* scroll = tab->findChild<QScrollArea*>(QStringLiteral("settingsScroll"))) {
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      picture(&window.window(), "settings-tab-bottom.png");
    }
    // The sign-out row asks first; "Cancel" and a press outside keep the user signed in.
    for (const bool outside : {false, true}) {
      QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("logout")), Qt::LeftButton);
      ModalOverlay* question = nullptr;
      // The overlay dismissed in the first pass may still be a child of the window in the second,
      // so a plain findChild could return the old one. The loop takes one that is still open.
      for (auto* layer : window.window().findChildren<ModalOverlay*>(QStringLiteral("logoutDialog"))) {
        if (!layer->dismissed()) question = layer;
      }
      ASSERT_NE(question, nullptr);
      if (outside) {
        // The click goes to the overlay itself, near its corner, and not to a button in it.
        QTest::mouseClick(question, Qt::LeftButton, {}, QPoint(5, 5));
      } else {
        QTest::mouseClick(buttonIn(question, "logoutCancel"), Qt::LeftButton);
      }
      EXPECT_TRUE(question->dismissed());
      // Lets queued work run before the checks, so that a sign-out started by mistake would have a
      // chance to show.
      QCoreApplication::processEvents();
      EXPECT_TRUE(window.services().auth().currentUserId().has_value());
      EXPECT_EQ(window.router().location(), "/settings");
    }
    auto* row = tab->findChild<QPushButton*>(QStringLiteral("deleteAccount"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->text().startsWith(QStringLiteral("Delete Account Permanently")));
    QTest::mouseClick(row, Qt::LeftButton);
    auto* layer = window.window().findChild<ModalOverlay*>(QStringLiteral("deleteAccountLayer"));
    ASSERT_NE(layer, nullptr);
    auto* password = layer->findChild<QLineEdit*>(QStringLiteral("deletePassword"));
    ASSERT_NE(password, nullptr) << "an e-mail account confirms with its password";
    auto* error = layer->findChild<QLabel*>(QStringLiteral("deleteError"));

    // The warning about live runners follows the user's runner sessions: a paused one counts, an
    // erroneous one does not.
    auto* runners = layer->findChild<QWidget*>(QStringLiteral("activeRunnersWarningBox"));
    ASSERT_NE(runners, nullptr);
    EXPECT_TRUE(runners->isHidden());
    // Written straight to the database, so the box can appear only if the open dialog learns of
    // the change. The id is built from the new user's id and can't collide with another run's.
    testing::pgExec(loaded->db, "insert into public.runner_sessions (id, user_id, status) values ('" + id + "-r1', '" + id + "', 'paused')");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !runners->isHidden(); }, 20000)) << "a paused runner is live";
    // The row is changed, not removed: it stays as the runner session that the account's deletion
    // must take with it.
    testing::pgExec(loaded->db, "update public.runner_sessions set status = 'error' where id = '" + id + "-r1'");
    EXPECT_TRUE(QTest::qWaitFor([&] { return runners->isHidden(); }, 20000)) << "an erroneous runner is not";

    password->setText(QStringLiteral("wrong horse 2"));
    QTest::mouseClick(buttonIn(layer, "deleteConfirm"), Qt::LeftButton);
    // The label's text going from empty to filled is the sign that the attempt has been answered;
    // the checks below rely on that order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !error->text().isEmpty(); }, 20000));
    EXPECT_EQ(error->text(), QStringLiteral("Incorrect password. Please try again."));
    picture(&window.window(), "settings-delete-dialog.png");
    EXPECT_EQ(rows("app_users"), "1") << "nothing deleted";
    EXPECT_TRUE(reports.empty()) << "a wrong password is not reported";
    EXPECT_EQ(window.router().location(), "/settings");

    // Two spaces on each side of the password used at sign-in; the spaces inside it belong to it.
    // The same dialog is used again after the refusal, this time with Return instead of the
    // button.
    password->setText(QStringLiteral("  correct horse 1  "));
    QTest::keyClick(password, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.router().location() == "/login"; }, 20000))
        << window.router().location();
    // The dialog is searched for afresh each time, because the earlier layer pointer may no longer
    // be valid once the dialog closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.window().findChild<ModalOverlay*>(QStringLiteral("deleteAccountLayer")) == nullptr; }, 5000))
        << "the dialog closed";
    EXPECT_EQ(rows("app_users"), "0");
    EXPECT_EQ(rows("user_settings"), "0") << "by cascade";
    EXPECT_EQ(rows("user_devices"), "0") << "by cascade";
    EXPECT_EQ(rows("runner_sessions"), "0") << "by cascade";
    EXPECT_TRUE(window.accounts().secrets().keys().empty());
    EXPECT_TRUE(reports.empty());
  }
  // Read through the shared preferences object, which outlives the program destroyed at the end of
  // the block.
  EXPECT_FALSE(preferences->getString("ai_key_openai").has_value());
  EXPECT_TRUE(preferences->getString(kVisitorIdKey).has_value());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zedevid
