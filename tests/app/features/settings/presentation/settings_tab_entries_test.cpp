// The settings tab's notification-centre row and account tile on the offscreen platform, over the
// real settings, notification and profile services on a loopback stand-in of the backend: where
// the two rows sit, what they show (the unread count, the user's name, address and initials) in
// each language, that the count follows the notification service, and the routes they push.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <unistd.h>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/authentication/application/profile_controller.h"
#include "app/features/notifications/application/notification_center.h"
#include "app/features/settings/application/settings_controller.h"
#include "app/features/settings/application/settings_providers.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/features/settings/presentation/settings_texts.h"
#include "domain/core/json.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::RecordedRequest;
using testing::Reply;

// Drives a whole settings tab and reads its widgets back by object name. The fixture signs a user
// in, lets the settings, profile and unread count arrive through the harness loop, and then shows
// the tab. From there a test clicks a row, changes the number of unread ids the fake backend hands
// out, or signs out, and compares texts, rows and visibility. Pushed and replaced routes are
// recorded in separate lists, so a test can tell a page opened over the tab from one that took its
// place.
class SettingsEntriesNavigator final : public Navigator {
 public:
  void go(const std::string& location) override { gone.push_back(location); }
  void push(const std::string& location) override { pushed.push_back(location); }
  std::vector<std::string> gone, pushed;
};

