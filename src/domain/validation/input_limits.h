#pragma once

// Bounds on text and maps that arrive from outside (pasted scripts, AI replies, backup files). The
// import tools refuse anything larger with an `InputLimitError` instead of spending unbounded time or
// stack on it.

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "domain/core/json_fwd.h"

namespace zedevid {

class InputLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace input_limits {

inline constexpr std::size_t kPineScriptBytes = 512 * 1024;
inline constexpr std::size_t kAiReplyBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kStrategyMapBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kNestingDepth = 128;
// Members of one map or items of one list in JSON text; the reader's insertion-ordered maps look up
// every key they add, so very wide maps would cost quadratic time.
inline constexpr std::size_t kContainerMembers = 4096;

// Fails with "<what> is too large (N bytes; the limit is M bytes)." when `text` exceeds `limit`.
void checkSize(std::string_view what, std::size_t size, std::size_t limit);

// The deepest nesting of "{" and "[" in JSON-like text, brackets inside strings not counted; closers
// that match nothing are ignored. Linear, no recursion.
std::size_t textNestingDepth(std::string_view text);
// The deepest nesting of maps and lists in a value (a scalar is 0, a map of scalars 1). No recursion.
std::size_t valueNestingDepth(const Json& value);

// Fails when the nesting of `text` / `value` goes beyond `kNestingDepth`, or when a map or list in
// `text` holds more than `kContainerMembers` entries.
void checkTextDepth(std::string_view what, std::string_view text);
void checkValueDepth(std::string_view what, const Json& value);

}  // namespace input_limits
}  // namespace zedevid
