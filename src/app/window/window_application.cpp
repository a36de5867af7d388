/*
 * Puts together one window of the program: services, provider container, router with its pages,
 * and the layers drawn over them. The constructor follows the dependencies: services fill the
 * container's overrides, the container feeds the pages, and the pages are registered before the
 * first navigation. The destructor releases the parts in a fixed order of its own. Main window and
 * sub-windows share this code; subWindow_ decides who keeps the session, guards risk, shows gates
 * and follows the account. Theme and language changes pass through apply, application states
 * through onLifecycle.
 */
#include "app/window/window_application.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QPointer>
#include <QVBoxLayout>

#include "app/core/widgets/desktop_notifier.h"
#include <QStandardPaths>
#include <QGuiApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include "app/core/connectivity/service_status.h"
#include "app/core/state/core_providers.h"
#include "app/features/chart/application/volume_profile_service.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/chart/presentation/chart_model_canvas.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/chart/presentation/missing_indicators_dialog.h"
#include "app/window/properties_section_host.h"
#include "app/window/user_indicator_favorites.h"
#include "app/features/data_management/application/data_management_providers.h"
#include "app/window/window_services.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/notifications/application/notifications_providers.h"
#include "app/features/settings/application/settings_providers.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/oauth_loopback.h"
#include "app/core/errors/exception_text.h"
#include "app/core/l10n/app_locale.h"
#include "app/core/network/error_stream_telemetry.h"
#include "app/core/network/http_service.h"
#include "app/features/navigation/application/shell_onboarding.h"
#include "app/routing/app_routes.h"
#include "app/core/theme/theme_style.h"
#include "app/features/runner/data/runner_repository.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/presentation/broker_degraded_banner.h"
#include "app/features/ai/data/ai_keys.h"
#include "app/features/authentication/presentation/account_tiles.h"
#include "app/features/ai/presentation/ai_keys_tile.h"
#include "app/features/ai/application/ai_chat_controller.h"
#include "app/features/ai/application/ai_providers.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"
#include "app/features/backtester/presentation/backtester_kpi_grid.h"
#include "app/features/backtester/presentation/backtester_report_cards.h"
#include "app/core/widgets/screen_saver_inhibitor.h"
#include "app/features/ai/presentation/ai_instructions_tab.h"
#include "app/features/ai/presentation/ai_manager_texts.h"
#include "app/core/preferences/preferences.h"
#include "app/features/ai/presentation/ai_pages.h"
#include "app/features/ai/presentation/ai_thoughts_dialog.h"
#include "app/features/strategies/application/strategy_reason_string_service.h"
#include "app/features/ai/application/video_import_controller.h"
#include "app/features/ai/presentation/video_importer_screen.h"
#include "app/features/strategies/application/strategy_hub_controller.h"
#include "app/features/strategies/presentation/strategy_control_buttons.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/session/session_keeper.h"
#include "app/core/widgets/scroll_wheel_guard.h"
#include "app/features/navigation/presentation/home_shell.h"
#include "app/core/widgets/network_status_banner.h"
#include "app/window/keychain_credential_store.h"
#include "app/window/qt_network_monitor.h"
#include "app/features/authentication/presentation/login_screen.h"
#include "app/features/authentication/presentation/authentication_texts.h"
#include "app/features/authentication/domain/auth_validators.h"
#include "app/core/widgets/qt_text.h"
#include "app/window/router_host.h"
#include "app/window/window_navigator.h"
#include "app/features/navigation/presentation/gate_screen.h"
#include "app/core/widgets/titled_page.h"
#include "app/features/notifications/presentation/notification_center_screen.h"
#include "app/features/settings/presentation/risk_settings_screen.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "app/features/strategies/application/community_providers.h"
#include "app/features/strategy_editor/domain/default_item_names.h"
#include "app/features/strategy_editor/application/strategy_builder_controller.h"
#include "app/features/walkthrough/application/walkthrough_controller.h"
#include "app/features/whats_new/data/whats_new_local_repository.h"
#include "app/features/whats_new/data/whats_new_remote_data_source.h"
#include "app/features/whats_new/presentation/whats_new_dialog.h"
#include "app/features/strategies/application/tour_strategy_choice.h"
#include "app/features/guided_tour/presentation/guided_tour_overlay.h"
#include "app/features/guided_tour/presentation/guided_tour_target_registry.h"
#include "app/features/guided_tour/presentation/tour_prompt.h"
#include "app/core/widgets/staging_banner.h"
#include "app/features/navigation/presentation/support_dialog.h"
#include "app/features/authentication/presentation/start_screen.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/market_data/application/sub_window_chart_providers.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/window/multi_window_app.h"
#include "app/features/authentication/presentation/authentication_pages.h"
#include "app/features/backtester/application/backtester_providers.h"
#include "app/features/backtester/presentation/backtester_pages.h"
#include "app/features/brokers/application/broker_providers.h"
#include "app/features/brokers/presentation/broker_connection_form.h"
#include "app/features/brokers/presentation/brokers_pages.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/community/presentation/community_pages.h"
#include "app/features/community/presentation/originality_meter.h"
#include "app/features/strategies/application/strategy_library_providers.h"
#include "app/features/strategies/presentation/strategies_pages.h"
#include "app/features/dashboard/presentation/dashboard_pages.h"
#include "app/features/ai/application/ai_engine_choice.h"
#include "app/features/data_management/presentation/data_management_pages.h"
#include "app/features/notifications/presentation/notifications_pages.h"
#include "app/features/portfolio/presentation/portfolio_pages.h"
#include "app/features/runner/presentation/runner_dialogs.h"
#include "app/features/runner/presentation/runner_pages.h"
#include "app/features/runner/presentation/runner_status_chip.h"
#include "app/features/runner/presentation/runner_strategy_actions.h"
#include "app/features/settings/presentation/settings_pages.h"
#include "app/features/strategy_editor/presentation/strategy_editor_pages.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/features/workspace/application/workspace_providers.h"
#include "app/features/walkthrough/presentation/walkthrough_pages.h"
#include "app/window/sub_window_chart_screen.h"
#include "app/features/workspace/presentation/workspace_pages.h"
#include "app/features/market_data/presentation/broker_workspace_empty_state.h"
#include "app/features/portfolio/application/portfolio_providers.h"
#include "app/features/portfolio/presentation/portfolio_risk_warning_widget.h"
#include "domain/logging/app_log.h"
#include "domain/services/http_transport.h"
#include "domain/services/network_thread.h"
#include "domain/services/url.h"

