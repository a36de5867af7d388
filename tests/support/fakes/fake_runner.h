#pragma once

// A stand-in for the remote runner program on the development backend. It does only what the test
// says, when the test says it: trade its enrolment code for a credential, beat, take its pending
// commands (which acknowledges them), report one executed or failed, record an incident; or stay
// silent. Like the real runner it reaches the backend only through the runner procedures with the
// public key, so the backend's scope checks apply to it. Each call blocks until the backend answered.

#include <optional>
#include <string>
#include <vector>

#include "domain/core/json.h"

namespace zedevid::testing {

class FakeRunner {
 public:
  FakeRunner(std::string backendUrl, std::string anonKey);

  // Trades the code; false (and no credential) when the backend refused it.
  bool enrol(const std::string& code);
  void useCredential(std::string credential) { credential_ = std::move(credential); }
  const std::string& credential() const { return credential_; }

  // The answer of runner_config, or null when refused.
  Json config() const;
  // True when the backend took the heartbeat.
  bool heartbeat(const std::string& status = "online", const Json& figures = Json::object(),
                 const std::optional<std::string>& session = std::nullopt) const;
  // The pending commands addressed to it, now acknowledged.
  std::vector<Json> takeCommands(const std::optional<std::string>& session = std::nullopt) const;
  // The HTTP status of the report (200 when taken).
  int report(const std::string& commandId, const std::string& status, const Json& report = Json(),
             const std::optional<std::string>& error = std::nullopt) const;
  // Takes the pending commands and reports each executed; their ids.
  std::vector<std::string> executeAll() const;
  int logIncident(const std::string& eventType, const std::string& reason, const std::string& via = "local_runner",
                  const Json& brokerResponse = Json()) const;

  // What the runner's broker sync writes with the backend's service key: the figures of the user's
  // linked account of that broker and mode ("balance", "equity", "available", "profit_loss",
  // "currency"), stamped `syncedAt` (an ISO-8601 instant, the backend's now when empty), and the
  // user's deal rows. False when the backend refused the write or matched no account.
  void useServiceKey(std::string serviceKey) { serviceKey_ = std::move(serviceKey); }
  bool writeAccountFigures(const std::string& userId, const std::string& broker, bool isDemo, Json figures,
                           const std::string& syncedAt = "") const;
  bool writeDeals(const Json& rows) const;

  // The HTTP status and body of one procedure call.
  std::pair<int, Json> call(const std::string& procedure, Json body) const;

 private:
  std::string url_;
  std::string anonKey_;
  std::string credential_;
  std::string serviceKey_;
};

}  // namespace zedevid::testing
