#pragma once

// What a screen may ask of its window's navigation: show a location in place of the current stack
// or on top of it (the branch's, inside the shell), go back, and open a broker workspace. A
// workspace window shows one workspace and moves by no route: a screen there changes its place in
// place, another account's workspace opens a window of its own, and back controls hide. The
// window's composition root builds its one navigator.

#include <string>

namespace zedevid {

class Navigator {
 public:
  virtual ~Navigator() = default;
  virtual void go(const std::string& location) = 0;
  virtual void push(const std::string& location) = 0;
  virtual bool isWorkspaceWindow() const { return false; }
  // A page's back control: the page under it, else `fallback`; nothing in a workspace window.
  virtual void back(const std::string& fallback) { go(fallback); }
  // The workspace of another broker account, whose route is `location`.
  virtual void openWorkspace(const std::string& brokerName, bool isDemo, const std::string& location) {
    (void)brokerName;
    (void)isDemo;
    go(location);
  }
};

}  // namespace zedevid
