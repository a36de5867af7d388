/*
 * Builds an `AiStrategyLog` from a stored row whose keys may be in snake case or camel case. The
 * AI response is decoded first, because most later fields fall back to it when the row lacks them.
 * The small helpers return pointers into the row or the response, with null for "absent", and the
 * converters turn that into an empty optional. A number or flag of the wrong type throws, while an
 * unusable response or date is tolerated.
 */
#include "app/features/strategies/domain/ai_strategy_log.h"

#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "domain/logging/app_log.h"

namespace zedevid {
namespace {

constexpr const char* kAiStrategyLogTag = "AiStrategyLog";

// The first of `keys` whose value in `object` is present and not null.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys) {
  if (!object.is_object()) return nullptr;
  for (const char* key : keys) {
    const auto it = object.find(key);
    if (it != object.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

// The row's own keys first, then the same keys inside the response.
const Json* lookUp(const Json& row, const std::optional<Json>& response, std::initializer_list<const char*> keys) {
  if (const Json* own = firstPresent(row, keys)) return own;
  return response ? firstPresent(*response, keys) : nullptr;
}

// Other types are kept as their JSON text, so an id stored as the number 42 becomes "42".
std::optional<std::string> textOf(const Json* value) {
  if (value == nullptr) return std::nullopt;
  return value->is_string() ? value->get<std::string>() : value->dump();
}

std::optional<double> numberOf(const Json* value, const char* field) {
  if (value == nullptr) return std::nullopt;
  // The string "1.5" is refused, not converted; only a missing or null value gives an empty
  // optional.
  if (!value->is_number()) throw std::invalid_argument(std::string("AiStrategyLog.") + field + " is not a number");
  return value->get<double>();
}

std::optional<bool> flagOf(const Json* value, const char* field) {
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) throw std::invalid_argument(std::string("AiStrategyLog.") + field + " is not a flag");
  return value->get<bool>();
}

// Accepts an object or a string holding one. Everything else, including text that decodes to an
// array, counts as no response, so a damaged one does not cost the whole row.
std::optional<Json> responseOf(const Json& row) {
  const Json* value = firstPresent(row, {"ai_response", "aiResponse"});
  if (value == nullptr) return std::nullopt;
  if (value->is_object()) return *value;
  if (!value->is_string() || value->get<std::string>().empty()) return std::nullopt;
  try {
    Json decoded = decodeJson(value->get<std::string>());
    if (decoded.is_object()) return decoded;
  } catch (const std::exception& e) {
    AppLog::d(std::string("Failed to decode rawAiResponse string: ") + e.what(), kAiStrategyLogTag);
  }
  return std::nullopt;
}

}  // namespace

AiStrategyLog AiStrategyLog::fromMap(const Json& row, DateTime now) {
  AiStrategyLog log;
  // Must come first: the lookups below point into this stored copy, which stays unchanged until
  // the return.
  log.aiResponse = responseOf(row);
  const auto& response = log.aiResponse;
  log.id = textOf(firstPresent(row, {"id"})).value_or("");
  log.strategyId = textOf(firstPresent(row, {"strategy_id", "strategyId"})).value_or("");
  const auto created = textOf(firstPresent(row, {"created_at", "createdAt"}));
  const auto parsed = created ? DateTime::tryParse(*created) : std::nullopt;
  log.createdAt = parsed ? *parsed : now;
  log.marketContext = textOf(firstPresent(row, {"market_context", "marketContext"}));
  log.summary = textOf(lookUp(row, response, {"summary"}));
  const Json* checks = lookUp(row, response, {"evaluation_checks", "evaluationChecks"});
  // The nested checks are tried only when neither place has the key. A value that is present but
  // not an array gives an empty list without this fallback.
  if (checks == nullptr && response) {
    const Json* evaluation = firstPresent(*response, {"guardrailEvaluation"});
    if (evaluation != nullptr && evaluation->is_object()) checks = firstPresent(*evaluation, {"checks"});
  }
  if (checks != nullptr && checks->is_array()) {
    for (const auto& check : *checks) {
      if (check.is_object()) log.evaluationChecks.push_back(check);
    }
  }
  if (const auto ms = numberOf(lookUp(row, response, {"execution_duration_ms", "executionDurationMs"}), "executionDurationMs")) {
    // Drops the fraction toward zero: 1234.9 becomes 1234.
    log.executionDurationMs = static_cast<std::int64_t>(std::trunc(*ms));
  }
  log.priceDriftPips = numberOf(lookUp(row, response, {"price_drift_pips", "priceDriftPips"}), "priceDriftPips");
  log.isApproved = flagOf(lookUp(row, response, {"is_approved", "isApproved"}), "isApproved");
  log.driftVetoApplied = flagOf(lookUp(row, response, {"drift_veto_applied", "driftVetoApplied"}), "driftVetoApplied");
  return log;
}

}  // namespace zedevid