namespace zedevid {

namespace {

// The sign-up picture: one image file, read whole, neither scaled nor recompressed; none when the
// user cancels. An unreadable file is the picker's failure.
std::optional<std::string> pickAvatarFile(QWidget* parent) {
  const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(),
                                                    QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read the picture: " + toStd(file.errorString()));
  const QByteArray bytes = file.readAll();
  // The length is passed along, so zero bytes inside the image do not cut the string short.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

// Rethrows the error inside its own try block only to read its text. A null pointer, or an error
// that is not a std::exception, keeps "unknown error". The log line is written before the error
// goes on unchanged to next_, so the log has it even when no further observer is set.
void ProviderFailureLogger::providerDidFail(std::string_view name, const std::exception_ptr& error) {
  std::string detail = "unknown error";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    detail = e.what();
  } catch (...) {
  }
  AppLog::e("State entry failed: " + std::string(name), "ProviderObserver", detail);
  if (next_ != nullptr) next_->providerDidFail(name, error);
}

// The options' openExternal and chartSnapshotFiles are moved from right here, and overrides
// further down, so later code has to use the members or the local list instead. Many lambdas below
// name container_, router_ or window_ before these exist; that works because they run later, and a
// direct use at the same place would meet a null pointer.
WindowApplication::WindowApplication(Options options)
    : subWindow_(options.subWindow),
      windowId_(options.windowId),
      windowArguments_(options.windowArguments),
      preferences_(options.preferences),
      openExternal_(std::move(options.openExternal)),
      chartSnapshotFiles_(std::move(options.chartSnapshotFiles)) {
  // A sub-window whose start cannot be read opens nothing.
  std::optional<SubWindowSetup> subWindowSetup;
  if (subWindow_) subWindowSetup = runMultiWindowApp(windowId_, windowArguments_);
  // An unreadable start leaves chartWindow_ false and the setup empty. The overrides then get no
  // sub-window entries, and the first location is the one from the options.
  chartWindow_ = subWindowSetup && !subWindowSetup->start.isWorkspace();
  if (!openExternal_) openExternal_ = [](const std::string& url) { QDesktopServices::openUrl(QUrl(qs(url))); };
  NetworkInterfaceMonitor* monitor = options.monitor;
  // A monitor given in the options stays the caller's and has to outlive the services; monitor_ is
  // filled only when the window makes its own.
  if (monitor == nullptr) {
    monitor_ = std::make_unique<QtNetworkInterfaceMonitor>();
    monitor = monitor_.get();
  }
  // The network thread and transport serve the live market feeds and the history downloads even
  // when the connectivity probe is given its own sender.
  network_ = std::make_unique<NetworkThread>();
  // Each of these takes the one made just before it, so their order is fixed.
  transport_ = std::make_unique<HttpTransport>(*network_, loop_);
  sender_ = std::make_unique<CurlHttpSender>(*transport_);
  // A given probe sender replaces only the one handed to the services. The HTTP client made below
  // goes through sender_ in either case.
  HttpSender* sender = options.probeSender != nullptr ? options.probeSender : sender_.get();
  secrets_ = options.secrets;
  // The credentials come from the caller, else from a store beside the preferences file. Without
  // preferences there is no file to stand beside, and a MemoryCredentialStore takes the place.
  if (!secrets_) {
    secrets_ = options.preferences ? openCredentialStore(credentialFileBeside(options.preferences->store().file()))
                                   : std::make_unique<MemoryCredentialStore>();
  }
  WindowServiceInputs inputs;
  // The loop, the monitor and the sender are passed as bare pointers, so they have to outlive
  // services_.
  inputs.loop = &loop_;
  inputs.preferences = options.preferences;
  inputs.startup = options.startup;
  inputs.client = options.client;
  inputs.monitor = monitor;
  inputs.probeSender = sender;
  // The risk guard pauses through the runner control of the workspace on screen.
  inputs.pauseStrategy = [this](const std::string& strategyId, std::function<void(std::exception_ptr)> done) {
    // The container is made later in the constructor and released before the services. A pause
    // asked for outside that span is answered with UnavailableException, so the caller does not
    // wait for a reply that cannot come.
    if (!container_) return done(std::make_exception_ptr(UnavailableException()));
    container_->read(marketStreamingRepositoryProvider)->controlStrategy(StrategyControlAction::pause, strategyId,
                                                                         std::move(done));
  };
  services_ = std::make_shared<WindowServices>(std::move(inputs));
  // The one client for outside services: request telemetry once the analytics service exists, and
  // every published failure logged where the crash telemetry of the window finds it.
  http_ = std::make_unique<OVHttpService>(*sender_, loop_);
  // analytics() can be null, and the HTTP client then works without telemetry. The same check
  // stands before each event logged in this class.
  if (AnalyticsService* analytics = services_->analytics()) {
    http_->setAnalytics(std::make_shared<AnalyticsApiTelemetry>(*analytics));
  }
  httpErrors_ = http_->errorStream().listen([](const AppExceptionPtr& error) {
    if (error) AppLog::w("Outside service failed: " + error->toString(), "HttpService");
  });
  // Each published failure also becomes an error record and an error event of the analytics.
  if (AnalyticsService* analytics = services_->analytics()) {
    // The forwarding gets a reference to *errorTelemetry_, so the object is a member, made first,
    // and the destructor closes the forwarding before members are destroyed.
    errorTelemetry_ = std::make_unique<AnalyticsErrorTelemetry>(*analytics);
    errorTelemetryForward_ = forwardPublishedErrors(http_->errorStream(), *errorTelemetry_);
  }
  {
    // OAuth: the provider's page in the system browser, the session back through a loopback listener.
    std::unique_ptr<OAuthSignIn> oauth;
    // Without a client there is no backend address to open a provider's page for, so `oauth` stays
    // null and the account services are made without it.
    if (options.client) {
      oauth = std::make_unique<LoopbackOAuthSignIn>(services_->auth(), loop_, options.client->options().url,
                                                    [](const std::string& url) { return QDesktopServices::openUrl(QUrl(qs(url))); });
    }
    accounts_ = std::make_unique<AccountServices>(services_->auth(), secrets_,
                                                  options.preferences ? &options.preferences->store() : nullptr,
                                                  services_->deviceInfo(), std::move(oauth),
                                                  [this] { return pickAvatarFile(window_.get()); });
  }
  if (!subWindow_) {
    // The profile row's open and close times follow the program's launch, resume, pause and exit.
    AccountSessionHooks hooks;
    // Set for the main window only, so the states of a sub-window leave the profile row's times
    // alone.
    hooks.onAppResumed = [this] { accounts_->service().onAppResumed(); };
    hooks.onAppPaused = [this] { accounts_->service().onAppPaused(); };
    services_->setAccountSession(std::move(hooks));
  }
  // The main window keeps the signed-in session between runs; a kept one opens the signed-in shell.
  // Sub-windows neither keep nor restore it: a second refresh of the same token would spend it.
  if (options.client && !subWindow_) {
    client_ = options.client;
    sessionKeeper_ = std::make_unique<SessionKeeper>(accounts_->secrets());
    // The stored session is read before the keeper attaches to the client and restored after it.
    // Reading later could meet what the keeper has written since, and the restore already happens
    // while the keeper follows the client.
    const auto kept = sessionKeeper_->stored(loop_.now());
    sessionKeeper_->attach(*client_);
    if (kept) services_->auth().restoreSession(*kept);
  }
  // Crash telemetry and the error handlers come before anything that can fail on the loop.
  const bool hasClient = options.client != nullptr;
  telemetry_ = std::make_unique<UiCrashTelemetry>(
      [this]() -> ApiTelemetry* {
        // The sink is looked up at each report, not kept as a pointer. Without services or
        // analytics the answer is null; otherwise the first report makes crashSink_ and later ones
        // reuse it.
        AnalyticsService* analytics = services_ ? services_->analytics() : nullptr;
        if (analytics == nullptr) return nullptr;
        if (!crashSink_) crashSink_ = std::make_unique<AnalyticsApiTelemetry>(*analytics);
        return crashSink_.get();
      },
      [this] { return loop_.now(); },
      options.startup.appVersion, [this]() -> std::optional<double> {
        // A failure can be reported before the window is made or after it is gone, and then there
        // is no width to give.
        if (!window_) return std::nullopt;
        return static_cast<double>(window_->width());
      });
  // Failed sign-outs and deletions reach crash telemetry with the failure's text only.
  accounts_->screens().controller().setOperationalReporter([this](const std::string& action, const std::string& error) {
    telemetry_->reportOperationalError(action, error, AnalyticsFeature::auth);
  });
  telemetryObserver_ = std::make_unique<TelemetryProviderObserver>(*telemetry_);
  // The container gets observer_ further down. With this link a failed entry is logged first and
  // then passed to the telemetry.
  observer_.forwardTo(telemetryObserver_.get());
  errorHandlers_ = std::make_unique<GlobalErrorHandlers>(telemetry_.get(), [hasClient] { return hasClient; });
  errorRegistration_ = std::make_unique<ErrorHandlerRegistration>(errorHandlers_.get());
  // Errors on the loop are covered from here on; the window is added to the same registration as
  // soon as it exists.
  errorRegistration_->add(loop_.context());

  // The list is built in layers: the caller's overrides, then the sub-window's, then those of this
  // window. It is moved into the container in one go, so an entry pushed after that no longer
  // reaches it.
  auto overrides = std::move(options.overrides);
  if (subWindowSetup) overrides.insert(overrides.end(), subWindowSetup->overrides.begin(), subWindowSetup->overrides.end());
  overrides.push_back(preferencesProvider.overrideWithValue(options.preferences));
  // historyPlatform also makes historyWorker_, which the strategy report controller in
  // workspacePanels uses later.
  overrides.push_back(historyPlatformProvider.overrideWithValue(historyPlatform(options.historyHosts, options.pickCandleFile)));
  // Kept for videoTranscriptSource, which makes its source on first use, when the options are long
  // gone.
  videoSources_ = options.videoSources;
  overrides.push_back(backtesterPlatformProvider.overrideWithValue(
      options.backtesterPlatform ? options.backtesterPlatform : backtesterPlatform()));
  overrides.push_back(strategyFileDialogsProvider.overrideWithValue(
      options.strategyFiles ? options.strategyFiles : strategyFileDialogs()));
  overrides.push_back(marketDataPlatformProvider.overrideWithValue(marketDataPlatform(options.marketData)));
  brokerSender_ = std::make_unique<CurlHttpSender>(*transport_);
  // The platform is shared, yet it holds bare pointers to the broker sender, the credentials and
  // the network thread. These are members of this window, and the destructor releases the
  // container before the network thread.
  auto runner = std::make_shared<RunnerPlatform>();
  runner->brokerSender = brokerSender_.get();
  runner->secrets = secrets_.get();
  runner->failoverHosts = options.failoverHosts;
  runner->cloudHosts = options.cloudHosts;
  // Without a client the deployment's address and key keep their default values.
  if (options.client) {
    runner->deployment.backendUrl = options.client->options().url;
    runner->deployment.anonKey = options.client->options().anonKey;
  }
  runner->deployment.runnerImage = options.runnerImage;
  runner->deployment.sshAuthorizedKey = options.runnerSshPublicKey;
  runner->network = network_.get();
  runner->ssh.identityFile = options.runnerSshKeyFile;
  overrides.push_back(runnerPlatformProvider.overrideWithValue(runner));
  overrides.push_back(marketStreamHealthTrackerProvider.overrideWithValue(services_->streamHealth()));
  overrides.push_back(windowServicesProvider.overrideWithValue(services_));
  overrides.push_back(eventLoopProvider.overrideWithValue(&loop_));
  // The container gets a bare pointer. chartWorker_ is not among the parts the destructor releases
  // by hand, so it is still there when the container goes.
  chartWorker_ = std::make_unique<ThreadWorker>();
  overrides.push_back(chartWorkerProvider.overrideWithValue(chartWorker_.get()));
  overrides.push_back(supabaseServiceProvider.overrideWithValue(&services_->gateway()));
  overrides.push_back(authRepositoryProvider.overrideWithValue(&services_->auth()));
  overrides.push_back(strategyByMarketRepositoryProvider.overrideWithValue(services_->strategyRepository()));
  overrides.push_back(strategyAnalyticsProvider.overrideWithValue(services_->analytics()));
  {
    PropertiesSectionHostDeps host;
    // A function instead of a reference, because container_ is still null here: it is made from
    // the very list this entry goes into.
    host.container = [this]() -> ProviderContainer& { return *container_; };
    host.loop = &loop_;
    // UserIndicatorFavorites calls shared_from_this, so it has to be made as a shared pointer.
    host.favorites = std::make_shared<UserIndicatorFavorites>(services_->auth(), accounts_->users());
    host.popularity = [this](std::function<void(IndicatorPopularity)> done) {
      container_->read(myStrategyRepositoryProvider)->getIndicatorPopularity([done](auto counts) {
        // A failed count is answered with an empty IndicatorPopularity, so `done` is called either
        // way.
        done(counts ? std::move(counts).value() : IndicatorPopularity{});
      });
    };
    host.urls = desktopLinkOpener();
    // The accessor is captured, not the object, so the keys are made only when the host first asks
    // for them.
    host.keys = [this]() -> UserAiKeys& { return aiKeys(); };
    overrides.push_back(propertiesSectionHostProvider.overrideWithValue(makePropertiesSectionHost(std::move(host))));
  }
  overrides.push_back(youtubeImportControllerProvider.overrideWith([this](Ref& ref) {
    YoutubeImportDeps deps;
    // The video importer page uses the same accessor, so the two imports share one transcript
    // source.
    deps.extractTranscript = [this](const std::string& link, std::function<void(TranscriptResult)> done) {
      videoTranscriptSource().extractTranscript(link, std::move(done));
    };
    deps.imported = youtubeImportAnalytics(ref.watch(strategyAnalyticsProvider));
    return std::make_shared<YoutubeImportController>(std::move(deps));
  }));
  overrides.push_back(accountServicesProvider.overrideWithValue(accounts_.get()));
  overrides.push_back(guidedTourControllerProvider.overrideWith(
      [this] { return std::make_unique<GuidedTourController>(tourHooks()); }));
  overrides.push_back(walkthroughStepProvider.overrideWith([this] {
    WalkthroughController::Dependencies deps;
    deps.logEvent = [this](AnalyticsEventType type, const Json& metadata) {
      if (auto* analytics = services_->analytics()) {
        analytics->logEvent(type, AnalyticsFeature::onboarding, std::nullopt, metadata);
      }
    };
    deps.currentUserId = [this] { return services_->auth().currentUserId(); };
    // Completion is recorded in two places. The write of the profile row is not waited for, as its
    // callback does nothing. The write to the sign-in data below reports back: no value on
    // success, the error's text on failure. The redirect's hasSeenWalkthrough looks at the
    // signed-in user, not at the profile row.
    deps.markProfileRow = [this](const std::string& user) { accounts_->users().markWalkthroughCompleted(user, [] {}); };
    deps.markAuthMetadata = [this](std::function<void(std::optional<std::string>)> done) {
      services_->auth().markWalkthroughCompleted([done](Outcome<AuthUser> result) {
        done(result ? std::nullopt : std::optional<std::string>(errorText(result.error())));
      });
    };
    return std::make_unique<WalkthroughController>(std::move(deps));
  }));
  // The release notes: the acknowledged version in the preferences, the backend's notes, the
  // analytics and the dialog over this window.
  overrides.push_back(whatsNewControllerProvider.overrideWith([this] {
    WhatsNewController::Dependencies deps;
    deps.local = std::make_shared<WhatsNewLocalRepository>(preferences_.get());
    // The lambda below holds this shared pointer, so the source lives as long as the controller's
    // dependencies.
    auto remote = std::make_shared<WhatsNewRemoteDataSource>(&services_->gateway());
    deps.fetchRemote = [remote](std::function<void(std::vector<ReleaseNote>)> done) {
      remote->fetchRemoteReleaseNotes(std::move(done));
    };
    deps.logEvent = [this](const Json& metadata) {
      if (auto* analytics = services_->analytics()) {
        analytics->logEvent(AnalyticsEventType::ctaClicked, AnalyticsFeature::navigation, std::nullopt, metadata);
      }
    };
    // context_ and the window are read when the dialog opens, so it appears in the theme and
    // language of that moment.
    deps.showDialog = [this](bool forced, std::function<void()> closed) {
      WhatsNewNavigation navigation;
      navigation.push = [this](const std::string& route) { router_->push(route); };
      navigation.loop = &loop_;
      navigation.window = window_.get();
      showWhatsNewDialog(*container_, window_.get(), context_, forced, std::move(navigation), std::move(closed));
    };
    return std::make_unique<WhatsNewController>(std::move(deps));
  }));
  overrides.push_back(appVersionProvider.overrideWithValue(options.startup.appVersion));
  overrides.push_back(urlOpenerProvider.overrideWithValue(openExternal_));
  overrides.push_back(connectivityControllerProvider.overrideWithValue(&services_->connectivity()));
  overrides.push_back(appVersionGuardProvider.overrideWithValue(&services_->versionGuard()));
  overrides.push_back(securityGuardProvider.overrideWithValue(&services_->securityGuard()));
  overrides.push_back(userSessionServiceProvider.overrideWithValue(&services_->sessionTime()));
  overrides.push_back(httpServiceProvider.overrideWithValue(http_.get()));
  overrides.push_back(appLifecycleProvider.overrideWithValue(&services_->lifecycle()));
  overrides.push_back(settingsServiceProvider.overrideWithValue(&services_->settings()));
  overrides.push_back(userRiskPolicyProvider.overrideWithValue(&services_->riskPolicy()));
  overrides.push_back(riskControlServiceProvider.overrideWithValue(&services_->riskGuard()));
  overrides.push_back(notificationServiceProvider.overrideWithValue(&services_->notifications()));
  // Without a given host the entry is left as the provider defines it, not overridden with null.
  if (options.windowHost) overrides.push_back(windowHostProvider.overrideWithValue(options.windowHost));
  overrides.push_back(workspacePositionsProvider.overrideWithValue(&services_->positions()));
  // The alerts live in the folder of the preferences file. Without preferences alerts_ stays null
  // and so does the entry's value, so users of the store have to check it, as followSystemStatus
  // does.
  if (options.preferences) alerts_ = std::make_unique<PriceAlertStore>(loop_, options.preferences->store().file().parent_path());
  overrides.push_back(priceAlertStoreProvider.overrideWithValue(alerts_.get()));
  notifications_ = std::make_unique<QtDesktopNotifications>(QGuiApplication::windowIcon());
  overrides.push_back(desktopNotificationsProvider.overrideWithValue(notifications_.get()));
  overrides.push_back(displayWakelockProvider.overrideWithValue(&programDisplayWakelock()));
  for (Override& entry : workspaceOverrides()) overrides.push_back(std::move(entry));
  for (Override& entry : aiOverrides()) overrides.push_back(std::move(entry));
  // The chat function reaches the user's AI provider: its requests go through the window's client.
  overrides.push_back(aiStrategyRepositoryProvider.overrideWith([this](Ref& ref) {
    return std::make_shared<AiStrategyRepository>(*ref.watch(supabaseServiceProvider), http_.get());
  }));
  // Only the main window guards the charts' live strategies; backtests never register.
  if (!subWindow_) {
    PortfolioRiskInputs* riskInputs = &services_->riskInputs();
    PortfolioRiskManager::Sources risk;
    risk.account = [riskInputs](std::optional<SupportedBroker> broker) { return riskAccountOf(riskInputs->accounts(), broker); };
    riskManager_ = std::make_shared<PortfolioRiskManager>(&loop_, std::move(risk));
    // The number the event carries is not used: whatever changed in the accounts, the manager
    // computes its figures again from the sources.
    riskAccounts_ = riskInputs->onAccountsChanged().listen([manager = riskManager_.get()](const int&) { manager->recompute(); });
    overrides.push_back(portfolioRiskManagerProvider.overrideWithValue(riskManager_));
    // One manager stands under both entries: as the registry for the charts and as the manager the
    // warning strip reads. Two objects would part the registered charts from the figures. A
    // sub-window overrides neither, which is why riskBanner checks for null.
    overrides.push_back(chartRiskRegistryProvider.overrideWithValue(std::shared_ptr<ChartRiskRegistry>(riskManager_)));
  }
  overrides.push_back(portfolioRiskInputsProvider.overrideWithValue(&services_->riskInputs()));
  // Up to this line container_ may be used only inside lambdas that run later. The list is moved
  // from here and holds nothing of use afterwards.
  container_ = std::make_unique<ProviderContainer>(std::move(overrides), &observer_, &loop_);
  // Joins the container's entries with the positions service, so it needs both; the destructor
  // releases it before either of them.
  positionsWiring_ = connectWorkspacePositions(*container_, services_->positions());

  installScrollWheelGuard();
  window_ = std::make_unique<QMainWindow>();
  // In a sub-window this title lasts only until apply() replaces it with one in the program's
  // language.
  window_->setWindowTitle(subWindow_ ? QStringLiteral("Zedevid — ") + qs(options.windowId) : QStringLiteral("Zedevid"));
  // The screen's room up to 1440x900, never below the 1100x720 the layouts were drawn for.
  QSize initial(1100, 720);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize room = screen->availableGeometry().size();
    // Width and height are treated apart. A room of 1920x1040 is first cut to 1440x900 and stays
    // so; a room of 1280x700 passes the cut unchanged and is then raised to 1280x720. Without a
    // screen the size stays 1100x720.
    initial = initial.expandedTo(room.boundedTo(QSize(1440, 900)));
  }
  window_->resize(initial);
  errorRegistration_->add(window_.get());
  root_ = new QStackedWidget(window_.get());
  // The stack holds the routed application and, while a gate is closed, one gate screen on top of
  // it; updateGate chooses which one shows.
  window_->setCentralWidget(root_);

