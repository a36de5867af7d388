// Wraps PCRE2 so that callers handle patterns, byte offsets and exceptions instead of library
// handles. The constructor compiles a pattern once into a shared, read-only Impl; each search then
// creates its own match data, runs the code and copies the offsets into a RegexMatch. Replacing
// and splitting are built on those matches and copy the text between them. Matches hold a view of
// the subject, so the subject must outlive them. The code unit width has to be defined before
// pcre2.h is included, since it selects the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "domain/core/regex.h"

#include <pcre2.h>

#include "domain/core/errors.h"

namespace zedevid {
namespace {

// Bounds backtracking; ordinary patterns on ordinary text stay far below these.
constexpr std::uint32_t kMatchLimit = 5'000'000;
// Limits nested backtracking in the interpreter; JIT code does not use it and is held by the match
// limit and its own stack size.
constexpr std::uint32_t kDepthLimit = 100'000;

struct MatchDataDeleter {
  void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

}  // namespace

// Owns the compiled code and the match context. It is filled by the Regex constructor and only
// read afterwards, which is what lets copies of a Regex share it.
struct Regex::Impl {
  std::string pattern;
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  bool jit = false;

  // Either pointer can still be null: when compilation fails the constructor throws and the
  // half-filled Impl is destroyed.
  ~Impl() {
    if (context != nullptr) pcre2_match_context_free(context);
    if (code != nullptr) pcre2_code_free(code);
  }

  // Returns false when there is no match at or after `from`.
  bool match(std::string_view subject, std::size_t from, pcre2_match_data* data, std::uint32_t flags) const {
    // pcre2_jit_match skips the argument checks that pcre2_match makes, so callers must keep
    // `from` within the subject.
    const int rc = jit ? pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from,
                                         flags, data, context)
                       : pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, flags,
                                     data, context);
    if (rc >= 0) return true;
    if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return false;
    // Running out of a limit says nothing about whether the text matches, so it must not be
    // reported as "no match".
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_JIT_STACKLIMIT) {
      throw RegexLimitError("Regular expression gave up on this input (too much backtracking)");
    }
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(rc, buffer, sizeof(buffer));
    throw RegexLimitError(std::string("Regular expression failed: ") + reinterpret_cast<const char*>(buffer));
  }

  // Copies the offsets out of the match data, so allMatches can reuse that block for its next
  // search.
  RegexMatch toMatch(std::string_view subject, pcre2_match_data* data) const {
    RegexMatch m;
    m.subject_ = subject;
    const std::uint32_t pairs = pcre2_get_ovector_count(data);
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
    m.spans_.reserve(captures + 1);
    for (std::uint32_t i = 0; i <= captures; ++i) {
      // For "(a)|(b)" on "b", group 1 is unset and gets an npos pair while group 2 gets 0 and 1.
      // Unset groups keep their slot, so group numbers stay those of the pattern.
      if (i < pairs && ov[2 * i] != PCRE2_UNSET) {
        m.spans_.emplace_back(ov[2 * i], ov[2 * i + 1]);
      } else {
        m.spans_.emplace_back(RegexMatch::npos, RegexMatch::npos);
      }
    }
    return m;
  }

  // Match data is written during a search, so a fresh block per call keeps a shared Regex free of
  // changing state. Sizing it from the pattern leaves room for every group.
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> newData() const {
    return std::unique_ptr<pcre2_match_data, MatchDataDeleter>(pcre2_match_data_create_from_pattern(code, nullptr));
  }
};

std::string_view RegexMatch::group(std::size_t i) const {
  if (!matched(i)) return {};
  return subject_.substr(spans_[i].first, spans_[i].second - spans_[i].first);
}

