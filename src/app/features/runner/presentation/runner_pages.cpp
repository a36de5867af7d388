/*
 * Connects the runner screens to the provider container, as page factories for the router and as
 * functions that open a dialog or sheet over a host widget. The health page and the openers go
 * through runnerScreenServices, which resolves the providers and wraps repository calls in
 * closures; the VPS page gets the container itself. Nothing is resolved at registration, only when
 * a page is built or an opener runs. The closures hold the container by reference, so it has to
 * outlive the registry and the openers.
 */
#include "app/features/runner/presentation/runner_pages.h"

#include "app/core/state/core_providers.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/runner/application/runner_providers.h"
#include "app/features/runner/domain/emergency_failover.h"
#include "app/features/runner/presentation/emergency_stop_dialog.h"
#include "app/features/runner/presentation/runner_health_dashboard_screen.h"
#include "app/features/runner/presentation/runner_incidents_sheet.h"
#include "app/features/runner/presentation/vps_tab.h"
#include "app/routing/route_table.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

// The factory copies the openers again for each page, so moving deps into VpsTab leaves the set
// for the next page intact.
void registerRunnerPages(PageRegistry& pages, ProviderContainer& container, RunnerOpeners openers) {
  pages.addPage("vps", [&container, openers](const RouteMatch&) -> QWidget* {
    RunnerScreenDeps deps;
    deps.container = &container;
    deps.openers = openers;
    return new VpsTab(std::move(deps));
  });
}

// Fills a new bundle on each call. Most parts are borrowed pointers taken with get(), so the
// bundle doesn't own them and must not outlast the container's entries.
RunnerScreenServices runnerScreenServices(ProviderContainer& container, const RunnerScreenHooks& hooks) {
  RunnerScreenServices s;
  if (hooks.context) s.context = hooks.context();
  s.loop = container.read(eventLoopProvider);
  const auto clock = container.read(backendClockProvider);
  s.now = [clock] { return clock->now(); };
  AuthRepository* auth = container.read(authRepositoryProvider);
  // The user is asked for at each call rather than stored, so a change of account shows in the
  // next call; a missing auth repository reads as signed out.
  s.userId = [auth]() -> std::optional<std::string> { return auth ? auth->currentUserId() : std::nullopt; };
  // The entries below are kept for the window's lifetime, so plain pointers stay valid.
  RunnerRepository* sessions = container.read(runnerRepositoryProvider).get();
  s.watchSessions = [sessions, auth](std::function<void(std::vector<RunnerSession>)> onData,
                                     std::function<void(std::exception_ptr)> onError) {
    // The user id is read once, when watching starts. The stream handle sits in a shared pointer
    // held by the cancel closure, so it lives as long as that closure may still need to cancel it.
    auto stream = std::make_shared<StreamSubscription>(
        sessions->watchAllUserRunnerSessions(auth ? auth->currentUserId() : std::nullopt, std::move(onData), std::move(onError)));
    return Subscription([stream] { stream->cancel(); });
  };
  s.createOrGetSession = [sessions, auth](const std::string& strategyId, const std::string& broker,
                                          std::function<void(Outcome<RunnerSession>)> done) {
    const auto user = auth ? auth->currentUserId() : std::nullopt;
    // With no user, done gets the failure before this call returns and the repository isn't
    // reached, so callers must be ready for a synchronous callback.
    if (!user) return done(Outcome<RunnerSession>::failure(std::make_exception_ptr(UnauthenticatedException())));
    // The mode passed here is always "demo"; another one is recorded through recordBroker.
    sessions->createOrGetRunnerSession(*user, strategyId, broker, "demo", std::move(done));
  };
  s.recordBroker = [sessions](const std::string& sessionId, const std::string& broker, const std::string& brokerEnv,
                              std::function<void(std::exception_ptr)> done) {
    sessions->updateBrokerSelection(sessionId, broker, brokerEnv, std::move(done));
  };
  s.createEnrolment = [sessions](const std::string& sessionId, std::function<void(Outcome<std::string>)> done) {
    sessions->createRunnerEnrolment(sessionId, std::move(done));
  };
  s.createHostEnrolment = [sessions](const std::string& hostId, std::function<void(Outcome<std::string>)> done) {
    sessions->createHostEnrolment(hostId, std::move(done));
  };
  RunnerBrokerKeyWriter* keys = container.read(runnerBrokerKeyWriterProvider).get();
  s.writeBrokerKey = [keys](const std::string& broker, const std::string& brokerEnv, const BrokerCredential& key,
                            std::function<void(AppExceptionPtr)> done) {
    // The writer takes the parsed broker, not its name. A name that doesn't parse ends in
    // InvalidArgumentException through done, again synchronously, and no key is written.
    const auto parsed = tryParseSupportedBroker(broker);
    if (!parsed) return done(std::make_shared<const InvalidArgumentException>());
    (*keys)(*parsed, isTestEnvironment(brokerEnv), key, std::move(done));
  };
  s.commands = container.read(runnerCommandsRepositoryProvider).get();
  s.writer = container.read(runnerCommandWriterProvider).get();
  s.deployments = container.read(invisibleDeploymentControllerProvider).get();
  s.credentials = container.read(runnerCredentialsStorageProvider).get();
  s.installCards = container.read(advancedVpsCardControllersProvider).get();
  s.incidents = container.read(runnerIncidentsStreamProvider).get();
  // Without a failover service the function stays empty, so callers have to test emergencyStop
  // before calling it.
  if (EmergencyFailoverService* failover = container.read(emergencyFailoverServiceProvider).get()) {
    s.emergencyStop = [failover](const RunnerSession& session, const std::vector<std::string>& markets,
                                 std::function<void(FailoverExecutionResult)> done) {
      failover->executeEmergencyStop(session, markets, std::move(done));
    };
  }
  s.install = &container.read(runnerPlatformProvider)->deployment;
  s.strategyMarkets = hooks.strategyMarkets;
  s.openLocation = hooks.openLocation;
  s.openUrl = hooks.openUrl;
  s.openMigration = hooks.openMigration;
  return s;
}

// Each opener builds its services when it is invoked, so the context hook is asked again at every
// opening.
RunnerScreenOpeners runnerScreenOpeners(ProviderContainer& container, RunnerScreenHooks hooks) {
  RunnerScreenOpeners o;
  o.openDeployment = [&container, hooks](QWidget* host, RunnerDeploymentParams params) {
    showRunnerDeploymentModal(host, runnerScreenServices(container, hooks), std::move(params));
  };
  o.openEmergencyStop = [&container, hooks](QWidget* host, const RunnerSession& session, const std::string& subtitle) {
    showEmergencyStopDialog(host, runnerScreenServices(container, hooks), session, subtitle);
  };
  o.openIncidents = [&container, hooks](QWidget* host, const std::string& strategyId, const std::string& subtitle) {
    showRunnerIncidentsSheet(host, runnerScreenServices(container, hooks), strategyId, subtitle);
  };
  return o;
}

void registerRunnerHealthPage(PageRegistry& pages, ProviderContainer& container, RunnerScreenHooks hooks) {
  pages.addPage("runnerHealthDashboard", [&container, hooks](const RouteMatch& match) -> QWidget* {
    return new RunnerHealthDashboardScreen(runnerScreenServices(container, hooks), match.queryParameter("strategyId"));
  });
}

}  // namespace zedevid
