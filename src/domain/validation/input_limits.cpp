#include "domain/validation/input_limits.h"

#include <string>
#include <utility>
#include <vector>

#include "domain/core/json.h"

namespace zedevid::input_limits {

void checkSize(std::string_view what, std::size_t size, std::size_t limit) {
  if (size <= limit) return;
  std::string message(what);
  message += " is too large (";
  message += std::to_string(size);
  message += " bytes; the limit is ";
  message += std::to_string(limit);
  message += " bytes).";
  throw InputLimitError(message);
}

namespace {

// Calls `visit` with every character outside JSON strings, except the quotes themselves.
template <class Visit>
void forEachOutsideStrings(std::string_view text, Visit&& visit) {
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else {
      visit(c);
    }
  }
}

}  // namespace

std::size_t textNestingDepth(std::string_view text) {
  std::vector<char> stack;
  std::size_t deepest = 0;
  forEachOutsideStrings(text, [&](char c) {
    if (c == '{' || c == '[') {
      stack.push_back(c);
      if (stack.size() > deepest) deepest = stack.size();
    } else if ((c == '}' && !stack.empty() && stack.back() == '{') ||
               (c == ']' && !stack.empty() && stack.back() == '[')) {
      stack.pop_back();
    }
  });
  return deepest;
}

std::size_t valueNestingDepth(const Json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    const auto [v, depth] = pending.back();
    pending.pop_back();
    if (!v->is_structured()) continue;
    const std::size_t inner = depth + 1;
    if (inner > deepest) deepest = inner;
    for (const Json& child : *v) {
      if (child.is_structured()) pending.emplace_back(&child, inner);
    }
  }
  return deepest;
}

namespace {

[[noreturn]] void failDepth(std::string_view what, std::size_t depth) {
  std::string message(what);
  message += " is nested too deeply (";
  message += std::to_string(depth);
  message += " levels; the limit is ";
  message += std::to_string(kNestingDepth);
  message += ").";
  throw InputLimitError(message);
}

}  // namespace

void checkTextDepth(std::string_view what, std::string_view text) {
  const std::size_t depth = textNestingDepth(text);
  if (depth > kNestingDepth) failDepth(what, depth);
  // Separators per open container, strings skipped.
  std::vector<std::size_t> members;
  forEachOutsideStrings(text, [&](char c) {
    if (c == '{' || c == '[') {
      members.push_back(1);
    } else if (c == '}' || c == ']') {
      if (!members.empty()) members.pop_back();
    } else if (c == ',' && !members.empty() && ++members.back() > kContainerMembers) {
      std::string message(what);
      message += " holds a map or list of more than ";
      message += std::to_string(kContainerMembers);
      message += " entries.";
      throw InputLimitError(message);
    }
  });
}

void checkValueDepth(std::string_view what, const Json& value) {
  const std::size_t depth = valueNestingDepth(value);
  if (depth > kNestingDepth) failDepth(what, depth);
}

}  // namespace zedevid::input_limits
