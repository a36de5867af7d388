#pragma once

// One message of an AI copilot conversation. The AI feature writes them; the workspace, below it,
// labels a message's button from it.

#include <cstdint>
#include <optional>
#include <string>

#include "domain/core/date_time.h"
#include "domain/core/json.h"

namespace zedevid {

struct ChatMessage {
  std::string role;  // "user" or "model"
  std::string text;
  std::optional<std::int64_t> tokenCount;
  DateTime timestamp;
  std::optional<std::string> model;  // the model asked for; "System" for the greeting and notices
  std::optional<std::string> strategyId;

  Json toMap() const { return Json{{"role", role}, {"text", text}}; }
};

}  // namespace zedevid
