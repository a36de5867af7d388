#pragma once

// The choices of the existing-server install card (cloud partner, broker, mode, remember flag,
// install text tab) and the broker credential moved to and from this device's store. One
// controller per card parameters (session, broker, mode): cards with equal parameters share it,
// and it goes when the last of them does. Loop thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/features/runner/data/runner_credentials_storage.h"
#include "domain/core/broadcast.h"

namespace zedevid {

struct AdvancedVpsCardParams {
  std::string sessionId;
  std::string broker;
  std::string brokerEnv;
  bool operator==(const AdvancedVpsCardParams&) const = default;
  auto operator<=>(const AdvancedVpsCardParams&) const = default;
};

struct AdvancedVpsCardState {
  CloudProvider selectedCloudProvider = CloudProvider::hetzner;
  std::string selectedBroker = "binance";
  std::string brokerEnv = "demo";
  bool rememberCredentials = true;
  // 0 the multi-runner host script, 1 the single strategy script, 2 the compose file.
  int selectedSnippetTab = 0;
  bool operator==(const AdvancedVpsCardState&) const = default;
};

class AdvancedVpsCardController {
 public:
  AdvancedVpsCardController(RunnerCredentialsStorage& storage, const AdvancedVpsCardParams& params);

  const AdvancedVpsCardState& state() const { return state_; }
  // Every card of these parameters listens, until its subscription goes.
  [[nodiscard]] Subscription listen(std::function<void(const AdvancedVpsCardState&)> listener) {
    return changes_.listen(std::move(listener));
  }

  // Takes the stored flag (the stored credential is returned whatever it says).
  BrokerCredential loadSavedCredentials();
  // Stores the fields while the flag is on.
  void saveCredentials(const BrokerCredential& fields);
  // Turning it off removes nothing stored.
  void setRememberCredentials(const BrokerCredential& fields, bool remember);
  // Selects the broker and returns its stored credential (empty roles when none).
  BrokerCredential onBrokerChanged(const std::string& broker);
  void setBrokerEnv(const std::string& brokerEnv);
  void setCloudProvider(CloudProvider provider);
  void setSnippetTab(int tab);

 private:
  void change(const std::function<void(AdvancedVpsCardState&)>& edit);
  BrokerCredential stored() const;

  RunnerCredentialsStorage& storage_;
  AdvancedVpsCardState state_;
  Broadcast<AdvancedVpsCardState> changes_;
};

// The controllers of the open cards, by parameters.
class AdvancedVpsCardControllers {
 public:
  explicit AdvancedVpsCardControllers(RunnerCredentialsStorage& storage) : storage_(storage) {}
  std::shared_ptr<AdvancedVpsCardController> acquire(const AdvancedVpsCardParams& params);
  std::size_t liveCount() const;

 private:
  RunnerCredentialsStorage& storage_;
  std::map<AdvancedVpsCardParams, std::weak_ptr<AdvancedVpsCardController>> live_;
};

}  // namespace zedevid
