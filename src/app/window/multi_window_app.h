#pragma once

// The start of a sub-window: its start arguments are read (a start that cannot be read, or that
// names no known broker, fails instead of opening some other account), its container gets the
// relay in place of every streaming repository, and it opens on its workspace.

#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "app/features/market_data/domain/window_messages.h"

namespace zedevid {

struct SubWindowSetup {
  SubWindowStart start;
  std::vector<Override> overrides;
  std::string initialLocation;
};

// Throws what `parseSubWindowStart` throws.
SubWindowSetup runMultiWindowApp(const std::string& windowId, const Json& arguments);

}  // namespace zedevid