  AuthRepository& auth = *container_->read(authRepositoryProvider);
  AppRedirectHooks hooks;
  // The facts are read anew for each decision, so a sign-in or a password recovery counts at the
  // next refresh. With nobody signed in, hasSeenWalkthrough is false without looking at any user.
  hooks.facts = [&auth] {
    RedirectFacts facts;
    const auto user = auth.currentUser();
    facts.signedIn = user.has_value();
    facts.passwordRecovery = auth.isPasswordRecovery();
    facts.hasSeenWalkthrough = user && hasSeenWalkthrough(*user);
    return facts;
  };
  hooks.preferences = options.preferences;
  hooks.pageView = [this](const std::string& path) {
    if (auto* analytics = services_->analytics()) {
      analytics->logEvent(AnalyticsEventType::pageView, AnalyticsFeature::navigation, std::nullopt, Json{{"url_path", path}});
    }
  };
  // A sub-window gets an empty redirect and the hooks are dropped with it, so it neither sends the
  // user to the sign-in page nor logs page views through them.
  router_ = new RouterHost(appRouteTable(), subWindow_ ? GlobalRedirect{} : appRedirect(std::move(hooks)));
  // A sub-window's first page has nowhere to go back to.
  if (subWindow_) router_->setBackFallback(std::nullopt);
  router_->setShellBuilder([this](QStackedWidget* branches, QWidget* parent) -> QWidget* {
    HomeShell::Actions actions;
    actions.goBranch = [this](int branch) { router_->goBranch(branch); };
    actions.push = [this](const std::string& location) { router_->push(location); };
    actions.openExternal = openExternal_;
    actions.openWhatsNew = [this] { container_->notifier(whatsNewControllerProvider).showWhatsNewDialog(true); };
    actions.startMainTour = [this] { container_->notifier(guidedTourControllerProvider).startMainTour(); };
    actions.promptStrategyTour = [this] {
      // The check may answer after the shell has been destroyed. The QPointer is null by then, and
      // the function passed along says that the prompt has no place to appear.
      QPointer<HomeShell> shell(shell_);
      container_->notifier(guidedTourControllerProvider).checkAndPromptStrategyTour([shell] { return !shell.isNull(); });
    };
    // shell_ has to be set before onShellCreated, which works on it. The context is applied here
    // because apply() reaches only a shell that exists when it runs.
    shell_ = new HomeShell(branches, std::move(actions), parent, &loop_);
    shell_->applyContext(context_);
    onShellCreated();
    return shell_;
  });
  router_->setLocationListener([this] {
    // The location also changes on pages outside the shell, such as sign-in, when there may be no
    // shell yet.
    if (shell_ != nullptr) shell_->setCurrentBranch(router_->currentBranch());
  });
  // Comes after the container, the router and the shell builder, and before the first go, which
  // needs the pages to be known.
  addPages();

  const AppThemeStyle* style = container_->read(themeStyleProvider);
  NetworkBannerActions bannerActions;
  bannerActions.openStatusPage = [this] { openExternal_(std::string(kServiceStatusUrl)); };
  bannerActions.openDiagnostics = [this] {
    auto* sheet = new NetworkDiagnosticsSheet(*container_->read(connectivityControllerProvider), context_.language,
                                              *container_->read(themeStyleProvider), window_.get());
    // Nothing keeps a pointer to the sheet, so it has to delete itself when it is closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
  };
  overlay_ = new NetworkStatusOverlay(router_, *container_->read(connectivityControllerProvider),
                                      languageFromCode(container_->read(appLocaleProvider)), *style, bannerActions, root_);
  overlay_->setObjectName(QStringLiteral("routedApplication"));
  banner_ = new StagingEnvironmentBanner(overlay_, options.startup.staging, root_);
  // The layers wrap one another: the router lies in the network overlay, the overlay in the
  // staging banner, and the banner is the stack's page for the routed application. A gate screen
  // only covers this page, so the pages and their state are still there when the gate opens.
  root_->addWidget(banner_);
  // The tours' top layer over the routed application, main tour and strategy tour alike.
  tourOverlay_ = new GuidedTourOverlay(*container_, banner_);
  // The targets are looked up from the window, not from the overlay's parent, so a tour can point
  // at anything inside the window.
  tourOverlay_->setTargets(new GuidedTourTargetRegistry(window_.get()));

  themeSubscription_ = container_->listen(
      themeStyleProvider, [this](const AppThemeStyle* const*, const AppThemeStyle* const&) { apply(); });
  localeSubscription_ =
      container_->listen(appLocaleProvider, [this](const std::string*, const std::string&) { apply(); });
  // First run by hand, now that each layer it reaches exists. Placed any earlier it would call
  // through a null router_, banner_, overlay_ or tourOverlay_.
  apply();