struct SettingsEntriesFixture {
  // The order of the steps matters: handlers and session first, then the services, then the wait
  // for their answers, and the tab last, so that it starts from loaded data.
  SettingsEntriesFixture()
      : harness(backend.url()),
        file(std::filesystem::temp_directory_path() / ("zedevid-settings-entries-" + std::to_string(::getpid()) + ".json")),
        preferences(std::make_shared<Preferences>(file)) {
    // The unread count asks for ids only; the list for every column.
    backend.setHandler("GET", "/rest/v1/notifications", [this](const RecordedRequest& r) {
      // Both reads use the same path and differ in the select parameter, so the handler has to
      // branch on it or the list would get rows that hold nothing but an id.
      if (r.param("select") != std::optional<std::string>("id")) return Reply{200, "[]"};
      Json ids = Json::array();
      // The number is read when a request comes in, so a test can change it after the fixture is
      // built. With 3 the answer holds n0, n1 and n2.
      for (int i = 0; i < unread; ++i) ids.push_back(Json{{"id", "n" + std::to_string(i)}});
      return Reply{200, ids.dump()};
    });
    backend.setHandler("GET", "/rest/v1/app_users", [](const RecordedRequest&) {
      return Reply{200, Json::array({Json{{"id", "user-1"},
                                          {"first_name", "ann"},
                                          {"last_name", "Lee"},
                                          {"email", "ann@example.test"},
                                          {"created_at", "2026-03-01T09:30:00Z"}}})
                            .dump()};
    });
    AuthSession session;
    session.accessToken = "token";
    session.user.id = "user-1";
    // Nothing below asks for a first load, so the user has to be signed in before the services are
    // made.
    harness.client->setSession(session);
    settings = std::make_unique<SettingsService>(settingsRepository, auth, harness.loop);
    notifications = std::make_unique<NotificationService>(notificationRepository, auth);
    profile = std::make_shared<ProfileController>(auth, users);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        preferencesProvider.overrideWithValue(preferences), settingsServiceProvider.overrideWithValue(settings.get()),
        appVersionProvider.overrideWithValue(std::string("1.4.0+17")),
        urlOpenerProvider.overrideWithValue(UrlOpener([](const std::string&) {})),
        accountServicesProvider.overrideWithValue(nullptr), connectivityControllerProvider.overrideWithValue(nullptr)});
    // The notification service and the profile go straight to the controller and not through the
    // container's overrides. The container and the settings service are passed by reference and
    // must outlive it.
    controller = std::make_unique<SettingsController>(*container, *settings, "1.4.0+17", [](const std::string&) {}, [] {},
                                                      nullptr, CredentialStoreKind::memory, notifications.get(), profile);
    // Three separate answers have to be in. A value alone is not enough, since a state can hold
    // one while it is still loading; the profile just has to be done, so a failed one would show
    // up in the checks of the tile.
    harness.runToCompletion([&] {
      return settings->state().valueOrNull() && !settings->state().isLoading() && !profile->state().user.isLoading() &&
             notifications->unreadCount().valueOrNull() && !notifications->unreadCount().isLoading();
    });
    tab = std::make_unique<SettingsTab>(*controller, navigator, SettingsTab::Tiles{});
    tab->resize(1000, 700);
    tab->show();
  }
  // The tab goes before the controller and the controller before the container, as each is built
  // on the next, and the file is deleted after them. If no preferences were written there is no
  // file, and remove then returns false without an error.
  ~SettingsEntriesFixture() {
    tab.reset();
    controller.reset();
    container.reset();
    std::filesystem::remove(file);
  }
  QPushButton* button(const char* name) const { return tab->findChild<QPushButton*>(QString::fromLatin1(name)); }
  // Unlike button, which may return null, this reads the label at once, so the name must exist in
  // the tab.
  QString label(const char* name) const { return tab->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
  // The row of a widget in the tab's list.
  int rowOf(const char* name) const {
    auto* form = qobject_cast<QFormLayout*>(tab->findChild<QWidget*>(QStringLiteral("settingsList"))->layout());
    // Stays -1 for a widget that the form does not hold. Two missing rows still fail a check for
    // neighbours, because -1 is not -1 + 1.
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(tab->findChild<QWidget*>(QString::fromLatin1(name)), &row, &role);
    return row;
  }

  // Members are built in this order and destroyed in reverse: the harness needs the backend's
  // address, the repositories need the gateway, and the services need the repositories.
  testing::FakeBackend backend;
  testing::GatewayHarness harness;
  AuthRepository auth{harness.gateway};
  UserSettingsRepository settingsRepository{harness.gateway};
  NotificationRepository notificationRepository{harness.gateway, harness.loop};
  AppUserRepository users{harness.gateway};
  std::filesystem::path file;
  std::shared_ptr<Preferences> preferences;
  // Read by the notifications handler at each count request; a new value reaches the tab after the
  // next refresh.
  int unread = 3;
  std::unique_ptr<SettingsService> settings;
  std::unique_ptr<NotificationService> notifications;
  std::shared_ptr<ProfileController> profile;
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<SettingsController> controller;
  // The tab takes it by reference, so it is declared above the tab and outlives it.
  SettingsEntriesNavigator navigator;
  std::unique_ptr<SettingsTab> tab;
};

TEST(SettingsTabEntries, TheNotificationRowAndTheProfileTileSitInTheirSectionsAndPushTheirRoutes) {
  SettingsEntriesFixture f;
  f.tab->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  ASSERT_NE(f.button("notificationCenterTile"), nullptr);
  ASSERT_NE(f.button("profileTile"), nullptr);
  // Preferences: right after the push switch. Account: the profile before the sign-out.
  EXPECT_EQ(f.rowOf("notificationCenterTile"), f.rowOf("push") + 1);
  EXPECT_EQ(f.rowOf("walkthroughRow"), f.rowOf("notificationCenterTile") + 1);
  EXPECT_EQ(f.rowOf("logout"), f.rowOf("profileTile") + 1);

  const QString row = f.button("notificationCenterTile")->text();
  // Title and count share one button text with a line break between them, so the two ends are
  // checked separately.
  EXPECT_TRUE(row.startsWith(QStringLiteral("Notification Centre"))) << toStd(row);
  EXPECT_TRUE(row.endsWith(QStringLiteral("\n3 unread"))) << toStd(row);
  EXPECT_EQ(f.label("profileTileName"), QStringLiteral("ann Lee"));
  EXPECT_EQ(f.label("profileTileEmail"), QStringLiteral("ann@example.test"));
  // isVisibleTo asks whether the tile would show if the tab did, so the result does not depend on
  // the state of the window itself.
  EXPECT_TRUE(f.button("profileTile")->isVisibleTo(f.tab.get()));
  const QPixmap avatar = f.tab->findChild<QLabel*>(QStringLiteral("profileTileAvatar"))->pixmap();
  // A pixmap's size is in device pixels, so 40 by 40 expects a scale of 1.
  EXPECT_EQ(avatar.size(), QSize(40, 40)) << "the initials' circle stands in for a picture";

  QTest::mouseClick(f.button("notificationCenterTile"), Qt::LeftButton);
  QTest::mouseClick(f.button("profileTile"), Qt::LeftButton);
  // The comparison covers the order too: the notification row was clicked first.
  EXPECT_EQ(f.navigator.pushed, (std::vector<std::string>{"/settings/notifications", "/settings/profile"}));
  EXPECT_TRUE(f.navigator.gone.empty()) << "pushed over the tab, so going back returns to it";
}

