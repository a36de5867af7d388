#pragma once

// The one navigator of a window. In the main window it is the router's: a back control pops the
// page or goes to its fallback, another account's workspace is that account's route. A workspace
// window goes nowhere by route: its back controls hide, and another account's workspace opens a
// workspace window of its own, served by the same main window. Loop thread only.

#include <functional>
#include <string>

#include "app/routing/navigator.h"

namespace zedevid {

class RouterHost;

class WindowNavigator final : public Navigator {
 public:
  // `openWindow` opens a workspace window for an account (a workspace window's only way to
  // another account); the main window passes none.
  using OpenWindow = std::function<void(const std::string& brokerName, bool isDemo)>;
  WindowNavigator(RouterHost& router, OpenWindow openWindow);

  void go(const std::string& location) override;
  void push(const std::string& location) override;
  bool isWorkspaceWindow() const override { return static_cast<bool>(openWindow_); }
  void back(const std::string& fallback) override;
  void openWorkspace(const std::string& brokerName, bool isDemo, const std::string& location) override;

 private:
  RouterHost& router_;
  OpenWindow openWindow_;
};

}  // namespace zedevid