  // A sub-window shows no gate, does not follow sign-ins here and reports no change of the
  // application's state, so these stay with the main window.
  if (!subWindow_) {
    versionListener_ = services_->versionGuard().onChanged().listen([this](const AppVersionGuardState&) { updateGate(); });
    securityListener_ = services_->securityGuard().onChanged().listen([this](const SecurityState&) { updateGate(); });
    authListener_ = auth.authStateChanges().listen([this](const AuthEvent&) {
      // The previous account's status stream ends before anything runs without its token.
      followSystemStatus();
      // Let the services see the event first; then the router moves the user.
      loop_.post([this] { router_->refresh(); });
    });
    // The guards already have a state, and the listeners above wait for changes, so the present
    // state is applied by hand.
    updateGate();
    // If the program is active already, the next Active state is a real return and counts as a
    // resume. If not, the first Active is still part of the launch, and onApplicationState lets it
    // pass without a resume.
    seenActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, window_.get(),
                     [this](Qt::ApplicationState state) { onApplicationState(state); });
  }
  // The first navigation comes when pages, shell builder, context and gates are ready, since it
  // may build a page at once.
  router_->go(subWindowSetup ? subWindowSetup->initialLocation : options.initialLocation);
  watchOnboarding();
  // After the first frame: push messaging, the main window's manager of its sub-windows (which
  // installs its call handler), the market data, the account's and the session's accounting, the
  // risk guard.
  QTimer::singleShot(0, window_.get(), [this, services = std::weak_ptr<WindowServices>(services_)] {
    // The timer belongs to the window and holds the services weakly, so nothing starts if either
    // is gone before the loop turns.
    if (auto s = services.lock()) {
      s->start([this] {
        if (!subWindow_) {
          // The values are not used here: reading an entry is what builds it. The calls below do
          // the same for entries that would otherwise wait until some page asked for them.
          container_->read(multiWindowManagerProvider);
          // The market data the workspaces, charts and sub-windows share: history, the chart rows
          // and the streaming repository of the workspace on screen.
          container_->read(candleServiceProvider);
          container_->read(chartProfileRepositoryProvider);
          container_->read(chartDrawingsRepositoryProvider);
          container_->read(marketStreamingRepositoryProvider);
          // The runner control plane: commands, the backend's clock and the emergency path.
          container_->read(emergencyFailoverServiceProvider);
          followSystemStatus();
        } else if (chartWindow_) {
          // A chart window builds its chart state from its arguments and the market's details.
          container_->read(subWindowWorkspaceInitProvider(windowArguments_));
        }
      });
    }
  });
}

// Gives the market data the loop, the network thread and the hosts. The hosts are copied before
// the program's name is written into them, because the copy would otherwise overwrite it.
std::shared_ptr<MarketDataPlatform> WindowApplication::marketDataPlatform(const MarketDataHosts& hosts) {
  auto platform = std::make_shared<MarketDataPlatform>();
  platform->loop = &loop_;
  platform->network = network_.get();
  // Candle mirrors, finance chart and market lists go through the window's one HTTP client.
  platform->transport = http_.get();
  platform->hosts = hosts;
  // Every market-data request names the program and its version.
  const std::string agent = "Zedevid/" + services_->startup().appVersion;
  // With version "1.4.0+27" the name sent is "Zedevid/1.4.0+27". It is set on the platform's own
  // copy, so the caller's hosts stay as they were.
  platform->hosts.history.exchangeAndFinance.userAgent = agent;
  platform->hosts.history.bybit.userAgent = agent;
  return platform;
}

// Both functions keep a cancelled dialog apart from a failure: cancelling gives false or no file,
// while a file that cannot be opened throws with the system's text.
std::shared_ptr<StrategyFileDialogs> WindowApplication::strategyFileDialogs() {
  auto dialogs = std::make_shared<StrategyFileDialogs>();
  dialogs->save = [this](const std::string& suggestedName, const std::string& bytes) {
    const QString path = QFileDialog::getSaveFileName(window_.get(), QString(), qs(suggestedName), QStringLiteral("JSON (*.json)"));
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      throw std::runtime_error("Cannot write the file: " + toStd(file.errorString()));
    }
    // write returns the number of bytes it took. Anything less than the whole text counts as a
    // failure, so a short file is not reported as saved.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
      throw std::runtime_error("Cannot write the file: " + toStd(file.errorString()));
    }
    return true;
  };
  dialogs->open = [this]() -> std::optional<PickedStrategyFile> {
    const QString path = QFileDialog::getOpenFileName(window_.get(), QString(), QString(), QStringLiteral("JSON (*.json)"));
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read the file: " + toStd(file.errorString()));
    const QByteArray bytes = file.readAll();
    // Only the file's name is passed on, without its folder, next to the bytes as they were read.
    return PickedStrategyFile{toStd(QFileInfo(path).fileName()), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
  };
  return dialogs;
}

// Meant to run once, from the constructor. A second call would replace historyWorker_ and leave
// the first platform with a pointer to a worker that is gone.
std::shared_ptr<HistoryPlatform> WindowApplication::historyPlatform(
    const HistoricalDataHosts& hosts, std::function<std::optional<std::filesystem::path>()> pick) {
  historyWorker_ = std::make_unique<ThreadWorker>();
  auto platform = std::make_shared<HistoryPlatform>();
  platform->loop = &loop_;
  platform->transport = http_.get();
  platform->hosts = hosts;
  // Written after the hosts are copied, as the copy would otherwise replace it.
  platform->hosts.userAgent = "Zedevid/" + services_->startup().appVersion;
  platform->worker = historyWorker_.get();
  QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  // With no data location the folder falls back to .local/share/Zedevid under the home folder, and
  // the candles then go into zedevid_cache/data_candles below that.
  if (support.isEmpty()) support = QDir::homePath() + QStringLiteral("/.local/share/Zedevid");
  platform->cacheFolder = std::filesystem::path(toStd(support)) / "zedevid_cache" / "data_candles";
  // A given picker takes the place of the file dialog, and the method returns before the dialog is
  // set up.
  if (pick) {
    platform->pickFile = std::move(pick);
    return platform;
  }
  platform->pickFile = [this]() -> std::optional<std::filesystem::path> {
    const QString file = QFileDialog::getOpenFileName(window_.get(), QString(), QString(), QStringLiteral("CSV (*.csv)"));
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(toStd(file));
  };
  return platform;
}

// Saving answers with the chosen path, with nothing when the user cancels, and with an exception
// when the file cannot be written.
std::shared_ptr<BacktesterPlatform> WindowApplication::backtesterPlatform() {
  auto platform = std::make_shared<BacktesterPlatform>();
  platform->saveFile = [this](const std::string& bytes, const std::string& name,
                              const std::string& contentType) -> std::optional<std::string> {
    // Only "application/json" gets the JSON filter; any other content type is offered as CSV.
    const QString filter = contentType == "application/json" ? QStringLiteral("JSON (*.json)") : QStringLiteral("CSV (*.csv)");
    const QString path = QFileDialog::getSaveFileName(window_.get(), QString(), qs(name), filter);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    // The write is tried only if the file opened. Either failure, and a short write too, ends in
    // the one exception below.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
      throw std::runtime_error("Cannot write " + toStd(path) + ": " + toStd(file.errorString()));
    }
    return toStd(path);
  };
  return platform;
}

// The order matters: first the detach event, which still needs the services, then the listeners,
// whose callbacks use `this`, then the window with its pages. The container follows, since its
// entries point at the services, and after the services come the transport and the network thread
// that carry their requests. A new member that uses one of these has to be released before it.
WindowApplication::~WindowApplication() {
  // The main window going away is the program's detach.
  if (!subWindow_ && services_) onLifecycle(LifecycleEvent::detach);
  // The keeper was made over the secrets of accounts_, so it stops following the client while
  // accounts_ still exists.
  if (sessionKeeper_ && client_) sessionKeeper_->detach(*client_);
  // The listeners end before the window and the services they reach.
  versionListener_.close();
  securityListener_.close();
  authListener_.close();
  themeSubscription_.close();
  localeSubscription_.close();
  httpErrors_.close();
  errorTelemetryForward_.close();
  tourSubscription_.close();
  unreadSubscription_.close();
  // Deletes the pages and also ends the timers and connections that have the window as their
  // context. What the pages captured, such as the container and the runner repository, is released
  // only after this.
  window_.reset();
  // The import controller fetches its transcripts from videoSource_, so it goes first.
  videoImport_.reset();
  videoSource_.reset();
  errorRegistration_.reset();
  positionsWiring_.reset();
  container_.reset();
  alerts_.reset();
  http_.reset();
  aiKeys_.reset();
  accounts_.reset();
  runners_.reset();
  services_.reset();
  transport_.reset();
  network_.reset();
}

