#pragma once

// The session's screen saver asked over D-Bus ("org.freedesktop.ScreenSaver" Inhibit and
// UnInhibit) to keep the display awake. Asynchronous: a session without the service answers with
// an error, which the wakelock logs.

#include <cstdint>
#include <memory>

#include "app/core/device/display_wakelock.h"

namespace zedevid {

class ScreenSaverInhibitor final : public DisplaySleepInhibitor {
 public:
  void inhibit(Done done) override;
  void release(Done done) override;

 private:
  // The cookie of the request in force; shared with the pending answer, which may outlive a call.
  std::shared_ptr<std::uint32_t> cookie_ = std::make_shared<std::uint32_t>(0);
};

// One count for every window of the program.
DisplayWakelock& programDisplayWakelock();

}  // namespace zedevid
