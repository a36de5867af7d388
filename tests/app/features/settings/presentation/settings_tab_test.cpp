// The settings tab on the offscreen platform over its controller and the settings service on a
// fake backend: a change whose write fails shows why and the control goes back to the stored
// value; the failure says the server or the internet as the connection says; it goes after its
// display time, with the next change, and when the page is left.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <unistd.h>

#include "app/core/connectivity/network_banner_content.h"
#include "app/core/errors/exception_text.h"
#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/settings/application/settings_providers.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "domain/services/backend_exception.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

// Plays a failed settings write through the whole tab. The fixture waits for the stored row before
// it builds the controller and the tab; a test then queues a failing reply, clicks a check box and
// lets the loop run until the service holds the write error. After that the check box and the
// failure label are compared with the service's state. The last test needs none of this and calls
// the text function directly with made-up errors and connection states.
class SettingsTabNavigator final : public Navigator {
 public:
  void go(const std::string& location) override { locations.push_back(location); }
  void push(const std::string& location) override { locations.push_back(location); }
  std::vector<std::string> locations;
};

struct SettingsTabFixture {
  SettingsTabFixture()
      : harness(backend.url()),
        file(std::filesystem::temp_directory_path() / ("zedevid-settings-tab-" + std::to_string(::getpid()) + ".json")),
        preferences(std::make_shared<Preferences>(file)) {
    AuthSession session;
    session.accessToken = "token";
    session.user.id = "user-1";
    harness.client->setSession(session);
    service = std::make_unique<SettingsService>(repository, auth, harness.loop);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        preferencesProvider.overrideWithValue(preferences), settingsServiceProvider.overrideWithValue(service.get()),
        appVersionProvider.overrideWithValue(std::string("1.4.0+17")),
        urlOpenerProvider.overrideWithValue(UrlOpener([](const std::string&) {})),
        accountServicesProvider.overrideWithValue(nullptr), connectivityControllerProvider.overrideWithValue(nullptr)});
    // Waiting here gives the check boxes the stored values from the start. The backend has no row
    // at first, so this wait also covers the write that creates it, which counts as the first
    // POST.
    harness.runToCompletion([&] { return service->state().valueOrNull() && !service->state().isLoading(); });
    controller = std::make_unique<SettingsController>(*container, *service, "1.4.0+17", [](const std::string&) {}, [] {});
    tab = std::make_unique<SettingsTab>(*controller, navigator, SettingsTab::Tiles{});
    tab->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
    tab->resize(900, 800);
    tab->show();
  }
  // Whoever may still use the preferences is gone before their file is deleted, from the tab down
  // to the container.
  ~SettingsTabFixture() {
    tab.reset();
    controller.reset();
    container.reset();
    std::filesystem::remove(file);
  }
  QCheckBox* box(const char* name) const { return tab->findChild<QCheckBox*>(QString::fromLatin1(name)); }
  QLabel* failure() const { return tab->findChild<QLabel*>(QStringLiteral("settingsWriteError")); }
  // False both when the label does not exist and when it is hidden, so a test can ask before any
  // failure has happened.
  bool failureShown() const { return failure() != nullptr && failure()->isVisibleTo(tab.get()); }
  // The reply serves one write; later ones get the backend's normal answer again. It must be
  // queued before the click that sends the write.
  void failNextWrite(testing::Reply reply) { backend.enqueue("POST", "/rest/v1/user_settings", std::move(reply)); }
  // The previous error must be cleared before this is called, or the wait ends at once with the
  // old one. The click does that, as a new change drops the old failure.
  void waitForFailure() {
    harness.runToCompletion([&] { return service->writeError() != nullptr; });
    // The service has the error first; events still queued for the tab are run here so that its
    // widgets are up to date.
    QCoreApplication::processEvents();
  }

  testing::FakeBackend backend;
  testing::GatewayHarness harness;
  AuthRepository auth{harness.gateway};
  UserSettingsRepository repository{harness.gateway};
  std::filesystem::path file;
  std::shared_ptr<Preferences> preferences;
  std::unique_ptr<SettingsService> service;
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<SettingsController> controller;
  SettingsTabNavigator navigator;
  std::unique_ptr<SettingsTab> tab;
};