// Runs once, from the constructor. Most of what is set up here are functions that capture `this`
// and build a page or panel only when it is opened. Objects handed over by reference are members,
// because the pages go on using them after this method has returned.
void WindowApplication::addPages() {
  PageRegistry& pages = *router_;
  // First what several features' pages are given.
  // The editor's AI Instructions tab comes from the AI feature.
  const std::function<ForgeExtraTab()> editorExtraTab = [this] {
    ForgeExtraTab tab;
    tab.meter = [this](QWidget* parent) {
      auto* meter = new StrategyOriginalityMeter(*container_, parent);
      QPointer<StrategyOriginalityMeter> shown(meter);
      // The editor may send a strategy after the meter has been destroyed; the QPointer is null by
      // then and the call does nothing.
      return std::pair<Screen*, std::function<void(const StrategyByMarket&)>>(meter, [shown](const StrategyByMarket& s) {
        if (shown) shown->setCurrent(s);
      });
    };
    tab.objectName = "tabAiInstructions";
    tab.label = [](Language language) { return ai_manager_texts::kTab.str(language); };
    tab.make = [this](const std::string& strategyId, QWidget* parent) -> Screen* {
      AiInstructionsDeps deps;
      deps.container = container_.get();
      deps.keys = &aiKeys();
      return new AiInstructionsTab(std::move(deps), strategyId, parent);
    };
    return tab;
  };
  // The chart area of the workspace: the market's chart view with its indicators.
  ChartViewServices chartServices;
  // The lambdas below take copies of chartServices, so a field set after them would be missing in
  // those copies. The copies share one favourites object through its pointer; the properties
  // panel's host has another with a list of its own.
  chartServices.loop = &loop_;
  chartServices.favorites = std::make_shared<UserIndicatorFavorites>(services_->auth(), accounts_->users());
  chartServices.popularity = [this](std::function<void(IndicatorPopularity)> done) {
    container_->read(myStrategyRepositoryProvider)->getIndicatorPopularity([done](auto counts) {
      done(counts ? std::move(counts).value() : IndicatorPopularity{});
    });
  };
  chartServices.urls = desktopLinkOpener();
  chartServices.files = chartSnapshotFiles_ ? chartSnapshotFiles_ : platformSnapshotFileDialog();
  chartServices.watchBrokerConnected = [this](SupportedBroker broker, bool isDemo, std::function<void(std::optional<bool>)> changed) {
    return container_->listen(
        brokerConnectedProvider(BrokerEnvKey{broker, isDemo}),
        [changed](const AsyncValue<bool>*, const AsyncValue<bool>& value) {
          // There are three answers: true, false, and no value while the entry is loading or has
          // failed. The last must not be read as "not connected".
          const bool* flag = value.valueOrNull();
          changed(flag != nullptr ? std::optional<bool>(*flag) : std::nullopt);
        },
        true);
  };
  const MarketPanelFactory workspaceChart = [this, chartServices](const MarketData& market, SupportedBroker broker, bool isDemo,
                                                                  QWidget* parent) -> Screen* {
    ChartParams params;
    params.broker = broker;
    params.isDemo = isDemo;
    params.epic = market.epic();
    // The period, price side and range are the workspace's: the host follows them.
    return new WorkspaceChartHost(*container_, params, chartServices, parent);
  };
  WindowNavigator::OpenWindow openWindow;
  if (subWindow_) {
    // Another account's workspace opens a window of its own, served by this window's main window.
    openWindow = [this](const std::string& brokerName, bool isDemo) {
      // The value is read only after it is known that the arguments are an object, that the key is
      // there and that it holds a string. In any other case the window with kMainWindowId is
      // asked.
      const auto main = windowArguments_.is_object() && windowArguments_.contains("mainWindowId") &&
                                windowArguments_["mainWindowId"].is_string()
                            ? windowArguments_["mainWindowId"].get<std::string>()
                            : std::string(kMainWindowId);
      openWorkspaceWindowOn(container_->read(windowHostProvider), main, brokerName, isDemo, std::nullopt,
                            [](Outcome<std::string> opened) {
                              if (!opened) AppLog::w("Could not open a workspace window", "WindowNavigator", errorText(opened.error()));
                            });
    };
  }
  // In the main window openWindow is left empty and the navigator gets an empty function. The
  // workspace screen below takes *navigator_ by reference, so the navigator is a member and is
  // made before it.
  navigator_ = std::make_unique<WindowNavigator>(*router_, std::move(openWindow));

  // The features' pages, in the feature order (lowest first). A later registration of a route
  // replaces an earlier one: the workspace screen replaces the market search that the market data
  // puts on the workspace route, and the AI feature frames the strategy hub.
  AuthenticationPages authentication;
  authentication.screens = &accounts_->screens();
  authentication.openUrl = [](const std::string& url) { QDesktopServices::openUrl(QUrl(qs(url))); };
  // Any name other than "dashboard" leads to the sign-in page.
  authentication.navigate = [this](const std::string& name) { router_->go(name == "dashboard" ? "/dashboard" : "/login"); };
  // A backend that did not answer at start still has its client: sign-in works once it answers.
  authentication.hasBackend = services_->gateway().isInitialized();
  authentication.followLink = [this](std::function<void(bool)> listener) {
    ConnectivityController& link = *container_->read(connectivityControllerProvider);
    const auto up = [](const ConnectivityState& s) {
      return s.status == ConnectionStatus::connected || s.status == ConnectionStatus::reconnected;
    };
    // The listener hears the present state at once and every later change after that. This call
    // has to come before the next line, which moves the listener away. Only connected and
    // reconnected count as up.
    listener(up(link.state()));
    return link.onStateChanged().listen([listener = std::move(listener), up](const ConnectivityState& s) { listener(up(s)); });
  };
  authentication.choices.setStyle = [this](ThemeStyleType type) { container_->notifier(themeStyleProvider).setStyle(type); };
  authentication.choices.setLocale = [this](std::string_view code) { container_->notifier(appLocaleProvider).setLocale(code); };
  registerAuthenticationPages(pages, std::move(authentication));
  registerProfilePages(pages, *container_);
  registerNotificationsPages(pages, *container_);
  // Leaving the walkthrough returns to the screen that pushed it (a replay from the settings or the
  // help dialog), else goes on to the dashboard (the first run, reached by the redirect).
  registerWalkthroughPages(pages, *container_, [this] {
    // The stack decides: with a page below this one the user goes back to it; without one, pop
    // would have nowhere to go.
    if (router_->canPop()) {
      router_->pop();
    } else {
      router_->go("/dashboard");
    }
  });
  registerDataManagementPages(pages, *container_, [this] { router_->go("/settings"); });
  registerSettingsPages(pages, *container_, *router_, [this] { return settingsTiles(); });
  registerMarketDataPages(pages, *container_, workspaceChart);
  registerStrategiesPages(pages, *container_, *router_);
  registerStrategyEditorPages(pages, *container_, *router_, editorExtraTab);
  registerBacktesterPages(
      pages, *container_,
      [](std::shared_ptr<chart::Chart> chart, QWidget* parent) -> QWidget* {
        return new ChartModelCanvas(std::move(chart), parent);
      },
      [this](QWidget* parent, Resolution resolution, const StrategyByMarket* strategy, Language language,
             std::function<void(DownloadedBundleResult)> inject) {
        openHistoricalDataDownloader(parent, *container_, resolution, strategy, language, std::move(inject));
      },
      [this](auto changed) { return watchConnectedBrokers(*container_, std::move(changed)); }, runnerActions());
  BrokersNavigation brokers;
  brokers.go = [this](const std::string& location) { router_->go(location); };
  brokers.push = [this](const std::string& location) { router_->push(location); };
  // The same rule as for the walkthrough: back to the page below when there is one, else to the
  // dashboard.
  brokers.back = [this] {
    if (router_->canPop()) {
      router_->pop();
    } else {
      router_->go("/dashboard");
    }
  };
  brokers.openWindow = [this](SupportedBroker broker, bool isDemo, std::function<void(std::string)> failed) {
    container_->notifier(multiWindowManagerProvider)
        .openWorkspaceWindow(std::string(enumName(broker)), isDemo, std::nullopt,
                             [failed](Outcome<std::string> opened) {
                               if (!opened && failed) failed(errorText(opened.error()));
                             });
  };
  DashboardNavigation dashboard;
  dashboard.go = [this](const std::string& location) { router_->go(location); };
  // Takes a copy of `brokers`, so the line has to come after its functions are set and before
  // registerBrokersPages moves it away.
  dashboard.brokerAccounts = [this, brokers] { return buildBrokerAccountsSection(*container_, brokers); };
  dashboard.showDisclaimer = [this](QWidget* host, const ScreenContext& context, std::function<void(bool)> answered) {
    showLiveTradingDisclaimer(host, container_->read(liveDisclaimerPortsProvider), context, std::move(answered));
  };
  registerBrokersPages(pages, *container_, std::move(brokers));
  registerWorkspacePages(pages, subWindow_);
  // The page exists only in a chart window; in the main window and in workspace windows the name
  // is not registered.
  if (chartWindow_) {
    // A chart window's one page: its market's chart from the start arguments.
    pages.addPage("chartWindow", [this, chartServices](const RouteMatch&) -> QWidget* {
      return new SubWindowChartScreen(*container_, windowArguments_, chartServices);
    });
  }
  registerWorkspaceScreen(
      pages, *container_,
      [this, workspaceChart](const std::string& brokerText, bool isDemo,
                             std::function<void(const MarketData&)> opened) -> WorkspaceChartAreaParts {
        auto* area = new BrokerWorkspaceEmptyState(*container_, brokerText, isDemo, nullptr, workspaceChart);
        area->setOnMarketOpened(std::move(opened));
        area->setChartOnlyOnceOpen(true);
        // The two functions returned with the area may be called after it has been destroyed, and
        // the QPointer then turns them into no-ops. The widget has no parent yet; whoever receives
        // the parts places it.
        QPointer<BrokerWorkspaceEmptyState> shown(area);
        return {area,
                [shown](const MarketData& market) {
                  if (shown) shown->openMarket(market);
                },
                [shown] {
                  if (shown) shown->openSearch();
                }};
      },
      *navigator_, workspacePanels(editorExtraTab));
  // The hub's page as the AI feature frames it: the list beside the copilot.
  AiPagesDeps ai;
  ai.listTab = [this](std::function<void()> createWithAi) -> Screen* {
    return new StrategyHubScreen(
        container_->read(strategyHubControllerProvider), nullptr,
        [this](const std::string& id) { router_->push("/strategy-builder?strategyId=" + percentEncode(id)); },
        std::move(createWithAi), runnerActions());
  };
  ai.copilot = [this] { return copilotDeps(); };
  ai.copilotPage = [this](QWidget* parent) -> Screen* {
    // One conversation for the tab: its chat, its templates and the pace prompt all go there.
    AiCopilotDeps base = copilotDeps();
    // copilotDeps makes a new AiChatController at each call. It is called once for the tab, and
    // the functions below share this pointer; a second call would send the templates' prompts into
    // a conversation nobody sees.
    std::shared_ptr<AiChatController> conversation = base.chat;
    std::shared_ptr<SelectedAiEngine> engine = base.engine;
    DashboardCopilotChat chat;
    chat.screen = [base](QWidget* host, std::function<void(const std::string&)> open) -> Screen* {
      // A copy is changed, not `base`, so each screen gets its own way of opening a strategy while
      // the chat behind it stays the same.
      AiCopilotDeps deps = base;
      deps.openStrategy = std::move(open);
      return new AiCopilotScreen(std::move(deps), host);
    };
    chat.send = [this, conversation, engine](const std::string& prompt) {
      AiKeysView keys;
      keys.keys = aiKeys().allKeys();
      keys.activeProvider = aiKeys().activeProvider();
      // The model is chosen when the prompt is sent, from the keys stored at that moment, so a key
      // added in the meantime counts. Without an engine object the name is "gpt-4o".
      conversation->sendMessage(prompt, engine ? engine->resolve(keys) : std::string("gpt-4o"));
    };
    chat.busy = [conversation] { return conversation->isLoading(); };
    return makeDashboardCopilotTab(*container_, std::move(chat), [this](const std::string& to) { router_->push(to); },
                                   parent);
  };
  ai.importer = [this](QWidget* parent) { return videoImporter(parent); };
  // One object serves each match of the route; the factory below holds it through the shared
  // pointer.
  auto community = std::make_shared<CommunityActions>(*container_, *router_);
  ai.community = [community](const RouteMatch& match) { return makeStrategiesTab(community, match); };
  // Clearing the selected strategy is what leaves the strategy's page here; the location does not
  // change.
  ai.back = [this] { container_->notifier(selectedStrategyIdProvider).select(std::nullopt); };
  registerAiPages(pages, std::move(ai));
  registerRunnerPages(pages, *container_, runnerOpeners());
  registerRunnerHealthPage(pages, *container_, runnerHooks());
  registerDashboardPages(pages, *container_, std::move(dashboard));
  registerPortfolioPages(pages, *container_, [this](const std::string& location) { router_->push(location); });
}

