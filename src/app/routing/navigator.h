#pragma once

// What a screen may ask of the router: show a location in place of the current stack, or on top
// of the current one (the branch's, inside the shell). The window's router host is the one
// navigator of its window.

#include <string>

namespace zedevid {

class Navigator {
 public:
  virtual ~Navigator() = default;
  virtual void go(const std::string& location) = 0;
  virtual void push(const std::string& location) = 0;
};

}  // namespace zedevid
