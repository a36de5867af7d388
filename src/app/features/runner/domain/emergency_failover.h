#pragma once

// What the emergency stop may do when the runner did not execute it, broker by broker, and the
// value it reports. The direct path only cancels the strategy's open orders (Binance: DELETE
// /api/v3/openOrders per market; Bybit: cancel-all of spot orders per market) or lists the open
// positions for the trader to close (IG); it never closes a position, and every other broker is
// "not supported". Only cancels the broker accepted count as done: no key, not supported, a refused
// or failed request asks the trader to act by hand. Pure values and texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/json.h"

namespace zedevid {

enum class FailoverOutcome {
  vpsSuccess,       // the runner executed EMERGENCY_STOP
  failoverSuccess,  // the runner did not; the broker accepted every cancel of the direct path
  failoverFailed,   // neither: the trader must act on the broker's own site
};

enum class FailoverBroker { binance, bybit, ig, notSupported };

// "ig", "iggroup", "ig_group", "ig markets" (any case, blanks around ignored) are IG; an empty text and
// "binance" Binance; "bybit" Bybit; everything else, known broker or not, is not supported.
FailoverBroker failoverBrokerOf(std::string_view brokerText);
// "demo" and "testnet" in any letter case, blanks around ignored: the brokers' test endpoints.
bool isTestEnvironment(std::string_view environment);

// The query Binance signs for one market: "symbol=<MARKET>&timestamp=<ms>".
std::string binanceCancelQuery(std::string_view market, std::int64_t timestampMs);
// Bybit's signature text: timestamp + API key + receive window + body.
std::string bybitSignedText(std::string_view timestampMs, std::string_view apiKey, std::string_view recvWindow,
                            std::string_view body);

// What the direct path did with one market (or, for IG, with the account).
struct FailoverStep {
  std::string market;
  bool accepted = false;
  // "cancelled", "nothing to cancel", "positions listed", or why it was refused.
  std::string detail;
  int httpStatus = 0;
};

struct FailoverExecutionResult {
  bool success = false;
  FailoverOutcome outcome = FailoverOutcome::failoverFailed;
  std::string message;
  std::int64_t elapsedMs = 0;
  bool usedFailover = false;
  std::optional<std::string> error;
  // The incident's broker response: what was asked and answered, never a key.
  Json details = Json::object();
  std::vector<FailoverStep> steps;
};

// The message of a direct path that ended: every step accepted, or the manual action it needs.
// It always says that positions were not closed.
std::string failoverMessage(const std::string& brokerText, const std::string& triggerReason,
                            const std::vector<FailoverStep>& steps, bool allAccepted);

}  // namespace zedevid
