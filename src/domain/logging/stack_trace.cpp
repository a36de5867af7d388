#include "domain/logging/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace zedevid {
namespace {

// "module(_ZN3foo3barEv+0x1c) [0x...]" with the mangled name replaced by its demangled form.
std::string demangledFrame(std::string_view frame) {
  const std::size_t open = frame.find('(');
  const std::size_t plus = frame.find('+', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) return std::string(frame);
  const std::string mangled(frame.substr(open + 1, plus - open - 1));
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                        &std::free);
  if (status != 0 || !name) return std::string(frame);
  std::string out(frame.substr(0, open + 1));
  out += name.get();
  out += frame.substr(plus);
  return out;
}

}  // namespace

std::string currentStackTrace(std::size_t skip) noexcept {
  try {
    constexpr int kMaxFrames = 64;
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    const std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    if (count <= 0 || !symbols) return "(no stack trace available)";
    std::string out;
    int line = 0;
    for (int i = static_cast<int>(skip) + 1; i < count; ++i) {
      if (!out.empty()) out.push_back('\n');
      out += '#';
      out += std::to_string(line++);
      out += ' ';
      out += demangledFrame(symbols.get()[i]);
    }
    return out.empty() ? std::string("(no stack trace available)") : out;
  } catch (...) {
    return "(no stack trace available)";
  }
}

}  // namespace zedevid
