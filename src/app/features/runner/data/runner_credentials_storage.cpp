/*
 * Reads and writes the runner forms' values in the device's secret store through one narrow path.
 * The getters and setters turn their arguments into an entry name, `keyFor` joins that name with
 * the current user's id, and the private `read` and `write` touch the store and turn its
 * exceptions into log lines. Callers therefore see an absent value, not an error, and a failed
 * save looks the same to them as a successful one.
 */
#include "app/features/runner/data/runner_credentials_storage.h"

#include "app/features/brokers/application/broker_service.h"
#include "app/features/runner/domain/emergency_failover.h"
#include "domain/logging/app_log.h"
#include <nlohmann/json.hpp>
#include "domain/models/broker/supported_broker.h"

namespace zedevid {
namespace {

constexpr std::string_view kTag = "RunnerCredentialsStorage";

// Whitespace-only text becomes empty; " ab \n" has first 1 and last 2, so two characters from
// index 1 remain.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string cloudTokenName(CloudProvider provider) { return "ov_cloud_token_" + std::string(cloudProviderId(provider)); }

// An empty broker counts as "binance", while an unknown one yields no name, and then nothing is
// read or written. Reading and saving both come through here, so they agree on the entry.
std::optional<std::string> brokerSecretName(const std::string& broker, const std::string& brokerEnv) {
  const auto parsed = tryParseSupportedBroker(broker.empty() ? std::string_view("binance") : std::string_view(broker));
  if (!parsed) return std::nullopt;
  return BrokerService::secretName(*parsed, isTestEnvironment(brokerEnv));
}

}  // namespace

// The user is asked for on each call, so after an account change the next read or write uses the
// new user's key.
std::optional<std::string> RunnerCredentialsStorage::keyFor(const std::string& name) const {
  if (store_ == nullptr || !currentUserId_) return std::nullopt;
  const auto user = currentUserId_();
  if (!user || user->empty()) return std::nullopt;
  return userSecretKey(*user, name);
}

std::optional<std::string> RunnerCredentialsStorage::read(const std::string& name, const char* what) const {
  const auto key = keyFor(name);
  if (!key) return std::nullopt;
  try {
    return store_->read(*key);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed reading ") + what + " from secure storage: " + e.what(), kTag);
    return std::nullopt;
  }
}

void RunnerCredentialsStorage::write(const std::string& name, const std::string& value, const char* what) {
  const auto key = keyFor(name);
  if (!key) return;
  try {
    store_->write(*key, value);
  } catch (const std::exception& e) {
    AppLog::w(std::string("Failed writing ") + what + " to secure storage: " + e.what(), kTag);
  }
}

bool RunnerCredentialsStorage::shouldRemember() const {
  const auto stored = read(kRememberKey, "shouldRemember");
  return !stored || *stored == "true";
}

void RunnerCredentialsStorage::setShouldRemember(bool remember) { write(kRememberKey, remember ? "true" : "false", "shouldRemember"); }

std::optional<std::string> RunnerCredentialsStorage::getCloudToken(CloudProvider provider) const {
  return read(cloudTokenName(provider), "cloud token");
}

void RunnerCredentialsStorage::saveCloudToken(CloudProvider provider, const std::string& token) {
  write(cloudTokenName(provider), trimmed(token), "cloud token");
}

std::optional<BrokerCredential> RunnerCredentialsStorage::getBrokerCredentials(const std::string& broker,
                                                                              const std::string& brokerEnv) const {
  const auto name = brokerSecretName(broker, brokerEnv);
  if (!name) return std::nullopt;
  const auto stored = read(*name, "broker credentials");
  if (!stored) return std::nullopt;
  // With exceptions off, broken text parses to a discarded value; like an array or a number it is
  // no object, so it reads as no credential.
  const Json roles = Json::parse(*stored, nullptr, false);
  if (!roles.is_object()) return std::nullopt;
  BrokerCredential credential;
  credential.identifier = roles.value("identifier", "");
  credential.secret = roles.value("secret", "");
  credential.extra = roles.value("extra", "");
  return credential;
}

void RunnerCredentialsStorage::saveBrokerCredentials(const BrokerCredential& credential, const std::string& broker,
                                                     const std::string& brokerEnv) {
  const auto name = brokerSecretName(broker, brokerEnv);
  if (!name) return;
  // `getBrokerCredentials` looks up "identifier", "secret" and "extra", so `toJson` has to keep
  // writing those keys.
  write(*name, credential.trimmed().toJson().dump(), "broker credentials");
}

}  // namespace zedevid
