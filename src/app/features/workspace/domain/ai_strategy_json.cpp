/*
 * Finds JSON in a chat message, decodes it and picks the message's button. readStrategyJson()
 * relies on extractStrategyJson() returning an empty string for "nothing to load", while
 * aiMessageButton() looks only for the opening fence and decodes nothing.
 */
#include "app/features/workspace/domain/ai_strategy_json.h"

#include <cctype>

namespace zedevid {

namespace {

constexpr std::string_view kOpenFence = "```json";
constexpr std::string_view kFence = "```";

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string extractStrategyJson(const std::string& text) {
  // The shortest run between the first opening fence and the next closing one, spaces trimmed.
  if (const auto open = text.find(kOpenFence); open != std::string::npos) {
    // Searching from behind the opening fence matters, because kFence is also the start of
    // kOpenFence and would match it.
    std::size_t start = open + kOpenFence.size();
    while (start < text.size() && isSpace(text[start])) ++start;
    if (const auto close = text.find(kFence, start); close != std::string::npos) {
      std::size_t end = close;
      while (end > start && isSpace(text[end - 1])) --end;
      return text.substr(start, end - start);
    }
  }
  // Also reached when a fence is opened but not closed. Text between two objects is included: "{x}
  // and {y}" comes back whole, and the decode then decides.
  const auto first = text.find('{');
  const auto last = text.rfind('}');
  if (first == std::string::npos || last == std::string::npos || first >= last) return {};
  return text.substr(first, last - first + 1);
}

AiStrategyJson readStrategyJson(const std::string& text) {
  AiStrategyJson out;
  const std::string json = extractStrategyJson(text);
  if (json.empty()) return out;
  try {
    out.map = decodeJson(json);
  } catch (const std::exception& e) {
    out.kind = AiStrategyJson::Kind::notAnObject;
    out.error = e.what();
    return out;
  }
  if (!out.map.is_object()) {
    out.kind = AiStrategyJson::Kind::notAnObject;
    out.error = "the JSON is not an object";
    // Valid JSON such as [1, 2] is cleared again, so map holds content only for Kind::object.
    out.map = Json();
    return out;
  }
  out.kind = AiStrategyJson::Kind::object;
  return out;
}

bool isAttachedStrategyId(const std::optional<std::string>& strategyId) {
  return strategyId && !strategyId->empty() && *strategyId != "none";
}

AiMessageButton aiMessageButton(const std::string& role, const std::optional<std::string>& strategyId, const std::string& text,
                                const std::optional<std::string>& activeStrategyId) {
  if (role != "model") return AiMessageButton::none;
  // Comes before the fence test, so a message with a saved strategy opens it even if its text
  // still holds the JSON.
  if (strategyId && !strategyId->empty()) return AiMessageButton::openStrategy;
  if (text.find(kOpenFence) == std::string::npos) return AiMessageButton::none;
  return isAttachedStrategyId(activeStrategyId) ? AiMessageButton::applyChanges : AiMessageButton::loadStrategy;
}

}  // namespace zedevid