// Fills in the panels that the workspace shows but other features own. Each member is a factory,
// so nothing is built until the workspace asks for it, and the widgets get the parent they are
// handed. brokerBanner and riskBanner can return null when their source is missing, and the
// workspace has to leave the strip out then.
WorkspacePanelFactories WindowApplication::workspacePanels(std::function<ForgeExtraTab()> editorExtraTab) {
  WorkspacePanelFactories panels;
  // The report's cards are the backtester's.
  auto cardsOf = [](const ReportCardInput& in) { return ReportCardInputs{in.report, "USD", in.language}; };
  panels.reportCards.keyFigures = [](const ReportCardInput& in, QWidget* parent) -> QWidget* {
    auto* grid = new BacktesterKpiGrid(parent);
    grid->setObjectName(QStringLiteral("strategyReportFigures"));
    grid->setLanguage(in.language);
    // The grid is given its language before its report, so the figures are drawn in the right
    // language from the start.
    grid->setReport(in.report.get());
    return grid;
  };
  panels.reportCards.equity = [cardsOf](const ReportCardInput& in, QWidget* parent) -> QWidget* {
    // The benchmark toggle draws the card again inside its holder.
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("reportEquityHolder"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto benchmark = std::make_shared<bool>(false);
    // The redraw sits behind a shared pointer so that a card can ask for it again. It holds itself
    // only weakly, since a strong capture would form a ring that is never freed. The lasting
    // reference is the one in the holder's destroyed connection below.
    auto fill = std::make_shared<std::function<void()>>();
    *fill = [holder, layout, benchmark, inputs = cardsOf(in), weak = std::weak_ptr<std::function<void()>>(fill)] {
      while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
          // The press that asks for a redraw comes from the card being replaced. The card is
          // therefore hidden and deleted later, once its own handler has returned; the layout item
          // is not in use and goes at once.
          w->hide();
          w->deleteLater();
        }
        delete item;
      }
      // The flag lives outside the card, so the new card opens with the other setting: off at
      // first, on after one press, off again after two.
      layout->addWidget(equityCardFor(inputs, *benchmark, [benchmark, weak] {
        *benchmark = !*benchmark;
        if (auto again = weak.lock()) (*again)();
      }, holder));
    };
    (*fill)();
    // The holder keeps its own redraw alive.
    QObject::connect(holder, &QObject::destroyed, [fill] { *fill = nullptr; });
    return holder;
  };
  panels.reportCards.drawdown = [cardsOf](const ReportCardInput& in, QWidget* parent) { return drawdownCardFor(cardsOf(in), parent); };
  panels.reportCards.stats = [cardsOf](const ReportCardInput& in, QWidget* parent) { return statsCardFor(cardsOf(in), parent); };
  panels.reportCards.tradeLog = [cardsOf](const ReportCardInput& in, const std::vector<Trade>& open,
                                          std::function<void(const Trade&)> onSelect, QWidget* parent) {
    return tradeLogCardFor(cardsOf(in), open, {}, onSelect, parent);
  };
  panels.reportCards.monteCarlo = [cardsOf](const ReportCardInput& in, std::function<void()> run, QWidget* parent) {
    auto* card = new BacktesterMonteCarloCard(cardsOf(in), std::move(run), parent);
    MonteCarloCardView view;
    view.widget = card;
    QPointer<BacktesterMonteCarloCard> shown(card);
    // A run can finish after the report has been closed; the QPointer is null by then and the
    // result is dropped.
    view.show = [shown](std::shared_ptr<const MonteCarloResult> result, bool running) {
      if (shown) shown->showRun(std::move(result), running, 0);
    };
    return view;
  };
  // Each call makes a controller of its own. They share the worker that historyPlatform made and
  // the save function of the backtester's entry, so a platform given in the options applies here
  // as well.
  panels.reportController = [this]() -> std::unique_ptr<StrategyReportController> {
    StrategyReportPorts ports;
    ports.loop = &loop_;
    ports.worker = historyWorker_.get();
    ports.saveFile = container_->read(backtesterPlatformProvider)->saveFile;
    return std::make_unique<StrategyReportController>(std::move(ports));
  };
  panels.strategyEditor = [this, editorExtraTab](const std::string& strategyId, bool readOnly, TradeController* engine,
                                                 std::optional<Resolution> chartResolution, QWidget* parent) {
    return makeStrategyEditor(*container_, *router_, strategyId, parent, editorExtraTab, readOnly, engine, chartResolution);
  };
  panels.aiChat = [this](AiChatHooks hooks, QWidget* parent) -> Screen* {
    // A new conversation for each panel, unlike the strategy hub's tab, where several functions
    // share one. The three hooks are then moved in, so this chat can work on the workspace's
    // active strategy.
    AiCopilotDeps deps = copilotDeps();
    deps.messageButton = std::move(hooks.messageButton);
    deps.pressMessageButton = std::move(hooks.pressMessageButton);
    deps.activeStrategy = std::move(hooks.activeStrategy);
    return new AiCopilotScreen(std::move(deps), parent);
  };
  panels.brokerBanner = [this](SupportedBroker broker, Language language, QWidget* parent) -> QWidget* {
    std::shared_ptr<SystemStatusController> status = container_->read(systemStatusProvider);
    // With no status to follow there is nothing to warn about, and the caller gets null instead of
    // an empty strip.
    if (!status) return nullptr;
    auto* banner = new BrokerDegradedBanner(*status, broker, language,
                                            [this] { if (openExternal_) openExternal_(std::string(kServiceStatusUrl)); }, parent);
    // A new account's status replaces the entry; the strip keeps the one it listens to.
    QObject::connect(banner, &QObject::destroyed, [status] {});
    return banner;
  };
  panels.runnerChip = [this](const std::string& strategyId, const std::string& strategyName, std::optional<SupportedBroker> broker,
                             Language language, QWidget* parent) -> QWidget* {
    RunnerScreenDeps deps;
    deps.container = container_.get();
    deps.openers = runnerOpeners();
    deps.language = language;
    return new RunnerStatusChip(std::move(deps), strategyId, strategyName,
                                broker ? std::optional<std::string>(std::string(enumName(*broker))) : std::nullopt, parent);
  };
  panels.riskBanner = [this](QWidget* parent, std::function<Language()> language) -> QWidget* {
    std::shared_ptr<PortfolioRiskManager> manager = container_->read(portfolioRiskManagerProvider);
    // The strip shares ownership of the manager, so the manager lasts at least as long as the
    // strip. The manager is null where no risk guard was set up, as in a sub-window.
    return manager ? new PortfolioRiskWarningWidget(std::move(manager), std::move(language), parent) : nullptr;
  };
  panels.strategyControls = [this](const StrategyByMarket& strategy, Language language, std::function<void()> onStatusChanged,
                                   QWidget* parent) -> QWidget* {
    return new StrategyControlButtons(*container_, strategy, language, std::move(onStatusChanged), parent);
  };
  panels.createNewStrategy = [this](std::shared_ptr<BrokerWorkspaceController> workspace, QWidget* anchor,
                                    std::function<ScreenContext()> context,
                                    std::function<void(const std::string&, bool)> notify) {
    auto screen = std::make_shared<WidgetMissingIndicatorsScreen>(anchor, loop_, std::move(context), std::move(notify));
    // The lambda holds the workspace controller, so the controller is still there when the check
    // of the indicators, which may put a question to the user, lets the creation go on.
    createNewStrategyAction(screen, [workspace](std::function<void(bool)> made) { workspace->createNewStrategy(std::move(made)); });
  };
  return panels;
}

// What the runner screens need from the window. The context is a function, so a screen opened
// later gets the theme and language of that time.
RunnerScreenHooks WindowApplication::runnerHooks() {
  RunnerScreenHooks hooks;
  hooks.context = [this] { return context_; };
  hooks.openLocation = [this](const std::string& location) { router_->push(location); };
  hooks.openUrl = [](const std::string& url) { return QDesktopServices::openUrl(QUrl(qs(url))); };
  hooks.strategyMarkets = [this](const std::string& strategyId, std::function<void(std::vector<std::string>)> done) {
    const auto strategies = container_->read(strategyByMarketRepositoryProvider);
    // The caller is answered in any case. A missing repository, a failed read and an unknown
    // strategy all give an empty list, so the list alone does not tell them apart.
    if (!strategies) return done({});
    strategies->getStrategyByMarket(strategyId, [done](Outcome<std::optional<StrategyByMarket>> found) {
      done(found && found.value() ? found.value()->allActiveSymbols() : std::vector<std::string>{});
    });
  };
  hooks.openMigration = [this](QWidget* host, const RunnerSession& session, std::function<void(bool)> moved) {
    RunnerScreenDeps deps;
    deps.container = container_.get();
    // runnerOpeners itself calls runnerHooks. This ends only because the call sits in a lambda
    // that runs when a migration is opened; made directly in this method, the two would call each
    // other without end.
    deps.openers = runnerOpeners();
    deps.language = context_.language;
    showVpsMigrationDialog(host, deps, session, std::move(moved));
  };
  return hooks;
}

// Turns the runner feature's screens into the openers that chips, menus and dialogs take. It can
// be called any number of times, as it keeps nothing between calls.
RunnerOpeners WindowApplication::runnerOpeners() {
  RunnerOpeners openers;
  // The deployment, emergency stop and incidents screens, over the window's entries.
  const RunnerScreenOpeners screens = runnerScreenOpeners(*container_, runnerHooks());
  // `screens` is copied into each function that needs it, so they keep working after this method
  // has returned.
  openers.deployment = [screens](QWidget* host, const RunnerDeploymentRequest& request) {
    screens.openDeployment(host, RunnerDeploymentParams{request.strategyId, request.strategyName, request.broker,
                                                        request.forceShowDeployer});
  };
  openers.incidents = [screens](QWidget* host, const std::string& strategyId, const std::string& title) {
    screens.openIncidents(host, strategyId, title);
  };
  openers.emergency = [screens](QWidget* host, const RunnerSession& session, const std::string&, const std::string& title) {
    screens.openEmergencyStop(host, session, title);
  };
  openers.healthDashboard = [this](const std::string& strategyId) {
    router_->push("/runner-health?strategyId=" + percentEncode(strategyId));
  };
  return openers;
}

std::shared_ptr<StrategyRunnerActions> WindowApplication::runnerActions() {
  // Made on first use and then shared, so the strategy hub and the backtester act through the same
  // object. The first call dereferences container_ directly, not in a lambda, and therefore has to
  // come after the container is made; addPages does.
  if (!runnerActions_) {
    // The runner menu's AI entries: the AI feature's dialogs and the window-wide switch.
    StrategyAiOpeners ai;
    ai.showThoughts = [this](QWidget* host, const StrategyByMarket& strategy) {
      showAiThoughtsDialog(host, *container_, strategy, context_);
    };
    ai.toggleAutonomousAi = [this](QWidget* host, const StrategyByMarket& strategy) {
      auto autonomous = container_->read(autonomousAiControllerProvider);
      QPointer<QWidget> shown(host);
      // Writes the new value and reports the result over the widget the menu was opened from. If
      // that widget is gone, the write still takes place and only the message is left out.
      auto toggle = [this, autonomous, shown, strategy](bool value) {
        autonomous->toggleAutonomousAi(value, strategy, [this, shown, strategy, value](const AiManagerWrite& w) {
          if (!shown) return;
          const Language l = context_.language;
          // There are three results: an error is shown, a stored change is confirmed, and a write
          // that did neither passes without a message.
          if (w.error) {
            showRunnerMessage(shown, qs(getExceptionString(*strategyFailure(w.error), l)), RunnerMessageRole::error);
          } else if (w.stored) {
            showRunnerMessage(shown, qs((value ? ai_manager_texts::kEnabledFor : ai_manager_texts::kDisabledFor).str(l) + strategy.name()),
                              RunnerMessageRole::success);
          }
        });
      };
      // Switching on happens at once, switching off only after a question. If resolveAiEnabled
      // gives false, the switch goes to true right here; if it gives true, the dialog opens, "yes"
      // leads to toggle(false), and any other answer changes nothing.
      if (!autonomous->state().resolveAiEnabled(strategy)) return toggle(true);
      showAutonomousAiDisableDialog(host, context_, strategy.name(), [shown, toggle](bool yes) {
        if (yes && shown) toggle(false);
      });
    };
    // The window and the language are passed as functions, because both can change after this
    // object is made.
    runnerActions_ = std::make_shared<WindowRunnerActions>(
        *container_, runnerOpeners(), [this]() -> QWidget* { return window_.get(); }, [this] { return context_.language; },
        std::move(ai));
  }
  return runnerActions_;
}

