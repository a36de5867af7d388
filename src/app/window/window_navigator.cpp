/*
 * Passes navigation on to the window's router, except that a set `openWindow_` marks a workspace
 * window and turns a switch to another account into a new window.
 */
#include "app/window/window_navigator.h"

#include "app/window/router_host.h"

namespace zedevid {

WindowNavigator::WindowNavigator(RouterHost& router, OpenWindow openWindow)
    : router_(router), openWindow_(std::move(openWindow)) {}

void WindowNavigator::go(const std::string& location) { router_.go(location); }

void WindowNavigator::push(const std::string& location) { router_.push(location); }

void WindowNavigator::back(const std::string& fallback) {
  if (router_.canPop()) return router_.pop();
  // With nothing to pop, a workspace window stays where it is.
  if (!isWorkspaceWindow()) router_.go(fallback);
}

void WindowNavigator::openWorkspace(const std::string& brokerName, bool isDemo, const std::string& location) {
  if (isWorkspaceWindow()) return openWindow_(brokerName, isDemo);
  router_.go(location);
}

}  // namespace zedevid