TEST(SettingsTabEntries, TheUnreadCountFollowsTheServiceInEveryLanguage) {
  SettingsEntriesFixture f;
  struct Case {
    Language language;
    int unread;
    const char* title;
    const char* subtitle;
  };
  // The numbers sit where the plural changes. French 1 is singular and 3 plural; Russian 21 takes
  // the singular form because it ends in 1, while 11 is the exception and takes the plural. Zero
  // has a sentence of its own without a number.
  const Case cases[] = {
      {Language::fr, 3, "Centre de notifications", "3 non lues"},
      {Language::fr, 1, "Centre de notifications", "1 non lue"},
      {Language::ru, 21, "Центр уведомлений", "21 непрочитанное"},
      {Language::ru, 11, "Центр уведомлений", "11 непрочитанных"},
      {Language::ru, 0, "Центр уведомлений", "Нет непрочитанных уведомлений"},
      {Language::en, 0, "Notification Centre", "No unread notifications"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtitle);
    f.unread = c.unread;
    // The wait below ends as soon as the count is not loading, so the refresh has to mark it as
    // loading before it returns, or the old count would be read.
    f.notifications->refreshUnreadCount();
    f.harness.runToCompletion([&] { return !f.notifications->unreadCount().isLoading(); });
    // Applied after the answer is in, so the text read next has the new language and the new
    // count.
    f.tab->applyContext(ScreenContext{c.language, &classicStyle()});
    const QString row = f.button("notificationCenterTile")->text();
    EXPECT_TRUE(row.startsWith(qs(c.title))) << toStd(row);
    EXPECT_TRUE(row.endsWith(QStringLiteral("\n") + qs(c.subtitle))) << toStd(row);
  }
  // While the count is unknown the row says what it leads to.
  EXPECT_EQ(settings_texts::unreadNotificationsText(std::nullopt, Language::fr), "Alertes et messages de votre compte");
}

TEST(SettingsTabEntries, SigningOutHidesTheProfileTile) {
  SettingsEntriesFixture f;
  f.tab->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  ASSERT_TRUE(f.button("profileTile")->isVisibleTo(f.tab.get()));
  f.auth.signOut();
  f.harness.runToCompletion([&] { return !f.settings->state().isLoading(); });
  EXPECT_FALSE(f.button("profileTile")->isVisibleTo(f.tab.get()));
  EXPECT_EQ(f.label("settingsMessage"), qs(settings_texts::kPleaseLogIn.in(Language::en)));
  // The backend would still answer with 3 ids here, so the empty count comes from the sign-out and
  // not from a changed answer.
  EXPECT_TRUE(f.button("notificationCenterTile")->text().endsWith(QStringLiteral("\nNo unread notifications")))
      << "signed out counts nothing";
}

}  // namespace
}  // namespace zedevid
