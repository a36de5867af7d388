#pragma once

// Everything one window owns: its event loop, its services and state container, its router and
// its screens. The window shows exactly one of the force-update, account-suspended and maintenance
// screens or the routed application, which is wrapped in the network status overlay. The main
// window and every further window are instances of this; they share only the program's
// preferences (and through them the language and palette choices).

#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/features/workspace/application/price_alert_store.h"
#include <optional>
#include <string>
#include <vector>

#include "app/features/ai/data/video_transcript_source.h"
#include "app/features/market_data/application/market_data_providers.h"
#include "app/features/runner/application/emergency_failover_service.h"
#include "app/features/runner/data/cloud_vps_service.h"
#include "app/features/runner/presentation/runner_screen_deps.h"
#include "app/features/strategies/application/strategy_runner_actions.h"
#include "app/features/strategies/application/strategy_backup_service.h"
#include "app/features/navigation/domain/root_gates.h"
#include "app/window/startup.h"
#include "app/core/state/provider_container.h"
#include "app/core/telemetry/global_error_handlers.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/window/error_handling.h"
#include "app/window/qt_event_loop.h"
#include "app/routing/navigator.h"
#include "app/core/widgets/screen.h"
#include "app/core/windows/window_host.h"
#include "domain/core/json.h"
#include "domain/history/historical_data_downloader_service.h"
#include "domain/core/subscription.h"

class QStackedWidget;

namespace zedevid {

class SnapshotFileDialog;

class AccountServices;
class DesktopNotifications;
class BackgroundWorker;
class HomeShell;
struct HistoryPlatform;
struct BacktesterPlatform;
class HttpSender;
class OVHttpService;
class ErrorTelemetry;
class HttpTransport;
class VideoImportController;
class NetworkInterfaceMonitor;
class NetworkStatusOverlay;
class GuidedTourOverlay;
class NetworkThread;
class Preferences;
class RouterHost;
class SessionKeeper;
class RunnerRepository;
class SecureCredentialStore;
class UserAiKeys;
struct AiCopilotDeps;
struct ForgeExtraTab;
struct WorkspacePanelFactories;
class StagingEnvironmentBanner;
class WindowServices;

// Logs entries that fail to build and hands them on to crash telemetry; the window's container
// reports every failure to it.
class ProviderFailureLogger final : public ProviderObserver {
 public:
  void providerDidFail(std::string_view name, const std::exception_ptr& error) override;
  void forwardTo(ProviderObserver* next) { next_ = next; }

 private:
  ProviderObserver* next_ = nullptr;
};

class WindowApplication {
 public:
  struct Options {
    std::shared_ptr<Preferences> preferences;
    // Replacements of this window's providers (tests).
    std::vector<Override> overrides;
    std::string initialLocation = "/login";
    StartupInfo startup;
    std::shared_ptr<SupabaseClient> client;
    // The platform's pieces; the window makes Qt's monitor and a libcurl sender when absent.
    NetworkInterfaceMonitor* monitor = nullptr;
    HttpSender* probeSender = nullptr;
    // Opens web pages and mail links; the desktop's own programs when absent (tests record them).
    std::function<void(const std::string& url)> openExternal;
    // Where strategy files are saved and picked; the desktop's file dialogs when absent.
    std::shared_ptr<StrategyFileDialogs> strategyFiles;
    // Where chart snapshots are saved; the desktop's save dialog when absent.
    std::shared_ptr<SnapshotFileDialog> chartSnapshotFiles;
    // Where the backtester saves its exports; the desktop's save dialog when absent.
    std::shared_ptr<BacktesterPlatform> backtesterPlatform;
    // A workspace sub-window: no gates, no routes of the main window.
    bool subWindow = false;
    std::string windowId;
    // A sub-window's JSON object of start arguments (window type, main window, broker, ...).
    Json windowArguments;
    // The program's windows; a window without one can open no others.
    std::shared_ptr<WindowHost> windowHost;
    // The program's secret store, shared by its windows. Absent: the window opens one, the desktop
    // keychain or else the private file beside the preferences (a memory store without preferences).
    std::shared_ptr<SecureCredentialStore> secrets;
    // The exchanges' and market-data services' hosts: their streams, and their REST and finance
    // hosts (history and market search).
    MarketDataHosts marketData;
    HistoricalDataHosts historyHosts;
    // The caption service (none by default) and the oEmbed host of the video importer.
    VideoSourceHosts videoSources;
    // The brokers' hosts of the runner's emergency path.
    FailoverHosts failoverHosts;
    // The cloud hosts runner servers are ordered from, the runner image they start (pinned by
    // digest) and the public key the live link's tunnel signs in with.
    CloudHosts cloudHosts;
    std::string runnerImage;
    std::optional<std::string> runnerSshPublicKey;
    std::optional<std::string> runnerSshKeyFile;
    // Picks a candle file to import (the desktop's open dialog when absent).
    std::function<std::optional<std::filesystem::path>()> pickCandleFile;
  };

