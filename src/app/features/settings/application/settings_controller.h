#pragma once

// The settings tab's controller: one immutable state (the user's settings row, the palette and
// language of the window, whether release notes are unread, the version line, which store keeps
// the secrets) and the user's
// intents. The row's changes go to the settings service; the palette and language to the window's
// entries, so every screen follows at once; the tours and release notes to the onboarding.
// Built on first read of `settingsControllerProvider`, from the window's entries. Loop thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/connectivity/connectivity_controller.h"
#include "app/core/preferences/secure_credential_store.h"
#include "app/core/state/provider_container.h"
#include "app/features/authentication/application/profile_controller.h"
#include "app/features/settings/application/user_settings.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"

namespace zedevid {

struct SettingsTabState {
  SettingsService::State settings = SettingsService::State::loading();
  // 0: the obsidian palette, 1: the classic one.
  int themeStyle = 0;
  // The window's language ("en", "fr", "ru").
  std::string locale;
  bool hasUnreadWhatsNew = false;
  std::string versionText;
  // The signed-in user's unread notifications; none while unknown.
  std::optional<int> unreadNotifications;
  // The account tile's row and picture; none without the window's account objects.
  std::optional<ProfileState> profile;
  // The failure of the latest change, which was undone; none once another change is made.
  std::exception_ptr writeError;
  // The window's connection when known, so the failure can say whether the server or the internet is gone.
  std::optional<ConnectivityState> connection;
  // The program's secret store: the desktop keychain, or the private file where none runs.
  CredentialStoreKind secretStore = CredentialStoreKind::memory;
};

class NotificationService;

class SettingsController {
 public:
  SettingsController(ProviderContainer& container, SettingsService& settings, std::string appVersion,
                     std::function<void(const std::string& url)> openExternal, std::function<void()> signOut,
                     ConnectivityController* connectivity = nullptr,
                     CredentialStoreKind secretStore = CredentialStoreKind::memory,
                     NotificationService* notifications = nullptr, std::shared_ptr<ProfileController> profile = nullptr);
  SettingsController(const SettingsController&) = delete;
  SettingsController& operator=(const SettingsController&) = delete;

  const SettingsTabState& state() const { return state_; }
  Broadcast<SettingsTabState>& onChanged() { return changes_; }

  void setThemeStyle(int index);
  void setLocale(const std::string& code);
  void setThemeMode(AppThemeMode mode) { settings_.updateThemeMode(mode); }
  void setPushNotifications(bool on) { settings_.togglePushNotifications(on); }
  void setNotifyTradeOpened(bool on) { settings_.toggleNotifyTradeOpened(on); }
  void setNotifyTradeClosed(bool on) { settings_.toggleNotifyTradeClosed(on); }
  void setNotifyTradeDuration(bool on) { settings_.toggleNotifyTradeDuration(on); }
  void setTradeDurationAlertMinutes(int minutes) { settings_.updateTradeDurationAlertMinutes(minutes); }
  void openWhatsNew();
  void startMainTour();
  void startStrategyTour();
  void openServiceStatus();
  // After the user confirmed it.
  void signOut();

 private:
  void read();
  void refresh();

  ProviderContainer& container_;
  SettingsService& settings_;
  ConnectivityController* connectivity_;
  std::function<void(const std::string& url)> openExternal_;
  std::function<void()> signOut_;
  NotificationService* notifications_;
  std::shared_ptr<ProfileController> profile_;
  SettingsTabState state_;
  Broadcast<SettingsTabState> changes_;
  std::vector<Subscription> listeners_;
};

// The window's controller of the settings tab.
extern const Provider<std::shared_ptr<SettingsController>> settingsControllerProvider;

}  // namespace zedevid
