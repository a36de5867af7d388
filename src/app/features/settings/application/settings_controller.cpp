/*
 * Gathers the settings row, palette, language, unread marks, connection and profile into one
 * state, and passes the tab's intents on to the objects that own them. The constructor subscribes
 * to these sources, and a change in one of them runs refresh(), which reads them again through
 * read() and publishes the whole state. The intents do not write state_ themselves: a changed
 * value comes back through its source's listener. The connectivity, notification and profile
 * sources may be null, and their fields then stay empty.
 */
#include "app/features/settings/application/settings_controller.h"

#include "app/core/connectivity/service_status.h"
#include "app/core/l10n/app_locale.h"
#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/theme/theme_style.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/notifications/application/notification_center.h"
#include "app/features/notifications/application/notifications_providers.h"
#include "app/features/settings/application/settings_providers.h"
#include "app/features/settings/domain/version_footer.h"
#include "app/features/whats_new/application/whats_new_controller.h"

namespace zedevid {

SettingsController::SettingsController(ProviderContainer& container, SettingsService& settings, std::string appVersion,
                                       std::function<void(const std::string& url)> openExternal,
                                       std::function<void()> signOut, ConnectivityController* connectivity,
                                       CredentialStoreKind secretStore, NotificationService* notifications,
                                       std::shared_ptr<ProfileController> profile)
    : container_(container),
      settings_(settings),
      connectivity_(connectivity),
      openExternal_(std::move(openExternal)),
      signOut_(std::move(signOut)),
      notifications_(notifications),
      profile_(std::move(profile)) {
  // The version line and the kind of secret store are set once here; read() does not touch them.
  state_.versionText = versionFooterText(appVersion);
  state_.secretStore = secretStore;
  if (connectivity_ != nullptr) {
    listeners_.push_back(connectivity_->onStateChanged().listen([this](const ConnectivityState&) { refresh(); }));
  }
  // The callbacks use this object's members. listeners_ is the last member declared and so is
  // destroyed first, before the state and the broadcast they write to.
  listeners_.push_back(settings_.onChanged().listen([this](const SettingsService::State&) { refresh(); }));
  listeners_.push_back(
      container_.listen(themeStyleProvider, [this](const AppThemeStyle* const*, const AppThemeStyle* const&) { refresh(); }));
  listeners_.push_back(container_.listen(appLocaleProvider, [this](const std::string*, const std::string&) { refresh(); }));
  listeners_.push_back(container_.listen(hasUnreadWhatsNewProvider, [this](const bool*, const bool&) { refresh(); }));
  if (notifications_ != nullptr) {
    listeners_.push_back(notifications_->onUnreadCountChanged().listen([this](const NotificationService::CountState&) { refresh(); }));
  }
  if (profile_) listeners_.push_back(profile_->onChanged().listen([this](const ProfileState&) { refresh(); }));
  // Only fills the state: nobody can have subscribed to changes_ while the constructor still runs,
  // so there is no one to tell.
  read();
}

// Takes the values from the sources rather than from the callback that fired, so one path serves
// all the listeners.
void SettingsController::read() {
  state_.settings = settings_.state();
  // The settings service sets its write error before it publishes the row, so the same refresh
  // picks up both.
  state_.writeError = settings_.writeError();
  if (connectivity_ != nullptr) state_.connection = connectivity_->state();
  // Compares addresses, not contents: it relies on the entry holding the very object that
  // classicStyle() returns. Any other style counts as 0.
  state_.themeStyle = container_.read(themeStyleProvider) == &classicStyle() ? 1 : 0;
  state_.locale = container_.read(appLocaleProvider);
  state_.hasUnreadWhatsNew = container_.read(hasUnreadWhatsNewProvider);
  // Cleared first, so that a count that failed or has not loaded shows as unknown instead of
  // leaving the last number standing. A known count of 0 is still a value and differs from none.
  state_.unreadNotifications.reset();
  if (notifications_ != nullptr) {
    const auto& count = notifications_->unreadCount();
    if (!count.hasError() && count.valueOrNull() != nullptr) state_.unreadNotifications = *count.valueOrNull();
  }
  if (profile_) state_.profile = profile_->state();
}

void SettingsController::refresh() {
  read();
  changes_.emit(state_);
}

void SettingsController::setThemeStyle(int index) {
  // Index 1 gives classic and any other index, 2 for example, gives obsidian. This mirrors the
  // numbers that read() writes to themeStyle.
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

// keepAlive holds the controller and its subscriptions even after the last reader has gone, unlike
// the risk screen's entry. The sign-out action keeps a plain pointer to the account services, so
// they must outlive the controller.
const Provider<std::shared_ptr<SettingsController>> settingsControllerProvider(
    "settingsControllerProvider",
    [](Ref& ref) -> std::shared_ptr<SettingsController> {
      AccountServices* accounts = ref.watch(accountServicesProvider);
      return std::make_shared<SettingsController>(ref.container(), *ref.watch(settingsServiceProvider),
                                                  ref.watch(appVersionProvider), ref.watch(urlOpenerProvider),
                                                  [accounts] { accounts->screens().controller().signOut(); },
                                                  ref.watch(connectivityControllerProvider),
                                                  accounts != nullptr ? accounts->secrets().kind() : CredentialStoreKind::memory,
                                                  ref.watch(notificationServiceProvider), ref.watch(profileControllerProvider));
    },
    Lifetime::keepAlive);

}  // namespace zedevid
