// The settings tab's controller over a real container and the settings service on a fake backend:
// a language choice reaches both the window and the user's row, a palette chosen anywhere shows
// on the tab, the version line reads as the footer shows it, and the tab names the secret store.

#include "app/features/settings/application/settings_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/core/l10n/app_locale.h"
#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/theme/theme_style.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/notifications/application/notifications_providers.h"
#include "app/features/settings/application/settings_providers.h"
#include "app/features/settings/domain/version_footer.h"
#include "domain/core/json.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

// Signs in, loads the settings and builds a container whose providers are replaced by test
// doubles, or by null for the account, connectivity and notification services. Tests then read the
// controller from the container.
struct SettingsControllerFixture {
  // The process id in the file name keeps test processes running at the same time from sharing one
  // preferences file.
  SettingsControllerFixture()
      : harness(backend.url()),
        file(std::filesystem::temp_directory_path() / ("zedevid-settings-controller-" + std::to_string(::getpid()) + ".json")),
        preferences(std::make_shared<Preferences>(file)) {
    AuthSession session;
    session.accessToken = "token";
    session.user.id = "user-1";
    harness.client->setSession(session);
    service = std::make_unique<SettingsService>(repository, auth, harness.loop);
    // The container gets the settings service as a raw pointer, so the fixture keeps ownership and
    // the service has to outlive the container. The opener records each address instead of opening
    // it.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        preferencesProvider.overrideWithValue(preferences), settingsServiceProvider.overrideWithValue(service.get()),
        appVersionProvider.overrideWithValue(std::string("1.4.0+17")),
        urlOpenerProvider.overrideWithValue(UrlOpener([this](const std::string& url) { opened.push_back(url); })),
        accountServicesProvider.overrideWithValue(nullptr), connectivityControllerProvider.overrideWithValue(nullptr),
        notificationServiceProvider.overrideWithValue(nullptr)});
    // Ends the first load before a test acts, so that a late answer can't mix with a change the
    // test makes.
    harness.runToCompletion([&] { return service->state().valueOrNull() && !service->state().isLoading(); });
  }
  // The container goes first because its opener writes to opened, which is declared after it and
  // would otherwise be destroyed before it. The file is removed once the container no longer uses
  // the preferences.
  ~SettingsControllerFixture() {
    container.reset();
    std::filesystem::remove(file);
  }
  testing::FakeBackend backend;
  testing::GatewayHarness harness;
  AuthRepository auth{harness.gateway};
  UserSettingsRepository repository{harness.gateway};
  // Has to stay above preferences, which is constructed from this path.
  std::filesystem::path file;
  std::shared_ptr<Preferences> preferences;
  std::unique_ptr<SettingsService> service;
  std::unique_ptr<ProviderContainer> container;
  std::vector<std::string> opened;
};

TEST(SettingsController, ALanguageChoiceReachesTheWindowAndTheRow) {
  SettingsControllerFixture f;
  SettingsController& controller = *f.container->read(settingsControllerProvider);
  int published = 0;
  const auto listener = controller.onChanged().listen([&](const SettingsTabState&) { ++published; });
  controller.setLocale("fr");
  // Waits for the latest write to carry the new language, not just for any write. The empty check
  // comes first because back() needs an element.
  f.harness.runToCompletion([&] {
    const auto posts = f.backend.requestsTo("POST", "/rest/v1/user_settings");
    return !posts.empty() && decodeJson(posts.back().body)["locale"] == "fr";
  });
  EXPECT_EQ(f.container->read(appLocaleProvider), "fr") << "the window speaks it at once";
  EXPECT_EQ(controller.state().locale, "fr");
  // There are two levels to check: the pointer is null until settings have loaded, and the
  // optional inside is empty when there are none. ASSERT stops the test here because the next line
  // dereferences both.
  ASSERT_TRUE(controller.state().settings.valueOrNull() && controller.state().settings.valueOrNull()->has_value());
  EXPECT_EQ((*controller.state().settings.valueOrNull())->locale, "fr") << "and the row keeps it";
  // Checks that listeners heard of the change, without fixing how many times the state is
  // published.
  EXPECT_GT(published, 0);
}

