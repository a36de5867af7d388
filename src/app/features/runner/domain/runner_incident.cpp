/*
 * Turns one runner_incidents row from JSON into a RunnerIncident, throwing a FormatException that
 * names the column when a text is missing or of the wrong type. The two local readers split the
 * columns into required and optional ones, and the first bad column ends the read.
 */
#include "app/features/runner/domain/runner_incident.h"

#include <nlohmann/json.hpp>

#include "domain/core/errors.h"

namespace zedevid {

namespace {

std::string incidentText(const Json& row, const char* name) {
  const auto it = row.find(name);
  if (it == row.end() || !it->is_string()) throw FormatException(std::string("runner_incidents.") + name + " is not a text");
  return it->get<std::string>();
}

std::optional<std::string> incidentOptionalText(const Json& row, const char* name) {
  const auto it = row.find(name);
  if (it == row.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw FormatException(std::string("runner_incidents.") + name + " is not a text");
  return it->get<std::string>();
}

}  // namespace

RunnerIncident RunnerIncident::fromMap(const Json& row, DateTime now) {
  if (!row.is_object()) throw FormatException("runner_incidents row is not a map");
  RunnerIncident i;
  i.id = incidentText(row, "id");
  i.userId = incidentText(row, "user_id");
  i.strategyId = incidentText(row, "strategy_id");
  i.runnerToken = incidentOptionalText(row, "runner_token");
  i.eventType = incidentText(row, "event_type");
  i.triggerReason = incidentText(row, "trigger_reason");
  i.executedVia = incidentText(row, "executed_via");
  i.broker = incidentOptionalText(row, "broker");
  // A response that is missing, null or not an object is passed over, which leaves the field at
  // its default empty object.
  const auto response = row.find("broker_response");
  if (response != row.end() && response->is_object()) i.brokerResponse = *response;
  const auto created = incidentOptionalText(row, "created_at");
  const auto parsed = created ? DateTime::tryParse(*created) : std::nullopt;
  // Text that does not parse falls back to now; a created_at of another type has already thrown in
  // incidentOptionalText.
  i.createdAt = parsed.value_or(now);
  return i;
}

}  // namespace zedevid