TEST(SettingsTab, AFailedChangeSaysWhyAndTheControlShowsTheStoredValue) {
  struct Case {
    const char* control;
    bool stored;
  };
  SettingsTabFixture f;
  ASSERT_FALSE(f.failureShown());
  for (const Case c : {Case{"push", true}, Case{"notifyClosed", true}, Case{"notifyDuration", false}}) {
    SCOPED_TRACE(c.control);
    QCheckBox* control = f.box(c.control);
    ASSERT_NE(control, nullptr);
    // Also proves that the round before left nothing behind, since its change was undone.
    ASSERT_EQ(control->isChecked(), c.stored);
    f.failNextWrite({400, R"({"code":"23514","message":"check violation"})"});
    // The click goes to the left end, onto the box itself: the middle of a wide check box can lie
    // beyond its text, where a click does not toggle it.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    EXPECT_EQ(control->isChecked(), !c.stored) << "shown at once";
    f.waitForFailure();
    EXPECT_EQ(control->isChecked(), c.stored) << "back to the stored value";
    ASSERT_TRUE(f.failureShown());
    // The reason is built from the service's own error, so the check covers the fixed opening and
    // that the label shows this very failure.
    EXPECT_EQ(f.failure()->text().toStdString(),
              "Not saved, the previous value is kept: " + getExceptionString(f.service->writeError(), Language::en));
    EXPECT_FALSE(f.tab->findChild<QWidget*>(QStringLiteral("settingsList"))->isHidden()) << "the list stays";
  }

  // The next change clears the failure at once; its own write succeeds.
  QTest::mouseClick(f.box("push"), Qt::LeftButton, {}, QPoint(8, f.box("push")->height() / 2));
  // Read straight after the click, before the loop has run, so the clearing does not depend on the
  // new write's answer.
  EXPECT_FALSE(f.failureShown());
  // Five writes: one that created the row, three that failed in the loop, and this one.
  f.harness.runToCompletion([&] { return f.backend.count("POST", "/rest/v1/user_settings") >= 5u; });
  EXPECT_FALSE(f.box("push")->isChecked());
}

TEST(SettingsTab, AFailureGoesAfterItsDisplayTimeAndWhenThePageIsLeft) {
  SettingsTabFixture f;
  auto* timer = f.tab->findChild<QTimer*>(QStringLiteral("settingsWriteErrorTimer"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), SettingsTab::kWriteErrorDisplayMs);
  f.failNextWrite({500, R"({"message":"down"})"});
  QTest::mouseClick(f.box("push"), Qt::LeftButton, {}, QPoint(8, f.box("push")->height() / 2));
  f.waitForFailure();
  ASSERT_TRUE(f.failureShown());
  EXPECT_TRUE(timer->isActive());
  // Emits the timer's signal by name, which runs what is connected to it at once, so the test need
  // not wait out the display time.
  ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
  EXPECT_FALSE(f.failureShown());
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.failureShown()) << "a later render does not bring the old failure back";

  // The push switch is back at its stored value, so the same click makes the same change and fails
  // again.
  f.failNextWrite({500, R"({"message":"down"})"});
  QTest::mouseClick(f.box("push"), Qt::LeftButton, {}, QPoint(8, f.box("push")->height() / 2));
  f.waitForFailure();
  ASSERT_TRUE(f.failureShown());
  // No events are processed between the two calls, so hiding or showing the tab has to drop the
  // failure by itself.
  f.tab->hide();
  f.tab->show();
  EXPECT_FALSE(f.failureShown()) << "the failure does not follow the user away and back";
}

// A write that never reached the backend says the server, unless the probe found the internet gone.
TEST(SettingsTab, AnUnreachedBackendIsTheServerUnlessTheInternetIsGone) {
  const auto refused = std::make_exception_ptr(BackendException::transport(BackendFailureKind::connectionRefused, "refused"));
  ConnectivityState serverDown;
  serverDown.status = ConnectionStatus::offline;
  serverDown.isServerUnreachable = true;
  // A copy that differs in one flag: both states are offline, so the flag alone decides between
  // server and internet.
  ConnectivityState internetDown = serverDown;
  internetDown.isServerUnreachable = false;
  struct Case {
    std::optional<ConnectivityState> connection;
    Language language;
    const char* text;
  };
  // Without a connection state, or with a default one, nothing says that the internet is gone, so
  // the text blames the server.
  const Case cases[] = {
      {std::nullopt, Language::en, "The server cannot be reached."},
      {ConnectivityState{}, Language::en, "The server cannot be reached."},
      {serverDown, Language::fr, "Le serveur est injoignable."},
      {serverDown, Language::ru, "Сервер недоступен."},
      {internetDown, Language::en, "No internet connection"},
      {internetDown, Language::ru, "Нет подключения к интернету"},
  };
  for (const Case& c : cases) EXPECT_EQ(connectionAwareErrorText(refused, c.connection, c.language), c.text);
  // The backend did answer here, so the text comes from the error although the state says the
  // server is down. The table's name is left out.
  const auto answered = std::make_exception_ptr(std::runtime_error("permission denied for table user_settings"));
  EXPECT_EQ(connectionAwareErrorText(answered, serverDown, Language::en), "Permission denied")
      << "an answer of the backend keeps its own text";
}

}  // namespace
}  // namespace zedevid