// Makes the key store on the first call and returns the same one afterwards. The user's id is
// passed as a function, so the store asks who is signed in each time and not only when it is made.
// The reference holds until the destructor releases aiKeys_, which comes after the window and the
// container.
UserAiKeys& WindowApplication::aiKeys() {
  if (!aiKeys_) {
    aiKeys_ = std::make_unique<UserAiKeys>(accounts_->secrets(), [this] { return services_->auth().currentUserId(); },
                                           preferences_ ? &preferences_->store() : nullptr);
    // The optional backend copy; its failures are logged by the provider's name, never the key.
    UserAiKeys::Mirror mirror;
    mirror.put = [this](AiProviderType provider, const std::string& key) {
      // The name is copied into the callback for the log line; the key goes into the request only.
      const std::string name(aiProviderName(provider));
      container_->read(aiStrategyRepositoryProvider)->mirrorAiKey(name, key, [name](Outcome<Json> done) {
        if (!done) AppLog::w("Failed mirroring the " + name + " key to the backend", "UserAiKeys", errorText(done.error()));
      });
    };
    mirror.drop = [this](std::optional<AiProviderType> provider) {
      // No provider is passed on as no name, not as an empty string, so the two cases stay apart.
      std::optional<std::string> name;
      if (provider) name = std::string(aiProviderName(*provider));
      container_->read(aiStrategyRepositoryProvider)->unmirrorAiKeys(name, [](Outcome<Json> done) {
        if (!done) AppLog::w("Failed removing mirrored AI keys from the backend", "UserAiKeys", errorText(done.error()));
      });
    };
    aiKeys_->setMirror(std::move(mirror));
  }
  return *aiKeys_;
}

// Each call starts a new conversation, since the chat controller is made here. The keys, the
// chosen engine and the video import are shared by all conversations of the window, so a key or an
// engine chosen in one counts in the others.
AiCopilotDeps WindowApplication::copilotDeps() {
  AiChatDeps chat;
  chat.loop = &loop_;
  auto repository = container_->read(aiStrategyRepositoryProvider);
  // The chat holds the repository itself, so a request can be sent without going back to the
  // container.
  chat.sendChat = [repository](const std::vector<AiStrategyRepository::ChatTurn>& history, const std::string& model,
                               const std::optional<std::string>& key, const std::string& provider,
                               const std::optional<std::string>& locale, Completion<Json> done) {
    repository->sendChatActivity(history, model, key, provider, locale, std::move(done));
  };
  chat.save = [this](const StrategyByMarket& strategy, bool update, Completion<StrategyByMarket> done) {
    container_->read(strategyByMarketServiceProvider)->saveStrategy(strategy, update, std::move(done));
  };
  chat.userId = [this] { return services_->auth().currentUserId(); };
  chat.strategyNames = [this](Completion<std::vector<std::string>> done) {
    container_->read(strategyByMarketRepositoryProvider)
        ->getMyStrategies([done = std::move(done)](Outcome<std::vector<StrategyByMarket>> mine) {
          // A failed read is passed on as a failure, so the chat can tell it from a user who has
          // no strategies yet.
          if (!mine) return done(Outcome<std::vector<std::string>>::failure(mine.error()));
          std::vector<std::string> names;
          for (const StrategyByMarket& s : mine.value()) names.push_back(s.name());
          done(Outcome<std::vector<std::string>>::success(std::move(names)));
        });
  };
  // Read at each use, so a key stored during a conversation is used from the next message on.
  chat.keys = [this] {
    AiKeysView view;
    view.keys = aiKeys().allKeys();
    view.activeProvider = aiKeys().activeProvider();
    return view;
  };
  chat.language = [this] { return languageFromCode(container_->read(appLocaleProvider)); };
  AiCopilotDeps deps;
  deps.chat = std::make_shared<AiChatController>(std::move(chat));
  deps.keys = &aiKeys();
  deps.openStrategy = [this](const std::string& id) { router_->push("/strategy-builder?strategyId=" + id); };
  deps.openKeyDialog = [this](QWidget* host, const ScreenContext& context) { showAiKeyDialog(host, aiKeys(), context); };
  deps.engine = container_->read(selectedAiEngineProvider);
  deps.youtubeImport = container_->read(youtubeImportControllerProvider);
  return deps;
}

// Made on first use and shared by both video imports. Its requests go through http_, so they get
// the same telemetry and failure log as other outside services. The destructor releases it before
// http_.
VideoTranscriptSource& WindowApplication::videoTranscriptSource() {
  if (!videoSource_) {
    videoSource_ = std::make_unique<VideoTranscriptSource>(
        loop_, [this](HttpRequest request, std::function<void(Outcome<HttpResponse>)> done) {
          http_->send(std::move(request), std::move(done));
        },
        videoSources_);
  }
  return *videoSource_;
}

// The controller is made once and kept, while the screen is new at each call. An import and its
// results therefore outlast a visit to another page, and the next screen picks them up from
// videoImport_.
Screen* WindowApplication::videoImporter(QWidget* parent) {
  if (!videoImport_) {
    VideoImportDeps deps;
    deps.loop = &loop_;
    deps.extractTranscript = [this](const std::string& link, std::function<void(TranscriptResult)> done) {
      videoTranscriptSource().extractTranscript(link, std::move(done));
    };
    auto repository = container_->read(aiStrategyRepositoryProvider);
    deps.sendChat = [repository](const std::vector<AiStrategyRepository::ChatTurn>& history, const std::string& model,
                                 const std::optional<std::string>& key, const std::string& provider,
                                 const std::optional<std::string>& locale, Completion<Json> done) {
      repository->sendChatActivity(history, model, key, provider, locale, std::move(done));
    };
    deps.keys = [this] {
      AiKeysView view;
      view.keys = aiKeys().allKeys();
      view.activeProvider = aiKeys().activeProvider();
      return view;
    };
    auto engine = container_->read(selectedAiEngineProvider);
    // The model is resolved when it is needed, from the keys stored at that time. Only the engine
    // object is fixed when the controller is made.
    deps.model = [this, engine] {
      AiKeysView view;
      view.keys = aiKeys().allKeys();
      view.activeProvider = aiKeys().activeProvider();
      return engine->resolve(view);
    };
    deps.userId = [this] { return services_->auth().currentUserId(); };
    deps.save = [this](const StrategyByMarket& strategy, Completion<StrategyByMarket> done) {
      container_->read(strategyByMarketServiceProvider)->createStrategyByMarket(strategy, [done = std::move(done)](Result<StrategyByMarket> saved) {
        if (saved) return done(Outcome<StrategyByMarket>::success(saved.value()));
        std::exception_ptr error;
        // The service answers with an error object, the controller expects an exception pointer.
        // Raising the error and catching it on the spot turns the one into the other.
        try {
          saved.error()->raise();
        } catch (...) {
          error = std::current_exception();
        }
        done(Outcome<StrategyByMarket>::failure(error));
      });
    };
    // The editor is pushed, so the importer stays below it and the user can go back; openLocation
    // goes there instead and leaves nothing to return to.
    deps.openEditor = [this](const std::string& id) { router_->push("/strategy-builder?strategyId=" + percentEncode(id)); };
    deps.openLocation = [this](const std::string& location) { router_->go(location); };
    // Both functions have to use the same key, or the saved list would not be found again. Without
    // preferences they stay empty, and the controller has to do without a stored list.
    if (preferences_) {
      deps.loadRecent = [this] { return preferences_->getString("ov_recent_youtube_tutorials_v1"); };
      deps.saveRecent = [this](const std::string& text) { preferences_->setString("ov_recent_youtube_tutorials_v1", text); };
    }
    videoImport_ = std::make_shared<VideoImportController>(std::move(deps));
  }
  VideoImporterDeps deps;
  // The new screen shares the kept controller; the fields below belong to this screen alone.
  deps.controller = videoImport_;
  deps.keys = &aiKeys();
  deps.engine = container_->read(selectedAiEngineProvider);
  deps.openKeyDialog = [this](QWidget* host, const ScreenContext& context) { showAiKeyDialog(host, aiKeys(), context); };
  return new VideoImporterScreen(std::move(deps), parent);
}

// Supplies the settings page with the tiles that belong to other features. The page asks again
// each time it is built, so the tiles are new while the objects behind them are shared.
SettingsTab::Tiles WindowApplication::settingsTiles() {
  SettingsTab::Tiles tiles;
  tiles.confirmSignOut = [](QWidget* host, const ScreenContext& context, std::function<void(std::optional<bool>)> answered) {
    showLogoutConfirmationDialog(host, context, std::move(answered));
  };
  tiles.aiKeys = [this](QWidget* parent) -> QWidget* { return new AiKeysTile(aiKeys(), parent); };
  tiles.deleteAccount = [this](QWidget* parent) -> QWidget* {
    // Made when the first tile is built. The tile captures the bare pointer, which holds because
    // the destructor deletes the window with its tiles before it releases runners_.
    if (!runners_) runners_ = std::make_unique<RunnerRepository>(services_->auth().gateway());
    DeleteAccountDeps deps;
    deps.controller = &accounts_->screens().controller();
    deps.currentUser = [this] { return services_->auth().currentUser(); };
    deps.watchActiveRunners = [runners = runners_.get()](const std::string& userId, std::function<void(bool)> onData,
                                                         std::function<void(std::exception_ptr)> onError) {
      return runners->watchAllUserRunnerSessions(
          userId, [onData](std::vector<RunnerSession> sessions) { onData(hasActiveRunner(sessions)); }, std::move(onError));
    };
    return new DeleteAccountTile(std::move(deps), parent);
  };
  return tiles;
}

// Moves what belongs to an account over to the user now signed in. It runs once the services have
// started and again at every sign-in event, so it has to cope with repeated calls.
void WindowApplication::followSystemStatus() {
  const auto user = services_->auth().currentUserId();
  // An event that leaves the same user signed in stops here. Without this check it would end the
  // user's running streams and start them again.
  if (user == statusUser_) return;
  statusUser_ = user;
  // The platform status streams the signed-in user's runner sessions: a new one per account.
  container_->invalidate(systemStatusProvider);
  // The linked broker accounts are the new user's, and so are the price alerts.
  container_->invalidate(linkedBrokersProvider);
  // With nobody signed in, `user` is empty and the alerts are told so, which ends the previous
  // account's alerts.
  if (alerts_) alerts_->setUser(user);
  // Dropping the entry does not start a new stream; reading it does. After a sign-out it is not
  // read, so no stream runs without an account. When A signs out and B signs in, the first event
  // only ends A's stream and the second opens B's.
  if (user) container_->read(systemStatusProvider);
}

