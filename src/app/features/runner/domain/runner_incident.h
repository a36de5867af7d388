#pragma once

// One row of runner_incidents: the audit record of a safety event of a strategy's runner (a
// direct broker failover written by the program, or what the runner itself reports). Append-only
// on the backend. Pure value.

#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json.h"

namespace zedevid {

struct RunnerIncident {
  std::string id;
  std::string userId;
  std::string strategyId;
  std::optional<std::string> runnerToken;
  std::string eventType;
  std::string triggerReason;
  std::string executedVia;
  std::optional<std::string> broker;
  Json brokerResponse = Json::object();
  DateTime createdAt;

  // Fails with a `FormatException` on a row without id, user_id, strategy_id, event_type,
  // trigger_reason or executed_via as texts. A null response is an empty map; `now` stands in for
  // a missing or unreadable creation time.
  static RunnerIncident fromMap(const Json& row, DateTime now);
  bool operator==(const RunnerIncident&) const = default;
};

}  // namespace zedevid
