// The settings tab on the offscreen platform over a fake backend: the row that names the secret
// store, in each language.

#include "app/features/settings/presentation/settings_tab.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <filesystem>

#include "app/core/preferences/preferences.h"
#include "app/core/state/core_providers.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/notifications/application/notifications_providers.h"
#include "app/features/settings/application/settings_providers.h"
#include "app/features/settings/application/user_settings.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

// Builds a settings tab for a given secret store and language and compares the text of one label.
// The settings service, the session and the preferences are shared by the cases, while account
// services, container and tab are made anew in each round, so a label cannot carry over from the
// store before. The store travels inside the account services, which the container hands on when
// it builds the controller. No route is expected, so the navigator drops them.
class SecretStoreTabNavigator final : public Navigator {
 public:
  void go(const std::string&) override {}
  void push(const std::string&) override {}
};

TEST(SettingsTab, NamesTheSecretStoreInEachLanguage) {
  testing::FakeBackend backend;
  testing::GatewayHarness harness(backend.url());
  AuthSession session;
  session.accessToken = "token";
  session.user.id = "user-1";
  harness.client->setSession(session);
  AuthRepository auth(harness.gateway);
  UserSettingsRepository repository(harness.gateway);
  // The loop is not run in this test, so the label is read without waiting for a settings row.
  SettingsService service(repository, auth, harness.loop);
  // The process id keeps test runs at the same time apart, and one folder for preferences and
  // secrets lets a single call clean up.
  const auto folder = std::filesystem::temp_directory_path() / ("zedevid-settings-tab-" + std::to_string(::getpid()));
  auto preferences = std::make_shared<Preferences>(folder / "preferences.json");
  struct Case {
    std::shared_ptr<SecureCredentialStore> store;
    Language language;
    const char* shown;
  };
  // One file store serves three cases, since they differ in language and not in the store.
  const auto file = std::make_shared<FileCredentialStore>(folder / "credentials" / "secrets.json");
  const Case cases[] = {
      {file, Language::en, "Secrets: private file (no keychain found)"},
      {file, Language::fr, "Secrets : fichier privé (aucun trousseau trouvé)"},
      {file, Language::ru, "Секреты: личный файл (связка ключей не найдена)"},
      {std::make_shared<MemoryCredentialStore>(), Language::en, "Secrets: this session only"},
  };
  for (const Case& c : cases) {
    // Declared before the container and the tab, which use it by pointer, so it is destroyed after
    // them at the end of the round.
    AccountServices accounts(auth, c.store, nullptr);
    ProviderContainer container(std::vector<Override>{
        preferencesProvider.overrideWithValue(preferences), settingsServiceProvider.overrideWithValue(&service),
        appVersionProvider.overrideWithValue(std::string("1.4.0")),
        urlOpenerProvider.overrideWithValue(UrlOpener([](const std::string&) {})),
        accountServicesProvider.overrideWithValue(&accounts), connectivityControllerProvider.overrideWithValue(nullptr),
        authRepositoryProvider.overrideWithValue(&auth), notificationServiceProvider.overrideWithValue(nullptr)});
    SecretStoreTabNavigator navigator;
    // The controller comes out of the container, so the container has to outlive the tab.
    SettingsTab tab(*container.read(settingsControllerProvider), navigator, SettingsTab::Tiles{});
    tab.applyContext(ScreenContext{c.language, nullptr});
    auto* row = tab.findChild<QLabel*>(QStringLiteral("secretStore"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(toStd(row->text()), c.shown);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zedevid
