#pragma once

// What the runner deployment forms remember on this device, under the signed-in user: one cloud
// token per cloud host, the remember choice, and the broker credential the emergency safety net
// uses, which is the brokers feature's device copy (per broker and mode), so a key entered here
// and one entered on the broker connection form are the same entry. Values are trimmed; an empty
// field overwrites. Store failures are logged and read as nothing (the flag as true). Signed out,
// nothing is read or written. Loop thread only.

#include <functional>
#include <optional>
#include <string>

#include "app/core/preferences/secure_credential_store.h"
#include "app/features/brokers/domain/linked_broker_account.h"
#include "app/features/runner/domain/cloud_provider.h"

namespace zedevid {

class RunnerCredentialsStorage {
 public:
  static constexpr const char* kRememberKey = "ov_remember_runner_credentials";

  // `store` may be absent (no secret store on this machine): nothing is kept then.
  RunnerCredentialsStorage(SecureCredentialStore* store, std::function<std::optional<std::string>()> currentUserId)
      : store_(store), currentUserId_(std::move(currentUserId)) {}

  // No entry reads as true; otherwise only the exact text "true".
  bool shouldRemember() const;
  void setShouldRemember(bool remember);
  std::optional<std::string> getCloudToken(CloudProvider provider) const;
  void saveCloudToken(CloudProvider provider, const std::string& token);
  // The broker's device credential for the mode ("demo"/"testnet" in any case are the test mode);
  // a broker text that names no broker has none.
  std::optional<BrokerCredential> getBrokerCredentials(const std::string& broker, const std::string& brokerEnv) const;
  void saveBrokerCredentials(const BrokerCredential& credential, const std::string& broker, const std::string& brokerEnv);
  // Which store the remember boxes name.
  CredentialStoreKind storeKind() const { return store_ ? store_->kind() : CredentialStoreKind::memory; }

 private:
  std::optional<std::string> keyFor(const std::string& name) const;
  std::optional<std::string> read(const std::string& name, const char* what) const;
  void write(const std::string& name, const std::string& value, const char* what);

  SecureCredentialStore* store_;
  std::function<std::optional<std::string>()> currentUserId_;
};

}  // namespace zedevid