  explicit WindowApplication(Options options);
  ~WindowApplication();
  WindowApplication(const WindowApplication&) = delete;
  WindowApplication& operator=(const WindowApplication&) = delete;

  QMainWindow& window() { return *window_; }
  RouterHost& router() { return *router_; }
  // The window's navigation as its screens see it.
  Navigator& navigator() { return *navigator_; }
  ProviderContainer& container() { return *container_; }
  WindowServices& services() { return *services_; }
  QtEventLoop& loop() { return loop_; }
  AccountServices& accounts() { return *accounts_; }
  // Where sign-in tokens and every other secret of this window are kept.
  SecureCredentialStore& secrets() { return *secrets_; }
  const ScreenContext& context() const { return context_; }
  RootGate gate() const { return gate_; }
  HomeShell* shell() const { return shell_; }
  NetworkStatusOverlay* overlay() const { return overlay_; }
  StagingEnvironmentBanner* stagingBanner() const { return banner_; }
  bool isSubWindow() const { return subWindow_; }
  const std::string& windowId() const { return windowId_; }
  const Json& windowArguments() const { return windowArguments_; }
  UiCrashTelemetry& crashTelemetry() { return *telemetry_; }
  GlobalErrorHandlers& errorHandlers() { return *errorHandlers_; }

  // A link of the backend's mail that the desktop handed over or the user pasted: a recovery link
  // leads to the new-password panel, a confirmation link to sign-in with a confirmation message.
  void openLink(const std::string& link);

  // Platform lifecycle events reach the services as the root's table says.
  void onLifecycle(LifecycleEvent event);
  // The toolkit's application state, turned into lifecycle events (main window only). The program
  // starts resumed: its first activation is the launch, not a resume.
  void onApplicationState(Qt::ApplicationState state);

 private:
  void apply();
  void updateGate();
  // The onboarding state the shell and the settings tab show.
  void watchOnboarding();
  // The release notes' and the guided tours' dialogs and records.
  void installOnboardingHooks();
  // The platform status of the signed-in account (none signed out).
  void followSystemStatus();
  void onShellCreated();
  void addPages();
  SettingsTab::Tiles settingsTiles();
  // The user's AI keys, made on first use.
  UserAiKeys& aiKeys();
  // The parts of one new copilot conversation.
  AiCopilotDeps copilotDeps();
  // The workspace panels' content: the backtester's figures, the strategy editor, the AI chat.
  WorkspacePanelFactories workspacePanels(std::function<ForgeExtraTab()> editorExtraTab);
  // The one transcript source of the hub's importer and the chat input's import (made on first use).
  VideoTranscriptSource& videoTranscriptSource();
  // The video importer's screen over the window's one importer (made on first use).
  Screen* videoImporter(QWidget* parent);
  // The screens the runner's pages open that other parts build, and the runner actions handed to
  // the strategy screens.
  RunnerOpeners runnerOpeners();
  std::shared_ptr<StrategyRunnerActions> runnerActions();
  std::shared_ptr<HistoryPlatform> historyPlatform(const HistoricalDataHosts& hosts,
                                                   std::function<std::optional<std::filesystem::path>()> pick);
  std::shared_ptr<BacktesterPlatform> backtesterPlatform();
  std::shared_ptr<MarketDataPlatform> marketDataPlatform(const MarketDataHosts& hosts);
  std::shared_ptr<StrategyFileDialogs> strategyFileDialogs();

