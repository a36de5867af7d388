#pragma once

// How the workspace's AI assistant reads a strategy out of a chat message: the JSON text of the
// message (a fenced json block, else the text from the first "{" to the last "}"), what that text
// decodes to, and which button a message gets. Only the assistant's messages are loadable: a
// user's own message never becomes a strategy. The placeholder "none" is no attached strategy.
// Pure; no Qt.

#include <optional>
#include <string>

#include "domain/core/json.h"

namespace zedevid {

// The fenced block's content, else the text from the first "{" to the last "}" (both included);
// empty when neither is found or the braces stand the wrong way round.
std::string extractStrategyJson(const std::string& text);

struct AiStrategyJson {
  enum class Kind { nothing, object, notAnObject };
  Kind kind = Kind::nothing;
  Json map;           // the decoded object
  std::string error;  // why the text is not a strategy object
};
// `extractStrategyJson`, then the decode: nothing to load, an object, or why it is none.
AiStrategyJson readStrategyJson(const std::string& text);

// A market's strategy id as attached: set and not the placeholder "none".
bool isAttachedStrategyId(const std::optional<std::string>& strategyId);

enum class AiMessageButton { none, openStrategy, applyChanges, loadStrategy };
// role: "user" or "model"; strategyId: the strategy the chat saved from this message.
AiMessageButton aiMessageButton(const std::string& role, const std::optional<std::string>& strategyId, const std::string& text,
                                const std::optional<std::string>& activeStrategyId);

}  // namespace zedevid
