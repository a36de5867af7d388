#pragma once

// The calling thread's stack as text for error log lines: one frame a line, innermost first, as
// "#<n> <module>(<symbol>+<offset>) [<address>]" with C++ names demangled where the module exports
// them. A C++ exception carries no trace of where it was thrown, so a handler that logs one records
// the frames that were running when it was caught. Never throws; a platform without stack walking
// gives "(no stack trace available)".

#include <cstddef>
#include <string>

namespace zedevid {

// Leaves out this function and the `skip` innermost frames above it.
std::string currentStackTrace(std::size_t skip = 0) noexcept;

}  // namespace zedevid