TEST(SettingsController, APaletteChosenElsewhereShowsOnTheTab) {
  SettingsControllerFixture f;
  SettingsController& controller = *f.container->read(settingsControllerProvider);
  // The tab shows the style as an index, 1 for classic and 0 otherwise. Styles are compared by
  // address, so classicStyle() has to return the same object each time.
  ASSERT_EQ(controller.state().themeStyle, f.container->read(themeStyleProvider) == &classicStyle() ? 1 : 0);
  // Goes round the controller on purpose. Its state has to follow at once, as the loop is not run
  // before the check.
  f.container->notifier(themeStyleProvider).setStyle(ThemeStyleType::classic);
  EXPECT_EQ(controller.state().themeStyle, 1);
  // The opposite direction: a choice on the tab has to change the shared provider as well as the
  // controller's own state.
  controller.setThemeStyle(0);
  EXPECT_NE(f.container->read(themeStyleProvider), &classicStyle());
  EXPECT_EQ(controller.state().themeStyle, 0);
  controller.openServiceStatus();
  EXPECT_EQ(f.opened, std::vector<std::string>{"https://status.zedevid.example"});
  // The override "1.4.0+17" is split at the plus sign into version 1.4.0 and build 17.
  EXPECT_EQ(controller.state().versionText, "Zedevid v1.4.0 (Build 17)");
}

TEST(SettingsController, NamesTheStoreThatKeepsTheSecrets) {
  SettingsControllerFixture f;
  // The fixture overrides the account services with null, and the controller then reports the
  // memory store instead of failing.
  EXPECT_EQ(f.container->read(settingsControllerProvider)->state().secretStore, CredentialStoreKind::memory)
      << "without the account services";
  const auto folder = std::filesystem::temp_directory_path() / ("zedevid-settings-secrets-" + std::to_string(::getpid()));
  struct Case {
    std::shared_ptr<SecureCredentialStore> store;
    CredentialStoreKind shown;
  };
  const Case cases[] = {
      {std::make_shared<MemoryCredentialStore>(), CredentialStoreKind::memory},
      {std::make_shared<FileCredentialStore>(folder / "secrets.json"), CredentialStoreKind::privateFile},
  };
  // Overrides are given when a container is built, so each store gets its own container and a
  // fresh controller. accounts is declared before the container that points to it and is therefore
  // destroyed after it.
  for (const Case& c : cases) {
    AccountServices accounts(f.auth, c.store, nullptr);
    ProviderContainer container(std::vector<Override>{
        preferencesProvider.overrideWithValue(f.preferences), settingsServiceProvider.overrideWithValue(f.service.get()),
        appVersionProvider.overrideWithValue(std::string("1.4.0")),
        urlOpenerProvider.overrideWithValue(UrlOpener([](const std::string&) {})),
        accountServicesProvider.overrideWithValue(&accounts), connectivityControllerProvider.overrideWithValue(nullptr),
        authRepositoryProvider.overrideWithValue(&f.auth), notificationServiceProvider.overrideWithValue(nullptr)});
    EXPECT_EQ(container.read(settingsControllerProvider)->state().secretStore, c.shown);
  }
  // remove_all also accepts a path that does not exist, so this works whether or not the file
  // store has written anything.
  std::filesystem::remove_all(folder);
}

// Without a plus sign the build part disappears, parentheses included: "2.0.1" gives just "Zedevid
// v2.0.1".
TEST(VersionFooter, ShowsTheBuildOnlyWhenTheVersionHasOne) {
  EXPECT_EQ(versionFooterText("1.4.0+17"), "Zedevid v1.4.0 (Build 17)");
  EXPECT_EQ(versionFooterText("2.0.1"), "Zedevid v2.0.1");
}

}  // namespace
}  // namespace zedevid
