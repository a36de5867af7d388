#pragma once

// Collects the lines a component logs, for tests that check what was logged and at which level.

#include <string>
#include <string_view>
#include <vector>

#include "domain/services/supabase_service.h"

namespace zedevid::testing {

struct LogEntry {
  LogLevel level;
  std::string message;
  std::string tag;
  std::optional<std::string> error;
};

class LogRecorder {
 public:
  // A sink that records; it also forwards nothing, keeping test output quiet.
  LogSink sink() {
    return [this](LogLevel level, std::string_view message, std::string_view tag, const std::optional<std::string>& error) {
      entries.push_back({level, std::string(message), std::string(tag), error});
    };
  }
  // Lines at `level` whose message contains `text`.
  std::size_t count(LogLevel level, std::string_view text = {}) const {
    std::size_t n = 0;
    for (const auto& e : entries) {
      if (e.level == level && e.message.find(text) != std::string::npos) ++n;
    }
    return n;
  }
  std::vector<std::string> messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& e : entries) {
      if (e.level == level) out.push_back(e.message);
    }
    return out;
  }
  // Every message and error text, joined: for checks that something never appears.
  std::string allText() const {
    std::string out;
    for (const auto& e : entries) out += e.message + "\n" + e.error.value_or("") + "\n";
    return out;
  }

  std::vector<LogEntry> entries;
};

}  // namespace zedevid::testing
