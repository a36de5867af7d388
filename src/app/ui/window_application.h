#pragma once

// Everything one window owns: its event loop, its state container, its router and its screens.
// The main window and every further window are instances of this; they share only the program's
// preferences (and through them the language and palette choices).

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/state/provider_container.h"
#include "app/ui/qt_event_loop.h"
#include "app/ui/screen.h"

namespace zedevid {

class Preferences;
class RouterHost;
class RouteTable;

// Logs entries that fail to build; the window's container reports every failure to it.
class ProviderFailureLogger final : public ProviderObserver {
 public:
  void providerDidFail(std::string_view name, const std::exception_ptr& error) override;
};

// The program's route table: the pages there are today.
RouteTable programRouteTable();

class WindowApplication {
 public:
  struct Options {
    std::shared_ptr<Preferences> preferences;
    // Replacements of this window's providers (tests).
    std::vector<Override> overrides;
    std::string initialLocation = "/";
  };

  explicit WindowApplication(Options options);
  ~WindowApplication();
  WindowApplication(const WindowApplication&) = delete;
  WindowApplication& operator=(const WindowApplication&) = delete;

  QMainWindow& window() { return *window_; }
  RouterHost& router() { return *router_; }
  ProviderContainer& container() { return *container_; }
  QtEventLoop& loop() { return loop_; }
  const ScreenContext& context() const { return context_; }

 private:
  void apply();

  QtEventLoop loop_;
  ProviderFailureLogger observer_;
  std::unique_ptr<ProviderContainer> container_;
  std::unique_ptr<QMainWindow> window_;
  RouterHost* router_ = nullptr;
  ScreenContext context_;
  Subscription themeSubscription_;
  Subscription localeSubscription_;
};

}  // namespace zedevid
