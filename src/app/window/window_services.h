#pragma once

// The services one window owns, built in dependency order over the start-up results and the
// platform pieces the host supplies (the network-interface monitor and the probe's HTTP sender):
// the backend gateway and the signed-in session, the version and security gates, connectivity,
// session time, settings, risk policy and guard, and notifications. The state container reaches
// them through the providers below; the window overrides `windowServicesProvider` with its own.
//
// Sign-in drives the per-user parts: session time starts for the new user and stops at sign-out,
// and the suspension flag is read again. Loop thread only.

#include <functional>
#include <memory>

#include "app/core/preferences/preferences.h"
#include "app/window/startup.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/market_data/application/market_stream_health_tracker.h"
#include "app/core/connectivity/connectivity_controller.h"
#include "app/core/device/device_info_service.h"
#include "app/core/guards/app_guards.h"
#include "app/features/notifications/application/notification_center.h"
#include "app/features/notifications/application/push_notifications.h"
#include "app/core/session/user_session_service.h"
#include "app/features/settings/application/risk_control_service.h"
#include "app/features/settings/application/risk_policy.h"
#include "app/features/settings/application/user_settings.h"
#include "app/features/strategies/application/own_strategies_control.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "app/features/workspace/application/workspace_positions.h"
#include "app/features/brokers/data/broker_repository.h"
#include "app/features/portfolio/application/portfolio_risk_inputs.h"
#include "app/core/state/provider_container.h"
#include "domain/services/supabase_service.h"
#include "domain/telemetry/analytics_service.h"
#include "domain/core/subscription.h"

namespace zedevid {

class HttpSender;
class NetworkInterfaceMonitor;

// The account's own bookkeeping when the program comes back or goes away (the open and close
// times on the user's row); the account services install theirs.
struct AccountSessionHooks {
  std::function<void()> onAppResumed;
  std::function<void()> onAppPaused;
};

struct WindowServiceInputs {
  EventLoop* loop = nullptr;
  std::shared_ptr<Preferences> preferences;
  StartupInfo startup;
  std::shared_ptr<SupabaseClient> client;  // none without a backend
  NetworkInterfaceMonitor* monitor = nullptr;
  HttpSender* probeSender = nullptr;
  // Pauses a strategy on its runners (the risk guard's trip); without one every pause fails.
  OwnStrategiesControl::Pause pauseStrategy;
};

class WindowServices {
 public:
  explicit WindowServices(WindowServiceInputs inputs);
  ~WindowServices();
  WindowServices(const WindowServices&) = delete;
  WindowServices& operator=(const WindowServices&) = delete;

  // After the first frame, in this order: push messaging, `afterPush` (the window's own starts),
  // the account's resume, session time for a restored session, the risk guard's first look. The
  // program starts resumed without a resume event, so this is what starts the accounting at launch.
  void start(const std::function<void()>& afterPush = {});
  void setAccountSession(AccountSessionHooks hooks) { account_ = std::move(hooks); }
  void accountResumed() {
    if (account_.onAppResumed) account_.onAppResumed();
  }
  void accountPaused() {
    if (account_.onAppPaused) account_.onAppPaused();
  }

  const StartupInfo& startup() const { return inputs_.startup; }
  EventLoop& loop() { return *inputs_.loop; }
  SupabaseService& gateway() { return gateway_; }
  // The device rows of sign-ins and push tokens; none without a preferences store.
  DeviceInfoService* deviceInfo() { return deviceInfo_.get(); }
  AppLifecycleNotifier& lifecycle() { return lifecycle_; }
  AuthRepository& auth() { return auth_; }
  AppVersionGuard& versionGuard() { return versionGuard_; }
  SecurityGuard& securityGuard() { return securityGuard_; }
  ConnectivityController& connectivity() { return *connectivity_; }
  UserSessionService& sessionTime() { return *sessionTime_; }
  SettingsService& settings() { return *settings_; }
  RiskPolicyService& riskPolicy() { return *riskPolicy_; }
  RiskControlService& riskGuard() { return *riskGuard_; }
  NotificationService& notifications() { return *notifications_; }
  PushNotificationService& push() { return push_; }
  NotificationRepository& notificationRepository() { return notificationRepository_; }
  // The user's own strategies; the container's strategy repository entry is this one.
  const std::shared_ptr<StrategyByMarketRepository>& strategyRepository() { return strategyRepository_; }
  // The window's live market streams, as the connectivity controller watches them.
  const std::shared_ptr<MarketStreamHealthTracker>& streamHealth() const { return streams_; }
  WorkspacePositions& positions() { return positions_; }
  // What the risk guard measures: those positions and the runner-written figures of the accounts.
  PortfolioRiskInputs& riskInputs() { return riskInputs_; }
  // The state container's analytics entry; none without a backend.
  AnalyticsService* analytics() { return analytics_.get(); }

 private:
  void onAuthEvent(const AuthEvent& event);

  WindowServiceInputs inputs_;
  SupabaseService gateway_;
  SystemDevicePlatform devicePlatform_;
  // None without a preferences store, whose installation id it keeps.
  std::unique_ptr<DeviceInfoService> deviceInfo_;
  AppLifecycleNotifier lifecycle_;
  std::unique_ptr<AnalyticsService> analytics_;
  AuthRepository auth_;
  AppVersionGuard versionGuard_;
  SecurityGuard securityGuard_;
  // Shared with the state container, whose feeds report to it.
  std::shared_ptr<MarketStreamHealthTracker> streams_;
  // The open positions of the workspace on screen, which the reconciliation and the risk guard read.
  WorkspacePositions positions_{*inputs_.loop};
  BrokerRepository accountRows_{gateway_, [this] { return auth_.currentUserId(); }};
  PortfolioRiskInputs riskInputs_{*inputs_.loop, positions_, [this] { return positions_.account().key; }};
  std::shared_ptr<StrategyByMarketRepository> strategyRepository_;
  std::unique_ptr<OwnStrategiesControl> strategies_;
  SensoryFeedback feedback_;
  IncidentFlightRecorder recorder_;
  std::unique_ptr<NetworkConnectivityService> network_;
  std::unique_ptr<ConnectivityController> connectivity_;
  GatewaySessionTimeBackend sessionBackend_;
  std::unique_ptr<UserSessionService> sessionTime_;
  UserSettingsRepository settingsRepository_;
  std::unique_ptr<SettingsService> settings_;
  RiskPolicyRepository riskRepository_;
  std::unique_ptr<RiskPolicyService> riskPolicy_;
  NotificationRepository notificationRepository_;
  std::unique_ptr<NotificationService> notifications_;
  ThreadRiskWorker worker_;
  std::unique_ptr<RiskControlService> riskGuard_;
  PushNotificationService push_;
  AccountSessionHooks account_;
  Subscription authListener_;
  Subscription restoredListener_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

extern const Provider<std::shared_ptr<WindowServices>> windowServicesProvider;

}  // namespace zedevid
