#pragma once

// Entries of the platform status: built when first read (the broker warning strip) and kept for
// the window's lifetime.

#include <memory>

#include "app/features/runner/application/system_status_controller.h"
#include "app/core/state/provider_container.h"

namespace zedevid {

// The signed-in user's platform status, streaming their runner sessions from its creation.
extern const Provider<std::shared_ptr<SystemStatusController>> systemStatusProvider;

}  // namespace zedevid
