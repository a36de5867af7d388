#pragma once

// The AI manager's log of a strategy: one row of ai_strategy_logs per evaluation the remote runner
// made (decision, reasoning, guardrail checks, timings). Pure: the reading time comes from the caller.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json.h"

namespace zedevid {

// One row, read from snake-case or camel-case keys; most are also looked up inside the response
// object after the row's own keys. A number or flag key holding another type makes the row
// unreadable (`fromMap` throws).
struct AiStrategyLog {
  std::string id;
  std::string strategyId;
  DateTime createdAt;  // the reading time when the row has none, or none that parses
  std::optional<std::string> marketContext;
  std::optional<Json> aiResponse;  // an object; a stored JSON text of an object is decoded
  Json evaluationChecks = Json::array();  // the check objects, others skipped
  std::optional<std::string> summary;
  std::optional<std::int64_t> executionDurationMs;
  std::optional<double> priceDriftPips;
  std::optional<bool> isApproved;
  std::optional<bool> driftVetoApplied;

  static AiStrategyLog fromMap(const Json& row, DateTime now);
  bool operator==(const AiStrategyLog&) const = default;
};

}  // namespace zedevid
