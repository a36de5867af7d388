#pragma once

// Linking, checking and unlinking broker accounts for the signed-in user. A link writes the
// account row and the key for the runner in one backend call and keeps the desktop's own copy of
// the key in the secret store (for the emergency path that reaches the broker directly); a copy
// that cannot be written undoes the link. Nothing here calls a broker. Loop thread only.

#include <functional>
#include <string>

#include "app/core/preferences/secure_credential_store.h"
#include "app/features/brokers/data/broker_repository.h"
#include "domain/core/exceptions/result.h"
#include "domain/telemetry/analytics_service.h"

namespace zedevid {

// The error family member of any failure (an AppException keeps its type).
AppExceptionPtr brokerErrorOf(const std::exception_ptr& error);

class BrokerService {
 public:
  using Done = std::function<void(Result<Unit>)>;
  // Without `analytics` nothing is recorded.
  BrokerService(BrokerRepository& repository, SecureCredentialStore* secrets, AnalyticsService* analytics = nullptr)
      : repository_(repository), secrets_(secrets), analytics_(analytics) {}

  BrokerRepository& repository() { return repository_; }

  // A link with the credential (every role trimmed; one filled role at least), or a chart-only
  // link without one.
  void linkBroker(SupportedBroker broker, bool isDemo, const BrokerCredential& credential, bool chartOnly, Done done);
  // The trading link of a runner being deployed: the account row and the encrypted key it reads,
  // nothing on this device (its copy follows the deploying form's remember choice).
  void linkRunnerKey(SupportedBroker broker, bool isDemo, const BrokerCredential& credential, Done done);
  // Reads the linked row back: the link counts only once the backend answers it.
  void syncBrokerAccounts(SupportedBroker broker, bool isDemo, Done done);
  // Removes the mode's row, key and desktop copy; reports a failure of either side.
  void unlinkBroker(SupportedBroker broker, bool isDemo, Done done);
  // Binance and Bybit demo always; else a stored row of that mode or an online runner for it.
  void isBrokerConnected(const BrokerEnvKey& key, std::function<void(Result<bool>)> done);

  // The secret store entry of the desktop's copy ("broker_credential_<broker>_<mode>").
  static std::string secretName(SupportedBroker broker, bool isDemo);

 private:
  // Removes the desktop copy; false when the store failed.
  bool removeCopy(const std::string& userId, SupportedBroker broker, bool isDemo);
  // The event of a finished link or unlink, or the failed user action.
  void record(bool link, SupportedBroker broker, bool isDemo, const AppExceptionPtr& failure);

  BrokerRepository& repository_;
  SecureCredentialStore* secrets_;
  AnalyticsService* analytics_;
};

}  // namespace zedevid
