/*
 * Builds the text of a JSON value in one string: a scalar goes straight to the scalar writer,
 * while a map or list is walked depth first, each open container keeping its own position on a
 * stack until its closing bracket is written.
 */
#include "domain/validation/value_text.h"

#include <utility>
#include <vector>

#include "domain/core/json.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

void appendScalar(std::string& out, const Json& v) {
  if (v.is_string()) {
    out += v.get_ref<const std::string&>();
  } else if (v.is_boolean()) {
    out += v.get<bool>() ? "true" : "false";
  } else if (v.is_number_unsigned()) {
    // The unsigned test must come before the integer one, which is also true for unsigned numbers:
    // 18446744073709551615 read as int64_t would print as -1.
    out += std::to_string(v.get<std::uint64_t>());
  } else if (v.is_number_integer()) {
    out += std::to_string(v.get<std::int64_t>());
  } else if (v.is_number_float()) {
    out += formatDouble(v.get<double>());
  } else {
    out += "null";
  }
}

}  // namespace

std::string valueText(const Json& value) {
  if (!value.is_structured()) {
    std::string out;
    appendScalar(out, value);
    return out;
  }
  // Written with an explicit stack so that deep values cannot exhaust the call stack.
  struct Frame {
    const Json* container;
    Json::const_iterator next;
    bool first;
  };
  std::string out;
  std::vector<Frame> stack;
  auto open = [&](const Json& v) {
    out += v.is_object() ? '{' : '[';
    stack.push_back(Frame{&v, v.cbegin(), true});
  };
  open(value);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.container->cend()) {
      out += top.container->is_object() ? '}' : ']';
      stack.pop_back();
      continue;
    }
    if (!top.first) out += ", ";
    top.first = false;
    // Steps past the child before open() runs, because its push_back can move the frames and leave
    // top dangling.
    const auto it = top.next++;
    if (top.container->is_object()) {
      out += it.key();
      out += ": ";
    }
    if (it->is_structured()) {
      open(*it);
    } else {
      appendScalar(out, *it);
    }
  }
  return out;
}

}  // namespace zedevid
