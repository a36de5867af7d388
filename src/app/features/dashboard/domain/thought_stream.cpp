/*
 * Turns AI log rows into display lines and derives the agent's status from the same rows. Each row
 * yields a wake-up line, then up to three more taken from its summary and its JSON response. Rows
 * arrive newest first and are walked backwards, so the lines come out oldest first.
 */
#include "app/features/dashboard/domain/thought_stream.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace zedevid {
namespace {

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trimmedText(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string wakeupReasonOf(const AiStrategyLog& log) {
  if (log.marketContext) {
    std::istringstream lines(*log.marketContext);
    for (std::string line; std::getline(lines, line);) {
      // Lowering works byte by byte and keeps the length, so a position found in the copy is valid
      // in the original line.
      const std::string low = lowered(line);
      const auto at = low.find("reason:");
      if (at == std::string::npos) continue;
      // Skips the 7 characters of "reason:". "Wake-up Reason:  low volume" becomes "Wake-up low
      // volume"; a line with nothing else gives an empty text, not the default below.
      std::size_t end = at + 7;
      while (end < line.size() && std::isspace(static_cast<unsigned char>(line[end]))) ++end;
      return trimmedText(line.substr(0, at) + line.substr(end));
    }
  }
  return "Scheduled Regime Evaluation";
}

std::vector<ThoughtLine> thoughtLinesOf(const std::vector<AiStrategyLog>& newestFirst) {
  std::vector<ThoughtLine> out;
  for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
    const AiStrategyLog& log = *it;
    const DateTime t = log.createdAt;
    out.push_back({t, ThoughtKind::wakeup, ThoughtTone::info, wakeupReasonOf(log)});
    if (log.summary && !log.summary->empty()) {
      const std::string low = lowered(*log.summary);
      const bool bad = low.find("failed") != std::string::npos || low.find("error") != std::string::npos;
      // The half-second steps give the lines of one row distinct, rising times: a row at 10:00:00
      // has its summary at 10:00:00.5 and its bias at 10:00:01.
      out.push_back({t.add(milliseconds(500)), ThoughtKind::summary, bad ? ThoughtTone::danger : ThoughtTone::success, *log.summary});
    }
    if (log.aiResponse && log.aiResponse->is_object()) {
      const Json& r = *log.aiResponse;
      if (r.contains("biasDirection") || r.contains("bias_direction")) {
        const Json& camel = r.contains("biasDirection") ? r["biasDirection"] : Json();
        // A null under the camel-case key falls back to the snake-case one; if that is missing or
        // null too, the line reads "null".
        const Json& value = !camel.is_null() ? camel : r.value("bias_direction", Json());
        out.push_back({t.add(seconds(1)), ThoughtKind::bias, ThoughtTone::warning,
                       value.is_string() ? value.get<std::string>() : value.is_null() ? std::string("null") : value.dump()});
      }
      if (r.contains("indicatorSettings")) out.push_back({t.add(milliseconds(1500)), ThoughtKind::mutations, ThoughtTone::success, ""});
    }
  }
  // Drops from the front, where the oldest lines are: of 103 lines the first 3 go, even if that
  // splits a row's group.
  if (out.size() > kThoughtLinesKept) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(kThoughtLinesKept));
  return out;
}

AgentStatus agentStatusOf(bool running, const std::vector<AiStrategyLog>& newestFirst, DateTime now) {
  if (!running) return AgentStatus::idle;
  if (newestFirst.empty()) return AgentStatus::analyzing;
  const auto age = now.difference(newestFirst.front().createdAt);
  // A row stamped later than now has a negative age and so counts as active.
  return age < minutes(5) ? AgentStatus::active : AgentStatus::analyzing;
}

}  // namespace zedevid
