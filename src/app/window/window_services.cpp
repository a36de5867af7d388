/*
 * Builds a window's services over one backend gateway, wires them together and takes them down
 * again in dependency order. The constructor connects the gateway first, because analytics exists
 * only with an initialized one, and then builds the services that hold references to each other.
 * `start` sets off the launch work once, and from then on auth events start or stop session time,
 * refresh or clear the risk inputs and set the security guard. Callbacks capture `this`, so the
 * order of teardown matters as much as that of construction.
 */
#include "app/window/window_services.h"

#include <stdexcept>

#include "app/core/connectivity/network_connectivity_service.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

// "1.4.2+87" gives "1.4.2" and "87". Without a plus, `find` returns `npos`, so the first `substr`
// takes the whole text and the build part stays empty.
PackageInfo packageInfoOf(const std::string& text) {
  const auto plus = text.find('+');
  return PackageInfo{text.substr(0, plus), plus == std::string::npos ? "" : text.substr(plus + 1)};
}

std::unique_ptr<DeviceInfoService> deviceInfoOf(DevicePlatform& platform, Preferences* preferences) {
  if (preferences == nullptr) return nullptr;
  return std::make_unique<DeviceInfoService>(platform, preferences->store());
}

// The backend client is given before anything that reads or writes through the gateway is built.
SupabaseService& connected(SupabaseService& gateway, const std::shared_ptr<SupabaseClient>& client) {
  // Returning the same gateway lets the constructor set the client inside its initializer list,
  // ahead of the analytics check below.
  if (client) gateway.setClient(client);
  return gateway;
}

// Events that could not be sent wait in the preferences, so a restart while offline loses none.
std::unique_ptr<AnalyticsService> analyticsOf(SupabaseService& gateway, const StartupInfo& startup,
                                              const std::shared_ptr<Preferences>& preferences) {
  // Null here means no analytics at all, so whoever uses the result has to test it first.
  if (!gateway.isInitialized()) return nullptr;
  std::shared_ptr<AnalyticsPersistenceDelegate> queue;
  if (preferences) {
    // The pointer aims at the store but shares ownership of the preferences, which keeps the store
    // alive for as long as the queue holds it.
    queue = std::make_shared<SharedPreferencesAnalyticsPersistenceDelegate>(
        std::shared_ptr<PreferencesStore>(preferences, &preferences->store()));
  }
  auto analytics = std::make_unique<AnalyticsService>(gateway, queue, startup.visitorId, startup.appVersion);
  analytics->init(startup.visitorId, startup.appVersion);
  return analytics;
}

AppVersionInfo versionInfoOf(const std::string& text) {
  AppVersionInfo info;
  const auto plus = text.find('+');
  info.version = text.substr(0, plus);
  info.buildNumber = plus == std::string::npos ? "" : text.substr(plus + 1);
  return info;
}

}  // namespace

// Members are initialized in the order the class declares them, not the order of this list.
// `inputs_` has to stay first, since the gateway and several default initializers dereference its
// loop, and `analytics_` must precede `auth_`, which takes its pointer.
WindowServices::WindowServices(WindowServiceInputs inputs)
    : inputs_(std::move(inputs)),
      gateway_(*inputs_.loop),
      devicePlatform_(packageInfoOf(inputs_.startup.appVersion)),
      deviceInfo_(deviceInfoOf(devicePlatform_, inputs_.preferences.get())),
      analytics_(analyticsOf(connected(gateway_, inputs_.client), inputs_.startup, inputs_.preferences)),
      auth_(gateway_, deviceInfo_.get(), analytics_.get()),
      versionGuard_(gateway_, versionInfoOf(inputs_.startup.appVersion)),
      securityGuard_(gateway_),
      streams_(std::make_shared<MarketStreamHealthTracker>(*inputs_.loop)),
      recorder_([loop = inputs_.loop] { return loop->now(); }),
      sessionBackend_(gateway_),
      settingsRepository_(gateway_),
      riskRepository_(gateway_, *inputs_.loop),
      notificationRepository_(gateway_, *inputs_.loop),
      worker_(*inputs_.loop) {
  if (inputs_.monitor == nullptr || inputs_.probeSender == nullptr) {
    throw std::invalid_argument("a window needs a network-interface monitor and a probe sender");
  }
  ConnectivityProbeSettings probe = inputs_.startup.probe;
  probe.backendUrl = inputs_.startup.supabaseUrl;
  network_ = std::make_unique<NetworkConnectivityService>(*inputs_.monitor, *inputs_.probeSender, *inputs_.loop, probe);
  ConnectivityController::RecoveryTelemetry recovery;
  // Without analytics the callback stays empty and no recovery is logged.
  if (analytics_) {
    recovery = [this](int outageSeconds, int attempts) {
      UserActionDetails details;
      details.metadata = Json{{"outage_seconds", outageSeconds}, {"reconnect_attempts", attempts}};
      analytics_->logUserAction("network_recovery", AnalyticsFeature::system, details);
    };
  }
  connectivity_ = std::make_unique<ConnectivityController>(*network_, *streams_, positions_, recorder_, feedback_,
                                                           *inputs_.loop, recovery);
  sessionTime_ = std::make_unique<UserSessionService>(
      sessionBackend_, inputs_.preferences ? &inputs_.preferences->store() : nullptr, *inputs_.loop);
  settings_ = std::make_unique<SettingsService>(settingsRepository_, auth_, *inputs_.loop);
  // Registered once `settings_` exists, since the callback dereferences it. Other connection
  // states pass without effect.
  restoredListener_ = connectivity_->onStateChanged().listen([this](const ConnectivityState& state) {
    if (state.status == ConnectionStatus::reconnected) settings_->connectionRestored();
  });
  RiskPolicyService::SavedHook saved;
  if (analytics_) {
    saved = [this](const UserRiskPolicy& p) {
      analytics_->logEvent(AnalyticsEventType::riskSettingsUpdated, AnalyticsFeature::system, std::nullopt,
                           Json{{"max_daily_drawdown_percent", p.maxDailyDrawdownPercent},
                                {"max_open_positions", p.maxOpenPositions},
                                {"max_leverage", p.maxLeverage}});
    };
  }
  riskPolicy_ = std::make_unique<RiskPolicyService>(riskRepository_, auth_, saved);
  notifications_ = std::make_unique<NotificationService>(notificationRepository_, auth_);
  strategyRepository_ = std::make_shared<StrategyByMarketRepository>(gateway_);
  strategies_ = std::make_unique<OwnStrategiesControl>(*strategyRepository_, auth_, inputs_.pauseStrategy ? inputs_.pauseStrategy : OwnStrategiesControl::unavailable());
  riskGuard_ = std::make_unique<RiskControlService>(auth_, *riskPolicy_, riskInputs_, *strategies_, notificationRepository_,
                                                    *inputs_.loop, &worker_);
  // Comes after every service that `onAuthEvent` reaches has been built.
  authListener_ = auth_.authStateChanges().listen([this](const AuthEvent& event) { onAuthEvent(event); });
  versionGuard_.start();
  // The account counts as not suspended until a fetch made after an auth event answers otherwise.
  securityGuard_.start(false);
}