  QtEventLoop loop_;
  ProviderFailureLogger observer_;
  bool subWindow_ = false;
  // A sub-window that shows one chart rather than a workspace.
  bool chartWindow_ = false;
  std::string windowId_;
  Json windowArguments_;
  std::unique_ptr<NetworkThread> network_;
  std::unique_ptr<HttpTransport> transport_;
  std::unique_ptr<HttpSender> sender_;
  // The runner's direct broker path sends through the transport, outside the outside-services client.
  std::unique_ptr<HttpSender> brokerSender_;
  std::unique_ptr<OVHttpService> http_;
  Subscription httpErrors_;
  std::unique_ptr<ErrorTelemetry> errorTelemetry_;
  Subscription errorTelemetryForward_;
  std::unique_ptr<NetworkInterfaceMonitor> monitor_;
  std::unique_ptr<BackgroundWorker> historyWorker_;
  // The chart engine's worker (volume profiles of long histories).
  std::unique_ptr<BackgroundWorker> chartWorker_;
  std::shared_ptr<SecureCredentialStore> secrets_;
  std::shared_ptr<WindowServices> services_;
  std::unique_ptr<AccountServices> accounts_;
  std::shared_ptr<SupabaseClient> client_;
  std::unique_ptr<SessionKeeper> sessionKeeper_;
  std::unique_ptr<RunnerRepository> runners_;
  std::unique_ptr<UserAiKeys> aiKeys_;
  std::shared_ptr<StrategyRunnerActions> runnerActions_;
  VideoSourceHosts videoSources_;
  std::unique_ptr<VideoTranscriptSource> videoSource_;
  // Lives as long as the window, so leaving the hub loses neither a running import nor its result.
  std::shared_ptr<VideoImportController> videoImport_;
  std::unique_ptr<ApiTelemetry> crashSink_;
  std::unique_ptr<UiCrashTelemetry> telemetry_;
  std::unique_ptr<TelemetryProviderObserver> telemetryObserver_;
  std::unique_ptr<GlobalErrorHandlers> errorHandlers_;
  std::unique_ptr<ErrorHandlerRegistration> errorRegistration_;
  std::unique_ptr<ProviderContainer> container_;
  // The open positions' feed from the container (ends before it).
  std::shared_ptr<void> positionsWiring_;
  // The signed-in user's price alerts (none without a preferences folder).
  std::unique_ptr<PriceAlertStore> alerts_;
  // The desktop's notifications (a price alert that fired).
  std::unique_ptr<DesktopNotifications> notifications_;
  std::shared_ptr<Preferences> preferences_;
  // Outlives the window, whose pages hold it.
  std::unique_ptr<Navigator> navigator_;
  std::unique_ptr<QMainWindow> window_;
  QStackedWidget* root_ = nullptr;
  NetworkStatusOverlay* overlay_ = nullptr;
  StagingEnvironmentBanner* banner_ = nullptr;
  GuidedTourOverlay* tourOverlay_ = nullptr;
  QWidget* gateScreen_ = nullptr;
  RouterHost* router_ = nullptr;
  HomeShell* shell_ = nullptr;
  RootGate gate_ = RootGate::routedApplication;
  ScreenContext context_;
  std::function<void(const std::string& url)> openExternal_;
  std::shared_ptr<SnapshotFileDialog> chartSnapshotFiles_;
  Subscription themeSubscription_;
  Subscription localeSubscription_;
  Subscription tourSubscription_;
  Subscription unreadSubscription_;
  bool seenActive_ = false;
  std::optional<std::string> statusUser_;
  Subscription versionListener_, securityListener_, authListener_;
};

}  // namespace zedevid
