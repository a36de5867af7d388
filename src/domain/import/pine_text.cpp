/*
 * Scans script text with forward index walks to find words, line starts, code fences, matching
 * parentheses and call arguments. The functions keep no state and can be called in any order, but
 * three of them chain naturally: closingParen bounds a call's argument text, splitArguments cuts
 * it at its top-level commas, and namedArgument takes one piece apart. wordTokens and the two
 * fence functions return views into the caller's text, which must outlive them, while
 * splitArguments and namedArgument return copies. A failed search gives an empty optional or npos.
 */
#include "domain/import/pine_text.h"

#include <algorithm>
#include <array>

#include "domain/core/text.h"

namespace zedevid::pine_text {
namespace {

bool pineTextIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool startsWithIgnoreCase(std::string_view text, std::size_t at, std::string_view word) {
  // `at` must not exceed the text's size, because the subtraction is unsigned and would wrap. An
  // empty `word` matches at each valid position.
  return text.size() - at >= word.size() && equalsIgnoreCaseAscii(text.substr(at, word.size()), word);
}

}  // namespace

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<std::string_view> wordTokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isWordChar(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && isWordChar(text[i])) ++i;
    // The whole run is consumed before its first character is judged, so "14ema" gives no token at
    // all rather than "ema", while "ema14" is kept.
    if (!(text[start] >= '0' && text[start] <= '9')) out.push_back(text.substr(start, i - start));
  }
  return out;
}

std::optional<LineStartMatch> findAtLineStart(std::string_view text, const Regex& tail) {
  std::size_t lineStart = 0;
  // The bound includes the text's size so that the empty line after a final line feed gets its
  // attempt too.
  while (lineStart <= text.size()) {
    std::size_t t = lineStart;
    while (t < text.size() && pineTextIsSpace(text[t])) ++t;
    if (auto m = tail.firstMatch(text.substr(t))) return LineStartMatch{lineStart, t, *m};
    // Every line start up to `t` leads to the same attempt.
    const std::size_t next = text.find('\n', t);
    // The search starts at `t`, not at `lineStart`: in "\n\n  x" the first attempt is already made
    // at index 4, and the starts at 1 and 2 would only repeat it.
    if (next == std::string_view::npos) break;
    lineStart = next + 1;
  }
  return std::nullopt;
}

std::optional<std::string_view> pineFence(std::string_view text) {
  static constexpr std::array<std::string_view, 3> kWords{"pinescript", "pine", ""};
  std::size_t from = 0;
  while (true) {
    const std::size_t open = text.find("```", from);
    if (open == std::string_view::npos) return std::nullopt;
    // The empty word comes last and matches any fence, so an unlabelled one is accepted as long as
    // a line feed follows its white space.
    for (std::string_view word : kWords) {
      const std::size_t q = open + 3;
      if (!startsWithIgnoreCase(text, q, word)) continue;
      std::size_t end = q + word.size();
      std::size_t lastBreak = std::string_view::npos;
      std::size_t breaks = 0;
      std::size_t secondLast = std::string_view::npos;
      while (end < text.size() && pineTextIsSpace(text[end])) {
        if (text[end] == '\n') {
          secondLast = lastBreak;
          lastBreak = end;
          ++breaks;
        }
        ++end;
      }
      // Other text on the opening line, such as a different language label, leaves no line feed
      // here, and this fence is passed over.
      if (lastBreak == std::string_view::npos) continue;
      // The greedy white space gives back up to its last line feed; the content starts after it.
      const std::size_t body = lastBreak + 1;
      const std::size_t close = text.find("\n```", body);
      if (close != std::string_view::npos) return text.substr(body, close - body);
      // No closer after the last line feed: only one ending at that line feed is left.
      if (breaks >= 2 && text.substr(lastBreak, 4) == "\n```") {
        // The last two line feeds bound the content: for "```\n\n```" they are at 3 and 4, which
        // gives an empty view, not a failed search.
        return text.substr(secondLast + 1, lastBreak - secondLast - 1);
      }
      // Nothing closes after this point, so no later fence can match either.
      return std::nullopt;
    }
    // Moving on by one character lets a run of four backticks match from its second one.
    from = open + 1;
  }
}

std::optional<std::string_view> jsonFence(std::string_view text) {
  const std::size_t open = text.find("```");
  if (open == std::string_view::npos) return std::nullopt;
  std::size_t body = open + 3;
  // The label counts only in lower case and directly after the fence; otherwise it stays part of
  // the returned text.
  if (text.substr(body, 4) == "json") {
    const std::size_t close = text.find("```", body + 4);
    if (close != std::string_view::npos) return text.substr(body + 4, close - body - 4);
  }
  const std::size_t close = text.find("```", body);
  if (close == std::string_view::npos) return std::nullopt;
  return text.substr(body, close - body);
}

// `open` must be the index of the "(" itself, since that character raises the depth from 0 to 1.
// In `f(a, ")")` with `open` 1 the quoted parenthesis is skipped and the result is 8. A string
// left unterminated runs to the end and gives npos.
std::size_t closingParen(std::string_view text, std::size_t open) {
  int depth = 0;
  char quote = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

int openBrackets(std::string_view text) {
  int depth = 0;
  forEachOutsideQuotes(text, [&](std::size_t i) {
    const char c = text[i];
    if (c == '(' || c == '[') ++depth;
    // Both kinds share one count, so "ta.ema(close[1]," gives 1; surplus closing brackets make the
    // result negative.
    if (c == ')' || c == ']') --depth;
    return true;
  });
  return depth;
}

std::vector<std::string> splitArguments(std::string_view args) {
  std::vector<std::string> out;
  int depth = 0;
  std::size_t start = 0;
  forEachOutsideQuotes(args, [&](std::size_t i) {
    const char c = args[i];
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    // Commas inside nested brackets belong to the inner call: "a, f(b, c)" gives "a" and "f(b,
    // c)".
    if (c == ',' && depth == 0) {
      out.emplace_back(trim(args.substr(start, i - start)));
      start = i + 1;
    }
    return true;
  });
  const std::string_view last = trim(args.substr(std::min(start, args.size())));
  // Empty input gives no arguments, but after a comma the last piece is kept even when empty, so
  // "a," gives "a" and "".
  if (!last.empty() || !out.empty()) out.emplace_back(last);
  return out;
}

std::optional<NamedArgument> namedArgument(std::string_view argument) {
  argument = trim(argument);
  std::size_t i = 0;
  if (i >= argument.size() || !(isWordChar(argument[i]) && !(argument[i] >= '0' && argument[i] <= '9'))) {
    return std::nullopt;
  }
  while (i < argument.size() && isWordChar(argument[i])) ++i;
  const std::size_t nameEnd = i;
  while (i < argument.size() && pineTextIsSpace(argument[i])) ++i;
  // Only the first sign after the name decides: "when=a==b" gives the name "when" and the value
  // "a==b", while "a == b" and "a >= b" are not named arguments.
  if (i >= argument.size() || argument[i] != '=' || (i + 1 < argument.size() && argument[i + 1] == '=')) {
    return std::nullopt;
  }
  return NamedArgument{std::string(argument.substr(0, nameEnd)), std::string(trim(argument.substr(i + 1)))};
}

}  // namespace zedevid::pine_text
