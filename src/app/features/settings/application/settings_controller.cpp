#include "app/features/settings/application/settings_controller.h"

#include "app/core/connectivity/service_status.h"
#include "app/core/l10n/app_locale.h"
#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/theme/theme_style.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/settings/application/settings_providers.h"
#include "app/features/settings/domain/version_footer.h"
#include "app/features/whats_new/application/whats_new_controller.h"

namespace zedevid {

SettingsController::SettingsController(ProviderContainer& container, SettingsService& settings, std::string appVersion,
                                       std::function<void(const std::string& url)> openExternal,
                                       std::function<void()> signOut, ConnectivityController* connectivity,
                                       CredentialStoreKind secretStore)
    : container_(container),
      settings_(settings),
      connectivity_(connectivity),
      openExternal_(std::move(openExternal)),
      signOut_(std::move(signOut)) {
  state_.versionText = versionFooterText(appVersion);
  state_.secretStore = secretStore;
  if (connectivity_ != nullptr) {
    listeners_.push_back(connectivity_->onStateChanged().listen([this](const ConnectivityState&) { refresh(); }));
    state_.connection = connectivity_->state();
  }
  state_.writeError = settings_.writeError();
  listeners_.push_back(settings_.onChanged().listen([this](const SettingsService::State&) { refresh(); }));
  listeners_.push_back(
      container_.listen(themeStyleProvider, [this](const AppThemeStyle* const*, const AppThemeStyle* const&) { refresh(); }));
  listeners_.push_back(container_.listen(appLocaleProvider, [this](const std::string*, const std::string&) { refresh(); }));
  listeners_.push_back(container_.listen(hasUnreadWhatsNewProvider, [this](const bool*, const bool&) { refresh(); }));
  state_.settings = settings_.state();
  state_.themeStyle = container_.read(themeStyleProvider) == &classicStyle() ? 1 : 0;
  state_.locale = container_.read(appLocaleProvider);
  state_.hasUnreadWhatsNew = container_.read(hasUnreadWhatsNewProvider);
}

void SettingsController::refresh() {
  state_.settings = settings_.state();
  state_.writeError = settings_.writeError();
  if (connectivity_ != nullptr) state_.connection = connectivity_->state();
  state_.themeStyle = container_.read(themeStyleProvider) == &classicStyle() ? 1 : 0;
  state_.locale = container_.read(appLocaleProvider);
  state_.hasUnreadWhatsNew = container_.read(hasUnreadWhatsNewProvider);
  changes_.emit(state_);
}

void SettingsController::setThemeStyle(int index) {
  container_.notifier(themeStyleProvider).setStyle(index == 1 ? ThemeStyleType::classic : ThemeStyleType::obsidian);
}

// The window speaks the new language at once; the row keeps the choice for the user's next sign-in.
void SettingsController::setLocale(const std::string& code) {
  container_.notifier(appLocaleProvider).setLocale(code);
  settings_.updateLocale(code);
}

void SettingsController::openWhatsNew() { container_.notifier(whatsNewControllerProvider).showWhatsNewDialog(true); }
void SettingsController::startMainTour() { container_.notifier(guidedTourControllerProvider).startMainTour(); }
void SettingsController::startStrategyTour() { container_.notifier(guidedTourControllerProvider).enterForgeAndStartTour(); }
void SettingsController::openServiceStatus() { openExternal_(std::string(kServiceStatusUrl)); }
void SettingsController::signOut() { signOut_(); }

const Provider<std::shared_ptr<SettingsController>> settingsControllerProvider(
    "settingsControllerProvider",
    [](Ref& ref) -> std::shared_ptr<SettingsController> {
      AccountServices* accounts = ref.watch(accountServicesProvider);
      return std::make_shared<SettingsController>(ref.container(), *ref.watch(settingsServiceProvider),
                                                  ref.watch(appVersionProvider), ref.watch(urlOpenerProvider),
                                                  [accounts] { accounts->screens().controller().signOut(); },
                                                  ref.watch(connectivityControllerProvider),
                                                  accounts != nullptr ? accounts->secrets().kind() : CredentialStoreKind::memory);
    },
    Lifetime::keepAlive);

}  // namespace zedevid
