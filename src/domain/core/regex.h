#pragma once

// Regular expressions in the common ECMAScript syntax (word boundaries, lazy quantifiers, lookahead,
// case-insensitive flag), backed by PCRE2 with JIT where available.
//
// Matching is bounded: a search that exceeds the match limit fails with a `RegexLimitError` instead of
// running for ever on hostile input. A compiled `Regex` is immutable and may be shared between threads.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zedevid {

class RegexLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RegexMatch {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  std::size_t start() const { return spans_[0].first; }
  std::size_t end() const { return spans_[0].second; }
  std::size_t groupCount() const { return spans_.size() - 1; }
  // Whether group `i` took part in the match.
  bool matched(std::size_t i) const { return i < spans_.size() && spans_[i].first != npos; }
  // The text of group `i`; empty when the group did not take part.
  std::string_view group(std::size_t i = 0) const;
  std::size_t groupStart(std::size_t i) const { return spans_[i].first; }
  std::size_t groupEnd(std::size_t i) const { return spans_[i].second; }

 private:
  friend class Regex;
  std::string_view subject_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;
};

class Regex {
 public:
  struct Options {
    bool caseInsensitive = false;
    bool multiLine = false;  // ^ and $ at line breaks
    bool dotAll = false;     // . matches line breaks
  };

  // Fails with `FormatException` for a pattern that does not compile.
  explicit Regex(std::string_view pattern) : Regex(pattern, Options{}) {}
  Regex(std::string_view pattern, Options options);

  const std::string& pattern() const;

  bool hasMatch(std::string_view subject) const;
  std::optional<RegexMatch> firstMatch(std::string_view subject, std::size_t from = 0) const;
  std::vector<RegexMatch> allMatches(std::string_view subject) const;
  // The whole subject matches.
  bool fullMatch(std::string_view subject) const;

  std::string replaceAll(std::string_view subject, const std::function<std::string(const RegexMatch&)>& replace) const;
  // Literal replacement text (no group references).
  std::string replaceAllLiteral(std::string_view subject, std::string_view replacement) const;
  std::string replaceFirst(std::string_view subject, const std::function<std::string(const RegexMatch&)>& replace) const;

  // Splits at every match; like most split functions, an empty match between characters splits them.
  std::vector<std::string> split(std::string_view subject) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace zedevid
