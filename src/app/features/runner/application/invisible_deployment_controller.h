#pragma once

// The one-click cloud deployment of a strategy's runner: checks the user's cloud token, draws a
// one-time enrolment code for the runner record, orders a server whose start-up script carries that
// code, records the server on the record as soon as the host names it, waits for its public
// address, and waits for the runner's first heartbeat. Progress goes through four provisioning
// steps. State is kept per runner record, for the program's lifetime, so it outlives the card; a
// record has at most one deployment at a time.
//
// A deployment counts as verified only by a heartbeat newer than its own start, judged on the
// backend's clock: an old runner of the record does not pass for the new server. When the server
// exists but a later step failed, the state offers its destruction. The cloud token is stored on
// this device (under the user) only once the host accepted it, and only when the user asked to be
// remembered. The broker key typed on the card goes to the backend (where the runner reads it),
// and the card's broker and mode to the record, before any server is ordered; a refused write ends
// the deployment there. Loop thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/l10n/language.h"
#include "domain/core/broadcast.h"
#include "app/core/preferences/secure_credential_store.h"
#include "app/features/brokers/domain/linked_broker_account.h"
#include "app/features/runner/data/backend_clock.h"
#include "app/features/runner/data/cloud_vps_service.h"
#include "app/features/runner/data/runner_repository.h"
#include "app/features/runner/domain/cloud_provider.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

struct InvisibleDeployState {
  CloudProvider selectedProvider = CloudProvider::digitalOcean;
  CloudRegion selectedRegion = cloudRegions(CloudProvider::digitalOcean).front();
  std::string selectedBroker = "binance";
  std::string brokerEnv = "demo";
  bool rememberCredentials = true;
  bool isDeploying = false;
  std::optional<std::string> errorMessage;
  std::vector<ProvisioningStepItem> steps;
  // The server ordered for the record, once the host named it.
  std::optional<std::string> serverId;
  std::optional<std::string> serverIp;
  bool heartbeatVerified = false;
  std::int64_t latencyMs = 0;
  // A server exists but the deployment failed after it was ordered: the card offers to destroy it.
  bool offerDestroy = false;
};

// What the deployment needs besides the record (settings of the program).
struct DeploymentSettings {
  std::string backendUrl;
  std::string anonKey;
  std::string runnerImage;
  std::optional<std::string> sshAuthorizedKey;
};

// Writes the runner's broker key of the signed-in user to the backend; a null error is success.
using RunnerBrokerKeyWriter = std::function<void(SupportedBroker broker, bool isDemo, const BrokerCredential& credential,
                                                 std::function<void(AppExceptionPtr error)> done)>;

class InvisibleDeploymentController {
 public:
  static constexpr Duration kHeartbeatInterval = seconds(3);
  static constexpr Duration kHeartbeatLimit = seconds(45);

  // `secrets` may be absent: nothing is remembered then. Without `brokerKeys` a deployment that
  // carries a broker key fails before ordering a server.
  InvisibleDeploymentController(CloudVpsService& cloud, RunnerRepository& sessions, BackendClock& clock,
                                SecureCredentialStore* secrets, EventLoop& loop, DeploymentSettings settings,
                                RunnerBrokerKeyWriter brokerKeys = {});
  ~InvisibleDeploymentController();
  InvisibleDeploymentController(const InvisibleDeploymentController&) = delete;
  InvisibleDeploymentController& operator=(const InvisibleDeploymentController&) = delete;

  InvisibleDeployState state(const std::string& sessionId) const;
  // Told of every change of a record's state, until the subscription goes (each open card listens).
  [[nodiscard]] Subscription listen(std::function<void(const std::string& sessionId, const InvisibleDeployState&)> listener) {
    return changes_.listen([listener = std::move(listener)](const std::pair<std::string, InvisibleDeployState>& change) {
      listener(change.first, change.second);
    });
  }

  void setProvider(const std::string& sessionId, CloudProvider provider, Language language);
  void setRegion(const std::string& sessionId, CloudRegion region);
  void setBroker(const std::string& sessionId, std::string broker);
  void setBrokerEnv(const std::string& sessionId, std::string brokerEnv);
  void setRememberCredentials(const std::string& sessionId, bool remember);
  void initStepsIfNeeded(const std::string& sessionId, Language language);
  // The stored token of the selected provider for `userId`, if any.
  std::optional<std::string> savedCloudToken(const std::string& userId, const std::string& sessionId) const;

  // Runs the whole deployment; `done` gets true when it ended as a success (also when the
  // heartbeat did not come in time), false otherwise. A second start while the record's deployment
  // runs is refused with false. A non-empty `brokerKey` is written for the selected broker and
  // mode once the cloud token is accepted; an empty one leaves whatever key the backend holds.
  void startDeployment(const RunnerSession& session, const std::string& userId, const std::string& token,
                       const BrokerCredential& brokerKey, Language language, std::function<void(bool)> done);
  // The screen went away: the running deployment makes no further change to the steps.
  void detach(const std::string& sessionId);
  // Destroys the record's server (a failed deployment's, or a running one whose runner stopped) and
  // clears it from the record; `done` gets whether the host took it (a refusal names the server id
  // in the error text).
  void destroyServer(const RunnerSession& session, const std::string& token, Language language,
                           std::function<void(bool)> done);

  static std::string cloudTokenKey(CloudProvider provider);

 private:
  struct Run;
  void update(const std::string& sessionId, const std::function<void(InvisibleDeployState&)>& change);
  void setStep(const std::string& sessionId, std::size_t index, ProvisioningStepState state, std::string detail);
  void fail(const std::shared_ptr<Run>& run, const std::string& errorText);
  void writeBrokerKey(const std::shared_ptr<Run>& run);
  void recordBrokerSelection(const std::shared_ptr<Run>& run);
  void afterValidation(const std::shared_ptr<Run>& run);
  void afterCreate(const std::shared_ptr<Run>& run, const CloudProvisionResult& server);
  void waitForHeartbeat(const std::shared_ptr<Run>& run);
  void finish(const std::shared_ptr<Run>& run, const std::optional<RunnerSession>& beating);

  CloudVpsService& cloud_;
  RunnerRepository& sessions_;
  BackendClock& clock_;
  SecureCredentialStore* secrets_;
  EventLoop& loop_;
  DeploymentSettings settings_;
  RunnerBrokerKeyWriter brokerKeys_;
  std::map<std::string, InvisibleDeployState> states_;
  std::map<std::string, std::shared_ptr<Run>> running_;
  Broadcast<std::pair<std::string, InvisibleDeployState>> changes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zedevid
