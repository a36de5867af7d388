#pragma once

// Linear scanners shared by the Pine Script tools, for the searches whose regular-expression form
// would rescan long runs of white space or blank lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/regex.h"

namespace zedevid::pine_text {

bool isWordChar(char c);

// Word tokens: maximal runs of ASCII letters, digits and "_" that begin with a letter or "_".
std::vector<std::string_view> wordTokens(std::string_view text);

struct LineStartMatch {
  std::size_t lineStart;  // where the whole match begins
  std::size_t tailStart;  // where `tail` begins, after the white space
  RegexMatch tail;        // positions relative to `tailStart`
};

// The first line start (the text start or just after a line feed) from which white space (line
// breaks included) and then `tail` match; `tail` must begin with "^" so that it is anchored. Line
// starts inside one run of white space share one attempt, which keeps the search linear.
std::optional<LineStartMatch> findAtLineStart(std::string_view text, const Regex& tail);

// The text between a fence and the next closing fence, as "```(?:pinescript|pine)?\s*\n([\s\S]*?)\n```"
// (case-insensitive) finds it: the content before trimming.
std::optional<std::string_view> pineFence(std::string_view text);

// The text after the first "```" (and a directly following "json") up to the next "```", as
// "```(?:json)?\s*([\s\S]*?)\s*```" finds it, before trimming.
std::optional<std::string_view> jsonFence(std::string_view text);

// The index of the ")" that closes the "(" at `open` (strings skipped), or npos.
std::size_t closingParen(std::string_view text, std::size_t open);

// Calls `visit(i)` for each character of `text` outside string literals ("…" or '…', a backslash escaping
// inside one) and outside the quotes themselves; stops when `visit` returns false.
template <typename Visit>
void forEachOutsideQuotes(std::string_view text, Visit visit) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (!visit(i)) return;
  }
}

// How far the brackets of `text` stay open at its end ("(" and "[" outside strings).
int openBrackets(std::string_view text);

// The arguments of a call, split at top-level commas, each trimmed.
std::vector<std::string> splitArguments(std::string_view args);

// "name = value" as a named argument (never "=="), or none.
struct NamedArgument {
  std::string name;
  std::string value;
};
std::optional<NamedArgument> namedArgument(std::string_view argument);

}  // namespace zedevid::pine_text
