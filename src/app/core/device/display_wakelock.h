#pragma once

// Keeping the display awake while a workspace is shown. Requests are counted across every
// workspace of the program: the first holder asks the platform, the last one to go releases it, so
// closing one of two workspaces leaves the display awake. Failures are only logged (tag
// "BrokerWorkspaceScreen"); the count goes on as if the platform had answered.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"

namespace zedevid {

// The platform's facility; `done` gets an error text, none on success.
class DisplaySleepInhibitor {
 public:
  using Done = std::function<void(std::optional<std::string> error)>;
  virtual ~DisplaySleepInhibitor() = default;
  virtual void inhibit(Done done) = 0;
  virtual void release(Done done) = 0;
};

class DisplayWakelock {
 public:
  explicit DisplayWakelock(std::shared_ptr<DisplaySleepInhibitor> platform) : platform_(std::move(platform)) {}
  void acquire();
  void release();
  int holders() const { return holders_; }

 private:
  std::shared_ptr<DisplaySleepInhibitor> platform_;
  int holders_ = 0;
};

// None unless the window installs the program's one.
extern const Provider<DisplayWakelock*> displayWakelockProvider;

}  // namespace zedevid
