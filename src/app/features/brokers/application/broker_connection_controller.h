#pragma once

// Behind the connection form: links one broker in one mode (with the typed credential, or chart
// only), reads the link back, undoes it when that fails, refreshes the lists of linked accounts
// and publishes the outcome: idle, in progress, success or the failure. One attempt at a time.
// Loop thread only.

#include <functional>
#include <memory>
#include <string>

#include "app/features/brokers/application/broker_service.h"
#include "domain/core/broadcast.h"

namespace zedevid {

struct BrokerConnectionState {
  enum class Phase { idle, loading, success, error };
  Phase phase = Phase::idle;
  // The finished link was chart-only.
  bool isReadOnly = false;
  AppExceptionPtr error;

  bool isLoading() const { return phase == Phase::loading; }
};

class BrokerConnectionController {
 public:
  // `linked` runs after every successful link, before the success is published.
  BrokerConnectionController(BrokerService& service, std::function<void(const BrokerEnvKey&)> linked)
      : service_(service), linked_(std::move(linked)) {}
  BrokerConnectionController(const BrokerConnectionController&) = delete;
  BrokerConnectionController& operator=(const BrokerConnectionController&) = delete;

  const BrokerConnectionState& state() const { return state_; }
  // Receives the previous and the new state.
  Broadcast<std::pair<BrokerConnectionState, BrokerConnectionState>>& onChanged() { return changes_; }

  // The form's three fields: the identifier, the password (the secret) and the API key (the extra
  // role). Every role blank is refused as InvalidArgumentException without a loading phase.
  void connectBroker(const std::string& apiKey, SupportedBroker broker, const std::string& identifier, bool isDemo,
                     const std::string& password);
  void connectReadOnly(SupportedBroker broker, bool isDemo);

 private:
  void perform(const BrokerCredential& credential, SupportedBroker broker, bool isDemo, bool readOnly);
  void publish(BrokerConnectionState next);
  void fail(const AppExceptionPtr& error);

  BrokerService& service_;
  std::function<void(const BrokerEnvKey&)> linked_;
  BrokerConnectionState state_;
  Broadcast<std::pair<BrokerConnectionState, BrokerConnectionState>> changes_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
