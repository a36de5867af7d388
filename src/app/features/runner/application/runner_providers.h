#pragma once

// Entries of the platform status: built when first read (the broker warning strip) and kept for
// the window's lifetime.

#include <memory>

#include "app/features/runner/application/advanced_vps_card_controller.h"
#include "app/features/runner/application/emergency_failover_service.h"
#include "app/features/runner/application/runner_incidents_streams.h"
#include "app/features/runner/data/runner_credentials_storage.h"
#include "app/features/runner/application/invisible_deployment_controller.h"
#include "app/features/runner/application/vps_live_telemetry_controller.h"
#include "app/features/runner/data/ssh_tunnel.h"
#include "app/features/runner/application/runner_command_writer.h"
#include "app/features/runner/application/runner_migration.h"
#include "app/features/runner/application/runner_operations_controller.h"
#include "app/features/runner/application/runner_ping.h"
#include "app/features/runner/application/system_status_controller.h"
#include "app/core/state/provider_container.h"

namespace zedevid {

// The signed-in user's platform status, streaming their runner sessions from its creation.
extern const Provider<std::shared_ptr<SystemStatusController>> systemStatusProvider;

// The runner control plane, one of each over the gateway, kept for the window's lifetime.
extern const Provider<std::shared_ptr<RunnerRepository>> runnerRepositoryProvider;
extern const Provider<std::shared_ptr<RunnerCommandsRepository>> runnerCommandsRepositoryProvider;
// Started on first read: the offset to the backend's clock, read every 5 minutes.
extern const Provider<std::shared_ptr<BackendClock>> backendClockProvider;
extern const Provider<std::shared_ptr<RunnerCommandWriter>> runnerCommandWriterProvider;

// The platform pieces the runner's outside calls need, given once by the window: a plain sender
// (outside the outside-services client: no retries, no shared breaker, every reply read by the
// caller) for the brokers' direct path and the cloud hosts, the secret store holding the device's
// broker keys and cloud tokens, the hosts (settings), and what a new runner server is given.
struct RunnerPlatform {
  HttpSender* brokerSender = nullptr;
  SecureCredentialStore* secrets = nullptr;
  FailoverHosts failoverHosts;
  CloudHosts cloudHosts;
  DeploymentSettings deployment;
  // The live link: the window's network thread and how the SSH tunnel signs in.
  NetworkThread* network = nullptr;
  SshTunnelSettings ssh;
};
extern const Provider<std::shared_ptr<RunnerPlatform>> runnerPlatformProvider;
// Absent without a sender in the platform.
extern const Provider<std::shared_ptr<EmergencyFailoverService>> emergencyFailoverServiceProvider;
// Absent without a sender in the platform.
extern const Provider<std::shared_ptr<CloudVpsService>> cloudVpsServiceProvider;
// Writes a deployed runner's broker key to the backend, for the signed-in user.
extern const Provider<std::shared_ptr<RunnerBrokerKeyWriter>> runnerBrokerKeyWriterProvider;
// One for the window's lifetime, so a deployment's state outlives its card; absent without the cloud client.
extern const Provider<std::shared_ptr<InvisibleDeploymentController>> invisibleDeploymentControllerProvider;
// Moving a runner to another server; destroys old cloud servers when the cloud client exists.
extern const Provider<std::shared_ptr<RunnerMigration>> runnerMigrationProvider;
// The program's one live link, through an SSH tunnel; absent without a network thread.
extern const Provider<std::shared_ptr<VpsLiveTelemetryController>> vpsLiveTelemetryControllerProvider;

// The one entry through which the runner screens act; kept for the window's lifetime.
extern const Provider<std::shared_ptr<RunnerOperationsController>> runnerOperationsControllerProvider;
// The latency probe with its last figure, kept for the window's lifetime.
extern const Provider<std::shared_ptr<RunnerPing>> runnerPingProvider;
// The signed-in user's runner sessions, live; an empty list when signed out.
extern const AsyncProvider<std::vector<RunnerSession>> userRunnerSessionsStreamProvider;

// What the VPS tab keeps while it is away: the picked server and the grid's search, filter and sort.
struct VpsViewState {
  std::optional<std::string> selectedNodeKey;
  VpsDashboardState dashboard;
  // Whatever of the above changed.
  Broadcast<int> changes;
};
extern const Provider<std::shared_ptr<VpsViewState>> vpsViewStateProvider;
// The deployment forms' secrets on this device, under the signed-in user.
extern const Provider<std::shared_ptr<RunnerCredentialsStorage>> runnerCredentialsStorageProvider;
// The controllers of the open install cards, by card parameters.
extern const Provider<std::shared_ptr<AdvancedVpsCardControllers>> advancedVpsCardControllersProvider;
// Each strategy's live incident list, kept for the window's lifetime.
extern const Provider<std::shared_ptr<RunnerIncidentsStreams>> runnerIncidentsStreamProvider;

}  // namespace zedevid
