/*
 * Builds the runner feature's objects, one for each provider entry, and wires them together with
 * ref.watch. Reading runnerOperationsControllerProvider pulls in the writer, the repositories, the
 * clock, the migration and the failover service beneath it. Many objects get plain references or
 * raw pointers to what other entries own, which is why those entries are kept alive; the session
 * stream alone is declared without keepAlive. Entries that need a sender or a network thread yield
 * null when the platform has none, and the entries above them test for that or pass the null on.
 */
#include "app/features/runner/application/runner_providers.h"

#include "app/core/state/core_providers.h"
#include "app/features/authentication/application/auth_repository.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/brokers/application/broker_providers.h"
#include "app/features/strategies/application/strategies_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<SystemStatusController>> systemStatusProvider(
    "systemStatusProvider",
    [](Ref& ref) -> std::shared_ptr<SystemStatusController> {
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      // The user id is handed over as a function and not as a value, so the controller can ask
      // again after a sign-in or sign-out.
      auto controller = std::make_shared<SystemStatusController>(
          *ref.watch(eventLoopProvider), *ref.watch(supabaseServiceProvider), [auth] { return auth->currentUserId(); });
      // Started before it is returned, so even the first reader gets a controller that is already
      // running.
      controller->start();
      return controller;
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<RunnerRepository>> runnerRepositoryProvider(
    "runnerRepositoryProvider",
    [](Ref& ref) { return std::make_shared<RunnerRepository>(*ref.watch(supabaseServiceProvider)); }, Lifetime::keepAlive);

const Provider<std::shared_ptr<RunnerCommandsRepository>> runnerCommandsRepositoryProvider(
    "runnerCommandsRepositoryProvider",
    [](Ref& ref) { return std::make_shared<RunnerCommandsRepository>(*ref.watch(supabaseServiceProvider)); },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<BackendClock>> backendClockProvider(
    "backendClockProvider",
    [](Ref& ref) {
      auto clock = std::make_shared<BackendClock>(*ref.watch(supabaseServiceProvider));
      // Whoever reads this entry gets a started clock and need not start it again.
      clock->start();
      return clock;
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<RunnerCommandWriter>> runnerCommandWriterProvider(
    "runnerCommandWriterProvider",
    [](Ref& ref) {
      // The writer keeps references: the entries it reads are kept for the window's lifetime too.
      return std::make_shared<RunnerCommandWriter>(*ref.watch(runnerCommandsRepositoryProvider),
                                                   *ref.watch(runnerRepositoryProvider), *ref.watch(backendClockProvider));
    },
    Lifetime::keepAlive);

// Starts out with a null sender and a null network. The failover, cloud and telemetry entries test
// these fields while they are being built, so the window has to fill them in before any of those
// entries is first read.
const Provider<std::shared_ptr<RunnerPlatform>> runnerPlatformProvider(
    "runnerPlatformProvider", [](Ref&) { return std::make_shared<RunnerPlatform>(); }, Lifetime::keepAlive);

const Provider<std::shared_ptr<EmergencyFailoverService>> emergencyFailoverServiceProvider(
    "emergencyFailoverServiceProvider",
    [](Ref& ref) -> std::shared_ptr<EmergencyFailoverService> {
      const auto platform = ref.watch(runnerPlatformProvider);
      // The sender is passed on by reference and must exist. The secret store is passed as a
      // pointer and is not tested here.
      if (!platform || platform->brokerSender == nullptr) return nullptr;
      return std::make_shared<EmergencyFailoverService>(
          *ref.watch(runnerCommandWriterProvider), *ref.watch(runnerCommandsRepositoryProvider), platform->secrets,
          *platform->brokerSender, *ref.watch(backendClockProvider), platform->failoverHosts);
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<CloudVpsService>> cloudVpsServiceProvider(
    "cloudVpsServiceProvider",
    [](Ref& ref) -> std::shared_ptr<CloudVpsService> {
      const auto platform = ref.watch(runnerPlatformProvider);
      // The same condition as for the failover service, so with one platform both exist or both
      // are absent.
      if (!platform || platform->brokerSender == nullptr) return nullptr;
      return std::make_shared<CloudVpsService>(*platform->brokerSender, *ref.watch(eventLoopProvider), platform->cloudHosts);
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<RunnerBrokerKeyWriter>> runnerBrokerKeyWriterProvider(
    "runnerBrokerKeyWriterProvider",
    [](Ref& ref) {
      // The broker link the connection form uses; the linked lists are read again after it.
      auto brokers = ref.watch(brokerServiceProvider);
      // The link is made long after this function has returned, so the lambda keeps a pointer to
      // the container and not the ref, which serves only the building of the entry.
      ProviderContainer* container = &ref.container();
      return std::make_shared<RunnerBrokerKeyWriter>([brokers, container](SupportedBroker broker, bool isDemo,
                                                                          const BrokerCredential& credential,
                                                                          std::function<void(AppExceptionPtr)> done) {
        brokers->linkRunnerKey(broker, isDemo, credential, [container, broker, isDemo, done](Result<Unit> linked) {
          // Only a successful link refreshes the lists, and only those of this broker and its demo
          // or live environment. It is asked for before done, so the caller continues with the
          // refresh already requested.
          if (linked) refreshBrokerLists(*container, BrokerEnvKey{broker, isDemo});
          // A null exception means success to the caller.
          done(linked ? nullptr : linked.error());
        });
      });
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<InvisibleDeploymentController>> invisibleDeploymentControllerProvider(
    "invisibleDeploymentControllerProvider",
    [](Ref& ref) -> std::shared_ptr<InvisibleDeploymentController> {
      const auto cloud = ref.watch(cloudVpsServiceProvider);
      // Tested before the remaining entries are read, so without a cloud client none of them is
      // built on behalf of this one. A cloud client exists only when the platform did, so the
      // platform is used below without another test.
      if (!cloud) return nullptr;
      const auto platform = ref.watch(runnerPlatformProvider);
      return std::make_shared<InvisibleDeploymentController>(*cloud, *ref.watch(runnerRepositoryProvider), *ref.watch(backendClockProvider),
                                                             platform->secrets, *ref.watch(eventLoopProvider), platform->deployment,
                                                             *ref.watch(runnerBrokerKeyWriterProvider));
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<VpsLiveTelemetryController>> vpsLiveTelemetryControllerProvider(
    "vpsLiveTelemetryControllerProvider",
    [](Ref& ref) -> std::shared_ptr<VpsLiveTelemetryController> {
      const auto platform = ref.watch(runnerPlatformProvider);
      // The live link depends on the network thread and not on the sender, so it can exist where
      // the failover and cloud services are absent, and the other way round.
      if (!platform || platform->network == nullptr) return nullptr;
      EventLoop* loop = ref.watch(eventLoopProvider);
      // A copy for the lambda, which opens tunnels later: each one uses the settings as they were
      // when this entry was built.
      const SshTunnelSettings ssh = platform->ssh;
      return std::make_shared<VpsLiveTelemetryController>(
          *platform->network, *loop,
          [loop, ssh](const std::string& address, std::function<void(Outcome<LiveLinkRoute>)> done) {
            SshTunnel::open(*loop, address, ssh, [done = std::move(done)](Outcome<std::shared_ptr<SshTunnel>> tunnel) {
              // A tunnel that does not open is reported with its own error, and no route is made.
              if (!tunnel) return done(Outcome<LiveLinkRoute>::failure(tunnel.error()));
              // The route carries the tunnel itself beside its address, so whoever holds the route
              // also keeps the tunnel from being released.
              done(Outcome<LiveLinkRoute>::success(LiveLinkRoute{tunnel.value()->webSocketUrl(), tunnel.value()}));
            });
          });
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<RunnerMigration>> runnerMigrationProvider(
    "runnerMigrationProvider",
    [](Ref& ref) {
      // May be null, and the migration then gets a null pointer. The local shared pointer ends
      // with this function; it is the cloud entry, kept alive, that keeps the raw pointer valid.
      const auto cloud = ref.watch(cloudVpsServiceProvider);
      return std::make_shared<RunnerMigration>(*ref.watch(runnerCommandWriterProvider), *ref.watch(runnerRepositoryProvider),
                                               cloud.get(), *ref.watch(backendClockProvider));
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<RunnerOperationsController>> runnerOperationsControllerProvider(
    "runnerOperationsControllerProvider",
    [](Ref& ref) {
      // The user id is asked for at each load, and a missing auth repository counts as signed out,
      // so loads then fail as unauthenticated. A null failover service is passed on as well and
      // makes the emergency stop answer that it is not available.
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      return std::make_shared<RunnerOperationsController>(
          *ref.watch(runnerCommandWriterProvider), *ref.watch(runnerRepositoryProvider), *ref.watch(runnerCommandsRepositoryProvider),
          *ref.watch(backendClockProvider), *ref.watch(runnerMigrationProvider), ref.watch(emergencyFailoverServiceProvider).get(),
          [auth]() -> std::optional<std::string> { return auth ? auth->currentUserId() : std::nullopt; });
    },
    Lifetime::keepAlive);

// One probe object for all screens, so they share the last figure and the state of the running
// probe.
const Provider<std::shared_ptr<RunnerPing>> runnerPingProvider(
    "runnerPingProvider", [](Ref& ref) { return std::make_shared<RunnerPing>(*ref.watch(runnerOperationsControllerProvider)); },
    Lifetime::keepAlive);

const AsyncProvider<std::vector<RunnerSession>> userRunnerSessionsStreamProvider(
    "userRunnerSessionsStreamProvider", [](Ref& ref, AsyncSink<std::vector<RunnerSession>> sink) {
      const auto user = ref.watch(strategyUserIdProvider);
      const auto repository = ref.watch(runnerRepositoryProvider);
      // Lists and errors both go to the sink, and an error does not cancel the subscription here.
      // The shared pointer lets the dispose callback below hold on to the subscription.
      auto subscription = std::make_shared<StreamSubscription>(repository->watchAllUserRunnerSessions(
          user, [sink](std::vector<RunnerSession> list) { sink.data(std::move(list)); },
          [sink](std::exception_ptr error) { sink.error(error); }));
      // Without this cancel the repository could go on feeding a sink whose entry is gone. The
      // repository is captured too, so it is still there when the subscription is cancelled.
      ref.onDispose([subscription, repository] { subscription->cancel(); });
    });

// Starts with no server picked. It lives outside the tab's widgets, so closing the tab does not
// reset it.
const Provider<std::shared_ptr<VpsViewState>> vpsViewStateProvider(
    "vpsViewStateProvider", [](Ref&) { return std::make_shared<VpsViewState>(); }, Lifetime::keepAlive);
const Provider<std::shared_ptr<RunnerCredentialsStorage>> runnerCredentialsStorageProvider(
    "runnerCredentialsStorageProvider",
    [](Ref& ref) {
      // The storage gets a function that asks for the current user, so after a change of user the
      // next question gives the new id.
      AuthRepository* auth = ref.watch(authRepositoryProvider);
      return std::make_shared<RunnerCredentialsStorage>(ref.watch(runnerPlatformProvider)->secrets,
                                                        [auth]() -> std::optional<std::string> { return auth->currentUserId(); });
    },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<AdvancedVpsCardControllers>> advancedVpsCardControllersProvider(
    "advancedVpsCardControllersProvider",
    [](Ref& ref) { return std::make_shared<AdvancedVpsCardControllers>(*ref.watch(runnerCredentialsStorageProvider)); },
    Lifetime::keepAlive);

const Provider<std::shared_ptr<RunnerIncidentsStreams>> runnerIncidentsStreamProvider(
    "runnerIncidentsStreamProvider",
    [](Ref& ref) { return std::make_shared<RunnerIncidentsStreams>(*ref.watch(runnerCommandsRepositoryProvider)); },
    Lifetime::keepAlive);

}  // namespace zedevid
