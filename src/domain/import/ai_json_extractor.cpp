/*
 * Finds a JSON object in free text by trying the cheapest reading first and altering the text only
 * when that fails. The trimmed reply is decoded as it stands; if that gives no object, a fenced or
 * braced candidate is cut out, cleaned of trailing commas and decoded, and last of all closed and
 * decoded once more. No state is kept between calls. A failed decode is logged and becomes absent,
 * while a broken size or depth limit leaves as an exception.
 */
#include "domain/import/ai_json_extractor.h"

#include <vector>

#include "domain/core/text.h"
#include "domain/import/pine_text.h"
#include "domain/logging/app_log.h"
#include "domain/validation/input_limits.h"

namespace zedevid {
namespace {

constexpr std::string_view kAiJsonExtractorTag = "AiJsonExtractor";

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A decoded map, or the first element of a non-empty list when that is a map.
std::optional<Json> objectOf(Json value) {
  // [{"a":1},{"b":2}] gives {"a":1}; a list that starts with a number gives absent, even if an
  // object follows.
  if (value.is_object()) return value;
  if (value.is_array() && !value.empty() && value.front().is_object()) return value.front();
  return std::nullopt;
}

// The depth check stands outside the try, so its refusal reaches the caller instead of turning
// into absent and a further attempt.
std::optional<Json> tryDecode(std::string_view text, std::string_view failureMessage) {
  // Deep nesting is refused before decoding so that neither the reader nor later copies recurse
  // without bound.
  input_limits::checkTextDepth("The JSON in the AI reply", text);
  try {
    return objectOf(decodeJson(text));
  } catch (const std::exception& e) {
    std::string m(failureMessage);
    m += e.what();
    AppLog::d(m, kAiJsonExtractorTag);
    return std::nullopt;
  }
}

}  // namespace

std::optional<Json> AiJsonExtractor::extractJsonObject(std::string_view text) {
  // Measured before trimming, so surrounding blanks count towards the limit.
  input_limits::checkSize("The AI reply", text.size(), input_limits::kAiReplyBytes);
  const std::string_view t = trim(text);
  if (t.empty()) return std::nullopt;
  if (auto direct = tryDecode(t, "Initial direct JSON parse skipped: ")) return direct;
  const auto candidate = extractJsonString(t);
  if (!candidate || candidate->empty()) return std::nullopt;
  return parseWithRepairs(*candidate);
}

std::optional<std::string> AiJsonExtractor::extractJsonString(std::string_view text) {
  input_limits::checkSize("The AI reply", text.size(), input_limits::kAiReplyBytes);
  // A fence with content wins over the braces, whether or not it holds valid JSON; an empty one
  // falls through to them.
  if (auto fenced = pine_text::jsonFence(text)) {
    const std::string_view inner = trim(*fenced);
    if (!inner.empty()) return std::string(inner);
  }
  const std::size_t start = text.find('{');
  const std::size_t end = text.rfind('}');
  if (start != std::string_view::npos && end != std::string_view::npos && start < end) {
    // Runs from the first "{" to the last "}", so prose on either side is dropped: 'Result:
    // {"a":1} done' gives '{"a":1}'.
    return std::string(trim(text.substr(start, end - start + 1)));
  }
  // An opening brace with no closing one means the reply was cut short; everything from it on is
  // kept for repairUnclosedJson to close.
  if (start != std::string_view::npos && end == std::string_view::npos) return std::string(trim(text.substr(start)));
  return std::nullopt;
}

std::string AiJsonExtractor::removeTrailingCommas(std::string_view candidate) {
  std::string out;
  out.reserve(candidate.size());
  bool inString = false;
  bool escaped = false;
  std::size_t i = 0;
  while (i < candidate.size()) {
    const char c = candidate[i];
    // Inside a string characters are copied untouched. A backslash shields just the next
    // character, so \" does not end the string.
    if (inString) {
      out.push_back(c);
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      ++i;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == ',') {
      // Looks past the blanks for a closer: "[1, 2, ]" becomes "[1, 2]". A comma with nothing
      // after it stays, and repairUnclosedJson drops it.
      std::size_t j = i + 1;
      while (j < candidate.size() && isJsonSpace(candidate[j])) ++j;
      if (j < candidate.size() && (candidate[j] == '}' || candidate[j] == ']')) {
        // The comma and the blanks after it go; the closer is copied on the next round.
        i = j;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

std::optional<Json> AiJsonExtractor::parseWithRepairs(std::string_view candidate) {
  input_limits::checkSize("The AI reply", candidate.size(), input_limits::kAiReplyBytes);
  const std::string cleaned = removeTrailingCommas(trim(candidate));
  if (auto v = tryDecode(cleaned, "Candidate JSON parse skipped before repair: ")) return v;
  // Closing comes only after a plain decode has failed, so text that already gives an object is
  // not altered further.
  const std::string repaired = repairUnclosedJson(cleaned);
  return tryDecode(repaired, "JSON repair decode failed: ");
}

std::string AiJsonExtractor::repairUnclosedJson(std::string_view candidate) {
  // Holds the brackets still open, innermost last. A closer that does not match the innermost one
  // is left in the text and pops nothing.
  std::vector<char> stack;
  bool inString = false;
  bool escaped = false;
  for (const char c : candidate) {
    if (inString && c == '\\') {
      // Toggling makes "\\\\" a pair that cancels out, so a quote after two backslashes still ends
      // the string.
      escaped = !escaped;
      continue;
    }
    if (c == '"' && !escaped) {
      inString = !inString;
    } else if (!inString) {
      if (c == '{' || c == '[') {
        stack.push_back(c);
      } else if (c == '}' && !stack.empty() && stack.back() == '{') {
        stack.pop_back();
      } else if (c == ']' && !stack.empty() && stack.back() == '[') {
        stack.pop_back();
      }
    }
    escaped = false;
  }
  std::string out(candidate);
  // The order matters: the string is closed first, so that blanks and a comma inside it are not
  // trimmed; then the loose comma goes, then the closers follow from the innermost out.
  // '{"a":[1,2,' has "{" and "[" open and becomes '{"a":[1,2]}'.
  if (inString) out.push_back('"');
  while (!out.empty() && isJsonSpace(out.back())) out.pop_back();
  if (!out.empty() && out.back() == ',') out.pop_back();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) out.push_back(*it == '{' ? '}' : ']');
  return out;
}

}  // namespace zedevid
