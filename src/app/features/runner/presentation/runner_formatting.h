#pragma once

// What the runner screens say about a session, a latency, a heartbeat, an emergency stop's result
// and an incident, in the screen's language. Pure functions of their inputs (and the given time).

#include <optional>
#include <string>

#include "app/core/l10n/language.h"
#include "app/core/preferences/secure_credential_store.h"
#include "app/features/market_data/domain/runner_session.h"
#include "app/features/runner/domain/emergency_failover.h"
#include "app/features/runner/domain/runner_incident.h"

namespace zedevid {

// "Not measured" at 0 or less; "<ms> ms • ..." rated ultra-low (1-24), very good (25-79), standard.
std::string formatLatencyRating(std::int64_t latencyMs, Language language);
// "Never received" without a heartbeat; else its age on `now`: seconds (a future one is 0 s),
// minutes below an hour, then hours, rounded down.
std::string formatHeartbeatAge(const std::optional<DateTime>& lastHeartbeatAt, DateTime now, Language language);
// "Strategy #<first 8 characters of the id>".
std::string runnerStrategyShortName(const std::string& strategyId, Language language);
// The software gateway the broker needs on the server (IB Gateway / TWS, FutuOpenD), by value or
// display name in any letter case; absent for every other broker.
std::optional<std::string> requiredGatewayOf(const std::optional<std::string>& broker);
std::string gatewayNotice(const std::string& gateway, Language language);
// Whether the deployment dialog shows the management card for the session rather than the deployers:
// it has a server address, or its runner is live.
bool sessionCountsAsDeployed(const RunnerSession& session, DateTime now);
// "Remember my credentials in <the store in use>".
std::string rememberBoxText(CredentialStoreKind store, Language language);
// The result the emergency dialog shows: what the runner or this device did, what was cancelled
// on which market, that positions stay open, and IG's listed positions to close by hand.
std::string emergencyResultText(const FailoverExecutionResult& result, const std::string& broker, Language language);
std::string emergencyChannelLine(const FailoverExecutionResult& result, Language language);
// "Direct Broker (Client failover)", "Local Runner (Desktop)" or "VPS Runner".
std::string incidentChannelText(const std::string& executedVia, Language language);
// "DD/MM/YYYY HH:MM" in local time.
std::string formatCreationDate(DateTime createdAt);
// The incident's time in local time as the language writes a date, with seconds.
std::string formatIncidentTime(DateTime createdAt, Language language);

}  // namespace zedevid
