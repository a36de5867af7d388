/*
 * Sorts a strategy's AI logs into six filters and searches their text. Both tests read the loosely
 * shaped JSON of a log through text(), which turns a missing or mistyped field into an empty
 * string, so an incomplete log is classified rather than rejected. countThoughts() and
 * filterThoughts() use the same filter test, so without a query a filter's count equals the length
 * of its list.
 */
#include "app/features/ai/application/ai_thoughts.h"

#include <cctype>

#include "domain/core/case_folding.h"
#include "domain/core/json.h"

namespace zedevid {

namespace {

std::string text(const Json& object, const char* snake, const char* camel) {
  if (!object.is_object()) return {};
  // The snake_case key is tried first; a value there that is not a string falls through to the
  // camelCase key, but an empty string is returned as found.
  for (const char* key : {snake, camel}) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) return it->get<std::string>();
  }
  return {};
}

std::string lower(const std::string& s) {
  std::string out = s;
  // std::tolower is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string bias(const AiStrategyLog& log) {
  return lower(log.aiResponse ? text(*log.aiResponse, "bias_direction", "biasDirection") : std::string());
}

}  // namespace

bool thoughtPassesFilter(const AiStrategyLog& log, ThoughtFilter filter) {
  switch (filter) {
    case ThoughtFilter::all:
      return true;
    case ThoughtFilter::bullish: {
      const auto b = bias(log);
      return b == "bullish" || b == "buy";
    }
    case ThoughtFilter::bearish: {
      const auto b = bias(log);
      return b == "bearish" || b == "sell";
    }
    case ThoughtFilter::neutral: {
      const auto b = bias(log);
      // A log without a response or a bias has an empty bias and lands here.
      return b != "bullish" && b != "buy" && b != "bearish" && b != "sell";
    }
    case ThoughtFilter::vetoed: {
      // Only an explicit false is a refusal; an approval that was never set does not count as a
      // veto.
      if (log.driftVetoApplied.value_or(false) || log.isApproved == std::optional<bool>(false)) return true;
      for (const auto& check : log.evaluationChecks) {
        if (lower(text(check, "status", "status")) == "vetoed") return true;
      }
      return false;
    }
    case ThoughtFilter::circuitBreaker: {
      if (log.aiResponse && lower(text(*log.aiResponse, "suggested_action", "suggestedAction")) == "halt") return true;
      for (const auto& check : log.evaluationChecks) {
        const auto name = lower(text(check, "name", "name"));
        const auto status = lower(text(check, "status", "status"));
        // A check named "Circuit Breaker" with status "Triggered" matches; with "Passed", or with
        // no status at all, it does not.
        if (name.find("circuit") != std::string::npos && !status.empty() && status != "passed") return true;
      }
      return false;
    }
  }
  return false;
}

bool thoughtMatchesQuery(const AiStrategyLog& log, const std::string& query) {
  if (query.empty()) return true;
  const std::string needle = foldCase(query);
  auto has = [&](const std::string& hay) { return !hay.empty() && foldCase(hay).find(needle) != std::string::npos; };
  if (log.summary && has(*log.summary)) return true;
  if (log.marketContext && has(*log.marketContext)) return true;
  if (log.aiResponse) {
    for (const auto& [snake, camel] : {std::pair{"rationale", "rationale"}, std::pair{"suggested_action", "suggestedAction"},
                                       std::pair{"market_conditions_analysis", "marketConditionsAnalysis"}}) {
      if (has(text(*log.aiResponse, snake, camel))) return true;
    }
  }
  for (const auto& check : log.evaluationChecks) {
    if (has(text(check, "name", "name")) || has(text(check, "message", "message"))) return true;
  }
  return false;
}

AiThoughtsCounts countThoughts(const std::vector<AiStrategyLog>& logs) {
  AiThoughtsCounts counts{};
  for (const auto& log : logs) {
    for (int f = 0; f < 6; ++f) {
      // The value of the filter is its index in the array, so the enum's order, the loop's bound
      // and the array's size must change together. One log can count several times: a bullish one
      // that was refused adds to all, bullish and vetoed.
      if (thoughtPassesFilter(log, static_cast<ThoughtFilter>(f))) ++counts[static_cast<std::size_t>(f)];
    }
  }
  return counts;
}

std::vector<AiStrategyLog> filterThoughts(const std::vector<AiStrategyLog>& logs, ThoughtFilter filter,
                                          const std::string& query) {
  std::vector<AiStrategyLog> out;
  for (const auto& log : logs) {
    if (thoughtPassesFilter(log, filter) && thoughtMatchesQuery(log, query)) out.push_back(log);
  }
  return out;
}

}  // namespace zedevid
