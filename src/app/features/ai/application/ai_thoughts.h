#pragma once

// What the AI thoughts dialog shows of a strategy's AI log: the six filters with their counts over
// every log, and which logs pass a filter and a search. Pure.

#include <array>
#include <string>
#include <vector>

#include "app/features/strategies/domain/ai_strategy_log.h"

namespace zedevid {

enum class ThoughtFilter { all, bullish, bearish, neutral, vetoed, circuitBreaker };

// Counts in the filters' order.
using AiThoughtsCounts = std::array<int, 6>;

// Bullish: a bias of bullish or buy; bearish: bearish or sell; neutral: any other. Vetoed: a
// guardrail veto, a drift veto or a refused approval. Circuit breaker: a check of a breaker that
// did not pass, or a suggested halt.
bool thoughtPassesFilter(const AiStrategyLog& log, ThoughtFilter filter);
// The summary, market context, reasoning, action or a check's text contains `query`, ignoring case;
// an empty query keeps every log.
bool thoughtMatchesQuery(const AiStrategyLog& log, const std::string& query);
AiThoughtsCounts countThoughts(const std::vector<AiStrategyLog>& logs);
std::vector<AiStrategyLog> filterThoughts(const std::vector<AiStrategyLog>& logs, ThoughtFilter filter,
                                          const std::string& query);

}  // namespace zedevid