Regex::Regex(std::string_view pattern, Options options) {
  auto impl = std::make_shared<Impl>();
  impl->pattern = std::string(pattern);
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX;
  if (options.caseInsensitive) flags |= PCRE2_CASELESS;
  if (options.multiLine) {
    flags |= PCRE2_MULTILINE;
    flags &= ~static_cast<std::uint32_t>(PCRE2_DOLLAR_ENDONLY);
  }
  if (options.dotAll) flags |= PCRE2_DOTALL;
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  impl->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(impl->pattern.data()), impl->pattern.size(), flags,
                             &errorCode, &errorOffset, nullptr);
  if (impl->code == nullptr) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(errorCode, buffer, sizeof(buffer));
    throw FormatException("Invalid regular expression at " + std::to_string(errorOffset) + ": " +
                          reinterpret_cast<const char*>(buffer));
  }
  // A failed JIT compile is not an error; match() then uses the interpreter.
  impl->jit = pcre2_jit_compile(impl->code, PCRE2_JIT_COMPLETE) == 0;
  impl->context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(impl->context, kMatchLimit);
  pcre2_set_depth_limit(impl->context, kDepthLimit);
  impl_ = std::move(impl);
}

const std::string& Regex::pattern() const { return impl_->pattern; }

bool Regex::hasMatch(std::string_view subject) const {
  auto data = impl_->newData();
  return impl_->match(subject, 0, data.get(), 0);
}

// A start equal to the subject's length is allowed, because an empty match can exist at the end;
// anything beyond finds nothing.
std::optional<RegexMatch> Regex::firstMatch(std::string_view subject, std::size_t from) const {
  if (from > subject.size()) return std::nullopt;
  auto data = impl_->newData();
  if (!impl_->match(subject, from, data.get(), 0)) return std::nullopt;
  return impl_->toMatch(subject, data.get());
}

// Both anchors take part in the search, so backtracking goes on until an alternative fills the
// subject: "a|ab" fully matches "ab", though a plain search would stop at "a".
bool Regex::fullMatch(std::string_view subject) const {
  auto data = impl_->newData();
  // Anchoring at match time makes PCRE2 use its interpreter, which honours both anchors.
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             PCRE2_ANCHORED | PCRE2_ENDANCHORED, data.get(), impl_->context);
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
    throw RegexLimitError("Regular expression gave up on this input (too much backtracking)");
  }
  return false;
}

std::vector<RegexMatch> Regex::allMatches(std::string_view subject) const {
  std::vector<RegexMatch> out;
  auto data = impl_->newData();
  std::size_t from = 0;
  while (from <= subject.size()) {
    if (!impl_->match(subject, from, data.get(), 0)) break;
    RegexMatch m = impl_->toMatch(subject, data.get());
    std::size_t next = m.end();
    // Without this step an empty match would be found again at the same place for ever. "a*" on
    // "baa" gives 0-0, 1-3 and 3-3, and then `next` is 4, past the end.
    if (m.end() == m.start()) {
      // Step over one whole UTF-8 character after an empty match.
      next = m.end() + 1;
      while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
    }
    out.push_back(std::move(m));
    from = next;
  }
  return out;
}

// All matches are found before the first callback runs, and the inserted text is not searched
// again.
std::string Regex::replaceAll(std::string_view subject,
                              const std::function<std::string(const RegexMatch&)>& replace) const {
  std::string out;
  std::size_t last = 0;
  for (const RegexMatch& m : allMatches(subject)) {
    out.append(subject.substr(last, m.start() - last));
    out += replace(m);
    last = m.end();
  }
  out.append(subject.substr(last));
  return out;
}

std::string Regex::replaceAllLiteral(std::string_view subject, std::string_view replacement) const {
  return replaceAll(subject, [&](const RegexMatch&) { return std::string(replacement); });
}

std::string Regex::replaceFirst(std::string_view subject,
                                const std::function<std::string(const RegexMatch&)>& replace) const {
  auto m = firstMatch(subject);
  if (!m) return std::string(subject);
  std::string out(subject.substr(0, m->start()));
  out += replace(*m);
  out.append(subject.substr(m->end()));
  return out;
}

std::vector<std::string> Regex::split(std::string_view subject) const {
  std::vector<std::string> out;
  std::size_t last = 0;
  for (const RegexMatch& m : allMatches(subject)) {
    // Empty matches at either edge would add empty pieces: "x*" on "abc" gives "a", "b", "c". A
    // separator with text still does so, as "," on ",a" gives "" and "a".
    if (m.end() == m.start() && (m.start() == 0 || m.start() == subject.size())) continue;
    out.emplace_back(subject.substr(last, m.start() - last));
    last = m.end();
  }
  // The rest is added even when empty, so the result has at least one piece.
  out.emplace_back(subject.substr(last));
  return out;
}

}  // namespace zedevid