WindowServices::~WindowServices() {
  // Before the services it reaches go.
  authListener_.close();
  // Its callback calls `settings_`, which is reset further down.
  restoredListener_.close();
  // The guard goes first because it holds references to the strategies control and the risk
  // policy. Analytics goes after the risk policy and connectivity, whose callbacks log through it.
  riskGuard_.reset();
  strategies_.reset();
  notifications_.reset();
  riskPolicy_.reset();
  settings_.reset();
  if (sessionTime_) sessionTime_->dispose();
  sessionTime_.reset();
  connectivity_.reset();
  if (network_) network_->dispose();
  network_.reset();
  analytics_.reset();
  gateway_.setClient(nullptr);
}

// `afterPush` runs before `accountResumed`, so account hooks it installs still get the launch's
// resume.
void WindowServices::start(const std::function<void()>& afterPush) {
  push_.initialize();
  if (afterPush) afterPush();
  accountResumed();
  // Signed out, no session starts here; a later sign-in event starts it.
  if (const auto user = auth_.currentUserId()) sessionTime_->startSession(*user);
  sessionTime_->onAppResumed();
  riskInputs_.setRows([this](std::function<void(std::optional<std::vector<LinkedBrokerAccount>>)> done) {
    accountRows_.fetchAccounts(std::nullopt, [done](Outcome<std::vector<LinkedBrokerAccount>> rows) {
      // A failed fetch is passed on as no value, which keeps it distinct from an account list that
      // is empty.
      if (!rows) return done(std::nullopt);
      done(std::move(rows).value());
    });
  });
  // Comes after `setRows`, so the first evaluation already has its source of account rows.
  riskGuard_->evaluateRisk();
}

void WindowServices::onAuthEvent(const AuthEvent& event) {
  const auto user = auth_.currentUserId();
  // An event that leaves no current user is handled like a sign-out, whatever its kind.
  if (event.change == AuthChange::signedOut || !user) {
    sessionTime_->stopSession();
    riskInputs_.clear();
    securityGuard_.start(false);
    return;
  }
  // Only a sign-in starts session time and refreshes the risk inputs; other events with a user
  // just read the suspension flag again.
  if (event.change == AuthChange::signedIn) sessionTime_->startSession(*user);
  if (event.change == AuthChange::signedIn) riskInputs_.refresh();
  // The answer may arrive after the window is gone. `alive_` is the last member and so is
  // destroyed first, after which `lock` yields null and `this` is not touched.
  const std::weak_ptr<int> alive = alive_;
  SecurityGuard::fetchSuspended(gateway_, *user, [this, alive](bool suspended) {
    if (alive.lock()) securityGuard_.start(suspended);
  });
}

const Provider<std::shared_ptr<WindowServices>> windowServicesProvider(
    "windowServicesProvider",
    [](Ref&) -> std::shared_ptr<WindowServices> {
      // Reading the entry without the window's override fails at once instead of handing out a
      // null pointer.
      throw std::logic_error("windowServicesProvider has no services: the window must provide them");
    },
    Lifetime::keepAlive);

}  // namespace zedevid
