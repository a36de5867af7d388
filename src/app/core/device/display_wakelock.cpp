/*
 * Turns counted requests into at most one platform call per change between idle and held, and logs
 * how each call ended.
 */
#include "app/core/device/display_wakelock.h"

#include "domain/logging/app_log.h"

namespace zedevid {

const Provider<DisplayWakelock*> displayWakelockProvider("displayWakelockProvider",
                                                          [](Ref&) -> DisplayWakelock* { return nullptr; });

void DisplayWakelock::acquire() {
  // Counting comes before the platform check, so it runs without a platform too. With two holders,
  // acquire goes 0 to 1 (inhibit) and 1 to 2 (nothing), then release goes 2 to 1 (nothing) and 1
  // to 0 (release).
  if (holders_++ > 0 || !platform_) return;
  platform_->inhibit([](std::optional<std::string> error) {
    if (error) {
      AppLog::w("Could not enable screen wakelock: " + *error, "BrokerWorkspaceScreen");
    } else {
      AppLog::i("Screen wakelock enabled (preventing sleep).", "BrokerWorkspaceScreen");
    }
  });
}

void DisplayWakelock::release() {
  // A release without a request is ignored rather than counted below zero.
  if (holders_ == 0 || --holders_ > 0 || !platform_) return;
  platform_->release([](std::optional<std::string> error) {
    if (error) {
      AppLog::w("Could not disable screen wakelock: " + *error, "BrokerWorkspaceScreen");
    } else {
      AppLog::i("Screen wakelock disabled.", "BrokerWorkspaceScreen");
    }
  });
}

}  // namespace zedevid
