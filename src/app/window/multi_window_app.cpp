#include "app/window/multi_window_app.h"

#include "app/features/market_data/application/market_data_providers.h"

namespace zedevid {

SubWindowSetup runMultiWindowApp(const std::string& windowId, const Json& arguments) {
  SubWindowSetup setup;
  setup.start = parseSubWindowStart(windowId, arguments);
  setup.overrides = subWindowOverrides(setup.start);
  setup.initialLocation = "/dashboard";
  return setup;
}

}  // namespace zedevid