// The tour controller knows neither the router nor the dialogs; these functions are its way to the
// window. They read the context and the container when they run, not now.
GuidedTourController::Hooks WindowApplication::tourHooks() {
  GuidedTourController::Hooks tour;
  tour.askToStart = [this](GuidedTourType type, std::function<void(bool)> answered) {
    askToStartTour(window_.get(), context_, type, std::move(answered));
  };
  // Every path ends in `done` when one is given: after the editor was asked for, when the list
  // cannot be read, and when a new strategy could not be made. The controller would otherwise go
  // on waiting.
  tour.enterForgeAndStartTour = [this](std::function<void()> done) {
    // The editor on the user's first strategy, or on a new one; the tour starts once it is shown.
    auto open = [this, done](const std::string& id) {
      router_->go("/strategy-builder?strategyId=" + percentEncode(id));
      // The tour starts 400 ms after the navigation, but `done` is called right away, so it says
      // that the editor was asked for, not that the tour runs.
      loop_.schedule(milliseconds(400), [this] { container_->notifier(guidedTourControllerProvider).startStrategyTour(0); });
      if (done) done();
    };
    // The first strategy of the user's list, once the stream has answered; only an empty list
    // makes a new one, named in the trader's language.
    chooseTourStrategy(*container_, [this, open, done](TourStrategyChoice choice) {
      if (choice.kind == TourStrategyChoice::Kind::existing) {
        // The strategy is selected before the editor opens, so both name the same one.
        container_->notifier(selectedStrategyIdProvider).select(choice.id);
        return open(choice.id);
      }
      // The list is unknown, not empty. Making a strategy here could add one to an account that
      // already has some, so the tour is given up.
      if (choice.kind == TourStrategyChoice::Kind::unavailable) {
        if (done) done();
        return;
      }
      // Only an empty list is left at this point. The new strategy opens by the same path as an
      // existing one.
      container_->notifier(strategyBuilderControllerProvider)
          .createDefaultStrategyAndOpenForge(kTourStrategyName.str(context_.language), [open, done](Result<StrategyByMarket> created) {
            if (created.isSuccess()) return open(created.value().id());
            if (done) done();
          });
    });
  };
  tour.recordEvent = [this](const Json& metadata) {
    auto* analytics = services_->analytics();
    if (analytics == nullptr) return;
    // An event that cannot be logged must not stop the tour, so the error ends in the log. The
    // line names the event, or "step" when the metadata has none.
    try {
      analytics->logEvent(AnalyticsEventType::walkthroughStepViewed, AnalyticsFeature::onboarding, std::nullopt, metadata);
    } catch (const std::exception& error) {
      AppLog::w(std::string("Failed to log guided tour event ") + metadata.value("event", std::string("step")) + ": " +
                    error.what(),
                "GuidedTour");
    }
  };
  return tour;
}

// Passes the tour's progress and the unread release notes on to the shell. It is called after the
// first navigation, and the shell may come much later or, as in a sub-window, not at all.
void WindowApplication::watchOnboarding() {
  tourSubscription_ = container_->listen(
      guidedTourControllerProvider, [this](const GuidedTourState* previous, const GuidedTourState& next) {
        // Changes that come while there is no shell are not lost: onShellCreated reads both
        // entries for a new shell.
        if (shell_ == nullptr) return;
        shell_->setMainTourRunning(mainTourRuns(next));
        // A branch is given only when the tour needs another one than the current; otherwise the
        // shell stays where it is.
        if (const auto branch = tourBranchToFollow(previous, next, router_->currentBranch())) shell_->goBranch(*branch);
      });
  unreadSubscription_ = container_->listen(hasUnreadWhatsNewProvider, [this](const bool*, const bool& unread) {
    if (shell_ != nullptr) shell_->setWhatsNewUnread(unread);
    // The screens carry no meta-object of their own, so they are told apart by their C++ type.
    for (QWidget* widget : window_->findChildren<QWidget*>()) {
      if (auto* tab = dynamic_cast<SettingsTab*>(widget)) tab->applyContext(context_);
    }
  });
}

// Brings a new shell up to date with entries that may have changed before it existed; later
// changes reach it through watchOnboarding. shell_ has to be set by then.
void WindowApplication::onShellCreated() {
  shell_->setWhatsNewUnread(container_->read(hasUnreadWhatsNewProvider));
  shell_->setMainTourRunning(mainTourRuns(container_->read(guidedTourControllerProvider)));
  // Once per shell of the main window, after its first frame: the release notes first, then the
  // main tour's prompt.
  if (subWindow_) return;
  QPointer<HomeShell> shell(shell_);
  QTimer::singleShot(0, shell_, [this, shell] {
    // The prompts wait for answers and dialogs, so the shell is checked here and again through the
    // function passed along. A sign-out in between ends them instead of opening a dialog over the
    // sign-in page.
    if (shell.isNull()) return;
    runFirstFramePrompts(container_->notifier(whatsNewControllerProvider),
                         container_->notifier(guidedTourControllerProvider), [shell] { return !shell.isNull(); });
  });
}

// Shows the screen that the version and security guards call for. It runs at each change of either
// guard, so most calls find the same gate and return. From maintenance to the routed application
// the gate screen is removed and the banner shows again; from one closed gate to another the old
// screen is replaced.
void WindowApplication::updateGate() {
  const RootGate next = chooseRootGate(services_->versionGuard().state(), services_->securityGuard().state());
  // The second half matters when a closed gate is chosen but its screen has not been made yet: the
  // method then goes on and builds it.
  if (next == gate_ && (next == RootGate::routedApplication || gateScreen_ != nullptr)) return;
  gate_ = next;
  if (gateScreen_ != nullptr) {
    // The old screen leaves the stack before the new one is added, so the stack never holds two
    // gate screens.
    root_->removeWidget(gateScreen_);
    gateScreen_->deleteLater();
    gateScreen_ = nullptr;
  }
  if (gate_ == RootGate::routedApplication) {
    root_->setCurrentWidget(banner_);
    return;
  }
  // Any gate not named here becomes the maintenance screen, so a new RootGate value needs a case
  // of its own.
  const GateScreenKind kind = gate_ == RootGate::forceUpdate        ? GateScreenKind::forceUpdate
                              : gate_ == RootGate::accountSuspended ? GateScreenKind::accountSuspended
                                                                    : GateScreenKind::maintenance;
  auto* screen = new GateScreen(kind, services_->versionGuard().state(),
                                openExternal_, root_);
  // apply() reaches only the gate screen that exists when it runs, so a new one gets the context
  // here.
  screen->applyContext(context_);
  gateScreen_ = screen;
  root_->addWidget(screen);
  root_->setCurrentWidget(screen);
}

// Takes a link the desktop handed over. A sub-window ignores it, and so does the main window when
// the link has the wrong shape; the window then is not brought forward either.
void WindowApplication::openLink(const std::string& link) {
  if (subWindow_) return;
  if (!isAuthLinkShape(link)) {
    AppLog::w("Ignored a link that is not one of the backend's mail", "WindowApplication");
    return;
  }
  QPointer<QMainWindow> window(window_.get());
  accounts_->screens().controller().openLink(link, [this, window](AuthLinkOutcome outcome) {
    // The window is checked first because the answer can come after it is gone. Of the outcomes
    // only a confirmed address is told here.
    if (window.isNull() || outcome != AuthLinkOutcome::emailConfirmed) return;
    // On any other page the cast gives null and the message is left out.
    if (auto* login = dynamic_cast<LoginScreen*>(router_->currentPage())) {
      login->showMessage(std::string(authentication_texts::kAddressConfirmed.in(context_.language)), false);
    }
  });
  // The window comes forward at once, without waiting for the answer to the link.
  window_->raise();
  window_->activateWindow();
}

// Translates Qt's application states into lifecycle events. Detach is not among them, because the
// destructor reports it.
void WindowApplication::onApplicationState(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      // The first Active belongs to the launch and counts as no resume. A program started in the
      // background gets Active once without effect; after a later Inactive, the next Active is a
      // resume.
      if (!seenActive_) {
        seenActive_ = true;
        return;
      }
      onLifecycle(LifecycleEvent::resume);
      return;
    case Qt::ApplicationInactive:
      onLifecycle(LifecycleEvent::inactive);
      return;
    case Qt::ApplicationHidden:
      onLifecycle(LifecycleEvent::hide);
      return;
    case Qt::ApplicationSuspended:
      onLifecycle(LifecycleEvent::pause);
      return;
  }
}

// Runs in two steps: the new state is published, then the services that have to act are called.
// The destructor uses it too, so it must work while the window is being taken down.
void WindowApplication::onLifecycle(LifecycleEvent event) {
  // The state first, so that whoever follows it sees the event before the services act on it.
  switch (event) {
    case LifecycleEvent::resume:
      services_->lifecycle().set(AppLifecycleState::resumed);
      break;
    case LifecycleEvent::inactive:
      services_->lifecycle().set(AppLifecycleState::inactive);
      break;
    case LifecycleEvent::hide:
      services_->lifecycle().set(AppLifecycleState::hidden);
      break;
    case LifecycleEvent::pause:
      services_->lifecycle().set(AppLifecycleState::paused);
      break;
    case LifecycleEvent::detach:
      services_->lifecycle().set(AppLifecycleState::detached);
      break;
  }
  // lifecycleCalls decides which services act on an event and in what order; this loop only
  // carries the calls out. An event with an empty list changes the published state and nothing
  // else.
  for (const LifecycleCall call : lifecycleCalls(event)) {
    switch (call) {
      case LifecycleCall::sessionResumed:
        services_->sessionTime().onAppResumed();
        break;
      case LifecycleCall::sessionPaused:
        services_->sessionTime().onAppPaused();
        break;
      case LifecycleCall::connectivityResumed:
        services_->connectivity().onAppResumed();
        break;
      case LifecycleCall::connectivityPaused:
        services_->connectivity().onAppPaused();
        break;
      case LifecycleCall::authResumed:
        // Reaches the account hooks through the services; the constructor set them to open and
        // close the profile row's times.
        services_->accountResumed();
        break;
      case LifecycleCall::authPaused:
        services_->accountPaused();
        break;
    }
  }
}

// Hands the current theme and language to every layer of the window. Both listeners call it, and
// the constructor calls it once. context_ is complete before anything gets it, since pages,
// dialogs and screens made later read it from there. A new layer has to be added here as well, or
// it keeps the old theme and language.
void WindowApplication::apply() {
  const AppThemeStyle* style = container_->read(themeStyleProvider);
  context_.style = style;
  context_.language = languageFromCode(container_->read(appLocaleProvider));
  // On the application, so that dialogs, pop-ups, menus and tooltips take it too.
  applyApplicationTheme(*style);
  router_->setContext(context_);
  if (shell_ != nullptr) shell_->applyContext(context_);
  banner_->applyContext(context_);
  overlay_->setLanguage(context_.language);
  tourOverlay_->applyContext(context_);
  // With no gate screen the pointer is null, the cast stays null and the line does nothing.
  if (auto* screen = dynamic_cast<Screen*>(gateScreen_)) screen->applyContext(context_);
  // A sub-window's title names what it shows, in the program's language.
  if (subWindow_ && window_) window_->setWindowTitle(qs(subWindowTitle(!chartWindow_, context_.language)));
}

}  // namespace zedevid
