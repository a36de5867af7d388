#pragma once

// The dashboard's narration of the AI agent: the AI log rows of the user's first running strategy
// turned into timestamped terminal lines (a wake-up with its reason, the summary, a bias change,
// indicator changes), and the agent's status. Plain values; the card localises the fixed texts.

#include <optional>
#include <string>
#include <vector>

#include "app/features/strategies/domain/ai_strategy_log.h"

namespace zedevid {

enum class AgentStatus { active, analyzing, idle };
enum class ThoughtTone { info, success, warning, danger };
// What a line says; the card writes the fixed texts in the screen's language around `detail`.
enum class ThoughtKind { wakeup, summary, bias, mutations, standby, startHint, monitoring, waiting, loading };

struct ThoughtLine {
  DateTime at;
  ThoughtKind kind = ThoughtKind::summary;
  ThoughtTone tone = ThoughtTone::info;
  // The wake-up's reason, the summary, the bias value, or "name (market)" while monitoring.
  std::string detail;
  bool operator==(const ThoughtLine&) const = default;
};

inline constexpr std::size_t kThoughtLinesKept = 100;

// "Scheduled Regime Evaluation", or the first market-context line holding "reason:" (any case)
// without its first "reason:" and the blanks after it, trimmed.
std::string wakeupReasonOf(const AiStrategyLog& log);
// The lines of the rows (given newest first), oldest first; the newest 100 kept.
std::vector<ThoughtLine> thoughtLinesOf(const std::vector<AiStrategyLog>& newestFirst);
// Idle when the strategy does not run; analyzing without rows or when the newest is 5 whole
// minutes old or more; else active.
AgentStatus agentStatusOf(bool running, const std::vector<AiStrategyLog>& newestFirst, DateTime now);

}  // namespace zedevid
